/*
 * Drives the customer list's e-mail windows offscreen and checks their effect on the mail queue
 * folder, the template table, the mail log and the mail settings file. init builds a fresh TApp, a
 * store folder, a merchant sender address and a mail settings file whose mail path is a temporary
 * root. It also swaps the mail service launcher for a counter, so no real service starts unless a
 * test restores it. cleanup deletes any composer still open, restores the launcher and then drops
 * the recorder, the app and the database in that order. Queued reads the headers of each file in
 * the queue folder, and most tests check their results there.
 */
#include "MailTestKit.h"
#include "TCustomerCardView.h"
#include "TCustomerGroups.h"
#include "TCustomerWindows.h"
#include "TCustomers.h"
#include "TEmailTemplates.h"
#include "TGlobalResourceManager.h"
#include "TGroupTree.h"
#include "TMailLog.h"
#include "TMailService.h"
#include "TMerchant.h"
#include "TTestStore.h"
#include "TestSupport.h"
#include "TfraWebPageEdit.h"
#include "TfrmCustomerFrame.h"
#include "TfrmCustomerGroupSelect.h"
#include "TfrmCustomerList.h"
#include "TfrmEmail.h"
#include "TfrmEmailFrame.h"
#include "TfrmEmailLogFrame.h"
#include "TfrmMailSettings.h"
#include "TfrmTemplate.h"
#include "WindowTestKit.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>

using namespace WindowTestKit;

// Stands in for the desktop's viewer of e-mail files.
class TOpened : public QObject
{
    Q_OBJECT

public:
    // URLs in the order QDesktopServices handed them over; the log page test compares this list
    // with the one file it asked to show.
    QList<QUrl> urls;

public slots:
    // setUrlHandler finds this slot by the name "Open", so the name and the QUrl signature must
    // stay as they are.
    void Open(const QUrl& url) { urls.append(url); }
};

// Each test slot runs between init and cleanup, so each starts with an empty store, a new mail
// root and a new message recorder.
class tst_EmailWindows : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before the QApplication object exists, which is why this set-up is
    // not in initTestCase.
    static void initMain() { PrepareBrowserEnvironment(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void composeToACustomerAndToAGroup();
    void addressesThatFailTheCheckAreRefused();
    void groupWithRefusedMembersGoesToTheOthersWhenAsked();
    void programStartResumesQueuedMail();
    void nullAndEmptySubjectsAreSentAs1424_data();
    void nullAndEmptySubjectsAreSentAs1424();
    void closingUnsentAsks1304_data();
    void closingUnsentAsks1304();
    void templatesPage();
    void logPageFollowsTheMailService();
    void mailSettingsDialog();

private:
    QList<TMailHeaders> Queued() const;
    TfrmEmail* OpenComposer(const QList<qint64>& recipients);
    TfrmEmail* VisibleComposer() const;

    // Provides the settings file and the temporary folders; it lives for the whole run, while the
    // members below are rebuilt per test.
    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    std::unique_ptr<TMessageRecorder> m_messages;
    QString m_store;
    QString m_root;
    QString m_settingsFile;
    // Counts calls to the replaced launcher, one per requested start of the mail service; e.g. one
    // send from a composer gives 1.
    int m_launches = 0;
};

void tst_EmailWindows::initTestCase()
{
    // Composers and dialogs close all through the tests; without this the application could quit
    // when the last of them closes.
    QApplication::setQuitOnLastWindowClosed(false);
    TCustomerWindows::RegisterCustomerWindows();
}

void tst_EmailWindows::init()
{
    // A new TApp per test on the shared settings file, so nothing cached in the previous app
    // carries over.
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // Kept with its trailing slash because the queued headers' storeFolder is compared with it
    // character for character.
    m_store = m_env.NewFolder(QStringLiteral("WebSites/Fern")) + u'/';
    m_db = TTestStore::Attach(*m_app, m_store);
    TRef<TMerchant> merchant = m_app->Merchant();
    merchant->SetEmailAddress(QStringLiteral("shop@fern.example"));
    merchant->Save();
    // The mail root the composers queue into, and the mailPath the settings dialog test expects to
    // read back unchanged.
    m_root = m_env.NewFolder(QStringLiteral("MailRoot")) + u'/';
    m_settingsFile = TMailSettings::FileBeside(m_env.SettingsFile());
    // Removed first so no route, host or password written by an earlier test survives into this
    // one's settings.
    QFile::remove(m_settingsFile);
    TMailSettings settings;
    settings.mailPath = m_root;
    WriteMailSettings(settings, m_settingsFile);
    m_launches = 0;
    // The mail service is not started by these tests unless one says so.
    TMailService::SetLauncher([this](const QString& file, QString*) {
        ++m_launches;
        return file == m_settingsFile;
    });
    m_messages = std::make_unique<TMessageRecorder>();
}

void tst_EmailWindows::cleanup()
{
    // Collected as QPointer before any deletion, so a composer destroyed along with an earlier one
    // becomes null, and deleting null does nothing.
    QList<QPointer<QWidget>> composers;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmEmail*>(w))
            composers.append(w);
    for (const QPointer<QWidget>& w : composers)
        delete w.data();
    // Runs pending deleteLater requests now, so closed widgets are gone before the app and
    // database they use are reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Puts the default launcher back; the log page test also does this itself before it starts a
    // real service.
    TMailService::SetLauncher(nullptr);
    // The recorder goes first, then the app, and the database last.
    m_messages.reset();
    m_app.reset();
    m_db.reset();
}

