/*
 * Tests the theme editor's file work without its window: finding colour attributes in HTML text,
 * replacing a value at a one-based position, preparing "Mod" working copies and style tables,
 * resetting them, and writing layout choices back to settings.ini. Before every test and every
 * data row, init builds a fresh folder tree holding a theme with one layout, a shipped copy of the
 * theme, a program style and common tables, and reads layout 1 into m_themeLayout. Editing()
 * builds a TThemeEditing over those paths. Tests then read files back with ReadAll to check
 * exactly which bytes changed.
 */
#include "EThemeError.h"
#include "TGlobalResourceManager.h"
#include "TThemeEditing.h"
#include "TThemeLayout.h"
#include "TestSupport.h"

#include <QDir>
#include <QtTest>

namespace {

// Gives the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to an empty expectation instead of stopping the test.
QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fills %1 in entry with the one-based position of the first match of what in text; for "<font
// color=#ABCDEF>" the match is at index 12, giving "#ABCDEF|13[Text". An absent match gives
// position 0.
QString At(const QString& text, const QString& what, const QString& entry)
{
    return entry.arg(text.indexOf(what) + 1);
}

// Settings written by init: CR LF line ends, a leading comment line, one layout whose directory
// ends in a backslash, its style keys set to Default and an unrelated Extra key, so a rewrite can
// be checked to keep comments, endings and unknown keys.
const QByteArray Settings = "; the merchant's notes stay\r\n[theme]\r\nname=Mine\r\nLayoutCount=1\r\n\r\n[layout1]\r\n"
                            "Name=First\r\ndirectory=singlepage\\\r\nPageBackgroundColor=#fffaf6\r\nLinkColor=#c2416b\r\n"
                            "BuyButton=Default\r\nBriefStyle=Default\r\nDetailedStyle=Default\r\nExtra=kept as it was\r\n";

} // namespace

// What the theme editor does to a theme's files, without its window.
class tst_TThemeEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void colourAttributes_data();
    void colourAttributes();
    void positionsAreFoundAgainAfterEachChange();
    void fileChangesOnlyInTheValue_data();
    void fileChangesOnlyInTheValue();
    void firstPreviewMakesTheWorkingCopy();
    void workingCopyFoundInAnyLetterCase();
    void defaultStyleInAnyLetterCase_data();
    void defaultStyleInAnyLetterCase();
    void resetGivesBackTheThemesOwnTable();
    void resetOfAThemeNotShippedUsesTheKeptCopy();
    void namesLeadingOutsideWriteNothing();
    void closingWritesTheNineKeysOnly();
    void closingWithoutSettingsFileIsRefused();
    void offeredColoursAreDistinctAndNotStandard();

private:
    std::unique_ptr<TThemeEditing> Editing();

    TTestEnvironment m_env;
    // Paths set by init; m_theme, m_layout, m_program and m_common end in a slash so names are
    // appended directly, while m_shipped does not and gets "/Mine/..." added.
    QString m_root, m_theme, m_layout, m_shipped, m_program, m_common;
    // Built anew in each init from the settings just written, so every test starts with layout 1
    // pointing at the singlepage folder.
    std::unique_ptr<TThemeLayout> m_themeLayout;
};

