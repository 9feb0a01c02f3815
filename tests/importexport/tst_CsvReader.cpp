/*
 * Tests TCsvReader over bytes held in a QBuffer. ReadAll reads the headings, then every record,
 * then the warnings, flattening each into one string so whole results compare as lists. reads
 * covers encodings, separators, quoting, line counting, padding and blank lines. refuses checks
 * the exact message thrown for bad input, and the last two slots push the reader across its
 * internal chunks and up to MaxCellLength.
 */
#include "EQuorvisError.h"
#include "TCodePage.h"
#include "TCsvReader.h"
#include "TGlobalResourceManager.h"

#include <QBuffer>
#include <QtTest>

class tst_CsvReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void codePageCharactersAcrossChunks();
    void largeCellWithinLimitIsRead();

private:
    // Every record as its line, ":" and its cells joined by "|"; warnings after "!".
    static QStringList ReadAll(const QByteArray& bytes, int codePage, QStringList* headings = nullptr);
};

// Warnings are taken only after the last record, so they follow all records in the list; each
// record's line is the file line where it begins.
QStringList tst_CsvReader::ReadAll(const QByteArray& bytes, int codePage, QStringList* headings)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TCsvReader reader(buffer, codePage);
    reader.ReadHeadings();
    if (headings)
        *headings = reader.Headings();
    QStringList out;
    TCsvRecord record;
    while (reader.Next(record))
        out.append(QString::number(record.line) + u':' + record.cells.join(u'|'));
    for (const QString& warning : reader.TakeWarnings())
        out.append(u'!' + warning);
    return out;
}

void tst_CsvReader::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("records");

    const QStringList ab{"A", "B"};
    QTest::newRow("plain") << QByteArray("A,B\r\n1,2\r\n3,4\r\n") << 1252 << ab << QStringList{"2:1|2", "3:3|4"};
    QTest::newRow("no line end at the end") << QByteArray("A,B\n1,2") << 1252 << ab << QStringList{"2:1|2"};
    QTest::newRow("doubled quotes") << QByteArray("A,B\n\"say \"\"hi\"\"\",x\n") << 1252 << ab
                                    << QStringList{"2:say \"hi\"|x"};
    QTest::newRow("separator inside quotes") << QByteArray("A,B\n\"1,5\",2\n") << 1252 << ab << QStringList{"2:1,5|2"};
    QTest::newRow("line breaks in quotes count their lines")
        << QByteArray("A,B\n\"one\r\ntwo\",x\n5,6\n") << 1252 << ab << QStringList{"2:one\r\ntwo|x", "4:5|6"};
    QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF" "A,B\nr\xC3\xA9sum\xC3\xA9,2\n") << 1252 << ab
                                    << QStringList{QString::fromUtf8("2:résumé|2")};
    // Code page 1252 is passed, yet valid UTF-8 is read as UTF-8.
    QTest::newRow("utf-8 without BOM") << QByteArray("A,B\n\xE4\xB8\xAD,2\n") << 1252 << ab
                                       << QStringList{QString::fromUtf8("2:中|2")};
    // The length is given because the bytes hold zeros, which would end a plain literal. FF FE
    // marks UTF-16 little-endian.
    QTest::newRow("utf-16 with BOM") << QByteArray("\xFF\xFE" "A\0,\0B\0\n\0\xE9\0,\0" "2\0\n\0", 18) << 1252 << ab
                                     << QStringList{QString::fromUtf8("2:é|2")};
    QTest::newRow("cp1252") << QByteArray("A,B\ncaf\xE9,\x80" "5\n") << 1252 << ab
                            << QStringList{QString::fromUtf8("2:café|€5")};
    QTest::newRow("cp950") << QByteArray("A,B\n\xA4\xA4\xA4\xE5,2\n") << 950 << ab
                           << QStringList{QString::fromUtf8("2:中文|2")};
    // The separator is taken from the heading line, so the comma in the data stays text.
    QTest::newRow("semicolons") << QByteArray("A;B\n1,5;2\n") << 1252 << ab << QStringList{"2:1,5|2"};
    QTest::newRow("tabs") << QByteArray("A\tB\n1,5\t2\n") << 1252 << ab << QStringList{"2:1,5|2"};
    // A comma inside quotes does not decide the separator.
    QTest::newRow("quoted heading with a comma keeps ;")
        << QByteArray("\"A,1\";B\nx;y\n") << 1252 << QStringList{"A,1", "B"} << QStringList{"2:x|y"};
    // A short row is padded with empty cells up to the number of headings.
    QTest::newRow("short row padded") << QByteArray("A,B\n1\n") << 1252 << ab << QStringList{"2:1|"};
    QTest::newRow("long row warned")
        << QByteArray("A,B\n1,2,3\n") << 1252 << ab << QStringList{"2:1|2", u'!' + LangStr(5869).arg(2)};
    QTest::newRow("empty extra cells are no warning") << QByteArray("A,B\n1,2,,\n") << 1252 << ab << QStringList{"2:1|2"};
    QTest::newRow("blank lines skipped") << QByteArray("A,B\n\n1,2\r\n\r\n,\n3,4\n\n") << 1252 << ab
                                         << QStringList{"3:1|2", "6:3|4"};
    QTest::newRow("old Mac line ends") << QByteArray("A,B\r1,2\r3,4\r") << 1252 << ab << QStringList{"2:1|2", "3:3|4"};
    // Blank headings become F plus their 1-based position.
    QTest::newRow("blank headings named by position")
        << QByteArray("A,,C,\n1,2,3,4\n") << 1252 << QStringList{"A", "F2", "C", "F4"} << QStringList{"2:1|2|3|4"};
    // A leading apostrophe is dropped only before '='; before other text it stays.
    QTest::newRow("formula guard removed") << QByteArray("A,B\n\"'=SUM(A1)\",\"'x\"\n") << 1252 << ab
                                           << QStringList{"2:=SUM(A1)|'x"};
    QTest::newRow("quote inside a cell is text") << QByteArray("A,B\n5\" pot,2\n") << 1252 << ab
                                                 << QStringList{"2:5\" pot|2"};
    QTest::newRow("headings only") << QByteArray("A,B\n") << 1252 << ab << QStringList{};
    QTest::newRow("blank lines above the headings") << QByteArray("\r\n\r\nA;B\r\n1,5;2\r\n") << 1252 << ab
                                                    << QStringList{"4:1,5|2"};
}

