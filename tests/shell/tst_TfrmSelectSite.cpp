/*
 * Drives the website selection dialog the way a user would, through its buttons, its list and the
 * modal details window. Each test then checks the website folders on disk, the Websites table, the
 * settings and the messages the recorder captured. init closes any open database and clears the
 * sample-store flag, two settings keys, the Websites table and the website, sample and outside
 * folders, so no test sees another's websites. A click that opens a modal window only returns once
 * that window closes, so OnNextModal must be armed before the click. The folder chooser,
 * registered windows and language are set per test and restored in cleanup.
 */
#include "EQuorvisError.h"
#include "TApp.h"
#include "TCommandRegistry.h"
#include "TGlobalResourceManager.h"
#include "TProgramFolders.h"
#include "TResourceSchemeHandler.h"
#include "TShellState.h"
#include "TTestStore.h"
#include "TWebsites.h"
#include "TestSupport.h"
#include "TfrmEditBusinessInfo.h"
#include "TfrmSelectSite.h"
#include "TfrmStatusMsg.h"
#include "WebsiteFixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <functional>
#include <memory>

using namespace WebsiteFixtures;

namespace {

// Answers the next modal dialog of the kind as soon as it is shown.
template <class T>
void OnNextModal(std::function<void(T*)> answer)
{
    // The timer has no parent and lives until the lambda deletes it. It polls every 10 ms because
    // timers still fire inside the modal window's own event loop, which the opening click is
    // blocked in.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        // Only an active modal widget of type T is answered. No modal, or one of another type,
        // leaves the timer polling.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // The timer is stopped and scheduled for deletion before the answer runs, so the
            // answer runs once even if answering processes events. deleteLater keeps the timer
            // alive until this lambda has returned.
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start();
}

// Returns the captions of the list entries in row order. An empty list gives an empty QStringList.
QStringList EntryTexts(const TfrmSelectSite& dialog)
{
    QStringList texts;
    for (int row = 0; row < dialog.lstWebsites->count(); ++row)
        texts.append(dialog.lstWebsites->item(row)->text());
    return texts;
}

} // namespace

// The selection window, driven as the merchant drives it.
class tst_TfrmSelectSite : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it creates the application object, so the browser
    // environment and the resource scheme are set up ahead of any web view.
    static void initMain()
    {
        PrepareBrowserEnvironment();
        TResourceSchemeHandler::RegisterScheme();
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newWebsitesTakeTheFirstFreeNumbers();
    void editRenamesTheEntryAndWantsAName();
    void okOpensTheSelectedWebsite_data();
    void okOpensTheSelectedWebsite();
    void deletingTheOpenWebsiteLeavesNoneAndCancelAsksToLeave();
    void deleteKeepsFoldersThatAreNotTheProgramsOwn_data();
    void deleteKeepsFoldersThatAreNotTheProgramsOwn();
    void startupListOfAnEarlierReleaseIsTakenOver();
    void addExistingFolder_data();
    void addExistingFolder();
    void damagedTemplateLeavesNothingBehind();
    void sampleStoreComesFirstAndOpensAsTheSample();
    void websiteOpenedLastComesSelected();
    void previewShowsTheMerchantsTextAsText();
    void sampleStoreOptionOpensItWithoutTheSelection();
    void importButtonWaitsForItsWindow();
    void languageSwitchLeavesNoEnglishCaption();
    void websiteErrorsComeFromTheLanguageLibrary();

private:
    std::unique_ptr<TfrmSelectSite> NewDialog();
    qint64 CreateThroughWindow(TfrmSelectSite& dialog, const QString& name, const QString& description = QString());
    // Both come from static calls, so every test and every TWebsites instance agrees on the
    // folders. Names are appended to Home directly, so it ends with a separator, and
    // addExistingFolder chops that character off.
    QString Sites() const { return TWebsites::WebsitesFolder(); }
    QString Home() const { return TProgramFolders::ProgramFolder(); }

    // Supplies the settings file, the home folder and fresh folders such as the one for the
    // damaged template.
    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    // Replaces message boxes. answer is the reply given to every question, asked collects question
    // texts and shown collects (kind, text) pairs.
    std::unique_ptr<TMessageRecorder> m_messages;
    // Built once in initTestCase and handed to each dialog's TWebsites and to TWebsites objects
    // made directly in tests.
    QString m_template;
};