void tst_TThemeEditing::init()
{
    // The counter gives each run its own folder round1, round2 and so on, so files left by one
    // test or data row never reach the next.
    static int round = 0;
    m_root = m_env.NewFolder(QStringLiteral("round%1").arg(++round));
    m_theme = m_root + QStringLiteral("/Themes/Mine/");
    m_layout = m_theme + QStringLiteral("singlepage/");
    m_shipped = m_root + QStringLiteral("/shipped/Themes");
    m_program = m_root + QStringLiteral("/");
    m_common = m_root + QStringLiteral("/CommonFiles/");
    WriteTestFile(m_theme + QStringLiteral("settings.ini"), Settings);
    // The <#BACKGROUND> placeholder appears quoted and, in lower case, unquoted; the first preview
    // must replace both, while the literal #FFFFFF cell stays.
    WriteTestFile(m_layout + QStringLiteral("content.htm"),
                  "<html><body bgcolor=\"<#BACKGROUND>\"><table bgcolor=<#background>><tr><td bgcolor=\"#FFFFFF\">x</td></tr></table></body></html>");
    WriteTestFile(m_layout + QStringLiteral("BriefStyle.tbl"), "<table bordercolor=\"#112233\"><tr><td>theme's own</td></tr></table>");
    // The shipped table matches the layout's own, so a reset of the Default brief style has a
    // source to restore from.
    WriteTestFile(m_shipped + QStringLiteral("/Mine/singlepage/BriefStyle.tbl"),
                  "<table bordercolor=\"#112233\"><tr><td>theme's own</td></tr></table>");
    // prodslong.tbl is the common source for a Default brief style and prods.tbl for a Default
    // detailed one, as the style and reset tests expect.
    WriteTestFile(m_common + QStringLiteral("prodslong.tbl"), "<table bgcolor=\"#aaaaaa\"><tr><td>common brief</td></tr></table>");
    WriteTestFile(m_common + QStringLiteral("prods.tbl"), "<table bgcolor=\"#bbbbbb\"><tr><td>common detailed</td></tr></table>");
    // A named brief style whose name begins with Default; the tests require it to be treated as
    // its own style, not as the default.
    WriteTestFile(m_program + QStringLiteral("Styles/Brief/DefaultBlue.tbl"), "<td bgcolor=\"#0000aa\">blue</td>");
    m_themeLayout = std::make_unique<TThemeLayout>(m_theme, 1);
}

std::unique_ptr<TThemeEditing> tst_TThemeEditing::Editing()
{
    // Arguments in order: theme folder, layout, shipped themes folder, program folder, common
    // folder.
    return std::make_unique<TThemeEditing>(m_theme, *m_themeLayout, m_shipped, m_program, m_common);
}

void tst_TThemeEditing::colourAttributes_data()
{
    // Each row gives the text, the expected entries as "VALUE|position[label", the one-based
    // position handed to ReplaceColourAt, the new value and the expected text afterwards.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("after");

    QString t = QStringLiteral("<table><tr><td bgcolor=\"#FFFFFF\">x</td></tr></table>");
    // The position is the index of '#' plus one, so it points at the first character of the value.
    QTest::newRow("quoted cell background") << t << QStringList{At(t, "#FFFFFF", "#FFFFFF|%1[Cell BkGround")}
                                            << int(t.indexOf(u'#') + 1) << "#ff0000"
                                            << "<table><tr><td bgcolor=\"#ff0000\">x</td></tr></table>";
    t = QStringLiteral("<table bordercolor=\"\" width=3>");
    // For an empty value the entry and the position use the closing quote: in this text that quote
    // is at index 20, so the value slot is position 21.
    QTest::newRow("empty value filled") << t << QStringList{QStringLiteral("|%1[Table Border").arg(t.indexOf(u"\" ") + 1)}
                                        << int(t.indexOf(u"\" ") + 1) << "#00ff00" << "<table bordercolor=\"#00ff00\" width=3>";
    t = QStringLiteral("<td bgcolor=\"RED\">");
    // A colour given by name yields no entry, and replacing at its position leaves the text as it
    // was.
    QTest::newRow("named colour, no entry") << t << QStringList{} << int(t.indexOf(u'R') + 1) << "#00ff00" << t;
    t = QStringLiteral("<body bgcolor=#ffffff text=#000000 link=#0000ff>");
    // An unquoted value ends at the next blank; only the bgcolor entry is expected here, and only
    // its value changes.
    QTest::newRow("unquoted before a blank") << t << QStringList{At(t, "#ffffff", "#FFFFFF|%1[Page BkGround")}
                                             << int(t.indexOf(u'#') + 1) << "#123456"
                                             << "<body bgcolor=#123456 text=#000000 link=#0000ff>";
    t = QStringLiteral("<font color=#ABCDEF>Hi</font>");
    QTest::newRow("unquoted before >") << t << QStringList{At(t, "#ABCDEF", "#ABCDEF|%1[Text")} << int(t.indexOf(u'#') + 1)
                                       << "#00ff00" << "<font color=#00ff00>Hi</font>";
    t = QStringLiteral("<td bgcolor=\"#ffffff\">");
    // An empty new value clears the value and keeps the empty quotes.
    QTest::newRow("browser default colour") << t << QStringList{At(t, "#ffffff", "#FFFFFF|%1[Cell BkGround")}
                                            << int(t.indexOf(u'#') + 1) << "" << "<td bgcolor=\"\">";
    // Colours inside a style attribute, a style or script element, plain text and an HTML comment
    // are neither listed nor replaced.
    t = QStringLiteral("<td style=\"color:#fff;background:red\">x</td><style>td { color: #000 }</style>"
                       "<script>var color=\"#fff\"; if (a<b) x.bgcolor=\"#fff\";</script> color=#fff <!-- <td bgcolor=\"#ffffff\"> -->");
    QTest::newRow("style sheets, scripts, text and comments untouched")
        << t << QStringList{} << int(t.indexOf(u'#') + 1) << "#00ff00" << t;
    t = QStringLiteral("<font color=#fff>Hello");
    // A three-digit code is listed upper-cased as it stands and replaced as a whole by the
    // six-digit value.
    QTest::newRow("short code listed as found") << t << QStringList{At(t, "#fff", "#FFF|%1[Text")} << int(t.indexOf(u'#') + 1)
                                                << "#aabbcc" << "<font color=#aabbcc>Hello";
    // Upper-casing turns ß into SS, making the text longer, so a position taken from an
    // upper-cased copy would land too far; the row checks that positions count in the text as
    // given. It also covers a mixed-case attribute name, blanks around '=' and single quotes.
    t = QStringLiteral("<p>Straße und Maß</p><TD BgColor = '#abcdef' >");
    QTest::newRow("sharp s earlier") << t << QStringList{At(t, "#abcdef", "#ABCDEF|%1[Cell BkGround")}
                                     << int(t.indexOf(u'#') + 1) << "#000000" << "<p>Straße und Maß</p><TD BgColor = '#000000' >";
    t = QStringLiteral("<td bgcolor=\"#ffffff>Fresh</td>");
    // With the closing quote missing the value runs up to '>', and the opening quote and the rest
    // of the tag are kept.
    QTest::newRow("closing quote deleted") << t << QStringList{At(t, "#ffffff", "#FFFFFF|%1[Cell BkGround")}
                                           << int(t.indexOf(u'#') + 1) << "#000000" << "<td bgcolor=\"#000000>Fresh</td>";
    t = QStringLiteral("<p>x</p><td bgcolor=");
    // When the text ends inside the attribute, the position is one past the last character and the
    // value is appended there.
    QTest::newRow("file ends in the attribute") << t << QStringList{QStringLiteral("|%1[Cell BkGround").arg(t.size() + 1)}
                                                << int(t.size() + 1) << "#000000" << "<p>x</p><td bgcolor=#000000";
    t = QStringLiteral("<td bgcolor=\"#ffffff\">");
    // A value containing a quote and '>' would close the tag, so nothing is written and the text
    // comes back unchanged.
    QTest::newRow("value that would end the tag refused") << t << QStringList{At(t, "#ffffff", "#FFFFFF|%1[Cell BkGround")}
                                                          << int(t.indexOf(u'#') + 1) << "#fff\"><script>" << t;
}

