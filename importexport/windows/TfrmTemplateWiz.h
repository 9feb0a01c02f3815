#pragma once

#include "TWindowKit.h"

#include "TImportSource.h"

#include <QDialog>

#include <optional>
#include <QPair>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The wizard that makes or edits an import template, page by page: welcome,
// name, kind, driver, source, table, column mappings, finish.
class TfrmTemplateWiz : public QDialog
{
    Q_OBJECT

public:
    // `templateId` 0 makes a new template, else edits that one; `importType`
    // pre-sets the kind of a new one (0: the merchant chooses).
    TfrmTemplateWiz(QWidget* parent, qint64 templateId, int importType);

    // The template saved by Finish.
    qint64 TemplateID() const { return m_templateId; }
    // The page shown, 1 (welcome) to 8 (finish).
    int CurrentPage() const;
    // The mappings listed, {source, destination}, sources joined by "****".
    QList<QPair<QString, QString>> Mappings() const;

    // Asks first (1317); a wizard closed without saving leaves the store as it was.
    void reject() override;

    QStackedWidget* pgcWizard = nullptr;
    QLabel* lblWelcome = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* edtName = nullptr;
    QLabel* lblDescription = nullptr;
    QLineEdit* edtDescription = nullptr;
    QLabel* lblImportType = nullptr;
    QRadioButton* rdoCustomers = nullptr;
    QRadioButton* rdoCategories = nullptr;
    QRadioButton* rdoProducts = nullptr;
    QRadioButton* rdoAccounts = nullptr;
    QLabel* lblDriver = nullptr;
    QRadioButton* rdoCsv = nullptr;
    QRadioButton* rdoAccess = nullptr;
    QRadioButton* rdoParadox = nullptr;
    QRadioButton* rdoCustom = nullptr;
    QPushButton* btnConfigure = nullptr;
    QLabel* lblSource = nullptr;
    QLineEdit* edtSource = nullptr;
    QPushButton* btnSource = nullptr;
    QLabel* lblTable = nullptr;
    QListWidget* lstTables = nullptr;
    QLabel* lblMappings = nullptr;
    QListWidget* lstSourceColumns = nullptr;
    QListWidget* lstDestinations = nullptr;
    QListWidget* lstMappings = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QLabel* lblFinish = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnClose = nullptr;

private:
    TImportConnection Connection();
    QWidget* BuildPage(QLayout* content);
    void ShowPage(int page);
    void btnBackClick();
    void btnNextClick();
    void btnConfigureClick();
    void btnSourceClick();
    void btnAddClick();
    void btnDeleteClick();
    void KindChosen();
    void DriverChosen();
    void TableChosen();
    // Refuses with an information message and focuses the field; false then.
    bool Refuse(int string, QWidget* focus, const QString& argument = QString());
    bool CheckPage(int page);
    int Kind() const;
    int Driver() const;
    // Lists the tables of the source named in edtSource; false when it names none.
    bool ListTables(bool quiet);
    // Reads the chosen table's column names; the message of a failure unless quiet.
    void ReadColumns(bool quiet);
    void ListSourceTables();
    void FillDestinations();
    void AddMapping(const QString& source, const QString& destination);
    QStringList RequiredDestinations() const;
    void Restore();
    void Save();
    void Relabel();

    qint64 m_templateId;
    int m_presetKind;
    int m_listedKind = 0;
    QString m_sourcePath;
    QString m_connectionString;
    // A custom source's password, asked once while the wizard is open, never saved.
    std::optional<QString> m_password;
    QString m_columnsOf;
    bool m_closing = false;
    TCaptionTable m_captions;
};
