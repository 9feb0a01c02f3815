/*
 * Offers the websites remembered by two earlier releases for import and imports the chosen ones
 * one after another. History reads each release's history file beside the settings file, drops
 * duplicates and files no longer on disk, and marks those already imported. The dialog lists them
 * ticked or unticked, or takes a single file chosen with Browse. Execute runs the dialog and takes
 * Sources from it once it has closed. It hands them to ImportSources, which imports each source
 * with the owner's controls greyed and reports each outcome through ShowOutcome.
 */
#include "TImportHaldenWebsitesForm.h"

#include "TApp.h"
#include "TGlobalResourceManager.h"
#include "TIniFile.h"
#include "TMessenger.h"
#include "TStatusProgress.h"
#include "TUserSettings.h"
#include "TWebsiteImport.h"
#include "TWebsites.h"
#include "TfrmStatusMsg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

// The settings name under which imported source paths are looked up. History marks an entry
// imported when its path, raw or cleaned, exists under it.
constexpr const char* ImportedFilesKey = "Imported Files";
// The full product's history first, then the vyoTolvane edition's.
constexpr const char* Releases[] = {"Quorvis", "vyoTolvane"};
// The warnings of one import listed in its box; the rest are in its log.
constexpr int WarningsShown = 20;

// Greys the owner's own controls while a source is imported. Not the owner
// itself: a disabled window disables the message boxes it owns, and the
// readers may have something to ask or tell while they work.
class TControlsDisabled
{
public:
    // Records only the direct child controls it greys itself, so a control that was already
    // disabled stays disabled when the destructor restores the rest. A null owner greys nothing.
    explicit TControlsDisabled(QWidget* owner)
    {
        if (!owner)
            return;
        for (QWidget* child : owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Child windows such as dialogs are skipped, so they stay usable while the import
            // runs.
            if (!child->isWindow() && child->isEnabled()) {
                child->setEnabled(false);
                m_controls.append(child);
            }
        }
    }
    // A QPointer turns null when its control is deleted during the import, so such controls are
    // skipped rather than touched.
    ~TControlsDisabled()
    {
        for (const QPointer<QWidget>& control : m_controls)
            if (control)
                control->setEnabled(true);
    }
    // Copying is forbidden so that only one object restores a given set of controls.
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    QList<QPointer<QWidget>> m_controls;
};

} // namespace

// ---- the list

QString TImportHaldenWebsitesForm::HistoryFile(const TUserSettings& settings, const QString& release)
{
    // Example: with settings at /home/m/app/settings.ini and release R, the history file is
    // /home/m/app/R.ini.
    return QFileInfo(settings.FileName()).absolutePath() + u'/' + release + QStringLiteral(".ini");
}

// Releases are read in order, so when both releases list the same path, the first release's entry
// is the one kept.
QList<TImportHaldenWebsitesForm::TEntry> TImportHaldenWebsitesForm::History(const TUserSettings& settings)
{
    QList<TEntry> entries;
    QSet<QString> listed; // case-folded
    for (const char* release : Releases) {
        const TIniFile history(HistoryFile(settings, QLatin1StringView(release)));
        for (const QString& key : history.ReadSection(QStringLiteral("history"))) {
            const QString path = history.ReadString(QStringLiteral("history"), key);
            // A relative path would be taken from wherever the program was
            // started; the earlier releases kept full paths.
            const QFileInfo file(path);
            if (path.isEmpty() || !file.isAbsolute() || !file.isFile())
                continue;
            // Case folding makes C:/Shop/a.db and c:/shop/A.DB one entry, and the spelling met
            // first is the one listed.
            const QString folded = path.toCaseFolded();
            if (listed.contains(folded))
                continue;
            listed.insert(folded);
            // The imported flag also accepts the cleaned spelling, so C:/a/../b/x.db counts as
            // imported when C:/b/x.db is recorded. The entry itself keeps the raw path.
            const QString clean = QDir::cleanPath(path);
            const bool imported = settings.ValueExists(QLatin1StringView(ImportedFilesKey), path)
                                  || (clean != path && settings.ValueExists(QLatin1StringView(ImportedFilesKey), clean));
            entries.append({path, imported});
        }
    }
    return entries;
}