// Returns headers in the order FilesIn lists the queue files; composeToACustomerAndToAGroup relies
// on that order for its three messages.
QList<TMailHeaders> tst_EmailWindows::Queued() const
{
    QList<TMailHeaders> headers;
    for (const QString& name : FilesIn(MailFolders::Queue(m_root)))
        headers.append(TMailHeaders::Parse(ReadTestFile(MailFolders::Queue(m_root) + name)));
    return headers;
}

// Opens a composer with no parent; processing events afterwards lets it show and lets any refusal
// message reach the recorder before the caller checks.
TfrmEmail* tst_EmailWindows::OpenComposer(const QList<qint64>& recipients)
{
    TfrmEmail* composer = TfrmEmail::Open(nullptr, recipients, 0, false);
    QCoreApplication::processEvents();
    return composer;
}

// Matches on object name rather than by cast and returns the first visible match, or nullptr when
// none is shown.
TfrmEmail* tst_EmailWindows::VisibleComposer() const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1StringView("TfrmEmail"))
            return static_cast<TfrmEmail*>(w);
    return nullptr;
}

void tst_EmailWindows::composeToACustomerAndToAGroup()
{
    const quint32 ada = TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    const quint32 bea = TTestStore::AddCustomer(*m_app, QStringLiteral("Bea"), QStringLiteral("bea@example.com"));
    TTestStore::AddCustomer(*m_app, QStringLiteral("Cy"), QStringLiteral("cy@example.com"));
    const quint32 roses = TTestStore::AddGroup(*m_app, QStringLiteral("Roses"));
    TTestStore::Join(*m_app, ada, roses);
    TTestStore::Join(*m_app, bea, roses);

    TfrmCustomerList list;
    list.show();
    // Selecting the customer and then pressing the send button makes that customer the composer's
    // first recipient.
    list.fraCustomers->otlkCustomerView->GoToCustomer(ada);
    list.btnSendEmail->click();
    // Beside the customer window, which stays usable.
    QPointer<TfrmEmail> composer = VisibleComposer();
    QVERIFY(composer);
    // Parented to the list but not modal, so the list keeps taking input while the composer is
    // open.
    QCOMPARE(composer->parentWidget(), &list);
    QVERIFY(!composer->isModal());
    QCOMPARE(composer->Recipients(), (QList<TRecipient>{{QStringLiteral("Ada"), ada}}));

    // The picker: a click on the group list chooses a group.
    WhenShown(QStringLiteral("TfrmCustomerGroupSelect"), [](QWidget* w) {
        auto* picker = static_cast<TfrmCustomerGroupSelect*>(w);
        QVERIFY(picker->rdoCustomer->isChecked());
        // Column 1 of the group list holds the member count, 2 for the group with two customers.
        QCOMPARE(picker->lvwGroups->topLevelItem(0)->text(1), QStringLiteral("2"));
        QTest::mouseClick(picker->lvwGroups->viewport(), Qt::LeftButton, {},
                          picker->lvwGroups->visualItemRect(picker->lvwGroups->topLevelItem(0)).center());
        // Clicking a group row switches the picker from the customer option to the group option.
        QVERIFY(picker->rdoGroup->isChecked());
        picker->btnOK->click();
    });
    composer->btnTo->click();
    QCOMPARE(composer->Recipients().size(), 2);
    // A group recipient carries its id negated; e.g. a group with id 3 appears as -3 beside
    // customer rows with positive ids.
    QCOMPARE(composer->Recipients().at(1), (TRecipient{QStringLiteral("Roses"), -qint64(roses)}));
    // The same group twice is listed once.
    composer->AddGroup(*m_app->CustomerGroups()->ItemByID(roses));
    QCOMPARE(composer->lvwRecipients->topLevelItemCount(), 2);

    // Key clicks reach only the active window, so the composer is activated before the subject is
    // typed.
    composer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(composer));
    QTest::keyClicks(composer->edtSubject, QStringLiteral("Roses are in"));
    // The web editor loads asynchronously; insertText is sent only once it reports ready.
    QVERIFY(composer->fraWebPageEdit->WaitUntilReady());
    QVERIFY(composer->fraWebPageEdit->ExecCommand(QStringLiteral("insertText"), QStringLiteral("Dear customer")));
    // Ctrl+Return in the subject field sends the message.
    QTest::keyClick(composer->edtSubject, Qt::Key_Return, Qt::ControlModifier);
    // The composer may be hidden or already deleted after sending, and either counts as closed.
    QVERIFY(WaitFor([&] { return !composer || !composer->isVisible(); }));
    QVERIFY(m_messages->shown.isEmpty());
    // One send asks for one start of the mail service.
    QCOMPARE(m_launches, 1);

    // One message per customer row and per member, a customer in both twice.
    const QList<TMailHeaders> sent = Queued();
    // Worked example: the customer row gives one message and the two members give two more, so the
    // customer in both gets two, the row's message first.
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.at(0).to, QStringLiteral("ada@example.com"));
    QCOMPARE(sent.at(1).to, QStringLiteral("bea@example.com"));
    QCOMPARE(sent.at(2).to, QStringLiteral("ada@example.com"));
    for (const TMailHeaders& h : sent) {
        QCOMPARE(h.from, QStringLiteral("shop@fern.example"));
        QCOMPARE(h.subject, QStringLiteral("Roses are in"));
        QCOMPARE(h.storeFolder, m_store);
    }
    const QByteArray file = ReadTestFile(MailFolders::Queue(m_root) + FilesIn(MailFolders::Queue(m_root)).first());
    // The body follows the first blank line; adding 4 skips the CRLF CRLF separator before the
    // quoted-printable part is decoded.
    const QString body = QString::fromUtf8(MailFormat::FromQuotedPrintable(file.mid(file.indexOf("\r\n\r\n") + 4)));
    QVERIFY2(body.startsWith(QStringLiteral("<html><body>")) && body.contains(QStringLiteral("Dear customer")), qPrintable(body));

    // From the tree, a group's composer is modal.
    list.fraCustomers->tvwGroups->setCurrentItem(list.fraCustomers->tvwGroups->NodeOf(roses));
    // The modal composer blocks inside trigger, so this callback sends before trigger returns and
    // the queue can be checked straight after.
    WhenShown(QStringLiteral("TfrmEmail"), [roses](QWidget* w) {
        auto* modal = static_cast<TfrmEmail*>(w);
        QVERIFY(modal->isModal());
        QCOMPARE(modal->Recipients(), (QList<TRecipient>{{QStringLiteral("Roses"), -qint64(roses)}}));
        modal->SetSubject(QStringLiteral("Group only"));
        modal->tbSend->trigger();
    });
    list.fraCustomers->mnuTreeSendEmail->trigger();
    // The earlier three messages plus one for each of the group's two members make 5.
    QCOMPARE(Queued().size(), 5);
    QCOMPARE(Queued().last().subject, QStringLiteral("Group only"));
}

