// The publishing windows driven offscreen as the merchant drives them: the
// publish window opened the way the main window's menu opens it, its site
// list with New, Edit and Remove through the site editor, Upload through the
// credential prompt and the upload window against a real FTP server on
// loopback; the upload window's log, its Cancel and Close, and its refusals.

#include "EQuorvisError.h"
#include "TCommandRegistry.h"
#include "TFTPSiteList.h"
#include "TFTPSites.h"
#include "TGlobalResourceManager.h"
#include "TLoopbackFtpServer.h"
#include "TProgramFolders.h"
#include "TPublishingWindows.h"
#include "TSiteBuild.h"
#include "TSiteGenWindows.h"
#include "TSiteUpload.h"
#include "TTestStore.h"
#include "TTheme.h"
#include "TUploadFiles.h"
#include "TdmSiteProducer.h"
#include "TestSupport.h"
#include "TfraFTPSites.h"
#include "TfraSiteUpload.h"
#include "TfrmEditSingleFTP.h"
#include "TfrmFTPDir.h"
#include "TfrmGetFTPSettings.h"
#include "TfrmPublish.h"
#include "TfrmSiteGeneration.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>


namespace {

// Acts on the first visible window of the class once it is up (a modal
// dialog the code under test is waiting in). Deleting the timer returned
// stops the watch for a window that never comes.
template <class T>
QPointer<QTimer> WhenShown(std::function<void(T*)> act)
{
    // Polls every 20 ms. A modal dialog runs its own event loop, so the timer still fires while
    // the code under test waits in it. The timer stops and deletes itself before act runs, so act
    // may open further modal dialogs without this timer firing again inside them.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(window); found && found->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(found);
                return;
            }
        }
    });
    timer->start();
    // The timer has no parent. It lives until it finds its window, or until the caller deletes it
    // through this QPointer, which becomes null once deleteLater has run.
    return timer;
}

} // namespace

// One app and one built store serve the whole case: initTestCase builds the site once, and init
// clears sites, messages and the server folder before each test.
class tst_PublishingWindows : public QObject
{
    Q_OBJECT

public:
    // The site generation window shows pages in the browser engine.
    static void initMain() { PrepareBrowserEnvironment(); }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void menuCommandOpensThePublishWindow();
    void siteListNewEditRemove();
    void editorKeepsThePortInRange();
    void editorTakesDataConnectionsAndCertificates();
    void editorTakesConnectionsAtOnce();
    void uploadThroughTheWindows();
    void emptyHostIsRefusedAfterThePrompt();
    void cancelledPromptDoesNothing();
    void uploadWithErrorsStaysOpenOnItsLog();
    void cancelDuringTransfer();
    void cancelWhileManyFilesTravel();
    void logKeepsAtMost201Lines();
    void siteGenerationUploadPagePublishes();

private:
    // Opens the publish window as the menu does; runs `act` on it while it is shown.
    void WithPublishWindow(const std::function<void(TfrmPublish*)>& act);
    // Adds a site on the loopback server's port, with initial directory /shop, which init creates
    // under the server root.
    qint64 SiteOnServer(const TLoopbackFtpServer& server);

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    // Stands in for message boxes. "answer" is what questions receive, "asked" collects the
    // questions, and "shown" collects the other messages with their kind.
    std::unique_ptr<TMessageRecorder> m_messages;
    QString m_store;
    QString m_site;
    QString m_serverRoot;
};

void tst_PublishingWindows::initTestCase()
{
    // Closing the publish window must not end the application, because later tests open more
    // windows.
    QApplication::setQuitOnLastWindowClosed(false);
    TProgramFolders::Seed();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_store = m_env.NewFolder(QStringLiteral("store"));
    QVERIFY(TTestStore::OpenWebsite(m_store, {2, 3}));
    // The site is built once, and m_site is its output folder. Every upload compares the server's
    // files against it, and it ends with a separator, since file names are appended to it
    // directly.
    TTestStore::BuildSite(m_store);
    m_site = TSiteBuild::OutputFolderFor(m_store);
    // Registering the windows lets TCommandRegistry open them by name, as the menu does.
    RegisterPublishingWindows();
    TSiteGenWindows::RegisterSiteGenWindows();
}