// ---- the dialog

TImportHaldenWebsitesForm::TImportHaldenWebsitesForm(QWidget* parent)
    : TImportHaldenWebsitesForm(parent, {})
{
    // entries is assigned only when History returns, so a failing read leaves the dialog with an
    // empty list. The delegated constructor filled nothing, so this is the only fill.
    QList<TEntry> entries;
    TMessenger::Run([&entries] { entries = History(TApp::Instance().Settings()); });
    FillList(entries);
}

TImportHaldenWebsitesForm::TImportHaldenWebsitesForm(QWidget* parent, const QList<TEntry>& entries)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TImportHaldenWebsitesForm"));
    setModal(true);

    lblExplanation = Named<QLabel>(this, "lblExplanation");
    lblExplanation->setWordWrap(true);
    lstFiles = Named<QListWidget>(this, "lstFiles");
    lstFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lblExplanation->setBuddy(lstFiles);
    btnBrowse = Named<QPushButton>(this, "btnBrowse");
    btnSelectAll = Named<QPushButton>(this, "btnSelectAll");
    btnOK = Named<QPushButton>(this, "btnOK");
    btnCancel = Named<QPushButton>(this, "btnCancel");
    // Only OK is the default button, so Enter confirms the ticked entries rather than pressing
    // Browse or Select All.
    for (QPushButton* b : {btnBrowse, btnSelectAll, btnCancel})
        b->setAutoDefault(false);
    btnOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnBrowse);
    buttons->addWidget(btnSelectAll);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblExplanation);
    layout->addWidget(lstFiles, 1);
    layout->addLayout(buttons);
    resize(560, 340);

    connect(btnBrowse, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnBrowseClick(); }); });
    connect(btnSelectAll, &QPushButton::clicked, this, &TImportHaldenWebsitesForm::btnSelectAllClick);
    // OK means "import the ticked entries": clearing the browsed name makes Sources fall back to
    // CheckedFiles.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        m_fileName.clear();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    Caption(m_captions, this, 1542);
    m_captions.Add(lblExplanation, 1541);
    m_captions.Add(btnBrowse, 278);
    m_captions.Add(btnSelectAll, 1533);
    m_captions.Add(btnOK, 8);
    m_captions.Add(btnCancel, 99);
    // Captions are applied now and again on each language change.
    WatchLanguage(this, [this] { m_captions.Apply(); });
    m_captions.Apply();

    FillList(entries);
}

// Appends without clearing. UserRole keeps the path as stored, while the shown text and the
// tooltip use native separators, so CheckedFiles returns exactly the remembered path. Entries
// already imported start unticked.
void TImportHaldenWebsitesForm::FillList(const QList<TEntry>& entries)
{
    for (const TEntry& entry : entries) {
        auto* item = new QListWidgetItem(QDir::toNativeSeparators(entry.path), lstFiles);
        item->setData(Qt::UserRole, entry.path);
        item->setToolTip(QDir::toNativeSeparators(entry.path));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.imported ? Qt::Unchecked : Qt::Checked);
    }
    if (lstFiles->count() > 0)
        lstFiles->setCurrentRow(0);
}

int TImportHaldenWebsitesForm::Count() const
{
    return lstFiles->count();
}

QStringList TImportHaldenWebsitesForm::CheckedFiles() const
{
    QStringList files;
    for (int row = 0; row < lstFiles->count(); ++row)
        if (lstFiles->item(row)->checkState() == Qt::Checked)
            files.append(lstFiles->item(row)->data(Qt::UserRole).toString());
    return files;
}

QStringList TImportHaldenWebsitesForm::Sources() const
{
    // Example: after Browse picked /x/site.db, Sources is that file alone, whatever is ticked.
    // After OK it is the ticked paths in list order, possibly none.
    return m_fileName.isEmpty() ? CheckedFiles() : QStringList{m_fileName};
}

void TImportHaldenWebsitesForm::btnSelectAllClick()
{
    for (int row = 0; row < lstFiles->count(); ++row)
        lstFiles->item(row)->setCheckState(Qt::Checked);
}

