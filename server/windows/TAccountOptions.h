#pragma once

#include "TPaymentOptions.h"

#include <QStringList>

#include <functional>
#include <optional>

class QGroupBox;
class QListWidget;
class QPushButton;

// Payment on account: the customer pays on one of the accounts the merchant
// accepts, listed here.
class TAccountOptions : public TPaymentOptions
{
    Q_OBJECT
    Q_PROPERTY(QStringList Accounts READ Accounts WRITE SetAccounts)

public:
    // Opens the import window for accepted accounts modally; true when it
    // ran an import. The import subsystem supplies it.
    using ImportWindow = std::function<bool(QWidget* owner)>;
    static void SetImportWindow(ImportWindow window);

    explicit TAccountOptions(QWidget* parent = nullptr);

    QStringList Accounts() const;
    void SetAccounts(const QStringList& accounts);

    QLabel* lblAccounts = nullptr;
    QListWidget* lstAccounts = nullptr;
    QGroupBox* grpButtons = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnImport = nullptr;

private:
    void btnAddClick();
    void btnEditClick();
    void btnRemoveClick();
    void btnImportClick();
    // The input box: caption 11, prompt 1062. Nothing when cancelled.
    std::optional<QString> AskAccount(const QString& suggestion);
    int FirstSelected() const;
};
