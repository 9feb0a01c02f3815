/*
 * Drives the site generation window offscreen through its three pages: the list of extra web
 * pages, the build page and the upload page. Each test opens a store in a fresh folder, either a
 * small three-page store or a copy of the sample store. It then clicks buttons and sets list rows,
 * and checks both the widgets and the AdditionalPages rows and HTML files that result. Dialogs the
 * window raises are answered ahead of time by WhenShown handlers keyed by object name. The browser
 * hook is replaced by one that records each URL in m_opened. init builds a fresh TApp and message
 * recorder for each test, and cleanup tears them down and resets the installed publishing hooks.
 */
#include "TApp.h"
#include "TCommandRegistry.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TShellState.h"
#include "TSiteBuild.h"
#include "TSiteGenWindows.h"
#include "TSiteGeneratedMsgForm.h"
#include "TStoreSchema.h"
#include "TTestStore.h"
#include "TTheme.h"
#include "TdmSiteProducer.h"
#include "TestSupport.h"
#include "TfraSiteUpload.h"
#include "TfrmSiteGeneration.h"
#include "TfrmStatusMsg.h"
#include "TfrmWaitForEditor.h"
#include "WindowTestKit.h"

#include <QAction>
#include <QCheckBox>
#include <QDirIterator>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace WindowTestKit;

namespace {

// Answers the page title question.
void AnswerTitle(const QString& title)
{
    // The handler is keyed by the dialog's object name, so it must be set before the click that
    // raises the dialog; it fills in the text and accepts as a user would.
    WhenShown(QStringLiteral("dlgPageTitle"), [title](QWidget* w) {
        auto* dialog = static_cast<QInputDialog*>(w);
        dialog->setTextValue(title);
        dialog->accept();
    });
}

// Reads the row texts in list order so a whole list can be checked in one QCOMPARE; an empty list
// gives an empty QStringList.
QStringList Captions(const QListWidget* list)
{
    QStringList captions;
    for (int row = 0; row < list->count(); ++row)
        captions.append(list->item(row)->text());
    return captions;
}

} // namespace

