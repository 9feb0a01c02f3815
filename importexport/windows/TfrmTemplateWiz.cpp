/*
 * A wizard dialog that creates a new import template or edits a stored one, page by page: name and
 * description, kind, driver, source, table, column mappings, then finish. btnNextClick checks the
 * page being left with CheckPage, then picks the next page, skipping the kind page when a kind was
 * preset and the source page for a custom connection; btnBackClick mirrors those skips.
 * m_sourcePath, m_connectionString and the m_columnsOf key tie the table list to the source
 * columns, and choosing another kind or table clears the mappings. For an existing template the
 * constructor runs Restore before showing the first page, and Finish calls Save, which writes
 * every field and the mappings through TImportTemplates.
 */
#include "TfrmTemplateWiz.h"

#include "TAccessSource.h"

#include "TApp.h"
#include "TCodePage.h"
#include "TColumnMap.h"
#include "TCsvSource.h"
#include "TGlobalResourceManager.h"
#include "TImportSource.h"
#include "TImportTemplates.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TOdbcSource.h"
#include "TPaths.h"
#include "TfrmConnection.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Only the visible text of a mapping row uses this separator; the real source and destination sit
// in the item's data under SourceRole and DestinationRole, so Mappings() never has to split the
// text.
constexpr const char* MapArrow = "-->";
constexpr int SourceRole = Qt::UserRole;
constexpr int DestinationRole = Qt::UserRole + 1;

// A Page value is the stacked widget's index plus one, as CurrentPage and ShowPage convert it, so
// this order must match the order in which the constructor calls BuildPage.
enum Page { Welcome = 1, NamePage, KindPage, DriverPage, SourcePage, TablePage, MappingPage, FinishPage };

// The files a driver reads from a folder, as its table names.
QStringList TablesOfFolder(const QString& folder, int driver)
{
    // Paradox tables are .db files; any other driver that lists a folder here reads delimited
    // text, either .csv or .txt.
    const QStringList patterns = driver == int(TImportDriver::Paradox)
                                     ? QStringList{QStringLiteral("*.db")}
                                     : QStringList{QStringLiteral("*.csv"), QStringLiteral("*.txt")};
    // mid(1) drops the leading star, so each pattern becomes a plain suffix test: "DATA.CSV" ends
    // with ".csv" once case is ignored; names keep the folder's name order.
    QStringList names;
    // Whatever the letter case of the extension: ".CSV" is a table too.
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        for (const QString& pattern : patterns)
            if (file.fileName().endsWith(pattern.mid(1), Qt::CaseInsensitive))
                names.append(file.fileName());
    // Bare file names, not paths; empty when the folder is missing or holds no matching file.
    return names;
}

} // namespace