void tst_TThemeEditing::colourAttributes()
{
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    QFETCH(int, position);
    QFETCH(QString, value);
    QFETCH(QString, after);
    QStringList found;
    // Entries are compared through Text(), in the order ColourAttributes lists them.
    for (const TColourEntry& e : TThemeEditing::ColourAttributes(text))
        found.append(e.Text());
    QCOMPARE(found, entries);
    QCOMPARE(TThemeEditing::ReplaceColourAt(text, value, position), after);
}

void tst_TThemeEditing::positionsAreFoundAgainAfterEachChange()
{
    // The second value moves when the first grows; its old position is stale.
    QString text = QStringLiteral("<td bgcolor=\"\"><td bgcolor=\"#111111\">");
    const QList<TColourEntry> before = TThemeEditing::ColourAttributes(text);
    QCOMPARE(before.size(), 2);
    text = TThemeEditing::ReplaceColourAt(text, QStringLiteral("#222222"), before[0].position);
    QCOMPARE(text, QStringLiteral("<td bgcolor=\"#222222\"><td bgcolor=\"#111111\">"));
    QCOMPARE(TThemeEditing::ReplaceColourAt(text, QStringLiteral("#333333"), before[1].position), text);
    const QList<TColourEntry> again = TThemeEditing::ColourAttributes(text);
    QCOMPARE(again.size(), 2);
    QCOMPARE(again[1].value, QStringLiteral("#111111"));
    // An empty QString clears the value; the later call takes a fresh position because the stored
    // ones are stale again.
    text = TThemeEditing::ReplaceColourAt(text, QString(), again[1].position);
    QCOMPARE(text, QStringLiteral("<td bgcolor=\"#222222\"><td bgcolor=\"\">"));
    text = TThemeEditing::ReplaceColourAt(text, QStringLiteral("#444444"), TThemeEditing::ColourAttributes(text)[0].position);
    QCOMPARE(text, QStringLiteral("<td bgcolor=\"#444444\"><td bgcolor=\"\">"));
}