void tst_TfrmSelectSite::initTestCase()
{
    // Dialogs are shown and closed many times, and closing the last visible window must not end
    // the application.
    QApplication::setQuitOnLastWindowClosed(false);
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // The language is set before LangStr is used, because the tests compare captions against the
    // library's strings.
    TGlobalResourceManager::Instance().SetLanguage(3081);
    QVERIFY2(!LangStr(1455).isEmpty(), "the shipped language library is needed");
    m_template = m_env.Home() + QStringLiteral("/../newsite.dat");
    MakeTemplate(m_template);
}

void tst_TfrmSelectSite::cleanupTestCase()
{
    // Global hooks are cleared so no folder chooser or registered window outlives the run, and
    // then the recorder and application are released.
    TfrmSelectSite::SetFolderChooser({});
    TCommandRegistry::Instance().Clear();
    m_messages.reset();
    m_app.reset();
}

void tst_TfrmSelectSite::init()
{
    // One recorder at a time: the old one uninstalls itself.
    m_messages.reset();
    m_messages = std::make_unique<TMessageRecorder>();
    // Every question is answered yes unless a test says otherwise, so deletes go ahead without
    // further setup.
    m_messages->answer = true;
    // The database is closed before its folder and the Websites rows are removed.
    m_app->CloseDatabase();
    TShellState::SetSampleStore(false);
    m_app->Settings().DeleteKey(QStringLiteral("Settings"));
    m_app->Settings().DeleteKey(QStringLiteral("StartupList"));
    // With the table emptied and the WebSites folder recreated empty, the first website made is
    // always Website1.
    m_app->CommonDatabase()->Exec(QStringLiteral("DELETE FROM Websites"));
    QDir(Sites()).removeRecursively();
    QDir(Home() + QStringLiteral("Samples")).removeRecursively();
    QDir(Home() + QStringLiteral("Elsewhere")).removeRecursively();
    QDir().mkpath(Sites());
}

void tst_TfrmSelectSite::cleanup()
{
    // The language is restored after tests that switch it, and the chooser and registry go back to
    // their defaults.
    TGlobalResourceManager::Instance().SetLanguage(3081);
    TfrmSelectSite::SetFolderChooser({});
    TCommandRegistry::Instance().Clear();
}

std::unique_ptr<TfrmSelectSite> tst_TfrmSelectSite::NewDialog()
{
    auto dialog = std::make_unique<TfrmSelectSite>();
    // The template is set on the dialog's own TWebsites before the dialog is shown.
    dialog->Websites().SetTemplateArchive(m_template);
    dialog->show();
    return dialog;
}

qint64 tst_TfrmSelectSite::CreateThroughWindow(TfrmSelectSite& dialog, const QString& name, const QString& description)
{
    // Armed before the click, because btnNew->click() returns only after the details window
    // closes. It returns whatever is selected afterwards: the new website on success, otherwise
    // the earlier selection.
    OnNextModal<TfrmEditBusinessInfo>([name, description](TfrmEditBusinessInfo* info) {
        info->edtBusinessName->setText(name);
        info->memBusinessDesc->setPlainText(description);
        info->btnOK->click();
    });
    dialog.btnNew->click();
    return dialog.SelectedID();
}

