/*
 * Tests TIniFile against a settings file written fresh into the test environment's home folder for
 * each case. It covers lookups that ignore the case of sections and keys and trim or unquote
 * values, and edits that leave every untouched byte as it was. It also covers new keys placed at a
 * section's end, deletion, and encodings (a single-byte code page, or UTF-8 with its mark) that
 * survive a rewrite. Each test writes the bytes with Write and opens a TIniFile on the path. Edits
 * call UpdateFile inside a nested block, so the object is gone before the file is read back raw.
 */
#include "TIniFile.h"
#include "TestSupport.h"

#include <QFile>
#include <QtTest>

class tst_TIniFile : public QObject
{
    Q_OBJECT

private slots:
    void readsByWindowsRules_data();
    void readsByWindowsRules();
    void writingKeepsEverythingElse();
    void newKeysAndSections();
    void deleteAndErase();
    void windowsCodePageFileStaysInItsEncoding();
    void windowsCodePageReadsItsOwnPunctuation();
    void unchangedFileIsNotRewritten();
    void utf8MarkStaysWhenWritten();

private:
    // Truncates and overwrites the same settings.ini on every call, so each test starts from
    // exactly the given bytes. The QFile closes when the function returns, which flushes the bytes
    // before the path is used; open and write results are not checked.
    QString Write(const QByteArray& bytes)
    {
        const QString file = m_env.Home() + QStringLiteral("/settings.ini");
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return file;
    }
    // Supplies the home folder that Write puts the settings file into.
    TTestEnvironment m_env;
};

// Each line tests one rule: CRLF line ends, a comment, a value padded with blanks, a backslash, a
// quoted value with inner blanks, a hex number, a blank line ending a section, a section name with
// a blank, and a line with no '='. The byte-exact comparison after an edit depends on every one of
// these being kept.
static const QByteArray Sample =
    "; theme settings\r\n"
    "[Theme]\r\n"
    "Name = Garden Party \r\n"
    "Folder=images\\garden\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Width=0x20\r\n"
    "\r\n"
    "[Layout 1]\r\n"
    "Template=index.htm\r\n"
    "odd line without equals\r\n";

// Each row looks up key in section and expects value. The last two rows name a key or section that
// is absent, so they expect the "default" that readsByWindowsRules passes in.
void tst_TIniFile::readsByWindowsRules_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("trimmed") << "Theme" << "Name" << "Garden Party";
    QTest::newRow("section any case") << "THEME" << "name" << "Garden Party";
    QTest::newRow("backslash literal") << "theme" << "FOLDER" << "images\\garden";
    QTest::newRow("quotes removed") << "Theme" << "Quoted" << "  spaced  ";
    QTest::newRow("section with blank") << "layout 1" << "template" << "index.htm";
    QTest::newRow("missing key") << "Theme" << "Colour" << "default";
    QTest::newRow("missing section") << "Nothing" << "Name" << "default";
}

void tst_TIniFile::readsByWindowsRules()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // A new TIniFile per row, on freshly written Sample bytes.
    TIniFile ini(Write(Sample));
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("default")), value);
}

