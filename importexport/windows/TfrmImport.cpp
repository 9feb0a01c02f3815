/*
 * Lists the store's import or export templates of one kind, or of every kind when the kind is 0,
 * alongside shipped templates not yet saved into the store, and runs the selected one. Each row
 * keeps the template's ID, its kind and, for a shipped template, its name in the item data roles
 * UserRole to UserRole+2. The current row decides the title and which buttons work. Running a
 * shipped template first installs it into the store and reloads the list on it. A successful run
 * shows its summary and accepts the dialog, which Execute reports back through the open request.
 */
#include "TfrmImport.h"

#include "TApp.h"
#include "TCodePage.h"
#include "TCommandRegistry.h"
#include "TExportTemplates.h"
#include "TGlobalResourceManager.h"
#include "TImportTemplates.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TPaths.h"
#include "TShippedTemplates.h"
#include "TStatusProgress.h"
#include "TfrmCategorySelect.h"
#include "TfrmConnection.h"
#include "TfrmTemplateWiz.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The summary lists this many rows; the command line lists them all.
constexpr int ListedInWindow = 20;

// The code page of the merchant's language, set on every template before it runs.
int ShopCodePage()
{
    return TCodePage::ForLanguage(TApp::Instance().Merchant()->LanguageID());
}

// The caption of a kind: import kinds 0 to 4, export kinds 0 to 4 (the
// categories export has a caption of its own).
int KindCaption(TfrmImport::Direction direction, int kind)
{
    // Examples: import kind 2 gives 1359, and kind 0 or 9 gives 1357. Export kind 4 gives 5879,
    // kind 2 gives 1364, and kind 0 gives 1362.
    if (direction == TfrmImport::Direction::Import)
        return kind >= 1 && kind <= 4 ? 1357 + kind : 1357;
    if (kind == 4)
        return 5879;
    return kind >= 1 && kind <= 3 ? 1362 + kind : 1362;
}

// A linear search by ID; a null TRef when no template matches.
template <class TTemplates, class TTemplate>
TRef<TTemplate> TemplateByID(TTemplates& templates, qint64 id)
{
    for (int i = 0; i < templates.Count(); ++i) {
        TRef<TTemplate> t = templates.Items(i);
        if (t->ID() == id)
            return t;
    }
    return {};
}

TRef<TImportTemplate> ImportTemplateByID(qint64 id)
{
    TRef<TImportTemplates> templates = TApp::Instance().ImportTemplates();
    return TemplateByID<TImportTemplates, TImportTemplate>(*templates, id);
}

TRef<TExportTemplate> ExportTemplateByID(qint64 id)
{
    TRef<TExportTemplates> templates = TApp::Instance().ExportTemplates();
    return TemplateByID<TExportTemplates, TExportTemplate>(*templates, id);
}

// An input box whose Cancel keeps the suggestion.
QString AskText(QWidget* owner, const char* name, int caption, int prompt, int suggestion)
{
    // OK returns whatever the box holds, an emptied box included.
    QInputDialog box(owner);
    box.setObjectName(QLatin1StringView(name));
    box.setWindowTitle(LangStr(caption));
    box.setLabelText(LangStr(prompt));
    box.setTextValue(LangStr(suggestion));
    box.setOkButtonText(LangStr(100));
    box.setCancelButtonText(LangStr(99));
    if (box.exec() != QDialog::Accepted)
        return LangStr(suggestion);
    return box.textValue();
}