void tst_TfrmSelectSite::newWebsitesTakeTheFirstFreeNumbers()
{
    auto dialog = NewDialog();
    QCOMPARE(dialog->lstWebsites->count(), 0);
    QVERIFY(!dialog->btnOK->isEnabled());

    // The status window shows the progress of the extraction.
    TfrmStatusMsg& status = TfrmStatusMsg::Instance();
    QStringList captions;
    int position = 0;
    bool shown = true;
    // Each progress step records the status caption and value. shown stays true only if every
    // non-zero step came while the status window was visible.
    auto follow = connect(status.pbProgress, &QProgressBar::valueChanged, this, [&](int value) {
        captions.append(status.lblProgress->text());
        position = value;
        shown = shown && (value == 0 || status.isVisible());
    });
    // Two steps are checked here: the first and last captions are both 910, and the final value
    // equals a maximum above 1, so the extraction ran in several steps and ended at full.
    const qint64 first = CreateThroughWindow(*dialog, QStringLiteral("Roses"), QStringLiteral("Red ones"));
    disconnect(follow);
    QVERIFY(!captions.isEmpty());
    QCOMPARE(captions.first(), LangStr(910));
    QCOMPARE(captions.last(), LangStr(910));
    QVERIFY(shown);
    QVERIFY(status.pbProgress->maximum() > 1);
    QCOMPARE(position, status.pbProgress->maximum());
    const qint64 second = CreateThroughWindow(*dialog, QStringLiteral("Lilies"));
    // Entries keep the order in which they were created.
    QCOMPARE(EntryTexts(*dialog), (QStringList{QStringLiteral("Roses"), QStringLiteral("Lilies")}));
    // Numbering follows creation order: the first is Website1/ and the second Website2/, each path
    // ending in a separator.
    QCOMPARE(dialog->Websites().Find(first)->path, Sites() + QStringLiteral("Website1/"));
    QCOMPARE(dialog->Websites().Find(second)->path, Sites() + QStringLiteral("Website2/"));
    QCOMPARE(dialog->Websites().Find(first)->description, QStringLiteral("Red ones"));
    QVERIFY(QFileInfo(Sites() + QStringLiteral("Website2/store.db")).isFile());
    // The new website is selected, not yet opened; the status window is gone.
    QCOMPARE(dialog->SelectedID(), second);
    QVERIFY(!m_app->IsOpen());
    QVERIFY(!TfrmStatusMsg::Instance().isVisible());
    QVERIFY(m_messages->shown.isEmpty());

    // Cancel in the details adds nothing.
    OnNextModal<TfrmEditBusinessInfo>([](TfrmEditBusinessInfo* info) {
        info->edtBusinessName->setText(QStringLiteral("Never made"));
        info->btnCancel->click();
    });
    dialog->btnNew->click();
    QCOMPARE(dialog->lstWebsites->count(), 2);
    // Entries lists folder names, so cancelling leaves no Website3 folder.
    QCOMPARE(Entries(Sites()), (QStringList{QStringLiteral("Website1"), QStringLiteral("Website2")}));

    // A deleted website's number is free again.
    QVERIFY(dialog->SelectID(first));
    dialog->btnDelete->click();
    // The delete asks exactly one question, text 1390, which the recorder answers yes.
    QCOMPARE(m_messages->asked, QStringList{LangStr(1390)});
    QCOMPARE(EntryTexts(*dialog), QStringList{QStringLiteral("Lilies")});
    QVERIFY(!QFileInfo::exists(Sites() + QStringLiteral("Website1")));
    const qint64 third = CreateThroughWindow(*dialog, QStringLiteral("Tulips"));
    QCOMPARE(dialog->Websites().Find(third)->path, Sites() + QStringLiteral("Website1/"));
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_TfrmSelectSite::editRenamesTheEntryAndWantsAName()
{
    auto dialog = NewDialog();
    const qint64 id = CreateThroughWindow(*dialog, QStringLiteral("Roses"), QStringLiteral("Old words"));

    // Records whether a blank name was refused: the window stays visible and exactly one warning,
    // 1340, was shown.
    bool keptOpen = false;
    OnNextModal<TfrmEditBusinessInfo>([this, &keptOpen](TfrmEditBusinessInfo* info) {
        QCOMPARE(info->edtBusinessName->text(), QStringLiteral("Roses"));
        QCOMPARE(info->memBusinessDesc->toPlainText(), QStringLiteral("Old words"));
        // Blanks are no name.
        info->edtBusinessName->setText(QStringLiteral("   "));
        info->btnOK->click();
        keptOpen = info->isVisible() && m_messages->shown.size() == 1 && m_messages->shown.first().second == LangStr(1340)
                   && m_messages->shown.first().first == TMessenger::Kind::Warning;
        // Surrounding blanks are trimmed, so "  Roses & Lilies " is stored as "Roses & Lilies".
        info->edtBusinessName->setText(QStringLiteral("  Roses & Lilies "));
        info->memBusinessDesc->setPlainText(QStringLiteral("New words"));
        info->btnOK->click();
    });
    dialog->btnEditInfo->click();
    QVERIFY(keptOpen);
    QCOMPARE(EntryTexts(*dialog), QStringList{QStringLiteral("Roses & Lilies")});
    QCOMPARE(dialog->SelectedID(), id);
    QCOMPARE(dialog->Websites().Find(id)->name, QStringLiteral("Roses & Lilies"));
    QCOMPARE(dialog->Websites().Find(id)->description, QStringLiteral("New words"));
    // The preview is HTML, so the ampersand appears escaped in the source.
    QVERIFY(dialog->PreviewText().contains(QStringLiteral("Roses &amp; Lilies")));

    // Cancel changes nothing.
    OnNextModal<TfrmEditBusinessInfo>([](TfrmEditBusinessInfo* info) {
        info->edtBusinessName->setText(QStringLiteral("Thrown away"));
        info->btnCancel->click();
    });
    dialog->btnEditInfo->click();
    // Cancel left the name as the previous OK saved it.
    QCOMPARE(dialog->Websites().Find(id)->name, QStringLiteral("Roses & Lilies"));
}

void tst_TfrmSelectSite::okOpensTheSelectedWebsite_data()
{
    // In the storeLost row, Website2's store.db is removed before OK is pressed.
    QTest::addColumn<bool>("storeLost");
    QTest::newRow("a sound website opens") << false;
    QTest::newRow("a folder without its store keeps the window open") << true;
}

void tst_TfrmSelectSite::okOpensTheSelectedWebsite()
{
    QFETCH(bool, storeLost);
    auto dialog = NewDialog();
    CreateThroughWindow(*dialog, QStringLiteral("Roses"));
    const qint64 id = CreateThroughWindow(*dialog, QStringLiteral("Lilies"));
    if (storeLost)
        QVERIFY(QFile::remove(Sites() + QStringLiteral("Website2/store.db")));
    QVERIFY(dialog->SelectID(id));
    // With no website open, Cancel shows caption 285. Compare 99 in the test below, where a
    // website is open.
    QCOMPARE(dialog->btnCancel->text(), LangStr(285));

    dialog->btnOK->click();
    QCOMPARE(m_app->IsOpen(), !storeLost);
    QCOMPARE(dialog->isVisible(), storeLost);
    // The id is remembered as the last website even when opening fails.
    QCOMPARE(TWebsites::LastWebID(), id);
    if (storeLost) {
        QCOMPARE(m_messages->shown.size(), 1);
        // Only the start of the message is compared, since it continues past text 1338.
        QVERIFY(m_messages->shown.first().second.startsWith(LangStr(1338)));
        QCOMPARE(dialog->lstWebsites->count(), 2);
    } else {
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(m_app->CurrentWebsiteFolder(), Sites() + QStringLiteral("Website2/"));
        QVERIFY(m_messages->shown.isEmpty());
    }
}

void tst_TfrmSelectSite::deletingTheOpenWebsiteLeavesNoneAndCancelAsksToLeave()
{
    // The website is made and opened without the dialog, so the dialog starts with it open and
    // selected.
    TWebsites websites;
    websites.SetTemplateArchive(m_template);
    const qint64 id = websites.Create(QStringLiteral("Open Shop"), QString());
    QVERIFY(websites.Open(id));

    auto dialog = NewDialog();
    QCOMPARE(dialog->SelectedID(), id);
    QCOMPARE(dialog->btnCancel->text(), LangStr(99));
    // Deleting the open website closes it first, so Cancel changes back to caption 285.
    dialog->btnDelete->click();
    QVERIFY(!m_app->IsOpen());
    QCOMPARE(dialog->btnCancel->text(), LangStr(285));
    QCOMPARE(dialog->lstWebsites->count(), 0);
    QVERIFY(!QFileInfo::exists(Sites() + QStringLiteral("Website1")));
    QVERIFY(dialog->PreviewText().isEmpty());

    // With no website open, Cancel asks whether to leave the program.
    const QString question = LangStr(1455).arg(LangStr(754)) + u'?';
    QCOMPARE(question, QStringLiteral("Do you want to close Quorvis Professional 3.00?"));
    m_messages->asked.clear();
    // Answering no keeps the dialog on screen.
    m_messages->answer = false;
    dialog->btnCancel->click();
    QCOMPARE(m_messages->asked, QStringList{question});
    QVERIFY(dialog->isVisible());
    // Escape goes the same way.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QCOMPARE(m_messages->asked.size(), 2);
    QVERIFY(dialog->isVisible());

    // Answering yes closes the dialog as rejected.
    m_messages->answer = true;
    dialog->btnCancel->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

void tst_TfrmSelectSite::deleteKeepsFoldersThatAreNotTheProgramsOwn_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("folder outside WebSites") << false;
    QTest::newRow("link under WebSites to a folder outside") << true;
}

// In both rows the listed folder's store lives outside WebSites: directly, or through a link
// placed where a numbered folder would be. Delete drops the entry and warns with 1391 but leaves
// store.db in place.
void tst_TfrmSelectSite::deleteKeepsFoldersThatAreNotTheProgramsOwn()
{
    QFETCH(bool, throughLink);
    const QString outside = Home() + QStringLiteral("Elsewhere/Shop");
    TTestStore::MakeWebsite(outside, QStringLiteral("Elsewhere"));
    QString listed = outside;
    if (throughLink) {
        listed = Sites() + QStringLiteral("Website1");
        // The link takes the name Website1, so only resolving it shows the folder is outside
        // WebSites.
        QVERIFY(QFile::link(outside, listed));
    }
    TWebsites websites;
    // AddExisting returns a record whose id the dialog then selects.
    const qint64 id = websites.AddExisting(listed).id;

    auto dialog = NewDialog();
    QVERIFY(dialog->SelectID(id));
    dialog->btnDelete->click();
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().first, TMessenger::Kind::Warning);
    QCOMPARE(m_messages->shown.first().second, LangStr(1391));
    QCOMPARE(dialog->lstWebsites->count(), 0);
    // This separate TWebsites no longer finds the id, so the deletion reached the shared list.
    QVERIFY(!websites.Find(id));
    QVERIFY(QFileInfo(outside + QStringLiteral("/store.db")).isFile());
}

