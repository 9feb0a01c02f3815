#pragma once

#include "TWindowKit.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The connection string of a custom (ODBC) import source, with a button
// that tries it and says whether the data source answers or what its driver
// gives as the reason. A password typed into the string is tried, not kept.
class TfrmConnection : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmConnection(QWidget* parent = nullptr, const QString& connectionString = QString());

    // The string to store, without any password.
    QString ConnectionString() const;
    // Asks for a data source's password in a dialog of its own
    // ("dlgPassword"); nothing when cancelled.
    static std::optional<QString> AskPassword(QWidget* parent);

    QLabel* lblConnection = nullptr;
    QLineEdit* edtConnection = nullptr;
    QPushButton* btnTest = nullptr;
    QLabel* lblResult = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void accept() override;

private:
    void btnTestClick();

    TCaptionTable m_captions;
};