// A templateId of 0 means a new template, and only then is importType kept as m_presetKind, which
// preselects the kind and makes Next skip the kind page; an existing template takes its kind from
// the store instead.
TfrmTemplateWiz::TfrmTemplateWiz(QWidget* parent, qint64 templateId, int importType)
    : QDialog(parent)
    , m_templateId(templateId)
    , m_presetKind(templateId == 0 ? importType : 0)
{
    setObjectName(QStringLiteral("TfrmTemplateWiz"));
    // Created before any page because BuildPage adds each page to it, in the order of the Page
    // enum.
    pgcWizard = Named<QStackedWidget>(this, "pgcWizard");

    // 1 Welcome
    lblWelcome = Named<QLabel>(this, "lblWelcome");
    lblWelcome->setWordWrap(true);
    {
        auto* l = new QVBoxLayout;
        l->addWidget(lblWelcome);
        l->addStretch();
        BuildPage(l);
    }
    // 2 Name and description
    lblName = Named<QLabel>(this, "lblName");
    edtName = Named<QLineEdit>(this, "edtName");
    edtName->setMaxLength(100);
    lblName->setBuddy(edtName);
    lblDescription = Named<QLabel>(this, "lblDescription");
    edtDescription = Named<QLineEdit>(this, "edtDescription");
    edtDescription->setMaxLength(200);
    lblDescription->setBuddy(edtDescription);
    {
        auto* l = new QVBoxLayout;
        for (QWidget* w : {static_cast<QWidget*>(lblName), static_cast<QWidget*>(edtName), static_cast<QWidget*>(lblDescription),
                           static_cast<QWidget*>(edtDescription)})
            l->addWidget(w);
        l->addStretch();
        BuildPage(l);
    }
    // 3 Kind
    lblImportType = Named<QLabel>(this, "lblImportType");
    rdoCustomers = Named<QRadioButton>(this, "rdoCustomers");
    rdoCategories = Named<QRadioButton>(this, "rdoCategories");
    rdoProducts = Named<QRadioButton>(this, "rdoProducts");
    rdoAccounts = Named<QRadioButton>(this, "rdoAccounts");
    {
        auto* l = new QVBoxLayout;
        l->addWidget(lblImportType);
        // toggled fires for the button losing its check as well as the one gaining it; reacting
        // only to on runs KindChosen once per change.
        for (QRadioButton* r : {rdoCustomers, rdoCategories, rdoProducts, rdoAccounts}) {
            l->addWidget(r);
            connect(r, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    KindChosen();
            });
        }
        l->addStretch();
        BuildPage(l);
    }
    // 4 Driver
    lblDriver = Named<QLabel>(this, "lblDriver");
    rdoCsv = Named<QRadioButton>(this, "rdoCsv");
    rdoAccess = Named<QRadioButton>(this, "rdoAccess");
    rdoParadox = Named<QRadioButton>(this, "rdoParadox");
    rdoCustom = Named<QRadioButton>(this, "rdoCustom");
    btnConfigure = Named<QPushButton>(this, "btnConfigure");
    // Enabled only while the custom driver is chosen; DriverChosen switches it and the source
    // browse button together.
    btnConfigure->setEnabled(false);
    {
        auto* l = new QVBoxLayout;
        l->addWidget(lblDriver);
        for (QRadioButton* r : {rdoCsv, rdoAccess, rdoParadox, rdoCustom}) {
            l->addWidget(r);
            connect(r, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    DriverChosen();
            });
        }
        auto* configure = new QHBoxLayout;
        configure->addStretch();
        configure->addWidget(btnConfigure);
        l->addLayout(configure);
        l->addStretch();
        BuildPage(l);
    }
    // 5 Source
    lblSource = Named<QLabel>(this, "lblSource");
    edtSource = Named<QLineEdit>(this, "edtSource");
    lblSource->setBuddy(edtSource);
    btnSource = Named<QPushButton>(this, "btnSource");
    {
        auto* l = new QVBoxLayout;
        l->addWidget(lblSource);
        auto* row = new QHBoxLayout;
        row->addWidget(edtSource, 1);
        row->addWidget(btnSource);
        l->addLayout(row);
        l->addStretch();
        BuildPage(l);
    }
    // 6 Table
    lblTable = Named<QLabel>(this, "lblTable");
    lstTables = Named<QListWidget>(this, "lstTables");
    lblTable->setBuddy(lstTables);
    {
        auto* l = new QVBoxLayout;
        l->addWidget(lblTable);
        l->addWidget(lstTables, 1);
        BuildPage(l);
    }
    // 7 Mappings
    lblMappings = Named<QLabel>(this, "lblMappings");
    lblMappings->setWordWrap(true);
    lstSourceColumns = Named<QListWidget>(this, "lstSourceColumns");
    // Several source columns may be picked at once; btnAddClick joins them into a single mapping.
    lstSourceColumns->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstDestinations = Named<QListWidget>(this, "lstDestinations");
    lstMappings = Named<QListWidget>(this, "lstMappings");
    btnAdd = Named<QPushButton>(this, "btnAdd");
    btnDelete = Named<QPushButton>(this, "btnDelete");
    {
        auto* l = new QVBoxLayout;
        l->addWidget(lblMappings);
        auto* lists = new QHBoxLayout;
        lists->addWidget(lstSourceColumns, 2);
        lists->addWidget(lstDestinations, 2);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(btnAdd);
        buttons->addWidget(btnDelete);
        buttons->addStretch();
        lists->addLayout(buttons);
        lists->addWidget(lstMappings, 3);
        l->addLayout(lists, 1);
        BuildPage(l);
    }
    // 8 Finish
    lblFinish = Named<QLabel>(this, "lblFinish");
    lblFinish->setWordWrap(true);
    {
        auto* l = new QVBoxLayout;
        l->addWidget(lblFinish);
        l->addStretch();
        BuildPage(l);
    }

    btnBack = Named<QPushButton>(this, "btnBack");
    btnNext = Named<QPushButton>(this, "btnNext");
    btnClose = Named<QPushButton>(this, "btnClose");
    // Pressing Enter moves forward a page.
    btnNext->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcWizard, 1);
    layout->addLayout(buttons);
    resize(760, 440);

    connect(btnBack, &QPushButton::clicked, this, &TfrmTemplateWiz::btnBackClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmTemplateWiz::btnNextClick);
    // Goes through the reject override, which asks for confirmation unless the wizard has just
    // saved.
    connect(btnClose, &QPushButton::clicked, this, &TfrmTemplateWiz::reject);
    connect(btnConfigure, &QPushButton::clicked, this, &TfrmTemplateWiz::btnConfigureClick);
    connect(btnSource, &QPushButton::clicked, this, &TfrmTemplateWiz::btnSourceClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmTemplateWiz::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmTemplateWiz::btnDeleteClick);
    // ListTables, ListSourceTables and Restore block this signal while refilling the list, so only
    // a user's choice of table reads columns here.
    connect(lstTables, &QListWidget::currentItemChanged, this, [this] { TableChosen(); });
    // A double click adds the clicked column (with any other selected ones) to the current
    // destination.
    connect(lstSourceColumns, &QListWidget::itemDoubleClicked, this, [this] { btnAddClick(); });

    // Captions are looked up by string number; m_captions keeps the widget-to-string pairs so
    // Relabel can reapply them when the language changes.
    Caption(m_captions, this, 5935);
    m_captions.Add(lblWelcome, 5936);
    m_captions.Add(lblName, 5631);
    m_captions.Add(lblDescription, 5632, QStringLiteral(":"));
    m_captions.Add(lblImportType, 5937);
    m_captions.Add(rdoCustomers, 5720);
    m_captions.Add(rdoCategories, 5603);
    m_captions.Add(rdoProducts, 5600);
    m_captions.Add(rdoAccounts, 4);
    m_captions.Add(lblDriver, 5938);
    m_captions.Add(rdoCsv, 5939);
    m_captions.Add(rdoAccess, 5940);
    m_captions.Add(rdoParadox, 5941);
    m_captions.Add(rdoCustom, 5942);
    m_captions.Add(btnConfigure, 5943);
    m_captions.Add(lblSource, 5944);
    m_captions.Add(btnSource, 278);
    m_captions.Add(lblTable, 5945);
    m_captions.Add(lblMappings, 5946);
    m_captions.Add(btnAdd, 5);
    m_captions.Add(btnDelete, 164);
    m_captions.Add(lblFinish, 5947);
    m_captions.Add(btnBack, 5948);
    m_captions.Add(btnClose, 205);
    WatchLanguage(this, [this] { Relabel(); });

    // Only 1 to 4 index the four buttons; any other value leaves every kind unchecked. Checking a
    // button fires toggled, so KindChosen fills the destination list here.
    if (m_presetKind >= 1 && m_presetKind <= 4)
        QList<QRadioButton*>{rdoCustomers, rdoCategories, rdoProducts, rdoAccounts}.at(m_presetKind - 1)->setChecked(true);
    // Restore throws EQuorvisError when no stored template has this ID, and the exception leaves
    // the constructor, so a caller must be ready for it.
    if (m_templateId != 0)
        Restore();
    // Editing starts at the welcome page too, with every page already filled.
    ShowPage(Welcome);
    // Called after ShowPage so the Next caption matches the page shown.
    Relabel();
}

