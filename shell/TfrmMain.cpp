/*
 * Builds the program's main window: a menu bar whose entries open feature windows, and a web view
 * showing the home page, whose link commands reach RunCommand as THomePageCommand values. Most
 * menu and home-page commands pass through Guarded, which drops them while TBusyGuard reports a
 * long operation. Feature windows are opened by name through TCommandRegistry. The first
 * activation opens the website selection, and if no website is open afterwards the window emits
 * TerminateRequested. Texts come from LangStr and are reapplied whenever TFormResourceManager
 * reports a resource change, while stored settings are read on each program-initiated show and
 * written back as the toggles change.
 */
#include "TfrmMain.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TCommandRegistry.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "THomePage.h"
#include "THomePageDispatch.h"
#include "TInstalledTools.h"
#include "TMerchantFlags.h"
#include "TMessenger.h"
#include "TProgramFolders.h"
#include "TProgramPrinter.h"
#include "TShellState.h"
#include "TfrmAbout.h"
#include "TfrmStatusMsg.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QTimer>
#include <QWebEngineView>

namespace {

// Section names in the user settings: Settings holds the server-update warning flag and the debug
// value, PageEdit the external editor choices.
const QString SettingsKey = QStringLiteral("Settings");
const QString PageEditKey = QStringLiteral("PageEdit");

// The program's own page editor, which the page editing offers among the
// merchant's external editors.
QString PageEditorProgram()
{
    // The quorvis-dhtml executable in the running program's own directory.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quorvis-dhtml");
}

QIcon ApplicationIcon()
{
    // Every image of icon resource 1526 becomes one pixmap of a single QIcon, so Qt can pick the
    // size that fits each place the icon is shown.
    QIcon icon;
    for (const QImage& image : TGlobalResourceManager::Instance().LoadIcon(1526))
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

// A tool's entry shows the system's small icon for its file on the menu's background.
QIcon ToolIcon(const QString& file, const QColor& background)
{
    // Static, so one provider serves every tool entry across every rebuild of the menu.
    static QFileIconProvider provider;
    const QPixmap icon = provider.icon(QFileInfo(file)).pixmap(16, 16);
    // The 16x16 picture is filled first and the icon drawn over it, so the icon's transparent
    // parts show the menu's background colour.
    QPixmap picture(16, 16);
    picture.fill(background);
    QPainter p(&picture);
    p.drawPixmap(0, 0, icon);
    return QIcon(picture);
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setMinimumSize(600, 492);
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));

