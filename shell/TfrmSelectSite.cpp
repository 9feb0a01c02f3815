/*
 * Implements the website selection dialog: a list of websites, led by the sample store when it
 * exists, beside an HTML preview of the selected entry, with buttons to create, add, edit, delete
 * or import websites and to open the chosen one. Each list item holds its website id under IdRole;
 * SelectedID, SelectID and FillList translate between rows and ids, and every change to the list
 * ends in RenderPreview and UpdateButtons. Register installs this dialog as the opener of the
 * SelectSite window in TCommandRegistry. When QUORVIS_SCREENSHOTS names a folder, the first
 * opening also drives the dialog to save documentation pictures and then opens a website.
 */
#include "TfrmSelectSite.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TCommandRegistry.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TScreenshots.h"
#include "TStartup.h"
#include "TStatusProgress.h"
#include "TWebsites.h"
#include "TfrmEditBusinessInfo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Item data role that holds a website id as a qint64.
constexpr int IdRole = Qt::UserRole;

TfrmSelectSite::FolderChooser& Chooser()
{
    // Empty until SetFolderChooser sets it; shared by every selection dialog.
    static TfrmSelectSite::FolderChooser chooser;
    return chooser;
}

QString AskForFolder(QWidget* parent, const QString& caption)
{
    // A chooser set through SetFolderChooser replaces the system folder dialog; otherwise the
    // dialog starts in the home folder, and an empty result means cancelled.
    if (Chooser())
        return Chooser()(parent, caption);
    return QFileDialog::getExistingDirectory(parent, caption, QDir::homePath());
}

// ---- pictures for the documentation (QUORVIS_SCREENSHOTS, see TScreenshots)

// The selection while earlier websites are imported, and after. When the
// earlier releases' history offers websites (scripts/screenshot writes some),
// they are imported as offered: the status window while they are, the boxes
// telling what the readers could not read and what failed, and the selection
// listing the imported and the failed website. Otherwise a file that is no
// earlier website is chosen with Browse (the warning over the selection).
// Each box is answered with OK; whatever is left open after a while is
// closed, so that the walk never hangs.
void PictureImportAttempt(TfrmSelectSite& dialog, const QString& folder)
{
    using namespace TScreenshots;
    // The temporary folder and the file in it are removed when this function returns, after the
    // walk.
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("price list.txt"));
    QFile text(file);
    // Without a writable temporary file, no import is attempted.
    if (!work.isValid() || !text.open(QIODevice::WriteOnly))
        return;
    text.write("Roses, red, 12 stems: 24.00\nTulips, mixed, 20 stems: 18.50\n");
    text.close();

    bool answered = false;
    bool importing = false;
    QSet<QString> pictured;
    // A picture of a box over the selection, once for each kind of box.
    const auto pictureBox = [&](QWidget* box, const QString& name) {
        if (pictured.contains(name))
            return;
        pictured.insert(name);
        Wait(400);
        // The saved area covers both the selection and the box, so the picture shows the box over
        // the dialog.
        const QRect area = dialog.frameGeometry().united(box->frameGeometry());
        // The offscreen platform has no screen to grab, so there the box is grabbed on its own.
        Save(QGuiApplication::platformName() == QLatin1StringView("offscreen") ? box->grab() : GrabScreenArea(area), folder,
             name);
    };
    QElapsedTimer elapsed;
    elapsed.start();
    // Each answer that waits for a window of its own is queued: a timer
    // whose handler is still running does not fire again.
    // Often enough to find the status window of a small website's import.
    QTimer driver;
    driver.setInterval(15);
    // The timer keeps firing inside the nested event loops of the import window, the file dialog
    // and the message boxes while btnImport's click is still running.
    QObject::connect(&driver, &QTimer::timeout, &dialog, [&] {
        if (importing && !pictured.contains(QStringLiteral("select-site-importing"))) {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() == QLatin1StringView("TfrmStatusMsg") && top->isVisible()) {
                    // The window itself: the screen may not show it yet.
                    pictured.insert(QStringLiteral("select-site-importing"));
                    Save(top->grab(), folder, QStringLiteral("select-site-importing"));
                }
            }
        }
        QWidget* modal = QApplication::activeModalWidget();
        // There is nothing to answer while the selection itself is the active modal window.
        if (!modal || modal == &dialog)
            return;
        // After 60 seconds, any remaining dialog is rejected instead of answered, so the walk
        // comes to an end.
        if (elapsed.elapsed() > 60000) {
            if (auto* stuck = qobject_cast<QDialog*>(modal))
                stuck->reject();
            return;
        }
        if (modal->objectName() == QLatin1StringView(TfrmSelectSite::ImportWindow)) {
            // The import window is answered only once; later ticks while the queued click is still
            // pending leave it alone.
            if (std::exchange(answered, true))
                return;
            auto* files = modal->findChild<QListWidget*>(QStringLiteral("lstFiles"));
            const bool offered = files && files->count() > 0;
            importing = offered;
            // A filled file list is imported with OK; an empty one means no earlier website was
            // found, and Browse leads to the file dialog that is answered below.
            auto* button = modal->findChild<QPushButton*>(offered ? QStringLiteral("btnOK") : QStringLiteral("btnBrowse"));
            if (button)
                QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(file);
            // The file dialog is given the temporary price list, which is not an earlier website.
            static_cast<QDialog*>(files)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (!importing)
                pictureBox(box, QStringLiteral("select-site-import-skipped"));
            else if (box->icon() == QMessageBox::Critical)
                pictureBox(box, QStringLiteral("select-site-import-failed"));
            else if (box->icon() == QMessageBox::Information)
                pictureBox(box, QStringLiteral("select-site-import-warnings"));
            // Every message box is accepted, including kinds that were already pictured.
            box->accept();
        }
    });
    driver.start();
    // Returns only when the import window and all of its boxes have been closed.
    dialog.btnImport->click();
    driver.stop();
    Wait(400);
    Save(Grab(dialog), folder, QStringLiteral("select-site-after-import"));
}