void tst_TfrmSelectSite::startupListOfAnEarlierReleaseIsTakenOver()
{
    const QString base = Home() + QStringLiteral("Elsewhere/");
    TTestStore::MakeWebsite(base + QStringLiteral("Florist"), QStringLiteral("Tolvane Florist"), QStringLiteral("Flowers"));
    TTestStore::MakeWebsite(base + QStringLiteral("Garden"), QStringLiteral("Garden Centre"));
    // The old release kept one StartupList key per folder with an empty value. "Gone" has no
    // folder and must be skipped without a message.
    for (const char* folder : {"Florist", "Gone", "Garden"})
        m_app->Settings().Write(QStringLiteral("StartupList"), base + QLatin1StringView(folder), QString());

    // First start of this release: no list of websites yet.
    m_app->CloseCommonDatabase();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(TProgramFolders::CommonDatabaseFile() + suffix);

    auto dialog = NewDialog();
    QStringList texts = EntryTexts(*dialog);
    // Sorted because the order in which entries are taken over is not fixed.
    texts.sort();
    QCOMPARE(texts, (QStringList{QStringLiteral("Garden Centre"), QStringLiteral("Tolvane Florist")}));
    QCOMPARE(dialog->Websites().List().size(), 2);
    QVERIFY(m_messages->shown.isEmpty());
    // The first dialog is destroyed before the second is made.
    dialog.reset();

    // The next selection finds the table and takes nothing over again.
    auto again = NewDialog();
    // Still 2, not 4: the StartupList is taken over only when the table is missing.
    QCOMPARE(again->lstWebsites->count(), 2);
}