void tst_PublishingWindows::init()
{
    m_messages.reset(); // the old recorder steps down before the new one takes over
    m_messages = std::make_unique<TMessageRecorder>();
    // Questions are answered yes by default, so confirmations go ahead unless a test says
    // otherwise.
    m_messages->answer = true;
    // Every test starts with no sites, which is why the grid begins empty.
    m_app->Database()->Exec(QStringLiteral("DELETE FROM FTPSites"));
    m_app->FTPSites()->Refresh();
    // A fresh server folder with shop inside, so the site's /shop exists when an upload starts.
    m_serverRoot = m_env.NewFolder(QStringLiteral("server"));
    QDir(m_serverRoot).mkpath(QStringLiteral("shop"));
}

void tst_PublishingWindows::cleanupTestCase()
{
    m_messages.reset();
    m_app.reset();
}

// The watcher is set before Open, because Open does not return until the publish window closes.
// The callback runs act and then clicks Close, which lets Open return; acted shows that the window
// appeared and act completed.
void tst_PublishingWindows::WithPublishWindow(const std::function<void(TfrmPublish*)>& act)
{
    bool acted = false;
    WhenShown<TfrmPublish>([&](TfrmPublish* window) {
        act(window);
        acted = true;
        window->btnClose->click();
    });
    QWidget owner;
    QVERIFY(TCommandRegistry::Instance().Open(QString::fromLatin1(WindowNames::Publish), &owner, 0));
    QVERIFY(acted);
}

qint64 tst_PublishingWindows::SiteOnServer(const TLoopbackFtpServer& server)
{
    return TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
}

// With no sites, only New is enabled. The HTML and image boxes are enabled, and checked, only
// after choosing the selected-kinds option.
void tst_PublishingWindows::menuCommandOpensThePublishWindow()
{
    WithPublishWindow([&](TfrmPublish* window) {
        QCOMPARE(window->windowTitle(), LangStr(5215));
        TfraFTPSites* page = window->fraFTPSites;
        QCOMPARE(page->grdFTPSites->rowCount(), 0);
        // Without a site there is nothing to edit, remove or upload to.
        QVERIFY(page->btnNewSite->isEnabled());
        QVERIFY(!page->btnEditSite->isEnabled());
        QVERIFY(!page->btnRemoveSite->isEnabled());
        QVERIFY(!page->btnUpload->isEnabled());
        QCOMPARE(page->edtBuildFolder->text(), QDir::toNativeSeparators(m_site));
        QVERIFY(page->rdoModifiedOnly->isChecked());
        QVERIFY(!page->chkIncludeHTML->isEnabled());
        page->rdoSelectedKinds->click();
        QVERIFY(page->chkIncludeHTML->isEnabled() && page->chkIncludeHTML->isChecked());
        QVERIFY(page->chkIncludeImages->isEnabled() && page->chkIncludeImages->isChecked());
    });
}