// Pictures of the selection and of the details dialog, and of an import that
// finds no earlier website; then the sample store is opened, so that the
// main window's pictures show it.
void TakeScreenshots(TfrmSelectSite& dialog, const bool& previewLoaded, const QString& folder)
{
    using namespace TScreenshots;
    // Waits at most 15 seconds for the preview to load, then one more second before taking the
    // picture.
    WaitFor([&previewLoaded] { return previewLoaded; }, 15000);
    Wait(1000);
    Save(Grab(dialog), folder, QStringLiteral("select-site"));

    {
        // Scoped, so the details dialog is destroyed before the import walk starts.
        TfrmEditBusinessInfo info(&dialog);
        info.SetBusinessInfo(QStringLiteral("Flowers Tolvane"),
                             QStringLiteral("Fresh flowers, bouquets and arrangements, delivered across town."));
        info.show();
        info.raise();
        Wait(400);
        Save(Grab(info), folder, QStringLiteral("edit-business-info"));
    }
    if (dialog.btnImport->isEnabled())
        PictureImportAttempt(dialog, folder);

    // Clicking OK on the selected entry opens it and closes the selection, so the main window's
    // pictures show an open website.
    qint64 open = TWebsites::SampleStoreID;
    if (!dialog.SelectID(open)) {
        // Without the sample store, a new website shows the main window.
        try {
            open = dialog.Websites().Create(QStringLiteral("My Shop"), QString());
        } catch (const EQuorvisError&) {
            // If creating the website fails, the selection stays open with nothing opened.
            return;
        }
        dialog.Websites().SetLastWebID(open);
        dialog.SelectID(open);
    }
    dialog.btnOK->click();
}

} // namespace

