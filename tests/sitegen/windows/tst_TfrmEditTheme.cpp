/*
 * Tests the theme editor dialog offscreen against a theme called Garden, which each test rebuilds
 * from the fallback theme's single-page files, with a band table of colour attributes added to its
 * content page. Each test also gets a fresh copy of the sample store and an open database. Open
 * shows the editor on one tab and waits until a preview file exists. The tests then drive the
 * colour buttons, the style lists and the close paths, and check the edited copies, the settings
 * file and the database. The last test reaches the editor through the generation window and checks
 * that a build shows the chosen colours. ChooseColour queues an answer for a colour dialog before
 * the click that opens it, and OtherLines compares settings files while ignoring the keys the
 * editor writes.
 */
#include "TApp.h"
#include "TCommandRegistry.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TIniFile.h"
#include "TProgramFolders.h"
#include "TShellState.h"
#include "TSiteBuild.h"
#include "TSiteGenWindows.h"
#include "TTestStore.h"
#include "TTheme.h"
#include "TestSupport.h"
#include "TfrmEditTheme.h"
#include "TfrmSiteGeneration.h"
#include "WindowTestKit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QtTest>

using namespace WindowTestKit;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares as empty instead
// of failing at once; the check on the shipped table below depends on this.
QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the next colour dialog with `colour`.
void ChooseColour(const QColor& colour)
{
    // The colour is captured by value because the handler runs later, after this function has
    // returned.
    WhenShown(QStringLiteral("dlgColour"), [colour](QWidget* w) {
        auto* dialog = static_cast<QColorDialog*>(w);
        dialog->setCurrentColor(colour);
        dialog->accept();
    });
}

// The lines of a settings file without those of the keys the editor writes.
QList<QByteArray> OtherLines(const QByteArray& bytes)
{
    // Keys are matched in lower case, after trimming. A line with no '=' has indexOf return -1, so
    // left(-1) keeps the whole line. Section headers and comments are therefore compared whole and
    // kept. For example, "CurrLinkColor=#c2416b" gives "currlinkcolor" and is dropped, while
    // "[extra]" is kept.
    static const QList<QByteArray> written{"currbordersroundsmallimages", "currborderaroundsmallimages",
                                           "currborderamountlargeproductimages", "currlinkcolor", "curractivelinkcolor",
                                           "currvisitedlinkcolor", "buybutton", "infobutton", "briefstyle", "detailedstyle"};
    QList<QByteArray> lines;
    // Splitting on '\n' leaves any '\r' at the end of each kept line, so line endings also take
    // part in the comparison.
    for (const QByteArray& line : bytes.split('\n'))
        if (!written.contains(line.left(line.indexOf('=')).trimmed().toLower()))
            lines.append(line);
    return lines;
}

} // namespace