void tst_PublishingWindows::siteListNewEditRemove()
{
    WithPublishWindow([&](TfrmPublish* window) {
        TfraFTPSites* page = window->fraFTPSites;
        WhenShown<TfrmEditSingleFTP>([](TfrmEditSingleFTP* editor) {
            QCOMPARE(editor->edtSiteName->text(), LangStr(913));
            QCOMPARE(editor->spnPort->value(), 21);
            QVERIFY(editor->chkUseTLS->isChecked());
            editor->edtSiteName->setText(QStringLiteral("Shop host"));
            // The host is entered with surrounding spaces and expected back trimmed in the grid.
            editor->edtHost->setText(QStringLiteral(" ftp.shop.example "));
            editor->spnPort->setValue(2121);
            editor->edtInitialDirectory->setText(QStringLiteral("/public_html"));
            editor->edtHomePage->setText(QStringLiteral("https://shop.example/"));
            editor->btnOK->click();
        });
        // The click blocks in the editor's modal loop until the watcher presses OK, so the grid is
        // checked only after it returns.
        page->btnNewSite->click();
        QCOMPARE(page->grdFTPSites->rowCount(), 1);
        QCOMPARE(page->grdFTPSites->item(0, 0)->text(), QStringLiteral("Shop host"));
        QCOMPARE(page->grdFTPSites->item(0, 1)->text(), QStringLiteral("ftp.shop.example"));
        QVERIFY(page->btnEditSite->isEnabled() && page->btnRemoveSite->isEnabled() && page->btnUpload->isEnabled());
        // The new site is the selected row, so SelectedID gives its ID.
        const qint64 id = page->SelectedID();
        TRef<TFTPSite> site = m_app->FTPSites()->ItemByID(id);
        QCOMPARE(site->Port(), 2121);
        QCOMPARE(site->InitialDirectory(), QStringLiteral("/public_html"));
        QCOMPARE(site->HomePage(), QStringLiteral("https://shop.example/"));
        QVERIFY(m_app->UploadFiles()->HasDateField(id));

        // A new port keeps what was uploaded; a new folder forgets it.
        const QDateTime time = QDateTime::currentDateTimeUtc();
        m_app->UploadFiles()->RecordUpload(QStringLiteral("index.htm"), id, time);
        WhenShown<TfrmEditSingleFTP>([](TfrmEditSingleFTP* editor) {
            editor->spnPort->setValue(21);
            editor->btnOK->click();
        });
        page->btnEditSite->click();
        // Column 2 of the grid shows the port, updated by the confirmed edit.
        QCOMPARE(page->grdFTPSites->item(0, 2)->text(), QStringLiteral("21"));
        // A port change keeps the time recorded for index.htm.
        QVERIFY(!m_app->UploadFiles()->NeedsUpload(QStringLiteral("index.htm"), id, time));
        WhenShown<TfrmEditSingleFTP>([](TfrmEditSingleFTP* editor) {
            editor->edtInitialDirectory->setText(QStringLiteral("/www"));
            editor->btnCancel->click();
        });
        page->btnEditSite->click();
        // The cancelled edit left the folder as it was.
        QCOMPARE(m_app->FTPSites()->ItemByID(id)->InitialDirectory(), QStringLiteral("/public_html"));
        WhenShown<TfrmEditSingleFTP>([](TfrmEditSingleFTP* editor) {
            editor->edtInitialDirectory->setText(QStringLiteral("/www"));
            editor->btnOK->click();
        });
        page->btnEditSite->click();
        // The confirmed folder change dropped the upload time, so index.htm needs sending again.
        QVERIFY(m_app->UploadFiles()->NeedsUpload(QStringLiteral("index.htm"), id, time));

        // A cancelled new site leaves nothing.
        WhenShown<TfrmEditSingleFTP>([](TfrmEditSingleFTP* editor) { editor->btnCancel->click(); });
        page->btnNewSite->click();
        QCOMPARE(page->grdFTPSites->rowCount(), 1);

        // Remove asks first. A no keeps the row, and the question text is recorded.
        m_messages->answer = false;
        page->btnRemoveSite->click();
        QCOMPARE(m_messages->asked, QStringList({LangStr(914)}));
        QCOMPARE(page->grdFTPSites->rowCount(), 1);
        m_messages->answer = true;
        page->btnRemoveSite->click();
        QCOMPARE(page->grdFTPSites->rowCount(), 0);
        QCOMPARE(m_app->FTPSites()->Count(), 0);
        // Removal drops the site's upload column, and with no site left, Upload is disabled again.
        QVERIFY(!m_app->UploadFiles()->HasDateField(id));
        QVERIFY(!page->btnUpload->isEnabled());
    });
}

// The spin box clamps to 1..65535, matching the range SetPort accepts, so the editor cannot hand
// the site a port it refuses. 70000 becomes 65535 and 0 becomes 1.
void tst_PublishingWindows::editorKeepsThePortInRange()
{
    const qint64 id = TTestStore::AddFtpSite(21, QString());
    TRef<TFTPSite> site = m_app->FTPSites()->ItemByID(id);
    TfrmEditSingleFTP editor(*site);
    QCOMPARE(editor.spnPort->minimum(), 1);
    QCOMPARE(editor.spnPort->maximum(), 65535);
    editor.spnPort->setValue(70000);
    QCOMPARE(editor.spnPort->value(), 65535);
    editor.spnPort->setValue(0);
    QCOMPARE(editor.spnPort->value(), 1);
}