TfrmSelectSite::TfrmSelectSite(QWidget* parent)
    : QDialog(parent)
    , m_websites(std::make_unique<TWebsites>())
{
    setObjectName(QStringLiteral("TfrmSelectSite"));
    setModal(true);

    lblWebsites = new QLabel(this);
    lblWebsites->setObjectName(QStringLiteral("lblWebsites"));

    lstWebsites = new QListWidget(this);
    lstWebsites->setObjectName(QStringLiteral("lstWebsites"));
    lstWebsites->setSelectionMode(QAbstractItemView::SingleSelection);
    lblWebsites->setBuddy(lstWebsites);
    connect(lstWebsites, &QListWidget::currentItemChanged, this, &TfrmSelectSite::lstWebsitesSelectionChange);
    // A double click opens the entry, just as OK does.
    connect(lstWebsites, &QListWidget::itemDoubleClicked, this, &TfrmSelectSite::btnOKClick);

    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setContextMenuPolicy(Qt::NoContextMenu);
    // The preview shows the merchant's own texts; nothing in it is to run.
    WebBrowser1->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    WebBrowser1->setMinimumSize(300, 220);
    connect(WebBrowser1, &QWebEngineView::loadFinished, this, &TfrmSelectSite::PreviewLoaded);

    auto button = [this](const char* name, void (TfrmSelectSite::*handler)()) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1StringView(name));
        // No auto-default, so Enter goes to btnOK, the only default button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    btnNew = button("btnNew", &TfrmSelectSite::btnNewClick);
    btnAddExisting = button("btnAddExisting", &TfrmSelectSite::btnAddExistingClick);
    btnEditInfo = button("btnEditInfo", &TfrmSelectSite::btnEditInfoClick);
    btnDelete = button("btnDelete", &TfrmSelectSite::btnDeleteClick);
    btnImport = button("btnImport", &TfrmSelectSite::btnImportClick);
    btnOK = button("btnOK", &TfrmSelectSite::btnOKClick);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    // Connected to the overridden reject, which may ask for confirmation first.
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSelectSite::reject);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(lblWebsites);
    listColumn->addWidget(lstWebsites, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(listColumn, 2);
    top->addWidget(WebBrowser1, 3);

    auto* manage = new QHBoxLayout;
    for (QPushButton* b : {btnNew, btnAddExisting, btnEditInfo, btnDelete, btnImport})
        manage->addWidget(b);
    manage->addStretch();
    manage->addWidget(btnOK);
    manage->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(manage);
    resize(760, 420);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmSelectSite::FormResourceManagerResourceChange);

    // Runs last, because FormCreate sets texts and fills the list through the widgets created
    // above.
    FormCreate();
}

TfrmSelectSite::~TfrmSelectSite() = default;

void TfrmSelectSite::FormCreate()
{
    // A blank page is shown until a website is selected.
    WebBrowser1->setUrl(QUrl(QStringLiteral("about:blank")));
    FormResourceManagerResourceChange();
    // The start-up list is taken over before the first fill; FillList(-1) then selects row 0,
    // because -1 matches no id.
    Guarded([this] { m_websites->TakeOverStartupList(); });
    Guarded([this] { FillList(-1); });
}

void TfrmSelectSite::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(5100));
    lblWebsites->setText(LangStr(5101));
    btnNew->setText(LangStr(5102));
    btnAddExisting->setText(LangStr(5103));
    btnEditInfo->setText(LangStr(5104));
    btnDelete->setText(LangStr(5105));
    // The import button's text is string 8 with an ellipsis appended.
    btnImport->setText(LangStr(8) + QStringLiteral("..."));
    btnOK->setText(LangStr(100));
    UpdateCancelCaption();
    // The sample store's entry and description are language strings.
    for (int row = 0; row < lstWebsites->count(); ++row)
        if (lstWebsites->item(row)->data(IdRole).toLongLong() == TWebsites::SampleStoreID)
            lstWebsites->item(row)->setText(LangStr(5107));
    // The sample store's preview is rendered again with the new resources.
    if (SelectedID() == TWebsites::SampleStoreID)
        RenderPreview();
}

void TfrmSelectSite::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmSelectSite::FormShow()
{
    // The website opened last comes selected (0, the default, is the sample store).
    qint64 last = 0;
    // last stays 0 unless the command sets it.
    Guarded([&last] { last = TWebsites::LastWebID(); });
    // If the last website is no longer listed, the first row is selected instead.
    if (!SelectID(last) && lstWebsites->count() > 0)
        lstWebsites->setCurrentRow(0);
    RenderPreview();
    UpdateButtons();
    UpdateCancelCaption();
    TStartup::Trace(QStringLiteral("website selection"));
}