void tst_TThemeEditing::fileChangesOnlyInTheValue_data()
{
    // The rows cover Windows-1252 text with CR LF, UTF-8 with a byte-order mark and LF, and UTF-8
    // declared in a meta tag with lone CR; the expected bytes differ from the input only in the
    // colour value.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("Windows-1252 with CR LF")
        << QByteArray("<html>\r\n<p>Caf\xe9 \x93quoted\x94</p>\r\n<td bgcolor=\"#FFFFFF\">\r\n</html>\r\n")
        << QByteArray("<html>\r\n<p>Caf\xe9 \x93quoted\x94</p>\r\n<td bgcolor=\"#ff0000\">\r\n</html>\r\n");
    QTest::newRow("UTF-8 with its mark and LF")
        << QByteArray("\xef\xbb\xbf<p>Stra\xc3\x9f" "e \xe2\x80\x94 caf\xc3\xa9</p>\n<td bgcolor=#abc>\n")
        << QByteArray("\xef\xbb\xbf<p>Stra\xc3\x9f" "e \xe2\x80\x94 caf\xc3\xa9</p>\n<td bgcolor=#ff0000>\n");
    QTest::newRow("UTF-8 declared, CR alone")
        << QByteArray("<meta charset=\"utf-8\">\r<p>\xc3\xa9\xc3\xa9\xc3\xa9</p>\r<font color=\"\">x</font>\r")
        << QByteArray("<meta charset=\"utf-8\">\r<p>\xc3\xa9\xc3\xa9\xc3\xa9</p>\r<font color=\"#ff0000\">x</font>\r");
}

void tst_TThemeEditing::fileChangesOnlyInTheValue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    const QString file = m_layout + QStringLiteral("Modcontent.htm");
    WriteTestFile(file, bytes);
    auto editing = Editing();
    // Load gives a TEditedFile holding both the file's bytes and its decoded text, and positions
    // are taken from that text.
    TThemeEditing::TEditedFile edited = editing->Load(file);
    const QList<TColourEntry> entries = TThemeEditing::ColourAttributes(edited.text);
    QCOMPARE(entries.size(), 1);
    // A position one past the start of the value is refused, and the file on disk keeps its bytes.
    QVERIFY(!editing->ReplaceColour(edited, entries[0].position + 1, QStringLiteral("#ff0000")));
    QCOMPARE(ReadAll(file), bytes);
    // On success the file, edited.bytes and edited.text are all updated, so entries read from
    // edited.text show the new value upper-cased.
    QVERIFY(editing->ReplaceColour(edited, entries[0].position, QStringLiteral("#ff0000")));
    QCOMPARE(ReadAll(file), expected);
    QCOMPARE(edited.bytes, expected);
    QCOMPARE(TThemeEditing::ColourAttributes(edited.text).constFirst().value, QStringLiteral("#FF0000"));
}

void tst_TThemeEditing::firstPreviewMakesTheWorkingCopy()
{
    auto editing = Editing();
    const QByteArray theme = ReadAll(m_layout + QStringLiteral("content.htm"));
    // The first call copies content.htm to a Mod working copy with the placeholder filled by the
    // given background; the name is compared ignoring letter case.
    const QString copy = editing->PrepareFile(TThemeEditing::Content, QStringLiteral("#fffaf6"));
    QCOMPARE(QFileInfo(copy).fileName().compare(QStringLiteral("ModContent.htm"), Qt::CaseInsensitive), 0);
    QCOMPARE(ReadAll(copy), QByteArray("<html><body bgcolor=\"#fffaf6\"><table bgcolor=#fffaf6><tr><td bgcolor=\"#FFFFFF\">x</td></tr></table></body></html>"));
    QCOMPARE(ReadAll(m_layout + QStringLiteral("content.htm")), theme);
    // Later previews take the copy as the merchant changed it.
    WriteTestFile(copy, "<td bgcolor=\"#010101\">");
    // Once the copy exists it is returned as it is: no fresh copy and no second substitution.
    QCOMPARE(editing->PrepareFile(TThemeEditing::Content, QStringLiteral("#000000")), copy);
    QCOMPARE(ReadAll(copy), QByteArray("<td bgcolor=\"#010101\">"));
    // A template the theme lacks gives nothing to edit.
    QVERIFY(editing->PrepareFile(TThemeEditing::Search, QStringLiteral("#000000")).isEmpty());
}