void tst_CsvReader::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codePage);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, records);
    QStringList readHeadings;
    QCOMPARE(ReadAll(bytes, codePage, &readHeadings), records);
    QCOMPARE(readHeadings, headings);
}

void tst_CsvReader::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTest::newRow("unterminated quote names its line")
        << QByteArray("A,B\n1,2\n3,\"open\n4,5\n") << LangStr(5866).arg(3);
    // Headings are compared regardless of case; the message names the later spelling.
    QTest::newRow("duplicate headings") << QByteArray("Name,Code,name\n1,2,3\n") << LangStr(5868).arg("name");
    QByteArray huge("A\n\"");
    huge.append(QByteArray(TCsvReader::MaxCellLength + 10, 'x'));
    QTest::newRow("cell over the limit") << huge << LangStr(5867).arg(2);
}

void tst_CsvReader::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        ReadAll(bytes, 1252);
        QFAIL("the file was read");
    } catch (const EQuorvisError& error) {
        QCOMPARE(error.Message(), message);
    }
}

void tst_CsvReader::codePageCharactersAcrossChunks()
{
    // Enough double-byte characters that the reader's chunks end inside one.
    // An odd number of bytes before them puts a chunk's end inside a character.
    QByteArray bytes("Nam,Code\n");
    QString expected;
    for (int i = 0; i < 40000; ++i)
        bytes.append("\xA4\xA4");
    bytes.append(",1\n");
    for (int i = 0; i < 40000; ++i)
        expected.append(QChar(0x4E2D));
    const QStringList records = ReadAll(bytes, 950);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first(), "2:" + expected + "|1");
}

void tst_CsvReader::largeCellWithinLimitIsRead()
{
    QByteArray bytes("A,B\n\"");
    bytes.append(QByteArray(TCsvReader::MaxCellLength - 1, 'y'));
    bytes.append("\",z\n");
    const QStringList records = ReadAll(bytes, 1252);
    QCOMPARE(records.size(), 1);
    // "2:" plus the cell plus "|z": 2 + (MaxCellLength - 1) + 2 characters.
    QCOMPARE(records.first().size(), 2 + TCsvReader::MaxCellLength - 1 + 2);
}

QTEST_GUILESS_MAIN(tst_CsvReader)
#include "tst_CsvReader.moc"