void tst_PublishingWindows::editorTakesDataConnectionsAndCertificates()
{
    const qint64 id = TTestStore::AddFtpSite(21, QString());
    TRef<TFTPSite> site = m_app->FTPSites()->ItemByID(id);
    {
        TfrmEditSingleFTP editor(*site);
        // Passive unless asked, and no certificates of the site's own.
        QVERIFY(!editor.chkActiveMode->isChecked());
        QVERIFY(editor.edtAuthorityFile->text().isEmpty());
        QVERIFY(!editor.lblAuthorityFile->text().isEmpty() && !editor.btnAuthorityFile->text().isEmpty());
        // A file that is not there is said at once, and nothing is taken.
        editor.chkActiveMode->setChecked(true);
        editor.edtAuthorityFile->setText(QStringLiteral("/no/such/host.pem"));
        editor.btnOK->click();
        // A missing certificate file is reported with its path, the dialog is not accepted, and
        // the site's AuthorityFile stays empty.
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        QCOMPARE(m_messages->shown.value(0).second, LangStr(5225).arg(QStringLiteral("/no/such/host.pem")));
        QVERIFY(site->AuthorityFile().isEmpty());
        const QString authority = m_env.NewFolder(QStringLiteral("certificates")) + QStringLiteral("/host.pem");
        // The file only has to exist; its content is a single header line.
        WriteTestFile(authority, "-----BEGIN CERTIFICATE-----\n");
        editor.edtAuthorityFile->setText(authority);
        editor.btnOK->click();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QVERIFY(site->ActiveMode());
        QCOMPARE(site->AuthorityFile(), authority);
        // The upload takes both from the site.
        const TUploadSettings settings = TUploadSettings::ForSite(*site, m_site);
        // Active mode on the site becomes passive false in the upload settings.
        QVERIFY(!settings.passive);
        QCOMPARE(settings.certificateAuthorities, authority);
    }
    // A new editor reads the saved values back from the site.
    TfrmEditSingleFTP again(*site);
    QVERIFY(again.chkActiveMode->isChecked());
    QCOMPARE(again.edtAuthorityFile->text(), site->AuthorityFile());
}

// A stored Connections of 0 shows as 4 in the editor, whose range is 1..8. The label is the spin
// box's buddy, so its shortcut focuses it.
void tst_PublishingWindows::editorTakesConnectionsAtOnce()
{
    const qint64 id = TTestStore::AddFtpSite(21, QString());
    TRef<TFTPSite> site = m_app->FTPSites()->ItemByID(id);
    // A site of an earlier release, or one damaged, without a valid number.
    m_app->Database()->Exec(QStringLiteral("UPDATE FTPSites SET Connections = 0"));
    m_app->FTPSites()->Refresh();
    site = m_app->FTPSites()->ItemByID(id);
    {
        TfrmEditSingleFTP editor(*site);
        QCOMPARE(editor.spnConnections->value(), 4);
        QCOMPARE(editor.spnConnections->minimum(), 1);
        QCOMPARE(editor.spnConnections->maximum(), 8);
        QCOMPARE(editor.lblConnections->text(), LangStr(5226) + u':');
        QCOMPARE(editor.lblConnections->buddy(), editor.spnConnections);
        editor.spnConnections->setValue(12);
        QCOMPARE(editor.spnConnections->value(), 8);
        editor.spnConnections->setValue(2);
        editor.btnOK->click();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // Save is called so the value reaches the table before the Refresh below rereads it.
        site->Save();
    }
    m_app->FTPSites()->Refresh();
    site = m_app->FTPSites()->ItemByID(id);
    QCOMPARE(site->Connections(), 2);
    QCOMPARE(TUploadSettings::ForSite(*site, m_site).connections, 2);
    TfrmEditSingleFTP again(*site);
    QCOMPARE(again.spnConnections->value(), 2);
    // The record refuses what the spin box cannot give.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, site->SetConnections(9));
}