QWidget* TfrmTemplateWiz::BuildPage(QLayout* content)
{
    auto* page = new QWidget(pgcWizard);
    // The count is taken before the page is added, so the pages are named tsPage1 to tsPage8,
    // matching their Page values.
    page->setObjectName(QStringLiteral("tsPage%1").arg(pgcWizard->count() + 1));
    page->setLayout(content);
    pgcWizard->addWidget(page);
    return page;
}

void TfrmTemplateWiz::Relabel()
{
    m_captions.Apply();
    // On the finish page Next carries a different caption string from the other pages.
    btnNext->setText(LangStr(CurrentPage() == FinishPage ? 5932 : 5949));
}

int TfrmTemplateWiz::CurrentPage() const
{
    // QStackedWidget indexes from 0; adding 1 yields a Page value.
    return pgcWizard->currentIndex() + 1;
}

void TfrmTemplateWiz::ShowPage(int page)
{
    pgcWizard->setCurrentIndex(page - 1);
    // Welcome is the first page, so Back has nowhere to go from it.
    btnBack->setEnabled(page > Welcome);
    // A custom connection goes on only once it is configured.
    btnNext->setEnabled(page != DriverPage || Driver() != int(TImportDriver::Custom) || !m_connectionString.isEmpty());
    // Re-run by DriverChosen and btnConfigureClick, so the Next state is recomputed whenever the
    // driver or the connection string changes.
    btnNext->setText(LangStr(page == FinishPage ? 5932 : 5949));
}