// The theme editor offscreen, on a copy of the sample theme that has colours
// in its tags, opened as the generation window opens it.
class tst_TfrmEditTheme : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it constructs the application, so the browser environment
    // is ready before any widget exists.
    static void initMain() { PrepareBrowserEnvironment(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstContentPreviewMakesTheWorkingCopy();
    void colourButtonsRecolourTheCopy();
    void defaultBriefStyleWithoutTableCopiesTheCommonOne();
    void resetOnBriefStyleRestoresTheThemesOwn();
    void unchangedCloseWritesTheNineKeysOnly();
    void closeWithoutSettingsFileSays1388AndCloses();
    void unreadableColoursAndMissingPagesStillOpen();
    void merchantChoicesAreStoredAtOnce();
    void afterOkABuildShowsTheNewColour();

private:
    // Shows the editor on `tab` and waits for its preview.
    std::unique_ptr<TfrmEditTheme> Open(const QString& theme, int tab);

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TMessageRecorder> m_messages;
    // Folder of this test's copy of the sample store.
    QString m_store;
    // Path of the Garden theme folder, ending in '/'.
    QString m_garden;
};

void tst_TfrmEditTheme::initTestCase()
{
    TProgramFolders::Seed();
    TSiteGenWindows::RegisterSiteGenWindows();
    // Replaced with a no-op so that generating a site in the last test opens no browser.
    TfrmSiteGeneration::OpenBrowser() = [](const QUrl&) {};
}

void tst_TfrmEditTheme::init()
{
    m_messages = std::make_unique<TMessageRecorder>();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // Each test starts from the themes as shipped.
    const QString themes = TProgramFolders::ProgramFolder() + QStringLiteral("Themes/");
    // Removing the themes and seeding again discards Garden, Modcontent.htm and any table a
    // previous test changed.
    QDir(themes).removeRecursively();
    TProgramFolders::Seed();
    // A theme of the merchant's own, made from the sample one, with colours in its tags.
    m_garden = themes + QStringLiteral("Garden/");
    QDir().mkpath(m_garden + QStringLiteral("singlepage"));
    // Only plain files are copied, singlepage and then its images folder, because
    // entryList(QDir::Files) skips subfolders.
    const QString flower = themes + QLatin1StringView(TTheme::FallbackName) + u'/';
    for (const QString& name : QDir(flower + QStringLiteral("singlepage")).entryList(QDir::Files))
        QFile::copy(flower + QStringLiteral("singlepage/") + name, m_garden + QStringLiteral("singlepage/") + name);
    QDir().mkpath(m_garden + QStringLiteral("singlepage/images"));
    for (const QString& name : QDir(flower + QStringLiteral("singlepage/images")).entryList(QDir::Files))
        QFile::copy(flower + QStringLiteral("singlepage/images/") + name, m_garden + QStringLiteral("singlepage/images/") + name);
    WriteTestFile(m_garden + QStringLiteral("settings.ini"),
                  ReadAll(flower + QStringLiteral("settings.ini")).replace("name=Flower Tolvane", "name=Garden"));
    QByteArray content = ReadAll(m_garden + QStringLiteral("singlepage/content.htm"));
    // The band has three colours in three forms: a quoted value, an empty quoted value and an
    // unquoted value ending at ">". They become the three colour buttons that later tests expect.
    content.replace("<body>", "<body>\n<table class=\"band\" bgcolor=\"#f6e3e9\"><tr><td bgcolor=\"\">&nbsp;</td>"
                              "<td><font color=#3a2e2a>Fresh</font></td></tr></table>");
    WriteTestFile(m_garden + QStringLiteral("singlepage/content.htm"), content);

    // The timestamp gives each test a store folder of its own.
    m_store = m_env.NewFolder(QStringLiteral("Flowers Tolvane %1").arg(QDateTime::currentMSecsSinceEpoch()));
    QVERIFY(TTestStore::CopySample(m_store));
    QVERIFY(OpenStoreDatabase(m_store));
    TShellState::SetSampleStore(true);
}

void tst_TfrmEditTheme::cleanup()
{
    // Released in reverse order of creation.
    m_app.reset();
    m_messages.reset();
}

std::unique_ptr<TfrmEditTheme> tst_TfrmEditTheme::Open(const QString& theme, int tab)
{
    auto window = std::make_unique<TfrmEditTheme>(theme);
    window->SetPage(tab);
    window->show();
    // Only warns on timeout, so that the test's own checks report what is missing.
    if (!WaitFor([&] { return !window->PreviewFile().isEmpty(); }))
        qWarning("The theme editor showed no preview");
    return window;
}

void tst_TfrmEditTheme::firstContentPreviewMakesTheWorkingCopy()
{
    // The editor works on a copy named Mod plus the page name and leaves the page itself
    // untouched.
    const QString copy = m_garden + QStringLiteral("singlepage/Modcontent.htm");
    QVERIFY(!QFileInfo::exists(copy));
    auto window = Open(m_garden, 1);
    QCOMPARE(window->PreviewFile(), copy);
    QCOMPARE(window->EditedFile, copy);
    const QByteArray made = ReadAll(copy);
    QVERIFY(!made.toLower().contains("<#background>"));
    QVERIFY(made.contains("--page: #fffaf6;"));
    // The original keeps its <#BackGround> tag, while the copy has the tag replaced by a colour.
    QVERIFY(ReadAll(m_garden + QStringLiteral("singlepage/content.htm")).contains("<#BackGround>"));
    QStringList captions;
    for (TColourButton* b : window->ColourButtons())
        captions.append(b->text());
    QCOMPARE(captions, QStringList({QStringLiteral("Table BkGround"), QStringLiteral("Cell BkGround"), QStringLiteral("Text")}));
    QCOMPARE(window->ColourButtons()[0]->colour, QColor(0xf6, 0xe3, 0xe9));
    // The empty bgcolor of the cell gives an invalid colour, which means the browser default.
    QVERIFY(!window->ColourButtons()[1]->colour.isValid());
    QVERIFY(window->OfferedColours().contains(QColor(0xf6, 0xe3, 0xe9)));
    window->BitBtn1->click();
    QVERIFY(!window->isVisible());
}

void tst_TfrmEditTheme::colourButtonsRecolourTheCopy()
{
    auto window = Open(m_garden, 1);
    const QString copy = window->EditedFile;
    const QByteArray before = ReadAll(copy);

    // The empty value is filled between its quotes.
    ChooseColour(QColor(0xff, 0x00, 0x00));
    // Button 1 is the cell, whose value was empty.
    window->ColourButtons()[1]->click();
    QVERIFY(WaitFor([&] { return ReadAll(copy).contains("<td bgcolor=\"#ff0000\">"); }));
    QCOMPARE(window->ColourButtons()[1]->colour, QColor(Qt::red));

    // Dropped onto the text colour, the band's colour replaces it; the value ends at ">".
    window->ColourDropped(window->ColourButtons()[0], window->ColourButtons()[2]);
    QVERIFY(ReadAll(copy).contains("<font color=#f6e3e9>Fresh</font>"));

    // The pop-up menu gives the browser's default: an empty value.
    window->PressedButton = window->ColourButtons()[0];
    QCOMPARE(window->PopupMenu1->actions().constFirst()->text(), LangStr(5950));
    window->mnuBrowserDefault->trigger();
    QVERIFY(ReadAll(copy).contains("<table class=\"band\" bgcolor=\"\">"));
    QVERIFY(!window->ColourButtons()[0]->colour.isValid());

    // Nothing else of the file changed.
    QByteArray expected = before;
    // The expected file is the snapshot with exactly the three edits applied.
    expected.replace("bgcolor=\"#f6e3e9\"><tr><td bgcolor=\"\">", "bgcolor=\"\"><tr><td bgcolor=\"#ff0000\">");
    expected.replace("<font color=#3a2e2a>", "<font color=#f6e3e9>");
    QCOMPARE(ReadAll(copy), expected);
    window->BitBtn1->click();
}

void tst_TfrmEditTheme::defaultBriefStyleWithoutTableCopiesTheCommonOne()
{
    const QString table = m_garden + QStringLiteral("singlepage/BriefStyle.tbl");
    QFile::remove(table);
    // Tab 4 holds the brief styles. With the theme's table deleted, the editor copies the common
    // prodslong.tbl in its place.
    auto window = Open(m_garden, 4);
    QVERIFY(window->lstStyles->isVisible());
    QVERIFY(!window->lstDetailedStyles->isVisible());
    QCOMPARE(window->lstStyles->item(0)->text(), QStringLiteral("Default"));
    QCOMPARE(window->BriefStyleName, QStringLiteral("Default"));
    QCOMPARE(window->EditedFile, table);
    QCOMPARE(ReadAll(table), ReadAll(TProgramFolders::ShippedData() + QStringLiteral("/CommonFiles/prodslong.tbl")));
    QCOMPARE(window->PreviewFile(), TProgramFolders::ProgramFolder() + QStringLiteral("temp/product.htm"));
    QVERIFY(QFileInfo(window->PreviewFile()).size() > 0);

    // A named style is copied into the layout beside it, the default left as it was.
    const QByteArray common = ReadAll(table);
    const QList<QListWidgetItem*> named = window->lstStyles->findItems(QStringLiteral("List"), Qt::MatchExactly);
    QCOMPARE(named.size(), 1);
    window->lstStyles->setCurrentItem(named.constFirst());
    QCOMPARE(window->BriefStyleName, QStringLiteral("List"));
    // Choosing a named style switches the edited file to List.tbl, and BriefStyle.tbl is left
    // unchanged.
    QCOMPARE(QFileInfo(window->EditedFile).fileName(), QStringLiteral("List.tbl"));
    QCOMPARE(ReadAll(table), common);
    window->BitBtn1->click();
    QCOMPARE(TIniFile(m_garden + QStringLiteral("settings.ini")).ReadString(QStringLiteral("layout1"), QStringLiteral("BriefStyle")),
             QStringLiteral("List"));
}

void tst_TfrmEditTheme::resetOnBriefStyleRestoresTheThemesOwn()
{
    const QString theme = TProgramFolders::ProgramFolder() + QStringLiteral("Themes/") + QLatin1StringView(TTheme::FallbackName);
    const QString table = theme + QStringLiteral("/singlepage/BriefStyle.tbl");
    // The shipped table that the reset must restore.
    const QByteArray own = ReadAll(TProgramFolders::ShippedData() + QStringLiteral("/Themes/FlowerTolvane/singlepage/BriefStyle.tbl"));
    QVERIFY(!own.isEmpty());
    // The overwritten table has one bgcolor, which gives the single button.
    WriteTestFile(table, "<table bgcolor=\"#ff0000\"><tr><td>changed before</td></tr></table>");
    auto window = Open(theme, 4);
    QCOMPARE(window->ColourButtons().size(), 1);

    // Answers are consumed in order. False declines question 1352, so the changed table stays.
    m_messages->answers = {false};
    window->btnStyleDefault->click();
    QCOMPARE(m_messages->asked, QStringList{LangStr(1352)});
    QVERIFY(ReadAll(table).contains("changed before"));

    m_messages->answers = {true};
    window->btnStyleDefault->click();
    QCOMPARE(ReadAll(table), own);
    // After the restore, the theme's own table gives no colour buttons.
    QVERIFY(window->ColourButtons().isEmpty());
    window->BitBtn1->click();
}

void tst_TfrmEditTheme::unchangedCloseWritesTheNineKeysOnly()
{
    const QString file = m_garden + QStringLiteral("settings.ini");
    // The mark, CR LF and a note of the merchant's own in Windows-1252 stay as they are.
    WriteTestFile(file, "\xef\xbb\xbf; my notes: caf\xe9\r\n" + ReadAll(file) + "[extra]\r\nkept=yes\r\n");
    const QByteArray before = ReadAll(file);
    auto window = Open(m_garden, 0);
    QVERIFY(window->pnlLogo->isVisible());
    QVERIFY(!window->sbColours->isVisible());
    // Esc takes the path of the close button.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    // Escape closes with Accepted, like the close button.
    QCOMPARE(window->result(), int(QDialog::Accepted));
    const QByteArray after = ReadAll(file);
    // The lines other than the editor's keys must be unchanged, and the values read below show
    // what it wrote.
    QCOMPARE(OtherLines(after), OtherLines(before));
    const TIniFile ini(file);
    const QString s = QStringLiteral("layout1");
    QCOMPARE(ini.ReadString(s, QStringLiteral("CurrLinkColor")), QStringLiteral("#c2416b"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("CurrActiveLinkColor")), QStringLiteral("#8e2b4e"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("CurrVisitedLinkColor")), QStringLiteral("#9a4a6a"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("CurrBorderAroundSmallImages")), QStringLiteral("0"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("CurrBorderAmountLargeProductImages")), QStringLiteral("0"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("BuyButton")), QStringLiteral("Default"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("InfoButton")), QStringLiteral("images\\Info.gif"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("BriefStyle")), QStringLiteral("Default"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("DetailedStyle")), QStringLiteral("Default"));
    QVERIFY(after.startsWith("\xef\xbb\xbf; my notes: caf\xe9\r\n[theme]\r\n"));
    QVERIFY(after.endsWith("\r\n[extra]\r\nkept=yes\r\n"));
    // Equal counts mean that every line break is CR LF.
    QCOMPARE(after.count("\r\n"), after.count("\n"));
}

void tst_TfrmEditTheme::closeWithoutSettingsFileSays1388AndCloses()
{
    auto window = Open(m_garden, 1);
    // The settings file is removed after opening, so closing reports message 1388, returns
    // Rejected and does not recreate the file.
    QVERIFY(QFile::remove(m_garden + QStringLiteral("settings.ini")));
    window->close();
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Rejected));
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.constFirst().second, LangStr(1388));
    QVERIFY(!QFileInfo::exists(m_garden + QStringLiteral("settings.ini")));
}

