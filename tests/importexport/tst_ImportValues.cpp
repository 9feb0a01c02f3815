/*
 * Checks how single import cells are read as decimal text, money, whole numbers and flags, one
 * data-driven table per reader. Each table lists a cell's text and what the reader must return,
 * with a marker value for text it refuses.
 */
#include "TImportValues.h"

#include <QtTest>

class tst_ImportValues : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void integers_data();
    void integers();
    void booleans_data();
    void booleans();
};

void tst_ImportValues::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number"); // empty: refused

    QTest::newRow("plain") << "12.5" << "12.5";
    // An empty or blank cell reads as 0, so "0" is the expected text here and an empty expected
    // value can only mean the cell was refused.
    QTest::newRow("empty cell is 0") << "" << "0";
    QTest::newRow("blanks only") << "   " << "0";
    QTest::newRow("minus keeps its sign") << "-12.5" << "-12.5";
    // A sign may trail the digits or come as parentheses, but not both at once: "(-12.50)" is
    // refused.
    QTest::newRow("trailing minus") << "12.50-" << "-12.5";
    QTest::newRow("parentheses are negative") << "(12.50)" << "-12.5";
    QTest::newRow("two signs refused") << "(-12.50)" << "";
    QTest::newRow("plus") << "+3" << "3";
    QTest::newRow("decimal comma") << "12,5" << "12.5";
    // A comma followed by three digits groups thousands, while "12,5" reads as a decimal comma;
    // "1,23,456" and a comma after the point fit neither reading and are refused.
    QTest::newRow("thousands") << "1,234" << "1234";
    QTest::newRow("thousands with decimals") << "1,234.5" << "1234.5";
    QTest::newRow("millions") << "1,234,567" << "1234567";
    QTest::newRow("comma before two digits") << "1,23,456" << "";
    QTest::newRow("comma after the point") << "1.234,5" << "";
    QTest::newRow("currency sign and blanks") << "$ 1,234.50" << "1234.5";
    QTest::newRow("euro after the number") << "9,99 €" << "9.99";
    QTest::newRow("no-break space") << QString::fromUtf8("1\u00a0234") << "1234";
    // Exponents are refused, so only plain digit strings pass this reader.
    QTest::newRow("exponent refused") << "1e3" << "";
    QTest::newRow("words refused") << "twelve" << "";
    QTest::newRow("two points refused") << "1.2.3" << "";
    QTest::newRow("point alone refused") << "." << "";
    QTest::newRow("leading point") << ".5" << "0.5";
    QTest::newRow("leading zeros") << "007" << "7";
    QTest::newRow("minus zero") << "-0.00" << "0";
    QTest::newRow("empty parentheses") << "()" << "";
}

void tst_ImportValues::numbers()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    const std::optional<QString> n = TImportValues::Number(text);
    QCOMPARE(n.value_or(QString()), number);
    // Only accepted cells are checked against Money, whose double must equal the expected text
    // parsed as a double; for "(12.50)" both give -12.5.
    if (!number.isEmpty())
        QCOMPARE(TImportValues::Money(text)->ToDouble(), number.toDouble());
}

void tst_ImportValues::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");

    QTest::newRow("whole") << "42" << true << qint64(42);
    // A whole number may carry a zero fraction: "3.0" gives 3, while "3.7" is refused rather than
    // rounded.
    QTest::newRow("3.0 is 3") << "3.0" << true << qint64(3);
    QTest::newRow("3.7 refused") << "3.7" << false << qint64(0);
    QTest::newRow("negative") << "-4" << true << qint64(-4);
    QTest::newRow("thousands") << "1,234" << true << qint64(1234);
    QTest::newRow("empty is 0") << "" << true << qint64(0);
    QTest::newRow("text refused") << "n/a" << false << qint64(0);
    // Twenty nines is beyond the qint64 range, so the reader refuses it instead of wrapping.
    QTest::newRow("too large refused") << "99999999999999999999" << false << qint64(0);
}

void tst_ImportValues::integers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    const std::optional<qint64> n = TImportValues::Integer(text);
    QCOMPARE(n.has_value(), ok);
    if (ok)
        QCOMPARE(*n, value);
}

void tst_ImportValues::booleans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1: refused

    QTest::newRow("True") << "True" << 1;
    QTest::newRow("false in capitals") << "FALSE" << 0;
    QTest::newRow("yes") << "Yes" << 1;
    QTest::newRow("no") << "no" << 0;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("0") << "0" << 0;
    // "-1" counts as true alongside "1", but any other number, such as "2", is refused.
    QTest::newRow("-1") << "-1" << 1;
    QTest::newRow("blank") << " " << 0;
    QTest::newRow("padded") << " true " << 1;
    QTest::newRow("other text refused") << "maybe" << -1;
    QTest::newRow("2 refused") << "2" << -1;
}

void tst_ImportValues::booleans()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    const std::optional<bool> b = TImportValues::Boolean(text);
    // A refused cell maps to -1 and an accepted flag to 0 or 1, so one comparison covers both
    // outcomes.
    QCOMPARE(b.has_value() ? int(*b) : -1, value);
}

QTEST_GUILESS_MAIN(tst_ImportValues)
#include "tst_ImportValues.moc"