// The site generation window offscreen, opened as the home page opens it.
class tst_TfrmSiteGeneration : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it constructs the application object, so the browser
    // environment is ready before any widget exists.
    static void initMain() { PrepareBrowserEnvironment(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void homePageLinksOpenTheirPage_data();
    void homePageLinksOpenTheirPage();
    void openingWritesMissingPageFiles();
    void newPageIsTickedAndLast();
    void renameKeepsTheHomeMarker();
    void removeAsksAndTakesTheFile();
    void moveTopUpDoesNothing();
    void emptyPageOrderIsRenumberedFirst();
    void homePageChangeClearsItsLineBreak();
    void checkMarkAndLineBreakAreStored();
    void editedPageComesBackLocalised();
    void productsPerPageFrom1To32000();
    void generateBuildsTheSampleStore();
    void aspCartShowsTheBuiltMessage();
    void cancelStopsTheBuild();
    void uploadPageHandsOverSiteAndChoice();

private:
    void OpenSmallStore();
    void OpenSample();
    qint64 PageOrderOf(qint64 id) const;
    QVariant Column(qint64 id, const char* column) const;

    // Supplies the settings file for each TApp and the fresh folders each store is created in.
    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TMessageRecorder> m_messages;
    // Folder of the store opened by the current test; page files live under its HTML subfolder.
    QString m_store;
    // URLs the window asked the browser to open, cleared before each test.
    QList<QUrl> m_opened;
};

void tst_TfrmSiteGeneration::initTestCase()
{
    // Program folders are seeded first, since later steps build theme paths from
    // TProgramFolders::ProgramFolder().
    TProgramFolders::Seed();
    // What main() does at start.
    TSiteGenWindows::RegisterSiteGenWindows();
    // Stays in place for the whole run; the lambda captures this, which outlives every test.
    TfrmSiteGeneration::OpenBrowser() = [this](const QUrl& url) { m_opened.append(url); };
}

void tst_TfrmSiteGeneration::init()
{
    m_messages = std::make_unique<TMessageRecorder>();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_opened.clear();
    // OpenSample sets this flag, so it is cleared here to keep one test's store kind from leaking
    // into the next.
    TShellState::SetSampleStore(false);
}

void tst_TfrmSiteGeneration::cleanup()
{
    // Torn down in the reverse order of creation.
    m_app.reset();
    m_messages.reset();
    // uploadPageHandsOverSiteAndChoice installs an upload hook that captures a local list, so the
    // hooks are reset here before that list is gone.
    TSitePublishing::Installed() = TSitePublishing();
}

void tst_TfrmSiteGeneration::OpenSmallStore()
{
    m_store = m_env.NewFolder(QStringLiteral("small shop"));
    // Schema first, then the database is opened, then rows are inserted through the opened app
    // database.
    TStoreSchema::CreateNewStore(m_store + QStringLiteral("/store.db"));
    QVERIFY(OpenStoreDatabase(m_store));
    // Welcome is the home page and in the navigation bar, About is in the bar with a line break,
    // and Contact is out of the bar; the captions checked later follow from these flags.
    m_app->Database()->Exec(QStringLiteral(
        "INSERT INTO AdditionalPages (PageID, PageTitle, Description, PageOrder, IsHomePage, IncludeInNavigationBar, LineBreak) "
        "VALUES (1, 'Welcome', '<p>Welcome</p>', 1, 1, 1, 0), (2, 'About', '<p>About us</p>', 2, 0, 1, 1), "
        "(3, 'Contact', '<p>Call us</p>', 3, 0, 0, 0)"));
}

void tst_TfrmSiteGeneration::OpenSample()
{
    m_store = m_env.NewFolder(QStringLiteral("Flowers Tolvane"));
    QVERIFY(TTestStore::CopySample(m_store));
    QVERIFY(OpenStoreDatabase(m_store));
    // Tells the shell that the open store is the sample store; init clears it again.
    TShellState::SetSampleStore(true);
}

QVariant tst_TfrmSiteGeneration::Column(qint64 id, const char* column) const
{
    // The column name is formatted into the SQL text, so only literal names are passed, while the
    // id is bound as ?1; when no row matches, the result is a null QVariant.
    return m_app->Database()->Scalar(QStringLiteral("SELECT %1 FROM AdditionalPages WHERE PageID = ?1").arg(QLatin1StringView(column)), {id});
}

qint64 tst_TfrmSiteGeneration::PageOrderOf(qint64 id) const
{
    // A missing row or NULL PageOrder reads as 0 here.
    return Column(id, "PageOrder").toLongLong();
}

void tst_TfrmSiteGeneration::homePageLinksOpenTheirPage_data()
{
    // The row value is both the start page passed to Open and the page index the window must
    // report.
    QTest::addColumn<int>("page");
    QTest::newRow("web pages") << 0;
    QTest::newRow("generate") << 1;
    QTest::newRow("upload") << 2;
}

void tst_TfrmSiteGeneration::homePageLinksOpenTheirPage()
{
    QFETCH(int, page);
    OpenSmallStore();
    int shown = -1;
    bool editorVisible = true;
    QString title;
    // Records what the window shows while Open has it up, then closes it with btnClose1.
    WhenShown(QStringLiteral("TfrmSiteGeneration"), [&](QWidget* w) {
        auto* window = static_cast<TfrmSiteGeneration*>(w);
        shown = window->CurrentPage();
        editorVisible = window->btnUseEditor->isVisible();
        title = window->windowTitle();
        QVERIFY(window->btnWebPages->isChecked() == (page == 0));
        window->btnClose1->click();
    });
    // Opens the window through the command registry as the home page does, with page choosing the
    // start page.
    QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::SiteGeneration), nullptr, page));
    QCOMPARE(shown, page);
    QCOMPARE(editorVisible, page == 0);
    QCOMPARE(title, LangStr(479));
}