void tst_EmailWindows::addressesThatFailTheCheckAreRefused()
{
    const quint32 bad = TTestStore::AddCustomer(*m_app, QStringLiteral("Bad Address"), QStringLiteral("bad@x.y"));
    const quint32 ada = TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    const quint32 empty = TTestStore::AddGroup(*m_app, QStringLiteral("Nobody yet"));
    const quint32 mixed = TTestStore::AddGroup(*m_app, QStringLiteral("Mixed"));
    TTestStore::Join(*m_app, bad, mixed);
    TTestStore::Join(*m_app, ada, mixed);

    // A customer whose address fails the check never becomes a recipient.
    TfrmEmail* composer = OpenComposer({qint64(bad), qint64(ada)});
    // The customer whose address fails the check is refused with LangStr(1308) and only the other
    // customer becomes a recipient.
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().second, LangStr(1308));
    QCOMPARE(composer->Recipients().size(), 1);

    // A group with such a member: the merchant is asked, with who would get
    // nothing; No hands over nothing, and the composer stays.
    composer->AddGroup(*m_app->CustomerGroups()->ItemByID(mixed));
    // The recorded answer false stands for No to the question that follows.
    m_messages->answers = {false};
    QVERIFY(!composer->Send());
    // The question lists each refused member as name and address in angle brackets; the second
    // argument is 2 here.
    QCOMPARE(m_messages->asked.last(), LangStr(5793).arg(QStringLiteral("Bad Address <bad@x.y>")).arg(2));
    QVERIFY(composer->isVisible());
    QVERIFY(!composer->IsSent());
    QVERIFY(Queued().isEmpty());
    QCOMPARE(m_launches, 0);

    // Without the merchant's own address nothing goes either.
    composer->RemoveSelectedRecipient();
    // After these removals one recipient is left, and the queue later holds one message for the
    // good address.
    composer->lvwRecipients->setCurrentItem(composer->lvwRecipients->topLevelItem(1));
    QTest::keyClick(composer->lvwRecipients, Qt::Key_Delete);
    QCOMPARE(composer->Recipients().size(), 1);
    TRef<TMerchant> merchant = m_app->Merchant();
    // With no sender address, Send refuses with LangStr(5701) before anything is queued; the
    // address is restored afterwards for the last step.
    merchant->SetEmailAddress(QString());
    merchant->Save();
    QVERIFY(!composer->Send());
    QCOMPARE(m_messages->shown.last().second, LangStr(5701));
    merchant->SetEmailAddress(QStringLiteral("shop@fern.example"));
    merchant->Save();

    // A group without members hands over nothing and the composer is done.
    composer->AddGroup(*m_app->CustomerGroups()->ItemByID(empty));
    // The memberless group adds no message and raises no refusal, so Send succeeds with the one
    // remaining customer.
    QVERIFY(composer->Send());
    QVERIFY(composer->IsSent());
    QCOMPARE(Queued().size(), 1);
    QCOMPARE(Queued().first().to, QStringLiteral("ada@example.com"));
}