void tst_TfrmSelectSite::addExistingFolder_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("selected"); // the entry selected afterwards
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("warning");

    // "@" becomes Home without its trailing separator. Row 1 writes the listed Shop with
    // backslashes and a doubled trailing separator and must match it, adding nothing. Row 2 adds
    // Other as a third entry. Row 3 picks Elsewhere, which holds stores but has none itself, and
    // gets warning 1392. Row 4's empty string is a cancelled chooser.
    QTest::newRow("a listed folder, written differently") << "@\\Elsewhere\\Shop\\\\" << "Shop" << 2 << "";
    QTest::newRow("a folder not listed yet") << "@/Elsewhere/Other" << "Other" << 3 << "";
    QTest::newRow("a folder without a store") << "@/Elsewhere" << "Lilies" << 2 << "1392";
    QTest::newRow("the dialog cancelled") << "" << "Lilies" << 2 << "";
}

void tst_TfrmSelectSite::addExistingFolder()
{
    QFETCH(QString, chosen);
    QFETCH(QString, selected);
    QFETCH(int, entries);
    QFETCH(QString, warning);
    // The chopped separator keeps "@/Elsewhere" from becoming a doubled separator.
    chosen.replace(u'@', Home().chopped(1));
    TTestStore::MakeWebsite(Home() + QStringLiteral("Elsewhere/Shop"), QStringLiteral("Shop"));
    TTestStore::MakeWebsite(Home() + QStringLiteral("Elsewhere/Other"), QStringLiteral("Other"));
    TWebsites websites;
    // Shop is listed before the dialog opens and Lilies is created through it, so 2 entries is the
    // starting count.
    websites.AddExisting(Home() + QStringLiteral("Elsewhere/Shop"));

    auto dialog = NewDialog();
    CreateThroughWindow(*dialog, QStringLiteral("Lilies"));
    QString caption;
    // The chooser is replaced so no real folder dialog opens; it records the title it was given.
    TfrmSelectSite::SetFolderChooser([&caption, chosen](QWidget* parent, const QString& title) {
        caption = title;
        return chosen;
    });
    dialog->btnAddExisting->click();
    QCOMPARE(caption, QStringLiteral("Select a Website folder"));
    QCOMPARE(dialog->lstWebsites->count(), entries);
    // Unchanged rows keep Lilies, which CreateThroughWindow left selected.
    QCOMPARE(dialog->lstWebsites->currentItem()->text(), selected);
    if (warning.isEmpty()) {
        QVERIFY(m_messages->shown.isEmpty());
    } else {
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().first, TMessenger::Kind::Warning);
        QCOMPARE(m_messages->shown.first().second, LangStr(warning.toInt()));
    }
}