    namespace W = WindowNames;
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // AddItem entries call a member function and AddWindowItem entries open a registered window by
    // name; both run their command through Guarded.
    mnuOpenWebsite = AddItem(mnuFile, "mnuOpenWebsite", QStringLiteral("Open / Create New Website"), &TfrmMain::OpenWebsite);
    mnuPublishWebsite = AddWindowItem(mnuFile, "mnuPublishWebsite", QStringLiteral("Publish Website..."), W::Publish);
    mnuMailServerSetup = AddWindowItem(mnuFile, "mnuMailServerSetup", QStringLiteral("Mail Server Setup"), W::MailSettings);
    mnuPrintSetup = AddItem(mnuFile, "mnuPrintSetup", QStringLiteral("&Print Setup"), &TfrmMain::mnuPrintSetupClick);
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QStringLiteral("E&xit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    // Exit closes the window directly rather than through Guarded, so it passes through closeEvent
    // with its busy check and upload offer.
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    mnuSettings = menuBar()->addMenu(QStringLiteral("&Settings"));
    mnuSettings->setObjectName(QStringLiteral("mnuSettings"));
    mnuBriefDescInSearch = AddItem(mnuSettings, "mnuBriefDescInSearch", QStringLiteral("Include Product Brief Description in Search Page Index"),
                                   &TfrmMain::mnuBriefDescInSearchClick);
    mnuAlwaysUseExternalEditor = AddItem(mnuSettings, "mnuAlwaysUseExternalEditor", QStringLiteral("Always Use -- External Editor"),
                                         &TfrmMain::mnuAlwaysUseExternalEditorClick);
    mnuWarnServerNotUpdated = AddItem(mnuSettings, "mnuWarnServerNotUpdated", QStringLiteral("Warn if server not updated"),
                                      &TfrmMain::mnuWarnServerNotUpdatedClick);
    for (QAction* toggle : {mnuBriefDescInSearch, mnuAlwaysUseExternalEditor, mnuWarnServerNotUpdated})
        toggle->setCheckable(true);
    // Defaults only: FormShow and mnuSettingsPopup replace both checks with the stored settings.
    mnuAlwaysUseExternalEditor->setChecked(true);
    mnuWarnServerNotUpdated->setChecked(true);
    // Has no handler here, and FormCreate hides it.
    mnuCustomiseInterface = mnuSettings->addAction(QStringLiteral("Customise Interface"));
    mnuCustomiseInterface->setObjectName(QStringLiteral("mnuCustomiseInterface"));

    mnuUtilities = menuBar()->addMenu(QStringLiteral("&Utilities"));
    mnuUtilities->setObjectName(QStringLiteral("mnuUtilities"));
    mnuUtilities->setToolTipsVisible(true);
    mnuImageResizer = AddWindowItem(mnuUtilities, "mnuImageResizer", QStringLiteral("Image Resizer"), W::ImageResizer);
    mnuVerifyDatabase = AddWindowItem(mnuUtilities, "mnuVerifyDatabase", QStringLiteral("Verify Database"), W::VerifyDatabase);
    mnuBackupDatabase = AddWindowItem(mnuUtilities, "mnuBackupDatabase", QStringLiteral("Backup Database"), W::BackupDatabase);
    mnuUtilities->addSeparator();
    mnuConfigureTools = AddItem(mnuUtilities, "mnuConfigureTools", QStringLiteral("Configure Tools"), &TfrmMain::mnuConfigureToolsClick);
    // Carries its window name the way AddWindowItem's entries do, though a click runs its own
    // handler.
    mnuConfigureTools->setProperty("window", QString::fromLatin1(W::Tools));

    mnuMerchant = menuBar()->addMenu(QStringLiteral("Merchant"));
    mnuMerchant->setObjectName(QStringLiteral("mnuMerchant"));
    mnuUploadSettings = AddItem(mnuMerchant, "mnuUploadSettings", QStringLiteral("Upload Setting to Server"), &TfrmMain::mnuUploadSettingsClick);
    mnuUploadSettings->setProperty("window", QString::fromLatin1(W::SendToServer));

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpContents = AddItem(mnuHelp, "mnuHelpContents", QStringLiteral("&Help"), &TfrmMain::mnuHelpContentsClick);
    mnuHelp->addSeparator();
    // Help entries that open a fixed address from WebAddresses in the default browser; the lambda
    // keeps the char pointer itself, so the address must outlive the menu.
    auto addAddress = [this](const char* name, const QString& text, const char* address) {
        QAction* item = mnuHelp->addAction(text);
        item->setObjectName(QLatin1StringView(name));
        connect(item, &QAction::triggered, this, [this, address] {
            Guarded([address] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(address))); });
        });
        return item;
    };
    mnuFAQ = addAddress("mnuFAQ", QStringLiteral("Frequently Asked Questions"), WebAddresses::Faq);
    mnuSampleWebsites = addAddress("mnuSampleWebsites", QStringLiteral("Sample Websites"), WebAddresses::SampleWebsites);
    mnuHomePage = addAddress("mnuHomePage", QStringLiteral("Halden Home Page"), WebAddresses::HomePage);
    mnuSupport = addAddress("mnuSupport", QStringLiteral("Product Support and Upgrades"), WebAddresses::Updates);
    mnuHelp->addSeparator();
    mnuAbout = AddItem(mnuHelp, "mnuAbout", QStringLiteral("&About..."), &TfrmMain::mnuAboutClick);

    mnuLanguage = menuBar()->addMenu(QStringLiteral("Language"));
    mnuLanguage->setObjectName(QStringLiteral("mnuLanguage"));
    // The Language menu is built and translated, but its title is hidden on the menu bar.
    mnuLanguage->menuAction()->setVisible(false);
    // The group is exclusive by default, so at most one language is checked at a time.
    auto* languages = new QActionGroup(this);
    auto addLanguage = [this, languages](const char* name, const QString& text, int languageId) {
        QAction* item = mnuLanguage->addAction(text);
        item->setObjectName(QLatin1StringView(name));
        item->setCheckable(true);
        item->setData(languageId);
        languages->addAction(item);
        connect(item, &QAction::triggered, this, [this, languageId] {
            // The check marks are recomputed from the resource manager's LanguageID in
            // FormResourceManagerResourceChange, not kept from this click.
            Guarded([languageId] { TGlobalResourceManager::Instance().SetLanguage(languageId); });
        });
        return item;
    };
    mnuEnglish = addLanguage("mnuEnglish", QStringLiteral("English"), 3081);
    mnuChinese = addLanguage("mnuChinese", QStringLiteral("Chinese"), 1028);

    // Every item is shown disabled while a long operation runs. Items whose
    // window is not part of this program yet stay usable: they say so.
    for (QMenu* menu : {mnuFile, mnuSettings, mnuUtilities, mnuMerchant, mnuHelp, mnuLanguage}) {
        // Runs on each opening, so the enabled state reflects the busy flag at that moment and
        // everything is enabled again once no operation runs.
        connect(menu, &QMenu::aboutToShow, this, [menu] {
            const bool busy = TBusyGuard::Busy();
            for (QAction* item : menu->actions())
                if (!item->isSeparator())
                    item->setEnabled(!busy);
        });
    }
    // Connected after the busy loop, so it runs second on the same aboutToShow and can disable the
    // search-index entry again when no website is open.
    connect(mnuSettings, &QMenu::aboutToShow, this, &TfrmMain::mnuSettingsPopup);

    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // The home page has no context menu: there is nothing on it to copy,
    // inspect or open elsewhere.
    WebBrowser1->setContextMenuPolicy(Qt::NoContextMenu);
    // THomePage is installed as the view's page; its CommandRequested signal is routed to
    // RunCommand.
    HomePage = new THomePage(WebBrowser1);
    HomePage->setObjectName(QStringLiteral("HomePage"));
    WebBrowser1->setPage(HomePage);
    connect(HomePage, &THomePage::CommandRequested, this, [this](const THomePageCommand* command) { RunCommand(*command); });
    // The page's loadFinished is passed on as this window's HomePageLoaded signal.
    connect(HomePage, &QWebEnginePage::loadFinished, this, &TfrmMain::HomePageLoaded);
    setCentralWidget(WebBrowser1);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmMain::FormResourceManagerResourceChange);

    // Called last: FormCreate sets texts through every menu pointer assigned above and would
    // dereference null pointers if it ran earlier.
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