void tst_TThemeEditing::workingCopyFoundInAnyLetterCase()
{
    // Two working copies whose names differ only in letter case, next to a template named in mixed
    // case.
    WriteTestFile(m_layout + QStringLiteral("Viewcart.htm"), "<td bgcolor=\"#ffffff\">theme</td>");
    WriteTestFile(m_layout + QStringLiteral("MODVIEWCART.HTM"), "<td bgcolor=\"#000001\">upper</td>");
    WriteTestFile(m_layout + QStringLiteral("Modviewcart.htm"), "<td bgcolor=\"#000002\">lower</td>");
    auto editing = Editing();
    const QString copy = editing->PrepareFile(TThemeEditing::Cart, QStringLiteral("#000000"));
    // Both spellings of the template name must lead to the same working copy that PrepareFile
    // chose.
    QCOMPARE(copy, TThemeEditing::WorkingCopyIn(m_layout, QStringLiteral("ViewCart.htm")));
    QCOMPARE(copy, TThemeEditing::WorkingCopyIn(m_layout, QStringLiteral("viewcart.htm")));
    // Still two Mod files, so PrepareFile reused an existing copy instead of making a third.
    QCOMPARE(QDir(m_layout).entryList({QStringLiteral("Mod*")}, QDir::Files).size(), 2);
    // Reset removes only the chosen copy; the other spelling stays, leaving one Mod file.
    editing->Reset(TThemeEditing::Cart, QString());
    QVERIFY(!QFileInfo::exists(copy));
    QCOMPARE(QDir(m_layout).entryList({QStringLiteral("Mod*")}, QDir::Files).size(), 1);
}

void tst_TThemeEditing::defaultStyleInAnyLetterCase_data()
{
    // Style name as stored in settings, file expected in the layout folder, and its expected
    // bytes.
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray common = "<table bgcolor=\"#aaaaaa\"><tr><td>common brief</td></tr></table>";
    QTest::newRow("Default") << "Default" << "BriefStyle.tbl" << common;
    QTest::newRow("DEFAULT") << "DEFAULT" << "BriefStyle.tbl" << common;
    QTest::newRow("default with blanks") << " default " << "BriefStyle.tbl" << common;
    // Any letter case, surrounding blanks and an empty name all mean the default, which comes from
    // the common prodslong.tbl.
    QTest::newRow("nothing") << "" << "BriefStyle.tbl" << common;
    QTest::newRow("DefaultBlue is a named style") << "DefaultBlue" << "DefaultBlue.tbl"
                                                  << QByteArray("<td bgcolor=\"#0000aa\">blue</td>");
}

void tst_TThemeEditing::defaultStyleInAnyLetterCase()
{
    QFETCH(QString, style);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    // The layout's own table is removed first, so a default style must be made from the common
    // table.
    QFile::remove(m_layout + QStringLiteral("BriefStyle.tbl"));
    auto editing = Editing();
    const QString made = editing->PrepareFile(TThemeEditing::BriefStyle, QString(), style);
    QCOMPARE(made, m_layout + file);
    QCOMPARE(ReadAll(made), bytes);
}