// Returns 1 to 4 in button order (customers, categories, products, accounts), the same order
// Restore uses to check a stored kind; 0 when none is checked.
int TfrmTemplateWiz::Kind() const
{
    const QList<QRadioButton*> kinds{rdoCustomers, rdoCategories, rdoProducts, rdoAccounts};
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds.at(i)->isChecked())
            return i + 1;
    return 0;
}

// Returns 1 to 4 in button order (CSV, Access, Paradox, custom), which the comparisons with
// TImportDriver values throughout rely on; 0 when none is checked.
int TfrmTemplateWiz::Driver() const
{
    const QList<QRadioButton*> drivers{rdoCsv, rdoAccess, rdoParadox, rdoCustom};
    for (int i = 0; i < drivers.size(); ++i)
        if (drivers.at(i)->isChecked())
            return i + 1;
    return 0;
}

// Always returns false, so a check can be written as `condition || Refuse(...)`. A null argument
// shows the string as it is; any other value fills its %1.
bool TfrmTemplateWiz::Refuse(int string, QWidget* focus, const QString& argument)
{
    const QString text = argument.isNull() ? LangStr(string) : LangStr(string).arg(argument);
    TMessenger::Current().Show(TMessenger::Kind::Information, text);
    if (focus)
        focus->setFocus();
    return false;
}

// Only the page being left is checked; pages without a case always pass.
bool TfrmTemplateWiz::CheckPage(int page)
{
    switch (page) {
    case NamePage:
        if (edtName->text().trimmed().isEmpty())
            return Refuse(1319, edtName);
        if (edtDescription->text().trimmed().isEmpty())
            return Refuse(1320, edtDescription);
        return true;
    case KindPage:
        return Kind() != 0 || Refuse(1321, rdoCustomers);
    case DriverPage:
        return Driver() != 0 || Refuse(1322, rdoCsv);
    case SourcePage:
        // ListTables is called for its side effects as well: it sets m_sourcePath, refills the
        // table list and reads the columns, showing any error it meets.
        return ListTables(false) || Refuse(1323, edtSource);
    case TablePage:
        return lstTables->currentItem() != nullptr || Refuse(1324, lstTables);
    case MappingPage: {
        // At least one mapping is needed; then every required destination must occur among the
        // mapped ones, and the first one missing is named in the message.
        if (lstMappings->count() == 0)
            return Refuse(1318, lstSourceColumns);
        for (const QString& required : RequiredDestinations()) {
            bool mapped = false;
            for (int i = 0; i < lstMappings->count(); ++i)
                mapped = mapped || lstMappings->item(i)->data(DestinationRole).toString() == required;
            if (!mapped)
                return Refuse(1562, lstDestinations, required);
        }
        return true;
    }
    default:
        return true;
    }
}