void TfrmSelectSite::Register(bool sampleStoreAtStart)
{
    // Shared with the opener lambda, which the registry keeps and calls on each opening: the
    // sample-store shortcut and the screenshot folder are each used up on the first call.
    auto sampleFirst = std::make_shared<bool>(sampleStoreAtStart);
    auto screenshots = std::make_shared<QString>(qEnvironmentVariable("QUORVIS_SCREENSHOTS"));
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::SelectSite), [sampleFirst, screenshots](QWidget* owner, int) {
        // On that first call, an existing sample store that opens successfully skips the dialog
        // altogether.
        if (std::exchange(*sampleFirst, false) && TWebsites::SampleStoreExists() && TWebsites::OpenSampleStore())
            return;
        TfrmSelectSite dialog(owner);
        bool previewLoaded = false;
        // previewLoaded lives on this stack frame for the whole exec, and the screenshot walk
        // reads it by reference.
        connect(&dialog, &TfrmSelectSite::PreviewLoaded, &dialog, [&previewLoaded] { previewLoaded = true; });
        if (!screenshots->isEmpty()) {
            const QString folder = std::exchange(*screenshots, QString());
            // Deferred, so the walk starts inside dialog.exec's event loop, after the dialog has
            // been shown.
            QTimer::singleShot(0, &dialog, [&dialog, &previewLoaded, folder] { TakeScreenshots(dialog, previewLoaded, folder); });
        }
        dialog.exec();
    });
}

void TfrmSelectSite::SetFolderChooser(FolderChooser chooser)
{
    Chooser() = std::move(chooser);
}

void TfrmSelectSite::Guarded(const std::function<void()>& command)
{
    // Unlike the main window's Guarded, this one does not check for a running operation.
    TMessenger::Run(command);
}

// ---- the list

qint64 TfrmSelectSite::SelectedID() const
{
    const QListWidgetItem* item = lstWebsites->currentItem();
    // -1 when no row is current; callers treat a negative id as nothing selected.
    return item ? item->data(IdRole).toLongLong() : -1;
}