QAction* TfrmMain::AddItem(QMenu* menu, const char* name, const QString& text, void (TfrmMain::*handler)())
{
    QAction* item = menu->addAction(text);
    item->setObjectName(QLatin1StringView(name));
    // handler is a pointer to a parameterless TfrmMain member, invoked on this window inside
    // Guarded.
    connect(item, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    return item;
}

QAction* TfrmMain::AddWindowItem(QMenu* menu, const char* name, const QString& text, const char* window)
{
    QAction* item = menu->addAction(text);
    item->setObjectName(QLatin1StringView(name));
    item->setProperty("window", QString::fromLatin1(window));
    connect(item, &QAction::triggered, this, [this, window] {
        Guarded([this, window] { OpenWindow(QString::fromLatin1(window), 0); });
    });
    return item;
}

void TfrmMain::Guarded(const std::function<void()>& command)
{
    // A command arriving during a long operation is dropped, not queued, so the click is lost
    // rather than deferred.
    if (TBusyGuard::Busy())
        return;
    TMessenger::Run(command);
}

void TfrmMain::OpenWindow(const QString& window, int page)
{
    // An unregistered name shows an information message instead of doing nothing; page is passed
    // to the registered opener unchanged.
    if (!TCommandRegistry::Instance().IsRegistered(window)) {
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(5140));
        return;
    }
    TCommandRegistry::Instance().Open(window, this, page);
}

void TfrmMain::FormCreate()
{
    mnuCustomiseInterface->setVisible(false);
    // The status message window is created with this window as its owner.
    TfrmStatusMsg::CreateInstance(this);
    QApplication::setWindowIcon(ApplicationIcon());
    // Built before the first show, from the common database when TApp has one.
    RebuildToolsMenu();
    // Applies the current language's texts and loads the home page for the first time.
    FormResourceManagerResourceChange();
}