void tst_TfrmEditTheme::unreadableColoursAndMissingPagesStillOpen()
{
    const QString file = m_garden + QStringLiteral("settings.ini");
    // replace changes every occurrence, including the one inside CurrLinkColor. It adds a second
    // CurrLinkColor key, "rose", so both values are unreadable.
    WriteTestFile(file, ReadAll(file).replace("LinkColor=#c2416b", "LinkColor=#zz\r\nCurrLinkColor=rose"));
    QVERIFY(QFile::remove(m_garden + QStringLiteral("singlepage/categorypage.htm")));
    auto window = Open(m_garden, 1);
    QCOMPARE(window->ColourButtons().size(), 3);
    // The page the theme lacks shows no buttons of the page before it.
    window->SetPage(2);
    QVERIFY(window->EditedFile.isEmpty());
    QVERIFY(window->ColourButtons().isEmpty());
    // The unreadable link colour falls back to #0000ff, which is the value written on close.
    QCOMPARE(window->LinkColour(0), QColor(0x00, 0x00, 0xff));
    window->BitBtn1->click();
    QCOMPARE(TIniFile(file).ReadString(QStringLiteral("layout1"), QStringLiteral("CurrLinkColor")), QStringLiteral("#0000ff"));
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_TfrmEditTheme::merchantChoicesAreStoredAtOnce()
{
    // Reads one column of MerchantSettings directly, so the tests can see when the editor stores a
    // value.
    auto merchant = [this](const char* column) {
        return m_app->Database()->Scalar(QStringLiteral("SELECT %1 FROM MerchantSettings").arg(QLatin1StringView(column)));
    };
    const bool quantity = merchant("ShowQty").toBool();
    QVERIFY(!merchant("MerchantLogoLocation").toString().isEmpty());
    auto window = Open(m_garden, 0);
    // The stored name is found under the store's pictures, as the build finds it.
    const QRegularExpressionMatch logo =
        QRegularExpression(QStringLiteral("<img src=\"([^\"]+)\"")).match(QString::fromUtf8(ReadAll(window->PreviewFile())));
    QVERIFY(logo.hasMatch());
    QVERIFY2(QFileInfo(QUrl(logo.captured(1)).toLocalFile()).isFile(), qPrintable(logo.captured(1)));
    // Clearing the logo updates the database before the dialog closes, and the preview is rebuilt
    // without an image.
    window->BitBtn3->click();
    QVERIFY(merchant("MerchantLogoLocation").toString().isEmpty());
    QVERIFY(!ReadAll(window->PreviewFile()).contains("<img"));
    window->SetPage(4);
    // The checkbox writes ShowQty as soon as it is toggled.
    window->chkShowQty->setChecked(!quantity);
    QCOMPARE(merchant("ShowQty").toBool(), !quantity);
    window->BitBtn1->click();
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_TfrmEditTheme::afterOkABuildShowsTheNewColour()
{
    // The editor opens from the generation window on the page last used.
    m_app->WriteSetting(QStringLiteral("SiteGen\\ThemeEditor"), QStringLiteral("Page"), QStringLiteral("1"));
    int openedOn = -1;
    bool rebuilt = false;
    // The editor handler is registered inside the generation handler, before the details button
    // that shows the editor is clicked.
    WhenShown(QStringLiteral("TfrmSiteGeneration"), [&](QWidget* w) {
        auto* generation = static_cast<TfrmSiteGeneration*>(w);
        const QList<QListWidgetItem*> garden = generation->lbThemes->findItems(QStringLiteral("Garden"), Qt::MatchExactly);
        QCOMPARE(garden.size(), 1);
        generation->lbThemes->setCurrentItem(garden.constFirst());
        WhenShown(QStringLiteral("TfrmEditTheme"), [&](QWidget* e) {
            auto* editor = static_cast<TfrmEditTheme*>(e);
            openedOn = editor->tcThemePages->currentIndex();
            // If the three buttons never appear, the editor is closed so the flow can go on, and
            // the checks below fail.
            if (!WaitFor([&] { return editor->ColourButtons().size() == 3; }))
                return editor->BitBtn1->click();
            ChooseColour(QColor(0x12, 0x34, 0x56));
            editor->ColourButtons()[0]->click();
            ChooseColour(QColor(0x65, 0x43, 0x21));
            // The second queued colour answers the links dialog, so #654321 becomes a link colour.
            editor->btnLinks->click();
            editor->SetPage(3);
            editor->BitBtn1->click();
        });
        generation->btnLayoutDetails->click();
        generation->rdoSTD->setChecked(true);
        generation->btnGenerate->click();
        rebuilt = true;
        generation->btnClose1->click();
    });
    // Returns after the handlers above have run through the build and closed the window.
    QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::SiteGeneration), nullptr, 1));
    QCOMPARE(openedOn, 1);
    QVERIFY(rebuilt);
    QCOMPARE(m_app->ReadSetting(QStringLiteral("SiteGen\\ThemeEditor"), QStringLiteral("Page")), QStringLiteral("3"));
    // The built home page carries the band colour chosen in the editor.
    const QByteArray home = ReadAll(TSiteBuild::OutputFolderFor(m_store) + QStringLiteral("index.htm"));
    QVERIFY2(home.contains("<table class=\"band\" bgcolor=\"#123456\">"), home.left(2000).constData());
    QVERIFY(home.toLower().contains("#654321"));
    QVERIFY(m_messages->shown.isEmpty());
}

QTEST_MAIN(tst_TfrmEditTheme)
#include "tst_TfrmEditTheme.moc"