void tst_TfrmSelectSite::damagedTemplateLeavesNothingBehind()
{
    const QString damaged = m_env.NewFolder(QStringLiteral("templates")) + QStringLiteral("/newsite.dat");
    // The damaged copy is the good template with its last 40 bytes cut off.
    const QByteArray good = ReadTestFile(m_template);
    WriteTestFile(damaged, good.left(good.size() - 40));

    auto dialog = NewDialog();
    CreateThroughWindow(*dialog, QStringLiteral("Roses"));
    // The template is swapped only after a good website exists, so that website must survive the
    // failure.
    dialog->Websites().SetTemplateArchive(damaged);
    CreateThroughWindow(*dialog, QStringLiteral("Half made"));
    // One error, no new entry, no Website2 folder, and the status window is hidden again.
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().first, TMessenger::Kind::Error);
    QCOMPARE(EntryTexts(*dialog), QStringList{QStringLiteral("Roses")});
    QCOMPARE(dialog->Websites().List().size(), 1);
    QCOMPARE(Entries(Sites()), QStringList{QStringLiteral("Website1")});
    QVERIFY(!TfrmStatusMsg::Instance().isVisible());
}

void tst_TfrmSelectSite::sampleStoreComesFirstAndOpensAsTheSample()
{
    // The sample lives under Samples and is listed without a row in the Websites table.
    const QString sample = Home() + QStringLiteral("Samples/Flowers Tolvane");
    TTestStore::MakeWebsite(sample, QStringLiteral("Flowers Tolvane"));
    TWebsites websites;
    websites.SetTemplateArchive(m_template);
    websites.Create(QStringLiteral("Roses"), QString());

    auto dialog = NewDialog();
    // The sample comes first, with a number and a sample suffix; Roses follows.
    QCOMPARE(EntryTexts(*dialog), (QStringList{QStringLiteral("1. Flowers Tolvane (Sample Website)"), QStringLiteral("Roses")}));
    // Nothing remembered yet: the sample comes selected.
    QCOMPARE(dialog->SelectedID(), TWebsites::SampleStoreID);
    QVERIFY(dialog->btnOK->isEnabled());
    // The sample can be opened but neither edited nor deleted.
    QVERIFY(!dialog->btnEditInfo->isEnabled());
    QVERIFY(!dialog->btnDelete->isEnabled());
    QVERIFY(dialog->PreviewText().contains(LangStr(1389).toHtmlEscaped()));
    // The sample's preview has an empty bold name, unlike Roses below.
    QVERIFY(dialog->PreviewText().contains(QStringLiteral("<b></b>")));

    dialog->lstWebsites->setCurrentRow(1);
    QVERIFY(dialog->btnEditInfo->isEnabled());
    QVERIFY(dialog->btnDelete->isEnabled());
    QVERIFY(dialog->PreviewText().contains(QStringLiteral("<b>Roses</b>")));

    dialog->lstWebsites->setCurrentRow(0);
    dialog->btnOK->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Opening the sample sets the shell's sample flag and repoints its logo location at the
    // sample's own Images folder.
    QVERIFY(TShellState::SampleStore());
    QCOMPARE(m_app->CurrentWebsiteFolder(), sample + u'/');
    auto db = TDatabase::Open(sample + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    QCOMPARE(db->Scalar(QStringLiteral("SELECT MerchantLogoLocation FROM MerchantSettings")).toString(),
             sample + QStringLiteral("/Images/logo.gif"));
}

void tst_TfrmSelectSite::websiteOpenedLastComesSelected()
{
    TWebsites websites;
    websites.SetTemplateArchive(m_template);
    websites.Create(QStringLiteral("Roses"), QString());
    const qint64 lilies = websites.Create(QStringLiteral("Lilies"), QString());
    websites.Create(QStringLiteral("Tulips"), QString());

    // The remembered id selects Lilies. An id 100 past it is not listed, so selection falls back
    // to row 0. Each temporary dialog is destroyed at the end of its statement.
    TWebsites::SetLastWebID(lilies);
    QCOMPARE(NewDialog()->lstWebsites->currentItem()->text(), QStringLiteral("Lilies"));
    // An id no longer listed selects the first entry.
    TWebsites::SetLastWebID(lilies + 100);
    QCOMPARE(NewDialog()->lstWebsites->currentItem()->text(), QStringLiteral("Roses"));
}

void tst_TfrmSelectSite::previewShowsTheMerchantsTextAsText()
{
    TWebsites websites;
    websites.SetTemplateArchive(m_template);
    // The name holds a script and tags; the preview must show them as text.
    const QString name = QStringLiteral("<script>document.title='taken'</script><i>Roses</i>");
    websites.Create(name, QStringLiteral("<b>bold?</b>"));

    // NewDialog is not used because the spy must be connected before show, when loading may begin.
    auto dialog = std::make_unique<TfrmSelectSite>();
    QSignalSpy loaded(dialog.get(), &TfrmSelectSite::PreviewLoaded);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The HTML source escapes the name.
    QVERIFY(dialog->PreviewText().contains(QStringLiteral("&lt;script&gt;")));

    // What the page shows is the text itself, tags and all.
    auto shown = std::make_shared<QString>();
    // The outer wait allows up to 30 s for PreviewLoaded. Each try asks the page for its plain
    // text, which arrives through an asynchronous callback, and waits up to 2 s for "Merchant
    // Details". The text is held in a shared_ptr so a late callback still writes to live memory.
    QVERIFY(QTest::qWaitFor([&] {
        if (loaded.isEmpty())
            return false;
        dialog->WebBrowser1->page()->toPlainText([shown](const QString& text) { *shown = text; });
        return QTest::qWaitFor([shown] { return shown->contains(QStringLiteral("Merchant Details")); }, 2000);
    }, 30000));
    // The rendered text contains the name verbatim, so its tags were not parsed.
    QVERIFY2(shown->contains(name), qPrintable(*shown));
    QVERIFY2(shown->contains(QStringLiteral("<b>bold?</b>")), qPrintable(*shown));
    QVERIFY(shown->contains(QStringLiteral("Database Path :")));
    // The title is unchanged, so the script in the name did not run.
    QVERIFY(dialog->WebBrowser1->title() != QStringLiteral("taken"));
}

void tst_TfrmSelectSite::sampleStoreOptionOpensItWithoutTheSelection()
{
    TTestStore::MakeWebsite(Home() + QStringLiteral("Samples/Flowers Tolvane"), QStringLiteral("Flowers Tolvane"));
    // Registered with true, the first Open goes straight to the sample store.
    TfrmSelectSite::Register(true);
    // No selection window is shown: were one shown, this would close it.
    bool selectionShown = false;
    // If the selection window appears, it is rejected at once so Open can return and the test can
    // see it.
    OnNextModal<TfrmSelectSite>([&selectionShown](TfrmSelectSite* dialog) {
        selectionShown = true;
        dialog->done(QDialog::Rejected);
    });
    // Opened with no parent and 0 as the second argument.
    QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::SelectSite), nullptr, 0));
    QVERIFY(m_app->IsOpen());
    QVERIFY(TShellState::SampleStore());
    QVERIFY(!selectionShown);

    // Later selections show the window.
    QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::SelectSite), nullptr, 0));
    QVERIFY(selectionShown);
}