void tst_TThemeEditing::resetGivesBackTheThemesOwnTable()
{
    auto editing = Editing();
    const QByteArray own = ReadAll(m_layout + QStringLiteral("BriefStyle.tbl"));
    // The Default brief style is edited in place in the layout's BriefStyle.tbl.
    TThemeEditing::TEditedFile brief = editing->Load(editing->PrepareFile(TThemeEditing::BriefStyle, QString(), QStringLiteral("Default")));
    QVERIFY(editing->ReplaceColour(brief, TThemeEditing::ColourAttributes(brief.text)[0].position, QStringLiteral("#ff0000")));
    TThemeEditing::TEditedFile blue = editing->Load(editing->PrepareFile(TThemeEditing::BriefStyle, QString(), QStringLiteral("DefaultBlue")));
    QVERIFY(editing->ReplaceColour(blue, TThemeEditing::ColourAttributes(blue.text)[0].position, QStringLiteral("#00ff00")));

    // Resetting the named style leaves the layout's own table as changed.
    editing->Reset(TThemeEditing::BriefStyle, QStringLiteral("DefaultBlue"));
    QVERIFY(ReadAll(m_layout + QStringLiteral("BriefStyle.tbl")).contains("#ff0000"));
    QCOMPARE(ReadAll(editing->PrepareFile(TThemeEditing::BriefStyle, QString(), QStringLiteral("DefaultBlue"))),
             QByteArray("<td bgcolor=\"#0000aa\">blue</td>"));

    // A lower-case "default" still resets the default table, which comes back equal to the shipped
    // copy.
    editing->Reset(TThemeEditing::BriefStyle, QStringLiteral("default"));
    QCOMPARE(ReadAll(m_layout + QStringLiteral("BriefStyle.tbl")), own);
    QCOMPARE(ReadAll(editing->PrepareFile(TThemeEditing::BriefStyle, QString(), QStringLiteral("Default"))), own);
}

void tst_TThemeEditing::resetOfAThemeNotShippedUsesTheKeptCopy()
{
    // With no shipped theme, a reset must use the copy kept from before the first edit.
    QDir(m_shipped).removeRecursively();
    WriteTestFile(m_layout + QStringLiteral("DetailedStyle.tbl"), "<table bgcolor=\"#123456\"><tr><td>mine</td></tr></table>");
    auto editing = Editing();
    const QByteArray own = ReadAll(m_layout + QStringLiteral("DetailedStyle.tbl"));
    TThemeEditing::TEditedFile detailed = editing->Load(editing->PrepareFile(TThemeEditing::DetailedStyle, QString(), QStringLiteral("Default")));
    QVERIFY(editing->ReplaceColour(detailed, TThemeEditing::ColourAttributes(detailed.text)[0].position, QStringLiteral("#ff0000")));
    // Two edits in a row; the reset below must restore the bytes from before the first one, not
    // the second.
    QVERIFY(editing->ReplaceColour(detailed, TThemeEditing::ColourAttributes(detailed.text)[0].position, QStringLiteral("#00ff00")));
    QVERIFY(ReadAll(m_layout + QStringLiteral("DetailedStyle.tbl")) != own);
    editing->Reset(TThemeEditing::DetailedStyle, QStringLiteral("Default"));
    QCOMPARE(ReadAll(m_layout + QStringLiteral("DetailedStyle.tbl")), own);
    // A table the theme never had goes, and comes back from the common one.
    QFile::remove(m_layout + QStringLiteral("DetailedStyle.tbl"));
    // Removing the layout's .originals folder leaves no kept copy, so the next preparation copies
    // the common prods.tbl again.
    QDir(m_layout + QStringLiteral(".originals")).removeRecursively();
    const QString made = editing->PrepareFile(TThemeEditing::DetailedStyle, QString(), QStringLiteral("Default"));
    QCOMPARE(ReadAll(made), ReadAll(m_common + QStringLiteral("prods.tbl")));
}

void tst_TThemeEditing::namesLeadingOutsideWriteNothing()
{
    auto editing = Editing();
    // A listing taken before the calls, to show afterwards that no file or folder appeared under
    // the root.
    const QStringList before = QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // A name climbing out with ".." and an absolute name both give an empty path.
    QVERIFY(editing->PrepareFile(TThemeEditing::BriefStyle, QString(), QStringLiteral("../../evil")).isEmpty());
    QVERIFY(editing->PrepareFile(TThemeEditing::DetailedStyle, QString(), QStringLiteral("/tmp/evil")).isEmpty());
    // Resetting a name that leads to settings.ini must not remove it.
    editing->Reset(TThemeEditing::BriefStyle, QStringLiteral("../settings"));
    QVERIFY(QFileInfo::exists(m_theme + QStringLiteral("settings.ini")));
    QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    // A layout folder outside the theme, and the shipped themes themselves, are not edited.
    WriteTestFile(m_theme + QStringLiteral("settings.ini"), QByteArray(Settings).replace("directory=singlepage\\", "directory=..\\..\\"));
    const TThemeLayout outside(m_theme, 1);
    QVERIFY_THROWS_EXCEPTION(EThemeError, TThemeEditing(m_theme, outside, m_shipped, m_program, m_common));
    WriteTestFile(m_shipped + QStringLiteral("/Mine/settings.ini"), Settings);
    const TThemeLayout shipped(m_shipped + QStringLiteral("/Mine"), 1);
    // A theme inside the shipped themes folder is refused the same way.
    QVERIFY_THROWS_EXCEPTION(EThemeError, TThemeEditing(m_shipped + QStringLiteral("/Mine"), shipped, m_shipped, m_program, m_common));
}