void TfrmMain::FormResourceManagerResourceChange()
{
    // The home page is reloaded on every resource change, from whatever URL the resource manager
    // gives for the current resources.
    WebBrowser1->setUrl(TGlobalResourceManager::Instance().PageUrl(QStringLiteral("g_HTM_MainScreen")));

    mnuFile->setTitle(LangStr(441));
    mnuOpenWebsite->setText(LangStr(442));
    mnuPublishWebsite->setText(LangStr(5214));
    mnuMailServerSetup->setText(LangStr(443));
    mnuPrintSetup->setText(LangStr(444));
    mnuExit->setText(LangStr(445));
    mnuSettings->setTitle(LangStr(446));
    mnuBriefDescInSearch->setText(LangStr(1531));
    mnuAlwaysUseExternalEditor->setText(LangStr(290));
    mnuWarnServerNotUpdated->setText(LangStr(448));
    mnuCustomiseInterface->setText(LangStr(449));
    mnuUtilities->setTitle(LangStr(450));
    mnuVerifyDatabase->setText(LangStr(451));
    mnuBackupDatabase->setText(LangStr(452));
    mnuConfigureTools->setText(LangStr(453));
    mnuMerchant->setTitle(LangStr(454));
    mnuUploadSettings->setText(LangStr(455));
    mnuHelp->setTitle(LangStr(456));
    mnuHelpContents->setText(LangStr(456));
    mnuFAQ->setText(LangStr(457));
    mnuSampleWebsites->setText(LangStr(458));
    mnuHomePage->setText(LangStr(459));
    mnuSupport->setText(LangStr(460));
    mnuAbout->setText(LangStr(461));
    mnuLanguage->setTitle(LangStr(462));
    mnuEnglish->setText(LangStr(463));
    mnuChinese->setText(LangStr(464));
    // The check marks follow the resource manager's language id, not the last menu click; any id
    // other than 3081 or 1028 leaves both unchecked.
    const int language = TGlobalResourceManager::Instance().LanguageID();
    mnuEnglish->setChecked(language == 3081);
    mnuChinese->setChecked(language == 1028);

    // Set only when the title is empty, so a title into which OpenWebsite has put the website
    // folder survives a resource change.
    if (windowTitle().isEmpty())
        setWindowTitle(LangStr(754));
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Non-spontaneous shows come from the program calling show, not from the window system
    // restoring the window, so settings are reloaded only then.
    if (!event->spontaneous())
        FormShow();
}

void TfrmMain::FormShow()
{
    TUserSettings& settings = TApp::Instance().Settings();
    const QString editors = LangStr(1453);
    const QString editorName = LangStr(1440);
    // Registers the built-in page editor in section PageEdit\<editors>, with the editor name as
    // key and the executable path as value; skipped when either language string is empty.
    if (!editors.isEmpty() && !editorName.isEmpty())
        settings.Write(PageEditKey + u'\\' + editors, editorName, PageEditorProgram());
    // The setting stores the opposite flag, warning off, so a missing entry (default false) means
    // warn.
    m_warnOnClose = !settings.ReadBool(SettingsKey, QStringLiteral("ServerUpdateWarnOff"), false);
    mnuWarnServerNotUpdated->setChecked(m_warnOnClose);
    // A missing AlwaysUse entry keeps the current check, which the constructor set to checked.
    mnuAlwaysUseExternalEditor->setChecked(settings.ReadBool(PageEditKey, QStringLiteral("AlwaysUse"), mnuAlwaysUseExternalEditor->isChecked()));
}