void tst_TfrmSelectSite::importButtonWaitsForItsWindow()
{
    auto dialog = NewDialog();
    // The import button stays disabled while no ImportWindow is registered.
    QVERIFY(!dialog->btnImport->isEnabled());
    dialog.reset();

    // Once the import registers its window, the button opens it and the list
    // shows what it added.
    QWidget* owner = nullptr;
    // Runs synchronously from the button. It records the parent and adds a website through a
    // separate TWebsites, with the description taken from RTF.
    TCommandRegistry::Instance().Register(QLatin1StringView(TfrmSelectSite::ImportWindow), [&owner, this](QWidget* parent, int) {
        owner = parent;
        TTestStore::MakeWebsite(Home() + QStringLiteral("Elsewhere/Imported"), QStringLiteral("Imported"));
        TWebsites().Add({0, QStringLiteral("Imported Shop"), TWebsites::DescriptionFromRtf(QStringLiteral("{\\rtf1 Old\\par}")),
                         Home() + QStringLiteral("Elsewhere/Imported")});
    });
    dialog = NewDialog();
    QVERIFY(dialog->btnImport->isEnabled());
    dialog->btnImport->click();
    // The dialog passes itself as the import window's parent and reloads the list once the import
    // returns.
    QCOMPARE(owner, dialog.get());
    QCOMPARE(EntryTexts(*dialog), QStringList{QStringLiteral("Imported Shop")});
}