void tst_TfrmSiteGeneration::openingWritesMissingPageFiles()
{
    OpenSmallStore();
    // Page files are named Page<PageID>.htm; Page1 already exists and must be kept as written.
    WriteTestFile(m_store + QStringLiteral("/HTML/Page1.htm"), "<p>Kept</p>");
    // With no Description, page 3 gets an empty HTML skeleton, while page 2 gets its stored
    // Description.
    m_app->Database()->Exec(QStringLiteral("UPDATE AdditionalPages SET Description = NULL WHERE PageID = 3"));
    TfrmSiteGeneration window;
    QCOMPARE(ReadTestFile(m_store + QStringLiteral("/HTML/Page1.htm")), QByteArray("<p>Kept</p>"));
    QCOMPARE(ReadTestFile(m_store + QStringLiteral("/HTML/Page2.htm")), QByteArray("<p>About us</p>"));
    QCOMPARE(ReadTestFile(m_store + QStringLiteral("/HTML/Page3.htm")), QByteArray("<HTML><BODY></BODY></HTML>"));
    // The home page carries the LangStr(1451) marker in brackets, LineBreak = 1 adds " [New Row]",
    // and Contact is unchecked because IncludeInNavigationBar is 0.
    QCOMPARE(Captions(window.lstPages), QStringList({QStringLiteral("Welcome [%1]").arg(LangStr(1451)), QStringLiteral("About [New Row]"),
                                                      QStringLiteral("Contact")}));
    QCOMPARE(window.lstPages->item(2)->checkState(), Qt::Unchecked);
    QCOMPARE(window.lstPages->currentRow(), 0);
    // The link label has three leading spaces; the home page shows LangStr(969), and other pages
    // show LangStr(970) with their number, as checked with 4 below.
    QCOMPARE(window.lblPageLink->text(), QStringLiteral("   ") + LangStr(969));
}