void tst_EmailWindows::groupWithRefusedMembersGoesToTheOthersWhenAsked()
{
    const quint32 bad = TTestStore::AddCustomer(*m_app, QStringLiteral("Bad Address"), QStringLiteral("bad@x.y"));
    const quint32 ada = TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    const quint32 bea = TTestStore::AddCustomer(*m_app, QStringLiteral("Bea"), QStringLiteral("bea@example.com"));
    const quint32 mixed = TTestStore::AddGroup(*m_app, QStringLiteral("Mixed"));
    const quint32 hopeless = TTestStore::AddGroup(*m_app, QStringLiteral("Hopeless"));
    for (quint32 member : {bad, ada, bea})
        TTestStore::Join(*m_app, member, mixed);
    TTestStore::Join(*m_app, bad, hopeless);

    // Nobody left to send to: refused, with the list, and nothing asked.
    TfrmEmail* composer = OpenComposer({});
    // Every member of this group is refused, so LangStr(5709) lists them and no Yes/No question is
    // asked.
    composer->AddGroup(*m_app->CustomerGroups()->ItemByID(hopeless));
    QVERIFY(!composer->Send());
    QCOMPARE(m_messages->shown.last().second, LangStr(5709).arg(QStringLiteral("Bad Address <bad@x.y>")));
    QVERIFY(m_messages->asked.isEmpty());

    // With a group that has good addresses too, Yes: those get the message,
    // the bad one (listed for each group it is in) nothing.
    composer->AddGroup(*m_app->CustomerGroups()->ItemByID(mixed));
    // true answers Yes, so the remaining good members get the message.
    m_messages->answers = {true};
    QVERIFY(composer->Send());
    QCOMPARE(m_messages->asked,
             QList<QString>{LangStr(5793).arg(QStringLiteral("Bad Address <bad@x.y>\nBad Address <bad@x.y>")).arg(2)});
    QStringList to;
    for (const TMailHeaders& queued : Queued())
        to.append(queued.to);
    // Sorted because this check does not rely on the order of the queue files.
    to.sort();
    QCOMPARE(to, QStringList({"ada@example.com", "bea@example.com"}));
    QCOMPARE(m_launches, 1);
}