void tst_TThemeEditing::closingWritesTheNineKeysOnly()
{
    auto editing = Editing();
    TThemeEditing::TLayoutChoices choices;
    choices.borderSmallImages = true;
    choices.link = QColor(0xc2, 0x41, 0x6b);
    choices.activeLink = QColor(Qt::red);
    choices.visitedLink = QColor(0x9a, 0x4a, 0x6a);
    choices.buyButton = QStringLiteral("Default");
    choices.infoButton = QStringLiteral("images\\Info.gif");
    choices.briefStyle = QStringLiteral("Default");
    choices.detailedStyle = QStringLiteral("Sheet");
    editing->WriteLayoutSettings(choices);
    const QByteArray written = ReadAll(m_theme + QStringLiteral("settings.ini"));
    // Every byte before the DetailedStyle line, including the comment and CR LF endings, must be
    // unchanged.
    QVERIFY(written.startsWith(Settings.left(Settings.indexOf("DetailedStyle=Default"))));
    QVERIFY(written.contains("Extra=kept as it was\r\n"));
    QVERIFY(written.contains("DetailedStyle=Sheet\r\n"));
    // Colours are written lower-case as #rrggbb, and CurrBorderAmountLargeProductImages is written
    // as 0 although no choice set it.
    for (const char* line : {"CurrBorderAroundSmallImages=1\r\n", "CurrBorderAmountLargeProductImages=0\r\n",
                             "CurrLinkColor=#c2416b\r\n", "CurrActiveLinkColor=#ff0000\r\n", "CurrVisitedLinkColor=#9a4a6a\r\n",
                             "InfoButton=images\\Info.gif\r\n"})
        QVERIFY2(written.contains(line), line);
    // Reading the file again through TThemeLayout shows the written values are taken up.
    const TThemeLayout reread(m_theme, 1);
    QCOMPARE(reread.detailedStyle, QStringLiteral("Sheet"));
    QCOMPARE(reread.activeLinkColour, QStringLiteral("#ff0000"));
    QVERIFY(reread.borderSmallImages);
}

void tst_TThemeEditing::closingWithoutSettingsFileIsRefused()
{
    auto editing = Editing();
    QFile::remove(m_theme + QStringLiteral("settings.ini"));
    try {
        // Writing with default choices and no settings file must throw EThemeError carrying the
        // text of LangStr(1388).
        editing->WriteLayoutSettings({});
        QFAIL("written without a settings file");
    } catch (const EThemeError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), LangStr(1388));
    }
    // The failed write creates no settings file.
    QVERIFY(!QFileInfo::exists(m_theme + QStringLiteral("settings.ini")));
}

void tst_TThemeEditing::offeredColoursAreDistinctAndNotStandard()
{
    QString text;
    for (int k = 0; k < 20; ++k)
        text += QStringLiteral("<td bgcolor=\"#%1\">").arg(k * 4 + 1, 6, 16, QLatin1Char('0'));
    // White, a #000001 that the generated list repeats, and the short code #fff come first.
    text = QStringLiteral("<td bgcolor=\"#ffffff\"><td bgcolor=\"#000001\"><td bgcolor=#fff>") + text;
    QList<QColor> offered;
    TThemeEditing::OfferColours(TThemeEditing::ColourAttributes(text), &offered);
    // White is left out and the repeated #000001 counts once, leaving 20 distinct candidates; the
    // list stops at 16, in order of first appearance.
    QCOMPARE(offered.size(), 16);
    QCOMPARE(offered[0], QColor(0, 0, 1));
    QCOMPARE(offered[1], QColor(0, 0, 5));
    QVERIFY(!offered.contains(QColor(Qt::white)));
    // A short code is listed as found but has no colour: its button is plain.
    QVERIFY(!TThemeEditing::ColourAttributes(text)[2].Colour());
    QCOMPARE(TThemeEditing::ColourAttributes(text)[2].value, QStringLiteral("#FFF"));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_TThemeEditing)
#include "tst_TThemeEditing.moc"