// Runs the whole path: publish window, Upload, credential prompt, upload window and a real
// transfer. Each watcher is set inside the previous callback, because each window opens only after
// the one before has closed or been confirmed. The log is copied on every change because the
// window is gone by the time the checks run.
void tst_PublishingWindows::uploadThroughTheWindows()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    const qint64 id = SiteOnServer(server);
    QString log;
    QString caption;
    bool accepted = false;
    WithPublishWindow([&](TfrmPublish* window) {
        WhenShown<TfrmGetFTPSettings>([&](TfrmGetFTPSettings* prompt) {
            QCOMPARE(prompt->edPassword->echoMode(), QLineEdit::Password);
            QVERIFY(prompt->edUsername->text().isEmpty());
            prompt->edUsername->setText(server.UserName());
            prompt->edPassword->setText(server.Password());
            prompt->btnOK->click();
            WhenShown<TfrmFTPDir>([&](TfrmFTPDir* upload) {
                caption = upload->windowTitle();
                QObject::connect(upload->memStatus, &QPlainTextEdit::textChanged, upload,
                                 [&log, upload] { log = upload->memStatus->toPlainText(); });
                QObject::connect(upload, &QDialog::accepted, upload, [&accepted] { accepted = true; });
            });
        });
        window->fraFTPSites->btnUpload->click();
    });
    // The caption ends with the host in brackets.
    QCOMPARE(caption, LangStr(1060) + QStringLiteral(" [127.0.0.1]"));
    QVERIFY2(accepted, qPrintable(log));
    // Exactly one message was shown, an information message.
    QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Information, LangStr(920)}}));
    QCOMPARE(FilesUnder(m_serverRoot + QStringLiteral("/shop")), FilesUnder(m_site));
    QVERIFY(log.contains(LangStr(927).arg(QStringLiteral("127.0.0.1"))));
    QVERIFY(log.contains(LangStr(918) + QDir::toNativeSeparators(m_site) + QStringLiteral("index.htm")));
    // Every built file was recorded for the site.
    QCOMPARE(m_app->UploadFiles()->UploadedNames(id).size(), FilesUnder(m_site).size());
}

// The host is emptied directly in the table, and the page's Refresh rereads the list. The refusal
// comes after the prompt, as an error message, with no upload window and no command reaching the
// server.
void tst_PublishingWindows::emptyHostIsRefusedAfterThePrompt()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    SiteOnServer(server);
    m_app->Database()->Exec(QStringLiteral("UPDATE FTPSites SET Host = ''"));
    bool uploadWindow = false;
    WithPublishWindow([&](TfrmPublish* window) {
        window->fraFTPSites->Refresh();
        WhenShown<TfrmGetFTPSettings>([&](TfrmGetFTPSettings* prompt) {
            prompt->edUsername->setText(server.UserName());
            prompt->btnOK->click();
        });
        QPointer<QTimer> watch = WhenShown<TfrmFTPDir>([&](TfrmFTPDir*) { uploadWindow = true; });
        window->fraFTPSites->btnUpload->click();
        // 100 ms gives an upload window that would wrongly open time to appear. The watcher is
        // then deleted so it cannot fire in later tests.
        QTest::qWait(100);
        delete watch;
    });
    QVERIFY(!uploadWindow);
    QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Error, LangStr(915)}}));
    QVERIFY(server.Commands().isEmpty());
}

void tst_PublishingWindows::cancelledPromptDoesNothing()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    SiteOnServer(server);
    WithPublishWindow([&](TfrmPublish* window) {
        WhenShown<TfrmGetFTPSettings>([&](TfrmGetFTPSettings* prompt) {
            prompt->edUsername->setText(server.UserName());
            prompt->btnCancel->click();
        });
        window->fraFTPSites->btnUpload->click();
    });
    // Cancelling the prompt shows nothing and sends no command.
    QVERIFY(m_messages->shown.isEmpty());
    QVERIFY(server.Commands().isEmpty());
}