void tst_TfrmSiteGeneration::newPageIsTickedAndLast()
{
    OpenSmallStore();
    TfrmSiteGeneration window;
    AnswerTitle(QStringLiteral("Opening hours"));
    // The new page gets PageID 4, is appended last, is selected and is ticked for the navigation
    // bar.
    window.btnNewPage->click();
    QCOMPARE(window.lstPages->count(), 4);
    QCOMPARE(window.lstPages->currentRow(), 3);
    QCOMPARE(window.lstPages->item(3)->text(), QStringLiteral("Opening hours"));
    QCOMPARE(window.lstPages->item(3)->checkState(), Qt::Checked);
    QCOMPARE(window.lblPageLink->text(), QStringLiteral("   ") + LangStr(970).arg(4));
    QCOMPARE(ReadTestFile(m_store + QStringLiteral("/HTML/Page4.htm")), QByteArray("<HTML><BODY></HTML></BODY>"));
    // Scalar reads the first row of AdditionalPagesGen, which must hold the new page's id.
    QCOMPARE(m_app->Database()->Scalar(QStringLiteral("SELECT PageID FROM AdditionalPagesGen")).toLongLong(), 4);
    // Still last when the list is read again, and in the navigation bar of the next build.
    TfrmSiteGeneration again;
    QCOMPARE(again.lstPages->item(3)->text(), QStringLiteral("Opening hours"));
    TTheme theme(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane"));
    // A producer on the same database and theme must list page 4 among its pages.
    TdmSiteProducer producer(m_app->DatabasePtr(), theme, m_app->Settings(), TProgress::None());
    const QList<TSitePage> bar = producer.ListPages(false);
    QVERIFY(std::any_of(bar.cbegin(), bar.cend(), [](const TSitePage& p) { return p.pageId == 4; }));
    // A question left empty or cancelled adds nothing.
    AnswerTitle(QStringLiteral("  "));
    window.btnNewPage->click();
    QCOMPARE(window.lstPages->count(), 4);
}

void tst_TfrmSiteGeneration::renameKeepsTheHomeMarker()
{
    OpenSmallStore();
    TfrmSiteGeneration window;
    window.lstPages->setCurrentRow(0);
    // Surrounding spaces are trimmed in both the caption and the stored title, and the home marker
    // is added back.
    AnswerTitle(QStringLiteral(" Home sweet home "));
    window.btnRename->click();
    QCOMPARE(window.lstPages->item(0)->text(), QStringLiteral("Home sweet home [%1]").arg(LangStr(1451)));
    QCOMPARE(Column(1, "PageTitle").toString(), QStringLiteral("Home sweet home"));
}

void tst_TfrmSiteGeneration::removeAsksAndTakesTheFile()
{
    OpenSmallStore();
    TfrmSiteGeneration window;
    QVERIFY(QFile::exists(m_store + QStringLiteral("/HTML/Page2.htm")));
    window.lstPages->setCurrentRow(1);
    // The recorder's answer sets the reply to the question; a refusal leaves all three rows, while
    // asked still records the LangStr(794) question.
    m_messages->answer = false;
    window.btnRemovePage->click();
    QCOMPARE(m_messages->asked, QStringList({LangStr(794)}));
    QCOMPARE(window.lstPages->count(), 3);
    m_messages->answer = true;
    window.btnRemovePage->click();
    QCOMPARE(window.lstPages->count(), 2);
    // A null result means the AdditionalPages row is deleted.
    QVERIFY(Column(2, "PageID").isNull());
    QVERIFY(!QFile::exists(m_store + QStringLiteral("/HTML/Page2.htm")));
    // After row 1 is removed, the selection moves to row 0.
    QCOMPARE(window.lstPages->currentRow(), 0);
    // The last page gone, the page panel goes too; a first page can still be made.
    window.btnRemovePage->click();
    window.lstPages->setCurrentRow(0);
    window.btnRemovePage->click();
    QCOMPARE(window.lstPages->count(), 0);
    QVERIFY(window.pnlPage->isHidden());
    QVERIFY(window.btnNewPage->isEnabled());
    QVERIFY(!window.btnRemovePage->isEnabled());
    AnswerTitle(QStringLiteral("Fresh start"));
    window.btnNewPage->click();
    QCOMPARE(window.lstPages->count(), 1);
    QVERIFY(!window.pnlPage->isHidden());
}

void tst_TfrmSiteGeneration::moveTopUpDoesNothing()
{
    OpenSmallStore();
    TfrmSiteGeneration window;
    window.lstPages->setCurrentRow(0);
    // Up on the first row and down on the last leave PageOrder unchanged.
    window.btnUp->click();
    QCOMPARE(PageOrderOf(1), 1);
    QCOMPARE(window.lstPages->currentRow(), 0);
    window.lstPages->setCurrentRow(2);
    window.btnDown->click();
    QCOMPARE(PageOrderOf(3), 3);
    // Up from Contact swaps its PageOrder with About's: 3 becomes 2 and 2 becomes 3, and the
    // selection follows Contact to row 1.
    window.btnUp->click();
    QCOMPARE(window.lstPages->currentRow(), 1);
    QCOMPARE(window.lstPages->currentItem()->text(), QStringLiteral("Contact"));
    QCOMPARE(PageOrderOf(3), 2);
    QCOMPARE(PageOrderOf(2), 3);
}

void tst_TfrmSiteGeneration::emptyPageOrderIsRenumberedFirst()
{
    OpenSmallStore();
    // With every PageOrder NULL, the first move renumbers the rows 1, 2 and 3 in list order, then
    // swaps, giving Welcome 2, About 1 and Contact 3.
    m_app->Database()->Exec(QStringLiteral("UPDATE AdditionalPages SET PageOrder = NULL"));
    TfrmSiteGeneration window;
    window.lstPages->setCurrentRow(0);
    window.btnDown->click();
    QCOMPARE(PageOrderOf(1), 2);
    QCOMPARE(PageOrderOf(2), 1);
    QCOMPARE(PageOrderOf(3), 3);
    QCOMPARE(window.lstPages->currentRow(), 1);
    QVERIFY(window.lstPages->currentItem()->text().startsWith(QStringLiteral("Welcome")));
}

void tst_TfrmSiteGeneration::homePageChangeClearsItsLineBreak()
{
    OpenSmallStore();
    TfrmSiteGeneration window;
    window.lstPages->setCurrentRow(1);
    QCOMPARE(window.lstPages->currentItem()->text(), QStringLiteral("About [New Row]"));
    // Making About the home page moves the marker, clears About's LineBreak (was 1) and clears
    // Welcome's IsHomePage.
    window.btnSetAsMain->click();
    QCOMPARE(Captions(window.lstPages), QStringList({QStringLiteral("Welcome"), QStringLiteral("About [%1]").arg(LangStr(1451)),
                                                      QStringLiteral("Contact")}));
    QCOMPARE(Column(2, "IsHomePage").toLongLong(), 1);
    QCOMPARE(Column(2, "LineBreak").toLongLong(), 0);
    QCOMPARE(Column(1, "IsHomePage").toLongLong(), 0);
    QCOMPARE(window.lblPageLink->text(), QStringLiteral("   ") + LangStr(969));
}

void tst_TfrmSiteGeneration::checkMarkAndLineBreakAreStored()
{
    OpenSmallStore();
    TfrmSiteGeneration window;
    // Changing an item's check state writes IncludeInNavigationBar at once, with no button
    // involved.
    window.lstPages->item(2)->setCheckState(Qt::Checked);
    QCOMPARE(Column(3, "IncludeInNavigationBar").toLongLong(), 1);
    window.lstPages->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(Column(1, "IncludeInNavigationBar").toLongLong(), 0);
    window.lstPages->setCurrentRow(2);
    // mnuLineBreak toggles LineBreak on the selected page: 0 becomes 1 and adds " [New Row]", and
    // a second trigger returns it to 0.
    window.mnuLineBreak->trigger();
    QCOMPARE(Column(3, "LineBreak").toLongLong(), 1);
    QCOMPARE(window.lstPages->item(2)->text(), QStringLiteral("Contact [New Row]"));
    window.mnuLineBreak->trigger();
    QCOMPARE(Column(3, "LineBreak").toLongLong(), 0);
    // The home page starts no new row.
    window.lstPages->setCurrentRow(0);
    // On the home page the toggle leaves LineBreak at 0.
    window.mnuLineBreak->trigger();
    QCOMPARE(Column(1, "LineBreak").toLongLong(), 0);
}

void tst_TfrmSiteGeneration::editedPageComesBackLocalised()
{
    OpenSmallStore();
    const QString pictures = m_env.NewFolder(QStringLiteral("pictures"));
    // A small red picture in a folder outside the store, to check that it is copied in.
    QImage rose(4, 4, QImage::Format_RGB32);
    rose.fill(Qt::red);
    QVERIFY(rose.save(pictures + QStringLiteral("/rose.png"), "PNG"));
    // The "editor" writes a template tag the way HTML editors do, and a picture from elsewhere.
    const QString editor = m_env.NewFolder(QStringLiteral("my editor")) + QStringLiteral("/edit page.sh");
    // The script writes its first argument: a paragraph with an escaped template tag and an
    // absolute picture path, ending in a single LF.
    WriteTestFile(editor, QStringLiteral("#!/bin/sh\nprintf '<p>&lt;#MerchantName&gt; <img src=\"%1/rose.png\"></p>\\n' > \"$1\"\n")
                              .arg(pictures).toUtf8());
    // Owner execute permission lets the script be run as the editor.
    QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // These settings make the window use the named editor.
    m_app->Settings().WriteBool(QStringLiteral("PageEdit"), QStringLiteral("AlwaysUse"), true);
    m_app->Settings().Write(QStringLiteral("PageEdit"), QStringLiteral("SelectedEditorName"), editor);

    TfrmSiteGeneration window;
    window.lstPages->setCurrentRow(1);
    const QString page = m_store + QStringLiteral("/HTML/Page2.htm");
    // While the wait window is up, polls until the script has written the file, then presses
    // Button1 to end the wait.
    WhenShown(QStringLiteral("TfrmWaitForEditor"), [page](QWidget* w) {
        WaitFor([page] { return ReadTestFile(page).contains("rose"); });
        static_cast<TfrmWaitForEditor*>(w)->Button1->click();
    });
    window.btnUseEditor->click();
    // The escaped tag comes back as <#MerchantName>, the absolute path becomes images/rose.png,
    // and the LF line end becomes CRLF.
    QCOMPARE(ReadTestFile(page), QByteArray("<p><#MerchantName> <img src=\"images/rose.png\"></p>\r\n"));
    // The picture is copied byte for byte into HTML/images.
    QCOMPARE(ReadTestFile(m_store + QStringLiteral("/HTML/images/rose.png")), ReadTestFile(pictures + QStringLiteral("/rose.png")));
}

void tst_TfrmSiteGeneration::productsPerPageFrom1To32000()
{
    OpenSmallStore();
    TfrmSiteGeneration window;
    window.ShowPage(TfrmSiteGeneration::Generate);
    // Defaults to 10 and clamps out-of-range input: 0 becomes 1 and 40000 becomes 32000.
    QCOMPARE(window.edProductsPerPage->value(), 10);
    QCOMPARE(window.edProductsPerPage->minimum(), 1);
    QCOMPARE(window.edProductsPerPage->maximum(), 32000);
    window.edProductsPerPage->setValue(0);
    QCOMPARE(window.edProductsPerPage->value(), 1);
    window.edProductsPerPage->setValue(40000);
    QCOMPARE(window.edProductsPerPage->value(), 32000);
    window.edProductsPerPage->setValue(24);
    window.cbNavImages->setChecked(false);
    // Choosing the ASP cart fills the cart description with LangStr(893).
    window.rdoASP->setChecked(true);
    QCOMPARE(window.edCartDescription->toPlainText(), LangStr(893));
}

void tst_TfrmSiteGeneration::generateBuildsTheSampleStore()
{
    OpenSample();
    // File names are appended to this folder directly, so it must end in a separator.
    const QString out = TSiteBuild::OutputFolderFor(m_store);
    bool built = false;
    bool viewEnabled = false;
    QString theme;
    WhenShown(QStringLiteral("TfrmSiteGeneration"), [&](QWidget* w) {
        auto* window = static_cast<TfrmSiteGeneration*>(w);
        // No current theme item leaves theme empty, which fails the comparison below.
        theme = window->lbThemes->currentItem() ? window->lbThemes->currentItem()->text() : QString();
        window->rdoSTD->setChecked(true);
        window->edProductsPerPage->setValue(4);
        // The checks right after this click expect the build to be finished by the time the click
        // returns.
        window->btnGenerate->click();
        built = QFile::exists(out + QStringLiteral("index.htm"));
        viewEnabled = window->btnViewBuiltFiles->isEnabled();
        QVERIFY(window->isEnabled());
        window->btnClose1->click();
    });
    // Start page 1 is the generate page.
    QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::SiteGeneration), nullptr, 1));
    // The sample store is shown in its own theme.
    QCOMPARE(theme, QString::fromLatin1(TTheme::FallbackName));
    QVERIFY(built);
    QVERIFY(viewEnabled);
    QVERIFY(QFile::exists(out + QStringLiteral("search.htm")) || QFile::exists(out + QStringLiteral("viewcart.htm")));
    // QDir's default filter counts . and .., so more than 2 means at least one real entry in
    // images.
    QVERIFY(QDir(out + QStringLiteral("images")).count() > 2);
    // The standard cart opens the built home page, and no message is shown.
    QCOMPARE(m_opened, QList<QUrl>({QUrl::fromLocalFile(out + QStringLiteral("index.htm"))}));
    QVERIFY(m_messages->shown.isEmpty());
    // The busy guard must be released once the build ends.
    QVERIFY(!TBusyGuard::Busy());
    // The choices are remembered for the next build, quorvis-cli's included.
    QCOMPARE(m_app->Settings().Read(QStringLiteral("SiteGen\\Theme"), QStringLiteral("PageCount")), QStringLiteral("4"));
}