// Shows a dialog modally until it closes. Unlike exec(), a dialog answered
// while it is still being shown (the file dialog processes events as it
// opens) neither stays on the screen nor leaves the caller waiting on a loop
// that nobody ends.
int RunModal(QDialog& dialog)
{
    // Application-modal, so the rest of the program waits just as it does with exec().
    dialog.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // finished can already be true after show() when the dialog is answered while it opens. The
    // loop is then never entered, whereas a loop started afterwards would wait forever.
    bool finished = false;
    QObject::connect(&dialog, &QDialog::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    dialog.show();
    if (!finished)
        loop.exec(QEventLoop::DialogExec);
    // Hiding makes sure a dialog that finished during show leaves the screen. result() is the code
    // it finished with.
    dialog.hide();
    return dialog.result();
}

// The file an export writes; raises 1284 when the merchant cancels.
QString AskExportFile(QWidget* owner, int title, bool textFile, const QString& folder, const QString& name)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dlgSaveExport"));
    // A title of 0 keeps the file dialog's own title.
    if (title > 0)
        dialog.setWindowTitle(LangStr(title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // An empty or missing folder starts the dialog in the home folder.
    const QString start = !folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath();
    dialog.setDirectory(start);
    if (!name.isEmpty())
        dialog.selectFile(name);
    // Text outputs get a .TXT suffix and filter; all others get .CSV.
    if (textFile) {
        dialog.setNameFilter(QStringLiteral("*.TXT *.txt"));
        dialog.setDefaultSuffix(QStringLiteral("TXT"));
    } else {
        dialog.setNameFilter(LangStr(5939) + QStringLiteral(" (*.CSV *.csv)"));
        dialog.setDefaultSuffix(QStringLiteral("CSV"));
    }
    // The throw leaves the export's lambda in RunExport, where the cancel message is shown and
    // nothing is written.
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        throw EImportCancelled(LangStr(1284));
    return dialog.selectedFiles().first();
}

// The file a shipped import template reads; empty when the merchant cancels.
QString AskImportFile(QWidget* owner, const QString& title)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dlgOpenImport"));
    dialog.setWindowTitle(title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(QDir::homePath());
    dialog.setNameFilter(LangStr(5939) + QStringLiteral(" (*.CSV *.csv)"));
    // Cancel returns an empty string, which RunImport takes as giving up before anything is
    // installed.
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

TfrmImport::TfrmImport(QWidget* owner, Direction direction, int kind, qint64 category)
    : QDialog(owner)
    , m_direction(direction)
    , m_kind(kind)
    , m_category(category)
{
    setObjectName(QStringLiteral("TfrmImport"));
    lblTitle = Named<QLabel>(this, "lblTitle");
    TWindowLook::MakeHeading(lblTitle);
    lblHeading = Named<QLabel>(this, "lblHeading");
    lvTemplates = Named<QTreeWidget>(this, "lvTemplates");
    lvTemplates->setColumnCount(2);
    lvTemplates->setRootIsDecorated(false);
    lvTemplates->setAllColumnsShowFocus(true);
    lvTemplates->header()->setStretchLastSection(true);
    lblHeading->setBuddy(lvTemplates);
    btnEdit = Named<QPushButton>(this, "btnEdit");
    btnNew = Named<QPushButton>(this, "btnNew");
    btnExecute = Named<QPushButton>(this, "btnExecute");
    btnDelete = Named<QPushButton>(this, "btnDelete");
    btnClose = Named<QPushButton>(this, "btnClose");
    btnExecute->setDefault(true);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnEdit, btnNew, btnExecute, btnDelete})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* row = new QHBoxLayout;
    row->addWidget(lvTemplates, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(lblHeading);
    layout->addLayout(row, 1);
    resize(620, 380);

    // Export templates are the store's fixed seven: they are run, never edited.
    const bool import = direction == Direction::Import;
    // Export windows hide Edit, New and Delete; Execute and Close remain.
    btnEdit->setVisible(import);
    btnNew->setVisible(import);
    btnDelete->setVisible(import);

    connect(lvTemplates, &QTreeWidget::currentItemChanged, this, &TfrmImport::CurrentChanged);
    // Double-clicking a row runs it as the Execute button does.
    connect(lvTemplates, &QTreeWidget::itemDoubleClicked, this, [this] { btnExecuteClick(); });
    connect(btnEdit, &QPushButton::clicked, this, &TfrmImport::btnEditClick);
    connect(btnNew, &QPushButton::clicked, this, &TfrmImport::btnNewClick);
    connect(btnExecute, &QPushButton::clicked, this, &TfrmImport::btnExecuteClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmImport::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    Caption(m_captions, this, import ? 1521 : 1520);
    m_captions.Add(lblHeading, import ? 1519 : 1518);
    m_captions.Add(btnEdit, 6);
    m_captions.Add(btnNew, 5930);
    m_captions.Add(btnExecute, 5931);
    m_captions.Add(btnDelete, 164);
    m_captions.Add(btnClose, 205);
    WatchLanguage(this, [this] { Relabel(); });
    // Templates load before Relabel because the title follows the current row's kind.
    LoadTemplates();
    Relabel();
}

void TfrmImport::Execute(QWidget* owner, TOpenRequest& request)
{
    // Page 1 opens the export window and any other page the import window. accepted is true only
    // when a run ended with accept().
    TfrmImport window(owner, request.page == 1 ? Direction::Export : Direction::Import, request.kind, request.category);
    request.accepted = window.exec() == QDialog::Accepted;
}

void TfrmImport::Relabel()
{
    m_captions.Apply();
    lvTemplates->setHeaderLabels({LangStr(5741), LangStr(5632)});
    lblTitle->setText(LangStr(KindCaption(m_direction, ImpExpType())));
}

int TfrmImport::ImpExpType() const
{
    const QTreeWidgetItem* item = lvTemplates->currentItem();
    // Without a current row, the window's own kind is used.
    return item ? item->data(0, Qt::UserRole + 1).toInt() : m_kind;
}

qint64 TfrmImport::CurrentTemplateID() const
{
    const QTreeWidgetItem* item = lvTemplates->currentItem();
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

QString TfrmImport::CurrentShippedName() const
{
    const QTreeWidgetItem* item = lvTemplates->currentItem();
    return item ? item->data(0, Qt::UserRole + 2).toString() : QString();
}

void TfrmImport::LoadTemplates(qint64 select)
{
    lvTemplates->clear();
    TApp& app = TApp::Instance();
    // A shipped template is listed by name until its first run saves it.
    const auto add = [this, select](qint64 id, int kind, const QString& name, const QString& description,
                                    bool shipped = false) {
        // An m_kind of 0 lists every kind; otherwise rows of other kinds are dropped.
        if (m_kind != 0 && kind != m_kind)
            return;
        auto* item = new QTreeWidgetItem(lvTemplates, {name, description});
        item->setData(0, Qt::UserRole, id);
        item->setData(0, Qt::UserRole + 1, kind);
        if (shipped)
            item->setData(0, Qt::UserRole + 2, name);
        // Shipped rows carry ID 0, so select never makes one of them current.
        if (id == select && !shipped)
            lvTemplates->setCurrentItem(item);
    };
    if (m_direction == Direction::Import) {
        TRef<TImportTemplates> templates = app.ImportTemplates();
        templates->Refresh();
        for (int i = 0; i < templates->Count(); ++i) {
            TRef<TImportTemplate> t = templates->Items(i);
            add(t->ID(), t->ImportType(), t->Name(), t->Description());
        }
        // A shipped template appears only while no stored template has its name, so after its
        // first run the stored copy takes its place.
        for (const TShippedTemplate& shipped : TShippedTemplates::All())
            if (!templates->FindByName(shipped.name))
                add(0, shipped.kind, shipped.name, shipped.description, true);
    } else {
        TRef<TExportTemplates> templates = app.ExportTemplates();
        templates->Refresh();
        for (int i = 0; i < templates->Count(); ++i) {
            TRef<TExportTemplate> t = templates->Items(i);
            add(t->ID(), t->ExportType(), t->Name(), t->Description());
        }
        for (const TShippedExportTemplate& shipped : TShippedTemplates::Exports())
            if (!templates->FindByName(shipped.name))
                add(0, shipped.kind, shipped.name, shipped.description, true);
    }
    // When select matched nothing, the first row becomes current. An empty list leaves no row
    // current.
    if (!lvTemplates->currentItem() && lvTemplates->topLevelItemCount() > 0)
        lvTemplates->setCurrentItem(lvTemplates->topLevelItem(0));
    lvTemplates->resizeColumnToContents(0);
    // Called directly, so the buttons and the title follow the new list even when no
    // current-change signal fired.
    CurrentChanged();
}

void TfrmImport::CurrentChanged()
{
    const bool any = lvTemplates->currentItem() != nullptr;
    // A shipped template is the program's until it is saved into the store.
    const bool own = any && CurrentShippedName().isEmpty();
    // Edit and Delete act on stored templates only; Execute also works for shipped ones.
    btnEdit->setEnabled(own);
    btnExecute->setEnabled(any);
    btnDelete->setEnabled(own);
    lblTitle->setText(LangStr(KindCaption(m_direction, ImpExpType())));
}

void TfrmImport::btnEditClick()
{
    const qint64 id = CurrentTemplateID();
    // Shipped rows have ID 0 and cannot be edited.
    if (id == 0)
        return;
    // The third argument is 0 for an existing template, whereas a new template gets m_kind.
    TfrmTemplateWiz wizard(this, id, 0);
    // After saving, the list is reloaded with the edited template still current.
    if (wizard.exec() == QDialog::Accepted)
        LoadTemplates(id);
}

void TfrmImport::btnNewClick()
{
    TfrmTemplateWiz wizard(this, 0, m_kind);
    // The new template's ID selects it in the reloaded list.
    if (wizard.exec() == QDialog::Accepted)
        LoadTemplates(wizard.TemplateID());
}

void TfrmImport::btnDeleteClick()
{
    const qint64 id = CurrentTemplateID();
    if (id == 0)
        return;
    // The lookup and the delete run under TMessenger::Run. The list reloads either way and selects
    // its first row.
    TMessenger::Run([id] {
        if (TRef<TImportTemplate> t = ImportTemplateByID(id))
            TApp::Instance().ImportTemplates()->DeleteTemplate(*t);
    });
    LoadTemplates();
}

void TfrmImport::btnExecuteClick()
{
    // With neither a stored ID nor a shipped name there is nothing to run.
    if (CurrentTemplateID() == 0 && CurrentShippedName().isEmpty())
        return;
    if (m_direction == Direction::Import)
        RunImport();
    else
        RunExport();
}

QString TfrmImport::SummaryText(const TImportSummary& summary)
{
    // Example: with 25 listed rows, the text gives the three counts, 20 row lines and a closing
    // ellipsis.
    QStringList lines{LangStr(5933).arg(summary.added).arg(summary.updated).arg(summary.skipped)};
    for (int i = 0; i < summary.listed.size() && i < ListedInWindow; ++i)
        lines.append(LangStr(5934).arg(summary.listed.at(i).row).arg(summary.listed.at(i).reason));
    if (summary.listed.size() > ListedInWindow)
        lines.append(QStringLiteral("\u2026"));
    return lines.join(u'\n');
}

void TfrmImport::RunImport()
{
    const qint64 id = CurrentTemplateID();
    TRef<TImportTemplate> t;
    // A shipped template needs its source file before it can be installed. Installing saves it
    // into the store, so the rest of the run treats it like a stored template.
    if (const TShippedTemplate* shipped = TShippedTemplates::Find(CurrentShippedName())) {
        const QString source = AskImportFile(this, shipped->name);
        if (source.isEmpty())
            return;
        if (!TMessenger::Run([&] { t = TShippedTemplates::Install(*TApp::Instance().ImportTemplates(), *shipped, source); })
            || !t)
            return;
        // Reloading makes the freshly stored template the current row, in place of its shipped
        // entry.
        LoadTemplates(t->ID());
    } else if (!TMessenger::Run([&] { t = ImportTemplateByID(id); }) || !t) {
        return;
    }
    const int kind = t->ImportType();
    // A products import needs a default category only when the template maps neither a category ID
    // nor a category path.
    if (kind == int(TImportKind::Products)) {
        bool mapsCategory = false;
        if (!TMessenger::Run([&] {
                mapsCategory = t->Mappings().FindDestName(QStringLiteral("CategoryID"))
                               || t->Mappings().FindDestName(QLatin1StringView(TImportTemplate::CategoryPath));
            }))
            return;
        qint64 category = 0;
        if (!mapsCategory) {
            category = TfrmCategorySelect::Execute(this, m_category);
            // Cancelling the category dialog, or having a store without categories, abandons the
            // import.
            if (category == 0)
                return;
        }
        t->SetDefaultCategoryID(category);
    }
    t->SetCodePage(ShopCodePage());
    // Example: a categories import of 80 source records into a store holding 30 asks first, since
    // 110 exceeds 100. The answer is returned to the import.
    t->OnStart = [kind](qint64 sourceRecords, qint64 existingRecords) {
        // A tree of more than a hundred categories makes every build slow.
        if (kind == int(TImportKind::Categories) && sourceRecords + existingRecords > 100)
            return TMessenger::Current().Confirm(LangStr(1287).arg(sourceRecords + existingRecords));
        return true;
    };
    t->OnPassword = [this] { return TfrmConnection::AskPassword(this); };
    TImportSummary summary;
    bool done = false;
    TMessenger::Run([&] {
        try {
            TStatusProgress progress;
            summary = t->Execute(progress);
            done = true;
        } catch (const EImportCancelled& cancelled) {
            TMessenger::Current().Show(TMessenger::Kind::Information, cancelled.Message());
        }
    });
    // Both callbacks are cleared, so the stored template keeps nothing that points back to this
    // dialog.
    t->OnStart = nullptr;
    t->OnPassword = nullptr;
    // A cancelled import leaves the window open for another try.
    if (!done)
        return;
    m_lastSummary = SummaryText(summary);
    // Listed rows make the summary a warning instead of information.
    TMessenger::Current().Show(summary.listed.isEmpty() ? TMessenger::Kind::Information : TMessenger::Kind::Warning,
                               m_lastSummary);
    accept();
}

void TfrmImport::RunExport()
{
    const qint64 id = CurrentTemplateID();
    TRef<TExportTemplate> t;
    if (const TShippedExportTemplate* shipped = TShippedTemplates::FindExport(CurrentShippedName())) {
        if (!TMessenger::Run([&] { t = TShippedTemplates::InstallExport(*TApp::Instance().ExportTemplates(), *shipped); })
            || !t)
            return;
        LoadTemplates(t->ID());
    } else if (!TMessenger::Run([&] { t = ExportTemplateByID(id); }) || !t) {
        return;
    }
    const int kind = t->ExportType();
    // These two drivers write a text file as the main output, as the call to AskExportFile shows.
    const bool myob = t->DriverID() == int(TExportDriver::Myob);
    const bool feed = t->DriverID() == int(TExportDriver::ProductFeed);
    if (kind == int(TExportKind::Products) && myob) {
        // Product exports through this driver ask for an income account and a tax code; Cancel
        // keeps the suggested values.
        t->SetIncomeAccount(AskText(this, "dlgIncomeAccount", 1465, 1466, 1467));
        t->SetTaxCode(AskText(this, "dlgTaxCode", 1468, 1469, 1470));
    }
    // Only order exports ask whether to mark orders as exported. For other kinds the question is
    // never shown and marking stays off.
    t->SetMarkExported(kind == int(TExportKind::Orders) && TMessenger::Current().Confirm(LangStr(1356)));
    t->SetCodePage(ShopCodePage());
    bool done = false;
    TMessenger::Run([&] {
        try {
            TExportResult result;
            {
                // The progress ends with its block, before the file dialogs open.
                TStatusProgress progress;
                result = t->Execute(progress);
            }
            // Export kinds 1 to 4 pick a title; any other kind gets 0, which leaves the dialog's
            // own title.
            const int titles[] = {0, 1366, 1367, 1368, 0};
            // The main file starts in the template's destination folder, with the template's table
            // name suggested.
            const QString file = AskExportFile(this, titles[kind >= 1 && kind <= 4 ? kind : 0], myob || feed,
                                               t->DestinationPath(), t->TableName());
            QString linesFile;
            // Nothing is written, and no order marked, until both files are named.
            if (kind == int(TExportKind::Orders) && !myob)
                linesFile = AskExportFile(this, 1369, false, QFileInfo(file).absolutePath(), QString());
            // linesFile stays empty unless an order export outside that driver asked for it.
            t->WriteFiles(result, file, linesFile);
            done = true;
            // Skipped records are listed like import rows: the first 20, then an ellipsis.
            if (!result.skipped.isEmpty()) {
                QStringList lines{LangStr(5996).arg(result.records)};
                lines.append(result.skipped.mid(0, ListedInWindow));
                if (result.skipped.size() > ListedInWindow)
                    lines.append(QStringLiteral("\u2026"));
                m_lastSummary = lines.join(u'\n');
                TMessenger::Current().Show(TMessenger::Kind::Warning, m_lastSummary);
            }
        } catch (const EImportCancelled& cancelled) {
            TMessenger::Current().Show(TMessenger::Kind::Information, cancelled.Message());
        }
    });
    // Only a written export closes the window; a cancel keeps it open.
    if (done)
        accept();
}