void tst_EmailWindows::programStartResumesQueuedMail()
{
    // Nothing queued: no service is started.
    TCustomerWindows::ResumeQueuedMail();
    QCOMPARE(m_launches, 0);
    // Mail left in the queue when the service last ended goes out at start.
    TMailQueue(m_root).Submit(MessageTo(QStringLiteral("ada@example.com"), m_store));
    TCustomerWindows::ResumeQueuedMail();
    QCOMPARE(m_launches, 1);
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_EmailWindows::nullAndEmptySubjectsAreSentAs1424_data()
{
    // typed is what goes into the subject field and sent is the subject expected in the queued
    // headers before trimming.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    // The literal text "(null)" and the empty subject are both replaced by LangStr(1424); a longer
    // text containing "(null)" and a single space are kept.
    QTest::newRow("(null)") << "(null)" << LangStr(1424);
    QTest::newRow("empty") << "" << LangStr(1424);
    QTest::newRow("(null) and more") << "(null) roses" << "(null) roses";
    QTest::newRow("blank") << " " << " ";
}

void tst_EmailWindows::nullAndEmptySubjectsAreSentAs1424()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    const quint32 ada = TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    TfrmEmail* composer = OpenComposer({qint64(ada)});
    composer->SetSubject(typed);
    QVERIFY(composer->Send());
    QCOMPARE(Queued().size(), 1);
    // Compared after trimming, so the single-space row expects an empty subject and not
    // LangStr(1424).
    QCOMPARE(Queued().first().subject, sent.trimmed());
}

void tst_EmailWindows::closingUnsentAsks1304_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("withRecipient");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("queued");
    // answer is the button given to the LangStr(1304) question, and closes and queued are the
    // expected outcomes.
    QTest::newRow("yes sends and closes") << int(QMessageBox::Yes) << true << true << 1;
    QTest::newRow("yes without recipients stays") << int(QMessageBox::Yes) << false << false << 0;
    QTest::newRow("no closes without sending") << int(QMessageBox::No) << true << true << 0;
    QTest::newRow("cancel stays") << int(QMessageBox::Cancel) << true << false << 0;
}

void tst_EmailWindows::closingUnsentAsks1304()
{
    QFETCH(int, answer);
    QFETCH(bool, withRecipient);
    QFETCH(bool, closes);
    QFETCH(int, queued);
    const quint32 ada = TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    QPointer<TfrmEmail> composer = OpenComposer(withRecipient ? QList<qint64>{ada} : QList<qint64>{});
    QString asked;
    // The next message box is answered with this row's button, and its text is stored in asked for
    // the check below.
    AnswerMessageBox(QMessageBox::StandardButton(answer), &asked);
    composer->close();
    QCOMPARE(asked, LangStr(1304));
    // Closed means either destroyed or hidden.
    QCOMPARE(composer.isNull() || !composer->isVisible(), closes);
    QCOMPARE(Queued().size(), queued);
    // Yes with no recipients tries to send, is refused with LangStr(1307), and the composer stays
    // open.
    if (answer == QMessageBox::Yes && !withRecipient)
        QCOMPARE(m_messages->shown.last().second, LangStr(1307));
    // A sent composer closes without asking.
    if (composer && composer->isVisible()) {
        QVERIFY(!composer->IsSent());
        composer->AddCustomer(*m_app->Customers()->ItemByID(ada));
        QVERIFY(composer->Send());
        QVERIFY(composer.isNull() || !composer->isVisible());
    }
}