void tst_TfrmSiteGeneration::aspCartShowsTheBuiltMessage()
{
    OpenSmallStore();
    TfrmSiteGeneration window;
    window.ShowPage(TfrmSiteGeneration::Generate);
    window.rdoASP->setChecked(true);
    QString message;
    WhenShown(QStringLiteral("TSiteGeneratedMsgForm"), [&message](QWidget* w) {
        auto* form = static_cast<TSiteGeneratedMsgForm*>(w);
        message = form->lblMessage->text();
        form->btnClose->click();
    });
    // Calls the handler directly rather than clicking; with ASP chosen, the window shows
    // LangStr(305) instead of opening the browser.
    window.btnGenerateClick();
    QCOMPARE(message, LangStr(305));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(QFile::exists(window.OutputFolder() + QStringLiteral("viewcart.asp")));
}

void tst_TfrmSiteGeneration::cancelStopsTheBuild()
{
    OpenSample();
    TfrmSiteGeneration window;
    window.ShowPage(TfrmSiteGeneration::Generate);
    window.edProductsPerPage->setValue(1);
    window.rdoSTD->setChecked(true);
    // Cancel as soon as the status window shows the build.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&cancel] {
        TfrmStatusMsg& status = TfrmStatusMsg::Instance();
        if (status.isVisible() && status.btnCancel->isVisible()) {
            status.btnCancel->click();
            cancel.stop();
        }
    });
    cancel.start(5);
    window.btnGenerateClick();
    QVERIFY(!cancel.isActive());
    QVERIFY(m_opened.isEmpty());
    QVERIFY(window.isEnabled());
    QVERIFY(!TBusyGuard::Busy());
    // The window goes on working: the next build runs to its end.
    window.btnGenerateClick();
    QCOMPARE(m_opened.size(), 1);
}

