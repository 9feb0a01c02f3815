/*
 * Tests TMoney, an amount held as an integer count of ten-thousandths ("12" is 120000 units). It
 * covers parsing text, formatting with half-away-from-zero rounding, exact summing, a comma
 * decimal separator, and percentages. It also covers arithmetic that must throw EQuorvisError
 * instead of going past the range of qint64. Most checks are data-driven: each _data slot lists
 * rows, and its partner slot fetches them with QFETCH.
 */
#include "EQuorvisError.h"
#include "TMoney.h"

#include <QLocale>
#include <QtTest>

#include <limits>

class tst_TMoney : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void roundTripAtFourDecimals();
    void manySmallAmountsSumExactly();
    void commaLocaleReadsTheSameValue();
    void percentOfRoundsHalfAwayFromZero();
    void arithmeticThatWouldNotFitIsRefused();
};

// Units are ten-thousandths, so "12.34" gives 123400. A fifth decimal rounds: 0.00005 goes up to 1
// unit and 0.00004 down to 0. Rows with valid false expect no value, and their units column is
// never read.
void tst_TMoney::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("units");

    QTest::newRow("whole") << "12" << true << qint64(120000);
    QTest::newRow("two decimals") << "12.34" << true << qint64(123400);
    QTest::newRow("four decimals") << "0.0001" << true << qint64(1);
    QTest::newRow("fifth decimal rounds up") << "0.00005" << true << qint64(1);
    QTest::newRow("fifth decimal rounds down") << "0.00004" << true << qint64(0);
    QTest::newRow("negative") << "-3.5" << true << qint64(-35000);
    QTest::newRow("blanks around") << "  7.25 " << true << qint64(72500);
    QTest::newRow("leading point") << ".5" << true << qint64(5000);
    QTest::newRow("trailing point") << "5." << true << qint64(50000);
    QTest::newRow("0.1 is exact") << "0.1" << true << qint64(1000);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("letters") << "12a" << false << qint64(0);
    // Parse accepts no grouping separator; a comma is handled only through ParseLenient with an
    // explicit separator.
    QTest::newRow("thousands separator") << "1,000.00" << false << qint64(0);
    QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    QTest::newRow("sign only") << "-" << false << qint64(0);
}

void tst_TMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, units);
    // Parse returns an optional; Units is read only for rows expected to be valid.
    const auto m = TMoney::Parse(text);
    QCOMPARE(m.has_value(), valid);
    if (valid)
        QCOMPARE(m->Units(), units);
}

// At two decimals, 123456 units (12.3456) rounds to 12.35. 123450 (12.345) is an exact half and
// goes away from zero, to 12.35, or -12.35 when negative. -1 unit is -0.0001, which rounds to zero
// and prints "0.00" with no minus sign. At no decimals, 125000 (12.5) gives 13.
void tst_TMoney::format_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("four") << qint64(123456) << 4 << "12.3456";
    QTest::newRow("two rounds up") << qint64(123456) << 2 << "12.35";
    QTest::newRow("two half rounds away") << qint64(123450) << 2 << "12.35";
    QTest::newRow("negative half rounds away") << qint64(-123450) << 2 << "-12.35";
    QTest::newRow("zero") << qint64(0) << 2 << "0.00";
    QTest::newRow("small negative") << qint64(-1) << 4 << "-0.0001";
    QTest::newRow("negative rounds to zero") << qint64(-1) << 2 << "0.00";
    QTest::newRow("none") << qint64(125000) << 0 << "13";
}

void tst_TMoney::format()
{
    QFETCH(qint64, units);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(TMoney::FromUnits(units).Format(decimals), text);
}

void tst_TMoney::roundTripAtFourDecimals()
{
    // Four decimals is the full precision, so formatting and parsing back must return the same
    // units for zero, negatives and single units alike.
    for (qint64 units : {qint64(0), qint64(1), qint64(-1), qint64(99999), qint64(123456789), qint64(-50000001)}) {
        const TMoney m = TMoney::FromUnits(units);
        QCOMPARE(TMoney::Parse(m.Format(4))->Units(), units);
    }
}

void tst_TMoney::manySmallAmountsSumExactly()
{
    TMoney sum;
    // Adds 100000 amounts of 100 units each, giving exactly 10000000 units. With integer units the
    // sum equals FromWhole(1000) exactly, not just when printed.
    for (int i = 0; i < 100000; ++i)
        sum += *TMoney::Parse(QStringLiteral("0.01"));
    QCOMPARE(sum.Format(2), QStringLiteral("1000.00"));
    QCOMPARE(sum, TMoney::FromWhole(1000));
}

void tst_TMoney::commaLocaleReadsTheSameValue()
{
    // Keeps the default locale so it can be put back at the end; the German default makes
    // QLocale() report ',' as its decimal point.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QChar separator = QLocale().decimalPoint().front();
    QCOMPARE(separator, QChar(u','));
    // ParseLenient takes both the given separator and the point: "12,50" and "12.50" each give
    // 125000.
    QCOMPARE(TMoney::ParseLenient(QStringLiteral("12,50"), separator)->Units(), qint64(125000));
    QCOMPARE(TMoney::ParseLenient(QStringLiteral("12.50"), separator)->Units(), qint64(125000));
    // What is stored and written to files does not follow the locale.
    QCOMPARE(TMoney::FromUnits(125000).Format(2), QStringLiteral("12.50"));
    QLocale::setDefault(previous);
}

void tst_TMoney::percentOfRoundsHalfAwayFromZero()
{
    // The argument is in hundredths of a percent: 1250 of 10 gives 1.25. One unit at 5000 is half
    // a unit, which rounds away from zero to 1, or to -1 for a negative amount.
    QCOMPARE(TMoney::FromWhole(10).PercentOf(1250).Format(4), QStringLiteral("1.2500"));
    QCOMPARE(TMoney::FromUnits(1).PercentOf(5000).Units(), qint64(1));
    QCOMPARE(TMoney::FromUnits(-1).PercentOf(5000).Units(), qint64(-1));
}

void tst_TMoney::arithmeticThatWouldNotFitIsRefused()
{
    // large is max/2 + 1. Since max is odd, large + large is max + 1, one past the range. price is
    // 100000 units.
    const TMoney large = TMoney::FromUnits(std::numeric_limits<qint64>::max() / 2 + 1);
    const TMoney price = *TMoney::Parse(QStringLiteral("10.00"));
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, large + large);
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, -large - large - large);
    // One multiplication by 4294967295 fits (see below); the second would pass the range of
    // qint64.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, price * qint64(4294967295) * qint64(4294967295));
    // A result of 100 percent would equal large itself, yet the call is expected to throw.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, large.PercentOf(10000));
    TMoney sum = large;
    // When a compound assignment throws, the left operand keeps its old value.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, sum += large);
    QCOMPARE(sum, large); // left as it was
    // Right up to the edge, still exact.
    QCOMPARE((price * qint64(4294967295)).Format(2), QStringLiteral("42949672950.00"));
    // Negating max gives -max, which fits in qint64.
    QCOMPARE(-TMoney::FromUnits(std::numeric_limits<qint64>::max()), TMoney::FromUnits(-std::numeric_limits<qint64>::max()));
}

QTEST_GUILESS_MAIN(tst_TMoney)
#include "tst_TMoney.moc"