// Browse closes the dialog at once with the chosen file. Cancelling the file dialog leaves this
// dialog open and m_fileName untouched.
void TImportHaldenWebsitesForm::btnBrowseClick()
{
    // Every file: the earlier releases named their files as they liked.
    QFileDialog dialog(this, LangStr(6053), QDir::homePath());
    dialog.setObjectName(QStringLiteral("dlgOpenWebsite"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_fileName = dialog.selectedFiles().constFirst();
    accept();
}

// ---- the import

void TImportHaldenWebsitesForm::ShowOutcome(const TWebsiteImport::TOutcome& outcome)
{
    TMessenger& messenger = TMessenger::Current();
    const QString source = QDir::toNativeSeparators(outcome.source);
    // Failed and Skipped each end with a single message; only an imported source goes on to its
    // warnings.
    switch (outcome.result) {
    case TWebsiteImport::TResult::Failed:
        messenger.Show(TMessenger::Kind::Error, outcome.message + QStringLiteral("\n\r") + QStringLiteral(" with ") + source);
        return;
    case TWebsiteImport::TResult::Skipped:
        // A skip without a message of its own gets the general one.
        messenger.Show(TMessenger::Kind::Warning, outcome.message.isEmpty() ? LangStr(1543) : outcome.message);
        return;
    case TWebsiteImport::TResult::Imported:
        break;
    }
    // A website imported without warnings gets no message at all.
    if (outcome.warnings.isEmpty())
        return;
    // What the readers could not take over, so that the merchant knows what
    // to look at in the new website.
    QStringList lines{LangStr(6050).arg(outcome.name.isEmpty() ? source : outcome.name), QString()};
    // Example: 25 warnings show the first 20, then a line carrying the count 5. The log file's
    // path follows when there is one.
    for (const QString& warning : outcome.warnings.mid(0, WarningsShown))
        lines.append(warning);
    if (outcome.warnings.size() > WarningsShown)
        lines.append(LangStr(6051).arg(outcome.warnings.size() - WarningsShown));
    if (!outcome.logFile.isEmpty())
        lines << QString() << LangStr(6052).arg(QDir::toNativeSeparators(outcome.logFile));
    messenger.Show(TMessenger::Kind::Information, lines.join(u'\n'));
}

// The dialog lives in its own block, so it is closed and destroyed before the long import starts,
// and only the owner stays on screen.
void TImportHaldenWebsitesForm::Execute(QWidget* owner, int)
{
    QStringList sources;
    {
        TImportHaldenWebsitesForm form(owner);
        if (form.exec() != QDialog::Accepted)
            return;
        sources = form.Sources();
    }
    ImportSources(owner, sources);
}

void TImportHaldenWebsitesForm::ImportSources(QWidget* owner, const QStringList& sources)
{
    // With no sources nothing is imported, and TWebsiteImport::Finish is not called either.
    if (sources.isEmpty())
        return;
    // One TWebsites and one importer serve every source in turn.
    TWebsites websites;
    TWebsiteImport import(websites);
    for (const QString& source : sources) {
        TWebsiteImport::TOutcome outcome;
        bool cancelled = false;
        // A Cancel pressed in an earlier operation is not this one's.
        TfrmStatusMsg::Instance().SetCancelled(false);
        // An error the import lets through skips that source; the next is tried.
        const bool ran = TMessenger::Run([&] {
            // The guard lives inside the lambda, so its destructor re-enables the controls even
            // when the import throws out of it.
            const TControlsDisabled disabled(owner);
            TStatusProgress progress;
            outcome = import.Import(source, progress);
            // The cancel flag is read before Finish. It ends the loop once this source's outcome
            // is shown, so later sources are not tried.
            cancelled = progress.Cancelled();
            progress.Finish();
        });
        // A source whose import threw gets no outcome message of its own.
        if (ran)
            TMessenger::Run([&outcome] { ShowOutcome(outcome); });
        if (cancelled)
            break;
    }
    // The merchant chooses which website to open.
    TMessenger::Run([] { TWebsiteImport::Finish(); });
}