bool TfrmSelectSite::SelectID(qint64 id)
{
    for (int row = 0; row < lstWebsites->count(); ++row) {
        if (lstWebsites->item(row)->data(IdRole).toLongLong() == id) {
            // Making the first matching row current fires currentItemChanged unless the list's
            // signals are blocked.
            lstWebsites->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

void TfrmSelectSite::FillList(qint64 select)
{
    // Blocks currentItemChanged during the clear and the reselection, which is why RenderPreview
    // and UpdateButtons are called explicitly at the end.
    const QSignalBlocker blocker(lstWebsites);
    lstWebsites->clear();
    if (TWebsites::SampleStoreExists()) {
        auto* sample = new QListWidgetItem(LangStr(5107), lstWebsites);
        sample->setData(IdRole, TWebsites::SampleStoreID);
    }
    for (const TWebsite& website : m_websites->List()) {
        auto* item = new QListWidgetItem(website.name, lstWebsites);
        item->setData(IdRole, website.id);
        item->setToolTip(QDir::toNativeSeparators(website.path));
    }
    // Example: FillList(-1), or an id that was just deleted, selects row 0; an empty list leaves
    // nothing selected, and OK is then disabled.
    if (!SelectID(select) && lstWebsites->count() > 0)
        lstWebsites->setCurrentRow(0);
    RenderPreview();
    UpdateButtons();
}

void TfrmSelectSite::lstWebsitesSelectionChange()
{
    // The preview runs through Guarded, and the buttons are updated after it in every case.
    Guarded([this] { RenderPreview(); });
    UpdateButtons();
}

void TfrmSelectSite::RenderPreview()
{
    const qint64 id = SelectedID();
    QString html;
    if (id == TWebsites::SampleStoreID) {
        html = TWebsites::SamplePreviewHtml();
    } else if (id > 0) {
        if (const std::optional<TWebsite> website = m_websites->Find(id))
            html = TWebsites::PreviewHtml(*website);
    }
    // The same non-empty html is not loaded again, so reselecting an entry causes no reload; empty
    // html always resets the view to a blank page.
    if (html == m_previewHtml && !html.isEmpty())
        return;
    m_previewHtml = html;
    WebBrowser1->setHtml(m_previewHtml, QUrl(QStringLiteral("about:blank")));
}

void TfrmSelectSite::UpdateButtons()
{
    const qint64 id = SelectedID();
    // Edit and delete need a real website with an id above zero, while OK accepts any id from zero
    // up.
    const bool website = id > 0;
    btnEditInfo->setEnabled(website);
    btnDelete->setEnabled(website);
    btnOK->setEnabled(id >= 0);
    // Import is offered only when some subsystem has registered the import window.
    btnImport->setEnabled(TCommandRegistry::Instance().IsRegistered(QLatin1StringView(ImportWindow)));
}

void TfrmSelectSite::UpdateCancelCaption()
{
    // The caption depends on whether a website is open; without one, cancelling ends the program
    // once the merchant confirms.
    btnCancel->setText(LangStr(TApp::Instance().IsOpen() ? 99 : 285));
}

// ---- commands

void TfrmSelectSite::btnOKClick()
{
    const qint64 id = SelectedID();
    if (id < 0)
        return;
    bool opened = false;
    // The sample store is opened through TWebsites' static call, and every other id through this
    // dialog's own list.
    Guarded([this, id, &opened] { opened = id == TWebsites::SampleStoreID ? TWebsites::OpenSampleStore() : m_websites->Open(id); });
    if (opened) {
        accept();
        return;
    }
    // The website that was open before has been let go.
    UpdateCancelCaption();
}

void TfrmSelectSite::reject()
{
    // Esc also reaches this override; with no website open, a refusal keeps the dialog open.
    if (!TApp::Instance().IsOpen()) {
        // The program title is inserted into string 1455, and a question mark is appended.
        const QString question = LangStr(1455).arg(LangStr(754)) + u'?';
        if (!TMessenger::Current().Confirm(question))
            return;
    }
    QDialog::reject();
}

void TfrmSelectSite::btnNewClick()
{
    TfrmEditBusinessInfo info(this);
    if (info.exec() != QDialog::Accepted)
        return;
    Guarded([this, &info] {
        TStatusProgress progress;
        progress.Start(LangStr(910), 0, false);
        const qint64 id = m_websites->Create(info.BusinessName(), info.BusinessDesc(), progress);
        progress.Finish();
        // The new website's id selects it in the refilled list.
        FillList(id);
    });
}

void TfrmSelectSite::btnAddExistingClick()
{
    const QString folder = AskForFolder(this, LangStr(5106));
    // An empty folder means the choice was cancelled.
    if (folder.isEmpty())
        return;
    try {
        // The added website is selected; a folder that cannot be added gives a warning and leaves
        // the list unchanged.
        FillList(m_websites->AddExisting(folder).id);
    } catch (const EQuorvisError& e) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, e.Message());
    }
}

void TfrmSelectSite::btnEditInfoClick()
{
    const qint64 id = SelectedID();
    // Both the sample store and an empty selection stop here.
    if (id <= 0)
        return;
    Guarded([this, id] {
        const std::optional<TWebsite> website = m_websites->Find(id);
        // An id that is no longer in the list does nothing.
        if (!website)
            return;
        TfrmEditBusinessInfo info(this);
        info.SetBusinessInfo(website->name, website->description);
        if (info.exec() != QDialog::Accepted)
            return;
        m_websites->Edit(id, info.BusinessName(), info.BusinessDesc());
        FillList(id);
    });
}

void TfrmSelectSite::btnDeleteClick()
{
    const qint64 id = SelectedID();
    // Needs a real website and the merchant's confirmation.
    if (id <= 0 || !TMessenger::Current().Confirm(LangStr(1390)))
        return;
    // Afterwards the entry before the deleted one comes selected, or the first.
    const int row = lstWebsites->currentRow();
    // Read before the delete, while the row still exists. Example: deleting row 3 later selects
    // the entry that was row 2; deleting row 0 gives -1, and FillList then picks the first row.
    const qint64 before = row > 0 ? lstWebsites->item(row - 1)->data(IdRole).toLongLong() : -1;
    Guarded([this, id] {
        const TWebsites::TDeleteResult result = m_websites->Delete(id);
        // Deleting the open website closes it, so the cancel caption has to change.
        if (result.closedOpenWebsite)
            UpdateCancelCaption();
        // When the result reports that something was kept, a warning is shown.
        if (result.Kept())
            TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(1391));
    });
    Guarded([this, before] { FillList(before); });
}

void TfrmSelectSite::btnImportClick()
{
    const qint64 selected = SelectedID();
    // The import window opens with this dialog as its owner.
    Guarded([this] { TCommandRegistry::Instance().Open(QLatin1StringView(ImportWindow), this, 0); });
    // The import adds websites and leaves none open.
    Guarded([this, selected] { FillList(selected); });
    // Recomputed, because the import leaves no website open.
    UpdateCancelCaption();
}