// Every caption the merchant reads in the selection and in the details comes
// from the language library, and follows a change of language at once.
void tst_TfrmSelectSite::languageSwitchLeavesNoEnglishCaption()
{
    TTestStore::MakeWebsite(Home() + QStringLiteral("Samples/Flowers Tolvane"), QStringLiteral("Flowers Tolvane"));
    auto dialog = NewDialog();
    // The details window is parented to the dialog and shown without being modal, so both can be
    // inspected together.
    TfrmEditBusinessInfo info(dialog.get());
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    // Collects each window's title and the texts of its labels and buttons, in findChildren order.
    // A widget counts only if its own window is that window.
    auto captions = [&dialog, &info] {
        QList<QPair<QString, QString>> found; // objectName, caption
        for (QWidget* window : std::initializer_list<QWidget*>{dialog.get(), &info}) {
            found.append({window->objectName(), window->windowTitle()});
            for (QLabel* label : window->findChildren<QLabel*>())
                if (label->window() == window)
                    found.append({label->objectName(), label->text()});
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
                if (button->window() == window)
                    found.append({button->objectName(), button->text()});
        }
        return found;
    };
    const auto english = captions();
    // At least 14 captions are found, and none is empty in the starting language.
    QVERIFY(english.size() >= 14);
    for (const auto& [name, caption] : english)
        QVERIFY2(!caption.isEmpty(), qPrintable(name));

    TGlobalResourceManager::Instance().SetLanguage(1028);
    // Accelerators such as "(&N)" and any lone '&' are removed first, since a caption in language
    // 1028 may keep a Latin accelerator letter.
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    const auto chinese = captions();
    // Same count and order, so each caption is compared with its own starting text. Each must
    // differ from it and hold no Latin letters.
    QCOMPARE(chinese.size(), english.size());
    for (qsizetype k = 0; k < chinese.size(); ++k) {
        const auto& [name, caption] = chinese.at(k);
        const QString message = name + QStringLiteral(": ") + caption;
        QVERIFY2(!caption.isEmpty(), qPrintable(message));
        QVERIFY2(caption != english.at(k).second, qPrintable(message));
        QVERIFY2(!QString(caption).remove(mnemonic).contains(latin), qPrintable(message));
    }
    QCOMPARE(dialog->windowTitle(), QStringLiteral("選擇網站"));
    QCOMPARE(info.lblBusinessName->text(), QStringLiteral("商家名稱(&N):"));
    // The sample store's entry is the library's too; only its name stays.
    QCOMPARE(dialog->lstWebsites->item(0)->text(), QStringLiteral("1. Flowers Tolvane（範例網站）"));

    QString caption;
    // Returning an empty string acts as a cancel; the chooser only captures its translated title.
    TfrmSelectSite::SetFolderChooser([&caption](QWidget*, const QString& title) {
        caption = title;
        return QString();
    });
    dialog->btnAddExisting->click();
    QCOMPARE(caption, QStringLiteral("選擇網站資料夾"));

    // And back again.
    TGlobalResourceManager::Instance().SetLanguage(3081);
    // Switching back restores every caption exactly.
    QCOMPARE(captions(), english);
    QCOMPARE(dialog->lstWebsites->item(0)->text(), QStringLiteral("1. Flowers Tolvane (Sample Website)"));
}

// A failure to make a website's folder speaks the merchant's language.
void tst_TfrmSelectSite::websiteErrorsComeFromTheLanguageLibrary()
{
    // The language is set before Create so the error text comes out in it.
    TGlobalResourceManager::Instance().SetLanguage(1028);
    TWebsites websites;
    websites.SetTemplateArchive(Home() + QStringLiteral("missing.dat"));
    try {
        websites.Create(QStringLiteral("Roses"), QString());
        QFAIL("a website was made without its template");
    } catch (const EQuorvisError& e) {
        // The message is text 5122 with the template path, in native separators, substituted.
        QCOMPARE(e.Message(), LangStr(5122).arg(QDir::toNativeSeparators(Home() + QStringLiteral("missing.dat"))));
        QVERIFY(e.Message().startsWith(QStringLiteral("找不到新網站範本")));
    }
    // Nothing is left of the attempt.
    QVERIFY(websites.List().isEmpty());
    QCOMPARE(Entries(Sites()), QStringList());
}

// QTEST_MAIN builds the application, calls initMain first and runs the slots in order. The moc
// include is required because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_TfrmSelectSite)
#include "tst_TfrmSelectSite.moc"