void tst_EmailWindows::templatesPage()
{
    const quint32 ada = TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    TfrmCustomerList list;
    list.SetPage(TfrmCustomerList::EmailPage);
    list.show();
    TfrmEmailFrame* page = list.fraEmail;
    QVERIFY(!page->CurrentTemplate());
    // Checks the grid model's contract during the whole test and reports any breach as a QtTest
    // failure.
    QAbstractItemModelTester tester(page->grdTemplates->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // An empty name is asked again; then the editor opens on the new template.
    int asked = 0;
    // Held in a std::function so the lambda can register itself again: the first answer is an
    // empty name and the second is a real one.
    std::function<void(QWidget*)> answer = [&](QWidget* w) {
        auto* box = static_cast<QInputDialog*>(w);
        QCOMPARE(box->windowTitle(), LangStr(1425));
        QCOMPARE(box->labelText(), LangStr(1426));
        box->setTextValue(++asked == 1 ? QString() : QStringLiteral("Spring"));
        box->accept();
        // The empty name makes the box come back, so the handler is armed once more for that
        // second appearance.
        if (asked == 1)
            WhenShown(QStringLiteral("InputBox"), answer);
    };
    WhenShown(QStringLiteral("InputBox"), answer);
    QString caption;
    WhenShown(QStringLiteral("TfrmTemplate"), [&](QWidget* w) {
        auto* editor = static_cast<TfrmTemplate*>(w);
        caption = editor->windowTitle();
        QVERIFY(!editor->pnlRecipients->isVisible());
        QVERIFY(!editor->tlbMain->isVisible());
        QVERIFY(editor->btnOK->isVisible());
        QCOMPARE(editor->mnuSend->text(), LangStr(1306));
        editor->SetSubject(QStringLiteral("Roses are in"));
        editor->SetBodyHtml(QStringLiteral("<p>Hello <b>you</b></p>"));
        editor->btnOK->click();
    });
    page->btnAddTemplate->click();
    QCOMPARE(asked, 2);
    // The empty name is refused once with LangStr(1427) before the box is asked again.
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().second, LangStr(1427));
    // The editor's title is LangStr(1428) followed by a hyphen and the template name.
    QCOMPARE(caption, LangStr(1428) + QStringLiteral("-Spring"));
    TRef<TEmailTemplate> stored = m_app->EmailTemplates()->Items(0);
    QCOMPARE(stored->Name(), QStringLiteral("Spring"));
    QCOMPARE(stored->Subject(), QStringLiteral("Roses are in"));
    // The stored body wraps the editor's HTML in html and body tags; the preview shows the stored
    // body as it is.
    QCOMPARE(stored->MessageBody(), QStringLiteral("<html><body><p>Hello <b>you</b></p></body></html>"));
    QCOMPARE(page->PreviewHtml(), stored->MessageBody());

    // The name is edited in place; the subject is not.
    QAbstractItemModel* grid = page->grdTemplates->model();
    QVERIFY(grid->flags(grid->index(0, 0)) & Qt::ItemIsEditable);
    QVERIFY(!(grid->flags(grid->index(0, 1)) & Qt::ItemIsEditable));
    // The name column is edited in place, and setData writes straight through to the
    // EmailTemplates table.
    QVERIFY(grid->setData(grid->index(0, 0), QStringLiteral("Spring roses")));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT TemplateName FROM EmailTemplates")).toString(), QStringLiteral("Spring roses"));
    QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), LangStr(5762));
    QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), LangStr(5710));

    // Sending from a template: its subject and body, no recipients yet.
    WhenShown(QStringLiteral("TfrmEmail"), [ada, this](QWidget* w) {
        auto* composer = static_cast<TfrmEmail*>(w);
        QCOMPARE(composer->Subject(), QStringLiteral("Roses are in"));
        QCOMPARE(composer->BodyHtml(), QStringLiteral("<p>Hello <b>you</b></p>"));
        QVERIFY(composer->Recipients().isEmpty());
        composer->AddCustomer(*m_app->Customers()->ItemByID(ada));
        composer->btnTo->setFocus();
        // Ctrl+Enter sends too, even with focus on the To button rather than in the subject.
        QTest::keyClick(composer, Qt::Key_Enter, Qt::ControlModifier);
    });
    page->grdTemplates->setFocus();
    // Return on the grid opens a composer filled from the current template.
    QTest::keyClick(page->grdTemplates, Qt::Key_Return);
    QCOMPARE(Queued().size(), 1);
    const QByteArray file = ReadTestFile(MailFolders::Queue(m_root) + FilesIn(MailFolders::Queue(m_root)).first());
    QVERIFY(file.contains("<html><body><p>Hello <b>you</b></p></body></html>"));

    // Deleting asks first.
    m_messages->answer = true;
    page->btnDeleteTemplate->click();
    QCOMPARE(m_messages->asked, QStringList{LangStr(1303)});
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("EmailTemplates")), 0);
    QVERIFY(!page->CurrentTemplate());
}