void tst_TfrmSiteGeneration::uploadPageHandsOverSiteAndChoice()
{
    OpenSmallStore();
    // Site 7 is the only site, so the upload page shows its host and folder.
    m_app->Database()->Exec(QStringLiteral("INSERT INTO FTPSites (FTPSiteID, FTPSiteName, Host, InitialDirectory, HomePage) "
                                           "VALUES (7, 'My host', 'ftp.example', '/www', 'http://shop.example/')"));
    QList<TSiteUploadChoice> uploads;
    // Records the chosen upload instead of uploading; cleanup resets this hook.
    TSitePublishing::Installed().upload = [&uploads](QWidget*, const TSiteUploadChoice& choice) { uploads.append(choice); };
    TfrmSiteGeneration window;
    window.ShowPage(TfrmSiteGeneration::Upload);
    TfraSiteUpload* page = window.fraSiteUpload;
    QCOMPARE(page->lstSites->count(), 1);
    QCOMPARE(page->lblHost->text(), QStringLiteral("ftp.example"));
    QCOMPARE(page->lblRemoteFolder->text(), QStringLiteral("/www"));
    QVERIFY(!page->RzButton5->isEnabled());
    // Upload selected gives onlyModified false, and unticking images clears includeImages while
    // includeHtml stays set.
    page->rdoUploadSelected->setChecked(true);
    page->chkUploadImages->setChecked(false);
    page->btnUpload->click();
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.first().siteId, 7);
    QVERIFY(!uploads.first().onlyModified);
    QVERIFY(uploads.first().includeHtml);
    QVERIFY(!uploads.first().includeImages);
    // localFolder has no trailing separator, while OutputFolder() has one.
    QCOMPARE(uploads.first().localFolder + u'/', window.OutputFolder());
}

QTEST_MAIN(tst_TfrmSiteGeneration)
#include "tst_TfrmSiteGeneration.moc"