// The server refuses index.htm with a 550 reply. The upload window is built directly, with the
// credentials filled in, instead of through the prompt.
void tst_PublishingWindows::uploadWithErrorsStaysOpenOnItsLog()
{
    TLoopbackFtpServer::Options options;
    options.refuse = QStringLiteral("index.htm");
    TLoopbackFtpServer server(m_serverRoot, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    const qint64 id = SiteOnServer(server);
    TUploadSettings settings = TUploadSettings::ForSite(*m_app->FTPSites()->ItemByID(id), m_site);
    settings.userName = server.UserName();
    settings.password = server.Password();
    TfrmFTPDir window(*m_app->FTPSites(), *m_app->UploadFiles(), settings);
    QCOMPARE(window.edtLocalDir->text(), QDir::toNativeSeparators(m_site));
    QVERIFY(window.edtLocalDir->isReadOnly());
    QCOMPARE(window.btnCancel->text(), LangStr(99));
    window.show();
    // QTRY keeps processing events while it waits, so the transfer runs during it.
    QTRY_VERIFY_WITH_TIMEOUT(window.Finished(), 20000);
    // After errors the window stays open with result 0, and the Cancel button's caption becomes
    // LangStr(1076).
    QVERIFY(window.isVisible());
    QCOMPARE(window.result(), 0);
    QCOMPARE(window.btnCancel->text(), LangStr(1076));
    QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Warning, LangStr(925)}}));
    const QString log = window.memStatus->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("550 The test server refuses this file.")), qPrintable(log));
    QVERIFY(window.lblFile->text().isEmpty());
    // Close now closes.
    window.btnCancel->click();
    QVERIFY(!window.isVisible());
}

void tst_PublishingWindows::cancelDuringTransfer()
{
    // 16 MiB keeps the transfer running long enough to cancel it midway.
    WriteTestFile(m_site + QStringLiteral("big.jpg"), QByteArray(16 * 1024 * 1024, 'z'));
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    const qint64 id = SiteOnServer(server);
    TUploadSettings settings = TUploadSettings::ForSite(*m_app->FTPSites()->ItemByID(id), m_site);
    settings.userName = server.UserName();
    settings.password = server.Password();
    TfrmFTPDir window(*m_app->FTPSites(), *m_app->UploadFiles(), settings);
    // The merchant presses Cancel as soon as the big picture is on its way.
    QObject::connect(window.memStatus, &QPlainTextEdit::textChanged, &window, [&window] {
        if (window.memStatus->toPlainText().endsWith(QStringLiteral("big.jpg")) && window.btnCancel->text() == LangStr(99))
            window.btnCancel->click();
    });
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.Finished(), 20000);
    // The big file is removed before the checks, so a failing check cannot leave it behind for
    // later tests.
    QFile::remove(m_site + QStringLiteral("big.jpg"));
    QVERIFY(window.Summary().cancelled);
    QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Information, LangStr(926)}}));
    QCOMPARE(window.btnCancel->text(), LangStr(1076));
    QVERIFY(window.isVisible());
    QVERIFY(!m_app->UploadFiles()->UploadedNames(id).contains(QStringLiteral("big.jpg")));
    // The partial file is not recorded, and the server's copy is shorter than the original.
    QVERIFY(QFileInfo(m_serverRoot + QStringLiteral("/shop/big.jpg")).size() < 16 * 1024 * 1024);
    window.btnCancel->click();
    QVERIFY(!window.isVisible());
}

// Replies are delayed 25 ms. onFileSent counts the files the server confirmed, and the timer
// presses Cancel after the third.
void tst_PublishingWindows::cancelWhileManyFilesTravel()
{
    // A distant server: the files travel four at a time when the merchant
    // presses Cancel, the click coming through the window's own events.
    TLoopbackFtpServer::Options options;
    options.delayMs = 25;
    TLoopbackFtpServer server(m_serverRoot, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    const qint64 id = SiteOnServer(server);
    TUploadSettings settings = TUploadSettings::ForSite(*m_app->FTPSites()->ItemByID(id), m_site);
    settings.userName = server.UserName();
    settings.password = server.Password();
    TfrmFTPDir window(*m_app->FTPSites(), *m_app->UploadFiles(), settings);
    int sent = 0;
    window.Upload().onFileSent = [&sent](const QString&, qint64) { ++sent; };
    QTimer press;
    press.setInterval(5);
    QObject::connect(&press, &QTimer::timeout, &window, [&] {
        if (sent >= 3 && window.btnCancel->text() == LangStr(99)) {
            press.stop();
            window.btnCancel->click();
        }
    });
    press.start();
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.Finished(), 30000);
    QVERIFY(window.Summary().cancelled);
    QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Information, LangStr(926)}}));
    // The log line is filled with the file count and 4, the number of connections used.
    QVERIFY(window.memStatus->toPlainText().contains(LangStr(5228).arg(FilesUnder(m_site).size()).arg(4)));
    // Only what the server confirmed is remembered, and it is whole there.
    const QStringList recorded = m_app->UploadFiles()->UploadedNames(id);
    QCOMPARE(recorded.size(), window.Summary().sent);
    // At least 3 files were sent, and fewer than all but four, so the cancel stopped the upload
    // before the end even with four files in flight.
    QVERIFY(recorded.size() >= 3 && recorded.size() < FilesUnder(m_site).size() - 4);
    for (QString name : recorded) {
        // Recorded names use backslashes; they become slashes to build the file paths.
        name.replace(u'\\', u'/');
        QCOMPARE(ReadTestFile(m_serverRoot + QStringLiteral("/shop/") + name), ReadTestFile(m_site + name));
    }
    window.btnCancel->click();
    QVERIFY(!window.isVisible());
}