void tst_EmailWindows::logPageFollowsTheMailService()
{
    TLoopbackSmtpServer server;
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    server.SetRules({QStringLiteral("nobody@example.com")}, {});
    // Routes mail through the loopback server as smart host, using STARTTLS.
    WriteMailSettings(SmartHostSettings(server, m_root, TSmtpSecurity::StartTls), m_settingsFile);
    TMailQueue queue(m_root);
    queue.Submit(MessageTo(QStringLiteral("ada@example.com"), m_store, QStringLiteral("First")));
    queue.Submit(MessageTo(QStringLiteral("nobody@example.com"), m_store, QStringLiteral("Second")));
    queue.Submit(MessageTo(QStringLiteral("bea@example.com"), m_store, QStringLiteral("Third")));
    // Submit returns the queued file's path, kept here for the show and delete checks.
    const QString dropped = queue.Submit(MessageTo(QStringLiteral("cy@example.com"), m_store, QStringLiteral("Dropped")));

    TOpened opened;
    // file: URLs go to TOpened instead of a desktop viewer.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    TfrmCustomerList list;
    list.SetPage(TfrmCustomerList::EmailLogPage);
    list.show();
    TfrmEmailLogFrame* log = list.fraEmailLog;
    QVERIFY(log->IsWatching());
    // A 50 ms refresh delay keeps the QTRY waits short.
    log->SetRefreshDelay(50);
    QCOMPARE(log->List(TfrmEmailLogFrame::QueueTab)->rowCount(), 4);
    QVERIFY(log->lblQueueWait->isHidden());
    // While the service holds the queue back, the queue says until when and why.
    TMailService::WriteWaitState(m_root, {QDateTime::currentDateTimeUtc().addSecs(120), QStringLiteral("535 Authentication failed")});
    log->RefreshLists();
    QVERIFY(!log->lblQueueWait->isHidden());
    QVERIFY(log->lblQueueWait->text().endsWith(QStringLiteral("535 Authentication failed")));
    TMailService::ClearWaitState(m_root);
    log->RefreshLists();
    QVERIFY(log->lblQueueWait->isHidden());
    QCOMPARE(log->List(TfrmEmailLogFrame::SentTab)->rowCount(), 0);

    // Show and delete work on the current row of the tab shown.
    log->pcLog->setCurrentIndex(TfrmEmailLogFrame::QueueTab);
    // Row 3 is the fourth message submitted, the one whose path was kept.
    log->grdQueue->setCurrentIndex(log->List(TfrmEmailLogFrame::QueueTab)->index(3, 0));
    log->btnShowMessage->click();
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(dropped)});
    // Delete removes the file at once, while the list drops to 3 rows only after its next refresh.
    QTest::keyClick(log->grdQueue, Qt::Key_Delete);
    QVERIFY(!QFileInfo::exists(dropped));
    QTRY_COMPARE_WITH_TIMEOUT(log->List(TfrmEmailLogFrame::QueueTab)->rowCount(), 3, 5000);

    // The mail service, started from here, moves the files; the lists follow.
    TMailService::SetLauncher(nullptr);
    qputenv("QUORVIS_MAILER", QUORVIS_MAILER);
    log->btnResume->click();
    QVERIFY(m_messages->shown.isEmpty());
    qint64 pid = 0;
    // Waits up to 10 s for the lock holder's pid and for the service to report running.
    QVERIFY(WaitFor([&] { return (pid = TMailerLock(m_root).HolderPid()) > 0 && TMailService::IsRunning(m_root); }, 10000));
    // First and Third are delivered, Second is refused, and the deleted one never goes out, so the
    // lists settle at 2, 1 and 0.
    QTRY_COMPARE_WITH_TIMEOUT(log->List(TfrmEmailLogFrame::SentTab)->rowCount(), 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(log->List(TfrmEmailLogFrame::FailedTab)->rowCount(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(log->List(TfrmEmailLogFrame::QueueTab)->rowCount(), 0, 20000);
    TMailLogModel* failed = log->List(TfrmEmailLogFrame::FailedTab);
    QCOMPARE(failed->data(failed->index(0, TMailLogModel::Subject)).toString(), QStringLiteral("Second"));
    QVERIFY(failed->data(failed->index(0, TMailLogModel::Reason)).toString().startsWith(QStringLiteral("550 ")));
    QCOMPARE(server.Messages().size(), 2);

    // A second resume while it runs starts no second service.
    log->btnResume->click();
    // The lock holder is unchanged, so the second click started no second process.
    QCOMPARE(TMailerLock(m_root).HolderPid(), pid);

    log->pcLog->setCurrentIndex(TfrmEmailLogFrame::SentTab);
    log->grdSent->setCurrentIndex(log->List(TfrmEmailLogFrame::SentTab)->index(0, 0));
    log->btnDeleteMessage->click();
    QTRY_COMPARE_WITH_TIMEOUT(log->List(TfrmEmailLogFrame::SentTab)->rowCount(), 1, 5000);
    // Deleting in the sent tab removes the file from the store's Sent folder, leaving one.
    QCOMPARE(FilesIn(MailFolders::Sent(m_store)).size(), 1);

    ::kill(pid_t(pid), SIGTERM);
    QVERIFY(WaitFor([&] { return !TMailService::IsRunning(m_root); }, 10000));
    qunsetenv("QUORVIS_MAILER");
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void tst_EmailWindows::mailSettingsDialog()
{
    TMailSettings stored;
    stored.route = TMailRoute::SmartHost;
    stored.smartHost = QStringLiteral("mail.fern.example");
    stored.smartHostPort = 2525;
    stored.security = TSmtpSecurity::Tls;
    stored.userName = QStringLiteral("fern");
    stored.password = QStringLiteral("petals");
    stored.mailPath = m_root;
    WriteMailSettings(stored, m_settingsFile);
    // The raw bytes are kept to show that Cancel leaves the file untouched.
    const QByteArray before = ReadTestFile(m_settingsFile);
    {
        TfrmMailSettings dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), LangStr(443));
        QVERIFY(dialog.rdoSmartHost->isChecked());
        QCOMPARE(dialog.edtSmartHost->text(), QStringLiteral("mail.fern.example"));
        QCOMPARE(dialog.edtPort->value(), 2525);
        // The combo box's index is the TSmtpSecurity value.
        QCOMPARE(dialog.cboSecurity->currentIndex(), int(TSmtpSecurity::Tls));
        QVERIFY(dialog.edtSmartHost->isEnabled());
        QVERIFY(!dialog.edtDNS->isEnabled());
        // A click on the other option's label chooses it.
        QTest::mouseClick(dialog.lblDNS, Qt::LeftButton);
        QVERIFY(dialog.rdoDNS->isChecked());
        QVERIFY(dialog.edtDNS->isEnabled());
        QVERIFY(!dialog.edtSmartHost->isEnabled());
        dialog.edtDNS->setText(QStringLiteral("192.0.2.53"));
        dialog.btnCancel->click();
    }
    QCOMPARE(ReadTestFile(m_settingsFile), before);
    {
        TfrmMailSettings dialog;
        dialog.show();
        QTest::mouseClick(dialog.lblDNS, Qt::LeftButton);
        dialog.edtDNS->setText(QStringLiteral("192.0.2.53"));
        // OK writes the DNS route while keeping the smart host name and mail path already stored.
        dialog.btnOK->click();
    }
    const TMailSettings read = TMailSettings::Read(m_settingsFile);
    QCOMPARE(read.route, TMailRoute::Dns);
    QCOMPARE(read.nameServer, QStringLiteral("192.0.2.53"));
    QCOMPARE(read.smartHost, QStringLiteral("mail.fern.example"));
    QCOMPARE(read.mailPath, m_root);
    // The DNS route is stored as UseOption "0" under the settings key.
    QCOMPARE(TUserSettings(m_settingsFile).Read(QString::fromLatin1(TMailSettings::Key), QStringLiteral("UseOption")), QStringLiteral("0"));
    // It holds a password: only its owner reads it.
    QCOMPARE(QFile::permissions(m_settingsFile) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

QTEST_MAIN(tst_EmailWindows)
#include "tst_EmailWindows.moc"