bool TfrmMain::event(QEvent* event)
{
    // WindowActivate arrives on every activation; FormActivate itself ignores all but the first.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

void TfrmMain::FormActivate()
{
    if (m_firstActivated)
        return;
    // Set before the deferred call, so a later activation while the selection is open cannot queue
    // it a second time.
    m_firstActivated = true;
    // After the activation has been delivered: the selection is a modal window.
    QTimer::singleShot(0, this, [this] { Guarded([this] { OpenWebsite(); }); });
}

void TfrmMain::OpenWebsite()
{
    // Errors from the selection are shown here and not passed on, so the open-website check below
    // runs in every case.
    try {
        TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::SelectSite), this, 0);
    } catch (const EQuorvisError& e) {
        // Shown, and then the program goes on as after any selection: without
        // an open website it ends.
        TMessenger::Current().Show(TMessenger::Kind::Error, e.Message());
    } catch (const std::exception& e) {
        TMessenger::Current().Show(TMessenger::Kind::Error, QString::fromLocal8Bit(e.what()));
    }

    TApp& app = TApp::Instance();
    if (app.IsOpen()) {
        // Example: folder /home/shop gives the program title followed by " [/home/shop]".
        setWindowTitle(LangStr(754) + QStringLiteral(" [") + app.CurrentWebsiteFolder() + u']');
    } else {
        // Set before emitting, so that closeEvent skips the server-update offer when the window
        // closes as the program ends.
        m_terminating = true;
        emit TerminateRequested();
    }
}

void TfrmMain::RunCommand(const THomePageCommand& command)
{
    Guarded([this, &command] {
        switch (command.kind) {
        case THomePageCommand::Kind::OpenWebsite:
            OpenWebsite();
            break;
        case THomePageCommand::Kind::Window:
            OpenWindow(command.target, command.page);
            break;
        // Web addresses open in the system browser; window commands pass their page number on to
        // the window's opener.
        case THomePageCommand::Kind::WebAddress:
            QDesktopServices::openUrl(QUrl(command.target));
            break;
        }
    });
}

void TfrmMain::RebuildToolsMenu()
{
    // Only the entries this method added earlier are removed and deleted; the fixed Utilities
    // entries stay.
    for (QAction* item : std::as_const(m_toolActions)) {
        mnuUtilities->removeAction(item);
        delete item;
    }
    m_toolActions.clear();
    // The separator action belongs to the menu; deleting the action also takes it off the menu.
    delete m_toolsSeparator;
    m_toolsSeparator = nullptr;

    QList<TInstalledTool> tools;
    try {
        // Without a common database the list stays empty, and neither a separator nor any entry is
        // added.
        if (TDatabase* common = TApp::Instance().CommonDatabase())
            tools = TInstalledTools::Existing(*common);
    } catch (const EQuorvisError&) {
        // An unreadable common database lists no tools; the menu still works.
    }
    if (tools.isEmpty())
        return;

    m_toolsSeparator = mnuUtilities->addSeparator();
    // The background for ToolIcon is taken from the menu's own palette.
    const QColor background = mnuUtilities->palette().color(QPalette::Window);
    // insertAction with a null position appends, so the first tool goes to the end, below the
    // separator, and each later tool is inserted before the previous one: tools A, B, C appear as
    // C, B, A.
    QAction* first = nullptr;
    for (const TInstalledTool& tool : tools) {
        // A menu takes "&" as the mark of a shortcut letter; tool names show as typed.
        auto* item = new QAction(QString(tool.name).replace(u'&', QStringLiteral("&&")), mnuUtilities);
        item->setObjectName(QStringLiteral("mnuTool%1").arg(tool.id));
        item->setData(tool.id);
        item->setToolTip(tool.fileName);
        item->setStatusTip(tool.fileName);
        // The icon comes from the tool's local file, while the tooltip, the status tip and the
        // launch use the stored file name.
        item->setIcon(ToolIcon(TInstalledTools::LocalFile(tool.fileName), background));
        const QString file = tool.fileName;
        connect(item, &QAction::triggered, this, [this, file] { Guarded([file] { TInstalledTools::Open(file); }); });
        // Each entry goes in right below the separator: the last row comes first.
        mnuUtilities->insertAction(first, item);
        first = item;
        m_toolActions.append(item);
    }
}