// The page is validated first, so a refused page keeps the wizard where it is.
void TfrmTemplateWiz::btnNextClick()
{
    const int page = CurrentPage();
    if (!CheckPage(page))
        return;
    switch (page) {
    case NamePage:
        ShowPage(m_presetKind != 0 ? DriverPage : KindPage);
        break;
    case DriverPage:
        if (Driver() == int(TImportDriver::Custom)) {
            // A custom connection has no file to pick, so its tables are listed from the ODBC
            // source at once and the source page is skipped.
            ListSourceTables();
            ShowPage(TablePage);
        } else {
            ShowPage(SourcePage);
        }
        break;
    case FinishPage:
        // Save runs inside TMessenger::Run, and the dialog is accepted only when that returns
        // true; m_closing marks the wizard as saved so reject no longer asks for confirmation.
        if (TMessenger::Run([this] { Save(); })) {
            m_closing = true;
            accept();
        }
        break;
    default:
        // Every other move goes one page ahead, e.g. from the mapping page to the finish page.
        ShowPage(page + 1);
        break;
    }
}

// Undoes the skips btnNextClick makes: back from the driver page to the name page when a kind was
// preset, and back from the table page to the driver page for a custom connection.
void TfrmTemplateWiz::btnBackClick()
{
    const int page = CurrentPage();
    if (page == DriverPage)
        ShowPage(m_presetKind != 0 ? NamePage : KindPage);
    else if (page == TablePage && Driver() == int(TImportDriver::Custom))
        ShowPage(DriverPage);
    else if (page > Welcome)
        ShowPage(page - 1);
}

// Every rejection of the dialog passes through here; before a save it closes only once the user
// confirms.
void TfrmTemplateWiz::reject()
{
    if (m_closing || TMessenger::Current().Confirm(LangStr(1317)))
        QDialog::reject();
}

// m_listedKind holds the kind whose destinations are listed, so checking the same kind again (a
// preset followed by Restore, say) keeps the mappings.
void TfrmTemplateWiz::KindChosen()
{
    if (Kind() == m_listedKind)
        return;
    m_listedKind = Kind();
    // Another kind has other fields: the mappings start again.
    lstMappings->clear();
    FillDestinations();
}

void TfrmTemplateWiz::DriverChosen()
{
    // Configure and browse exclude each other: a custom connection is set up in its own dialog,
    // every other driver picks a file.
    const bool custom = Driver() == int(TImportDriver::Custom);
    btnConfigure->setEnabled(custom);
    btnSource->setEnabled(!custom);
    // Redrawing the driver page updates whether Next is enabled for the new driver.
    if (CurrentPage() == DriverPage)
        ShowPage(DriverPage);
}

void TfrmTemplateWiz::btnConfigureClick()
{
    TfrmConnection dialog(this, m_connectionString);
    // A cancelled dialog or an empty string leaves the old connection string as it was; a
    // different string drops the cached password, so the next connection asks for it again.
    if (dialog.exec() == QDialog::Accepted && !dialog.ConnectionString().isEmpty()) {
        if (dialog.ConnectionString() != m_connectionString)
            m_password.reset();
        m_connectionString = dialog.ConnectionString();
    }
    ShowPage(DriverPage);
}

TImportConnection TfrmTemplateWiz::Connection()
{
    // The password is asked for only when a connection first needs it, then kept in m_password and
    // reused until the connection string changes.
    return {m_connectionString, [this] {
                if (!m_password)
                    m_password = TfrmConnection::AskPassword(this);
                return m_password;
            }};
}

// On an error the message is shown and the list is left empty.
void TfrmTemplateWiz::ListSourceTables()
{
    const QString current = lstTables->currentItem() ? lstTables->currentItem()->text() : QString();
    QStringList tables;
    try {
        tables = TOdbcSource::Tables(Connection());
    } catch (const EQuorvisError& error) {
        TMessenger::Current().Show(TMessenger::Kind::Error, LangStr(1325).arg(error.Message()));
    }
    // Blocked so that refilling the list does not fire TableChosen and read columns for every row
    // added.
    const QSignalBlocker block(lstTables);
    lstTables->clear();
    lstTables->addItems(tables);
    // The table chosen before (or saved with the template) stays chosen.
    const QList<QListWidgetItem*> chosen = lstTables->findItems(current, Qt::MatchFixedString);
    if (!current.isEmpty() && !chosen.isEmpty())
        lstTables->setCurrentItem(chosen.first());
}