void tst_PublishingWindows::logKeepsAtMost201Lines()
{
    TUploadSettings settings;
    settings.host = QStringLiteral("ftp.shop.example");
    settings.localRoot = m_site;
    TfrmFTPDir window(*m_app->FTPSites(), *m_app->UploadFiles(), settings);
    window.SetStartWhenShown(false);
    window.show();
    for (int i = 1; i <= 450; ++i) {
        window.Log(QStringLiteral("line %1").arg(i));
        QVERIFY(window.memStatus->blockCount() <= TfrmFTPDir::MaxLogLines);
    }
    // The 202nd line started the log afresh, and so did the 403rd.
    QCOMPARE(window.memStatus->blockCount(), 48);
    QVERIFY(window.memStatus->toPlainText().startsWith(QStringLiteral("line 403\n")));
    QCOMPARE(window.btnCancel->text(), LangStr(99));
    // A line holding LangStr(919) turns the Cancel button's caption into LangStr(1076), and
    // clicking it then closes the window.
    window.Log(QStringLiteral("x ") + LangStr(919));
    QCOMPARE(window.btnCancel->text(), LangStr(1076));
    window.btnCancel->click();
    QVERIFY(!window.isVisible());
    // The log line alone shows no message box.
    QVERIFY(m_messages->shown.isEmpty());
}

// The Upload page of the site generation window, opened as the home page's
// publishing link opens it, sends the built site through the same prompt and
// upload window as the publish window.
void tst_PublishingWindows::siteGenerationUploadPagePublishes()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    const qint64 id = SiteOnServer(server);
    bool shown = false;
    bool accepted = false;
    // Selecting row 0 enables RzButton5, Edit and Remove. After the upload window closes, reject
    // closes the generation window so Open returns.
    WhenShown<TfrmSiteGeneration>([&](TfrmSiteGeneration* window) {
        shown = true;
        TfraSiteUpload* page = window->fraSiteUpload;
        QCOMPARE(page->lstSites->count(), 1);
        page->lstSites->setCurrentRow(0);
        QVERIFY(page->RzButton5->isEnabled() && page->btnEditSite->isEnabled() && page->btnRemoveSite->isEnabled());
        WhenShown<TfrmGetFTPSettings>([&](TfrmGetFTPSettings* prompt) {
            prompt->edUsername->setText(server.UserName());
            prompt->edPassword->setText(server.Password());
            prompt->btnOK->click();
            WhenShown<TfrmFTPDir>([&](TfrmFTPDir* upload) {
                QObject::connect(upload, &QDialog::accepted, upload, [&accepted] { accepted = true; });
            });
        });
        page->btnUpload->click();
        window->reject();
    });
    QWidget owner;
    // Open blocks until the site generation window closes, so shown and accepted are read only
    // afterwards.
    QVERIFY(TCommandRegistry::Instance().Open(QString::fromLatin1(WindowNames::SiteGeneration), &owner, 2));
    QVERIFY(shown);
    QVERIFY(accepted);
    QCOMPARE(FilesUnder(m_serverRoot + QStringLiteral("/shop")), FilesUnder(m_site));
    QCOMPARE(m_app->UploadFiles()->UploadedNames(id).size(), FilesUnder(m_site).size());
}

QTEST_MAIN(tst_PublishingWindows)
#include "tst_PublishingWindows.moc"