void tst_TIniFile::writingKeepsEverythingElse()
{
    const QString file = Write(Sample);
    {
        TIniFile ini(file);
        // The stored text is 0x20, so ReadInteger accepts the hex prefix: 0x20 gives 32.
        QCOMPARE(ini.ReadInteger(QStringLiteral("Theme"), QStringLiteral("Width"), 0), 32);
        // Section and key are given in a different case from the file. The existing line is
        // replaced in place and keeps its own spelling "Folder", as the expected bytes show.
        ini.WriteString(QStringLiteral("THEME"), QStringLiteral("FOLDER"), QStringLiteral("images\\spring"));
        ini.UpdateFile();
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    // Only the one value differs. The comment, the blank line, the line without '=', and the
    // blanks around "Name = Garden Party " must all come back byte for byte.
    QByteArray expected = Sample;
    expected.replace("Folder=images\\garden", "Folder=images\\spring");
    QCOMPARE(f.readAll(), expected);
}

void tst_TIniFile::newKeysAndSections()
{
    const QString file = Write(Sample);
    {
        TIniFile ini(file);
        ini.WriteString(QStringLiteral("theme"), QStringLiteral("Colour"), QStringLiteral("#ff0000"));
        ini.WriteInteger(QStringLiteral("New"), QStringLiteral("Count"), 3);
        ini.UpdateFile();
    }
    TIniFile ini(file);
    // Colour joins the existing Theme section although it was written as "theme". ReadSection
    // lists keys in file order with the new key last, and the New section comes after Layout 1.
    QCOMPARE(ini.ReadSection(QStringLiteral("Theme")), QStringList({"Name", "Folder", "Quoted", "Width", "Colour"}));
    QCOMPARE(ini.ReadSections(), QStringList({"Theme", "Layout 1", "New"}));
    QCOMPARE(ini.ReadInteger(QStringLiteral("new"), QStringLiteral("count"), 0), 3);
    // The new key went in before the blank line that ends the section.
    QVERIFY(ini.Text().contains(QStringLiteral("Width=0x20\r\nColour=#ff0000\r\n\r\n[Layout 1]")));
}

void tst_TIniFile::deleteAndErase()
{
    TIniFile ini(Write(Sample));
    ini.DeleteKey(QStringLiteral("theme"), QStringLiteral("quoted"));
    QVERIFY(!ini.ValueExists(QStringLiteral("Theme"), QStringLiteral("Quoted")));
    ini.EraseSection(QStringLiteral("LAYOUT 1"));
    QVERIFY(!ini.SectionExists(QStringLiteral("Layout 1")));
    QVERIFY(ini.SectionExists(QStringLiteral("Theme")));
}

void tst_TIniFile::windowsCodePageFileStaysInItsEncoding()
{
    // No UTF-8 mark and a lone high byte: the test expects it read as é and written back as the
    // same single byte, with the added line using CRLF too.
    const QString file = Write("[Theme]\r\nName=Caf\xe9\r\n");
    {
        TIniFile ini(file);
        QCOMPARE(ini.ReadString(QStringLiteral("Theme"), QStringLiteral("Name")), QStringLiteral("Café"));
        ini.WriteString(QStringLiteral("Theme"), QStringLiteral("Other"), QStringLiteral("x"));
        ini.UpdateFile();
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QCOMPARE(f.readAll(), QByteArray("[Theme]\r\nName=Caf\xe9\r\nOther=x\r\n"));
}

// Bytes 0x80 to 0x9F are the euro sign, dashes and curly quotes, not control
// characters; the five the code page leaves undefined survive a rewrite.
void tst_TIniFile::windowsCodePageReadsItsOwnPunctuation()
{
    // The literal is split after each hex escape, because an escape in C++ takes every hex digit
    // that follows it: "\x93Caf" would swallow C, a and f.
    const QByteArray bytes("[Theme]\r\nName=\x93" "Caf\xe9\x94 \x96 \x80" "5\r\nOdd=\x81\x8d\x8f\x90\x9d\r\n");
    const QString file = Write(bytes);
    {
        TIniFile ini(file);
        QCOMPARE(ini.ReadString(QStringLiteral("Theme"), QStringLiteral("Name")), QStringLiteral("\u201CCafé\u201D \u2013 \u20AC5"));
        // Characters the code page holds are written as its single bytes. The CJK character it has
        // no byte for becomes '?', as the expected bytes show.
        ini.WriteString(QStringLiteral("Theme"), QStringLiteral("Sign"), QStringLiteral("\u2018\u2122\u2019 \u4E2D"));
        ini.UpdateFile();
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QCOMPARE(f.readAll(), bytes + QByteArray("Sign=\x91\x99\x92 ?\r\n"));
}

void tst_TIniFile::unchangedFileIsNotRewritten()
{
    const QString file = Write(Sample);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Moves the file's modification time into the past, so any rewrite would show as a changed
        // time.
        QVERIFY(f.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    }
    TIniFile ini(file);
    // Writing the value the key already has leaves Modified false, and UpdateFile then leaves the
    // file and its time alone.
    ini.WriteString(QStringLiteral("Theme"), QStringLiteral("Folder"), QStringLiteral("images\\garden"));
    QVERIFY(!ini.Modified());
    ini.UpdateFile();
    QCOMPARE(QFileInfo(file).lastModified(), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
}

void tst_TIniFile::utf8MarkStaysWhenWritten()
{
    // The file starts with the UTF-8 byte order mark. After the rewrite the mark must still come
    // first, and é must stay two bytes.
    const QString file = Write("\xef\xbb\xbf[Theme]\r\nName=Caf\xc3\xa9\r\n");
    {
        TIniFile ini(file);
        QCOMPARE(ini.ReadString(QStringLiteral("Theme"), QStringLiteral("Name")), QStringLiteral("Café"));
        ini.WriteString(QStringLiteral("Theme"), QStringLiteral("Other"), QStringLiteral("x"));
        ini.UpdateFile();
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QCOMPARE(f.readAll(), QByteArray("\xef\xbb\xbf[Theme]\r\nName=Caf\xc3\xa9\r\nOther=x\r\n"));
}

QTEST_GUILESS_MAIN(tst_TIniFile)
#include "tst_TIniFile.moc"