void TfrmTemplateWiz::btnSourceClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgSource"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The filter follows the chosen driver: Access databases, Paradox tables, or delimited text
    // for the rest.
    switch (Driver()) {
    case int(TImportDriver::Access):
        dialog.setNameFilter(LangStr(5940) + QStringLiteral(" (*.mdb *.MDB)"));
        break;
    case int(TImportDriver::Paradox):
        dialog.setNameFilter(LangStr(5941) + QStringLiteral(" (*.db *.DB)"));
        break;
    default:
        dialog.setNameFilters({LangStr(5939) + QStringLiteral(" (*.csv *.CSV *.txt *.TXT)")});
        break;
    }
    const QString current = edtSource->text().trimmed();
    if (!current.isEmpty())
        dialog.setDirectory(QFileInfo(current).isDir() ? current : QFileInfo(current).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Only the edit box changes here; tables are listed when Next leaves the source page.
    edtSource->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

// Returns false when the source is empty or missing, or when Access is given something other than
// a file; otherwise returns true, even when no table was found or reading failed. quiet hides
// error messages and also keeps ReadColumns from clearing the mappings.
bool TfrmTemplateWiz::ListTables(bool quiet)
{
    const QString source = edtSource->text().trimmed();
    if (source.isEmpty())
        return false;
    const QFileInfo info(source);
    QString table;
    QStringList tables;
    if (Driver() == int(TImportDriver::Access)) {
        if (!info.isFile())
            return false;
        m_sourcePath = info.absoluteFilePath();
    } else if (info.isDir()) {
        m_sourcePath = TPaths::WithTrailingSlash(info.absoluteFilePath());
    } else if (info.isFile()) {
        // A picked file stands for its folder plus a preferred table: "C:\data\cust.csv" gives the
        // folder "C:/data" with a trailing slash, and the table "cust.csv".
        m_sourcePath = TPaths::WithTrailingSlash(info.absolutePath());
        table = info.fileName();
    } else {
        return false;
    }
    if (Driver() != int(TImportDriver::Access)) {
        tables = TablesOfFolder(m_sourcePath, Driver());
    } else {
        try {
            tables = TAccessSource::Tables(m_sourcePath);
        } catch (const EQuorvisError& error) {
            if (!quiet)
                TMessenger::Current().Show(TMessenger::Kind::Error, LangStr(1325).arg(error.Message()));
        }
    }
    // A picked file that the extension patterns miss is still offered, first in the list.
    if (!table.isEmpty() && !tables.contains(table))
        tables.prepend(table);
    const QString current = lstTables->currentItem() ? lstTables->currentItem()->text() : QString();
    // With no file named, the table chosen before stays chosen if it is still listed; otherwise
    // the first row is taken.
    if (table.isEmpty())
        table = current;
    const QSignalBlocker block(lstTables);
    lstTables->clear();
    lstTables->addItems(tables);
    const QList<QListWidgetItem*> chosen = lstTables->findItems(table, Qt::MatchFixedString);
    if (!chosen.isEmpty())
        lstTables->setCurrentItem(chosen.first());
    else if (lstTables->count() > 0)
        lstTables->setCurrentRow(0);
    if (lstTables->currentItem())
        ReadColumns(quiet);
    return true;
}

void TfrmTemplateWiz::TableChosen()
{
    ReadColumns(false);
}

void TfrmTemplateWiz::ReadColumns(bool quiet)
{
    const QListWidgetItem* item = lstTables->currentItem();
    if (!item)
        return;
    // The newline keeps path, connection and table apart, so the key changes whenever any one of
    // them does.
    const QString key = m_sourcePath + u'\n' + m_connectionString + u'\n' + item->text();
    // The same table as before: its columns are already listed, and the mappings stay as they are.
    if (key == m_columnsOf)
        return;
    // Columns of another table: what was mapped from the old one goes.
    if (!m_columnsOf.isEmpty() && !quiet) {
        lstMappings->clear();
        FillDestinations();
    }
    m_columnsOf = key;
    lstSourceColumns->clear();
    try {
        // The code page follows the merchant's language and is handed to the source for reading
        // its text.
        const int codePage = TCodePage::ForLanguage(TApp::Instance().Merchant()->LanguageID());
        std::unique_ptr<TImportSource> source =
            TImportSource::Open(Driver(), m_sourcePath, item->text(), codePage, Connection());
        // The source is opened only to read its column names and is released when the try block
        // ends.
        lstSourceColumns->addItems(source->Columns());
    } catch (const EQuorvisError& error) {
        if (!quiet)
            TMessenger::Current().Show(TMessenger::Kind::Error, LangStr(1325).arg(error.Message()));
    }
}

// Required fields are those of the current kind whose mark is 1; the list is empty while no kind
// is chosen.
QStringList TfrmTemplateWiz::RequiredDestinations() const
{
    QStringList required;
    if (Kind() == 0)
        return required;
    for (const TFieldListEntry& field : TImportTemplate::DestinationFields(Kind()))
        if (field.mark == 1)
            required.append(field.name);
    // Customers are told apart by name and post code: an import needs both.
    if (Kind() == int(TImportKind::Customers) && !required.contains(QStringLiteral("PostCode")))
        required.append(QStringLiteral("PostCode"));
    return required;
}

// Lists only the destinations not mapped yet, with required ones in bold; it runs after mappings
// are cleared or deleted, so freed destinations come back.
void TfrmTemplateWiz::FillDestinations()
{
    lstDestinations->clear();
    if (Kind() == 0)
        return;
    const QStringList required = RequiredDestinations();
    QStringList mapped;
    for (int i = 0; i < lstMappings->count(); ++i)
        mapped.append(lstMappings->item(i)->data(DestinationRole).toString());
    for (const TFieldListEntry& field : TImportTemplate::DestinationFields(Kind())) {
        if (mapped.contains(field.name, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(field.name, lstDestinations);
        if (required.contains(field.name)) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
}

void TfrmTemplateWiz::AddMapping(const QString& source, const QString& destination)
{
    // No duplicate check is made here; the callers keep each destination unique by taking it out
    // of lstDestinations.
    auto* item = new QListWidgetItem(source + QLatin1StringView(MapArrow) + destination, lstMappings);
    item->setData(SourceRole, source);
    item->setData(DestinationRole, destination);
}

void TfrmTemplateWiz::btnAddClick()
{
    QStringList sources;
    // Joined in the order of the list, whatever the order they were picked in.
    for (int i = 0; i < lstSourceColumns->count(); ++i)
        if (lstSourceColumns->item(i)->isSelected())
            sources.append(lstSourceColumns->item(i)->text());
    QListWidgetItem* destination = lstDestinations->currentItem();
    if (sources.isEmpty() || !destination)
        return;
    // Several source columns are joined with TColumnMap::JoinMark into one source name for the
    // single destination.
    AddMapping(sources.join(QLatin1StringView(TColumnMap::JoinMark)), destination->text());
    // takeItem hands the item over, so it is deleted here; a mapped destination cannot be picked a
    // second time.
    delete lstDestinations->takeItem(lstDestinations->row(destination));
    lstSourceColumns->clearSelection();
}

void TfrmTemplateWiz::btnDeleteClick()
{
    QListWidgetItem* item = lstMappings->currentItem();
    if (!item)
        return;
    delete lstMappings->takeItem(lstMappings->row(item));
    // Rebuilding the destination list brings the deleted mapping's destination back.
    FillDestinations();
}

QList<QPair<QString, QString>> TfrmTemplateWiz::Mappings() const
{
    QList<QPair<QString, QString>> mappings;
    for (int i = 0; i < lstMappings->count(); ++i)
        mappings.append({lstMappings->item(i)->data(SourceRole).toString(), lstMappings->item(i)->data(DestinationRole).toString()});
    return mappings;
}

void TfrmTemplateWiz::Restore()
{
    TRef<TImportTemplates> templates = TApp::Instance().ImportTemplates();
    TRef<TImportTemplate> t;
    // Templates are found by a linear scan for a matching ID.
    for (int i = 0; i < templates->Count() && !t; ++i) {
        TRef<TImportTemplate> candidate = templates->Items(i);
        if (candidate->ID() == m_templateId)
            t = candidate;
    }
    if (!t)
        throw EQuorvisError(LangStr(1278));
    // Kind and driver are checked before any mapping is added: checking them fires KindChosen,
    // which clears lstMappings, and DriverChosen.
    edtName->setText(t->Name());
    edtDescription->setText(t->Description());
    const int kind = t->ImportType();
    if (kind >= 1 && kind <= 4)
        QList<QRadioButton*>{rdoCustomers, rdoCategories, rdoProducts, rdoAccounts}.at(kind - 1)->setChecked(true);
    const int driver = t->DriverID();
    if (driver >= 1 && driver <= 4)
        QList<QRadioButton*>{rdoCsv, rdoAccess, rdoParadox, rdoCustom}.at(driver - 1)->setChecked(true);
    if (driver == int(TImportDriver::Custom))
        m_connectionString = t->ConnectionString();
    m_sourcePath = t->SourcePath();
    if (driver == int(TImportDriver::Access) || t->Table().isEmpty())
        edtSource->setText(QDir::toNativeSeparators(m_sourcePath));
    else
        edtSource->setText(QDir::toNativeSeparators(QDir(m_sourcePath).filePath(t->Table())));
    // The source may have moved since: the template opens all the same.
    if (driver != int(TImportDriver::Custom))
        ListTables(true);
    // A saved table that was not listed (always so for a custom driver) is still added and
    // selected, with the table signal blocked.
    if (lstTables->findItems(t->Table(), Qt::MatchFixedString).isEmpty() && !t->Table().isEmpty()) {
        const QSignalBlocker block(lstTables);
        lstTables->addItem(t->Table());
        lstTables->setCurrentRow(lstTables->count() - 1);
    }
    TColumnMappings& maps = t->Mappings();
    maps.Refresh();
    for (int i = 0; i < maps.Count(); ++i) {
        TRef<TColumnMap> map = maps.MappingAt(i);
        AddMapping(map->SrcName(), map->DestName());
    }
    FillDestinations();
    // The key is set to what ReadColumns would build for this table, so a later ReadColumns for it
    // returns early and the restored mappings survive.
    m_columnsOf = m_sourcePath + u'\n' + m_connectionString + u'\n' + t->Table();
}

void TfrmTemplateWiz::Save()
{
    TRef<TImportTemplates> templates = TApp::Instance().ImportTemplates();
    TRef<TImportTemplate> t;
    // A new template comes from NewTemplate; an existing one is found by ID and opened with
    // BeginEdit, and a missing one throws, which TMessenger::Run in btnNextClick catches.
    if (m_templateId == 0) {
        t = templates->NewTemplate();
    } else {
        for (int i = 0; i < templates->Count() && !t; ++i) {
            TRef<TImportTemplate> candidate = templates->Items(i);
            if (candidate->ID() == m_templateId)
                t = candidate;
        }
        if (!t)
            throw EQuorvisError(LangStr(1278));
        t->BeginEdit();
    }
    const int driver = Driver();
    // A template of an earlier release may hold a password in its string: it goes on saving.
    t->SetConnectionString(driver == int(TImportDriver::Custom)
                               ? TOdbcSource::WithoutPassword(m_connectionString)
                               : TImportTemplate::StandardConnectionString(TImportDriver(driver)));
    t->SetImportType(Kind());
    t->SetDriverID(driver);
    // A custom connection has no source path, so an empty one is stored.
    t->SetSourcePath(driver == int(TImportDriver::Custom) ? QString() : m_sourcePath);
    t->SetTable(lstTables->currentItem() ? lstTables->currentItem()->text() : QString());
    t->SetName(edtName->text().trimmed());
    t->SetDescription(edtDescription->text().trimmed());
    t->SaveWithMappings(Mappings());
    // Keeping the ID means a further Save edits this template instead of creating another one.
    m_templateId = t->ID();
    // The store reloads its list so that other windows see the saved template.
    templates->Refresh();
}