void TfrmMain::mnuSettingsPopup()
{
    const bool open = TApp::Instance().IsOpen();
    // The flag lives in the open website's merchant record, so the entry is usable only while a
    // website is open and no operation is running.
    mnuBriefDescInSearch->setEnabled(open && !TBusyGuard::Busy());
    if (open) {
        try {
            mnuBriefDescInSearch->setChecked(TMerchantFlags::BriefDescInSearch());
        } catch (const EQuorvisError&) {
            // The merchant record cannot be read: the flag cannot be shown or changed.
            mnuBriefDescInSearch->setEnabled(false);
        }
    }
    // Reread on each opening, so a value written elsewhere to PageEdit/AlwaysUse shows up here.
    mnuAlwaysUseExternalEditor->setChecked(
        TApp::Instance().Settings().ReadBool(PageEditKey, QStringLiteral("AlwaysUse"), mnuAlwaysUseExternalEditor->isChecked()));
}

void TfrmMain::mnuBriefDescInSearchClick()
{
    // A checkable action has already toggled when triggered fires, so this is the new value.
    const bool value = mnuBriefDescInSearch->isChecked();
    try {
        TMerchantFlags::SetBriefDescInSearch(value);
    } catch (...) {
        // Restores the previous check before rethrowing, so the menu keeps matching the stored
        // flag; the exception goes on to TMessenger::Run inside Guarded.
        mnuBriefDescInSearch->setChecked(!value);
        throw;
    }
}

void TfrmMain::mnuAlwaysUseExternalEditorClick()
{
    TApp::Instance().Settings().WriteBool(PageEditKey, QStringLiteral("AlwaysUse"), mnuAlwaysUseExternalEditor->isChecked());
}

void TfrmMain::mnuWarnServerNotUpdatedClick()
{
    const bool warn = mnuWarnServerNotUpdated->isChecked();
    // Stored inverted, as FormShow reads it.
    TApp::Instance().Settings().WriteBool(SettingsKey, QStringLiteral("ServerUpdateWarnOff"), !warn);
    // closeEvent uses this member and does not reread the setting.
    m_warnOnClose = warn;
}

void TfrmMain::mnuPrintSetupClick()
{
    // The dialog edits the program-wide printer held by TProgramPrinter.
    QPageSetupDialog dialog(&TProgramPrinter::Printer(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    dialog.exec();
}

void TfrmMain::mnuConfigureToolsClick()
{
    OpenWindow(QLatin1StringView(WindowNames::Tools), 0);
    // Rebuilt after OpenWindow returns, so tools changed in that window show in the menu.
    RebuildToolsMenu();
}

void TfrmMain::mnuUploadSettingsClick()
{
    const QString debug = TApp::Instance().ReadSetting(SettingsKey, QStringLiteral("debug"));
    // TShellState decides from the sample-store state and the debug setting; a refusal shows a
    // warning and opens nothing.
    if (!TShellState::UploadAllowed(TShellState::SampleStore(), debug)) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(729));
        return;
    }
    OpenWindow(QLatin1StringView(WindowNames::SendToServer), 0);
}

void TfrmMain::mnuHelpContentsClick()
{
    const QString help = TProgramFolders::ShippedData() + QStringLiteral("/help/");
    // Example: with language id 1028 the page tried first is <ShippedData>/help/1028/index.html,
    // then help/index.html; if neither exists, nothing happens.
    QString page = help + QString::number(TGlobalResourceManager::Instance().LanguageID()) + QStringLiteral("/index.html");
    if (!QFileInfo::exists(page))
        page = help + QStringLiteral("index.html");
    if (QFileInfo::exists(page))
        QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

void TfrmMain::mnuAboutClick()
{
    // Shown modally and destroyed when this method returns.
    TfrmAbout about(this);
    about.exec();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // The operation in progress owns the window until it is done or cancelled.
    if (TBusyGuard::Busy()) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    // Skipped when the program is ending because no website was chosen, and whenever no website is
    // open.
    if (!m_terminating && TApp::Instance().IsOpen()) {
        // If the read fails, the error is shown and the server counts as updated, so no upload is
        // offered.
        bool updated = true;
        try {
            updated = TMerchantFlags::ServerUpdated();
        } catch (const EQuorvisError& e) {
            TMessenger::Current().Show(TMessenger::Kind::Error, e.Message());
        }
        // Opens page 1 of the send-to-server window; the close goes ahead afterwards, whatever
        // happens in that window.
        if (TShellState::OfferUploadOnClose(m_warnOnClose, updated))
            Guarded([this] { TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::SendToServer), this, 1); });
    }
    event->accept();
}
