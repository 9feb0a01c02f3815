/*
 * Exercises the freight range collection of a freshly attached store. Each test starts from a new
 * TApp with a new-website store and takes the app's TFreightRanges, and cleanup releases them
 * again. The data-driven rangeRules cases add some existing ranges and then one more. They check
 * which language string number the refusal carries, its message kind, and that the
 * FreightModeRanges row count grows only when the range is accepted. The other tests check stored
 * bounds and charges, the mode filter, positional access and deletion, and the name and range kind
 * of each mode number.
 */
#include "TTestStore.h"
#include "EFreightRangeRefused.h"
#include "TFreightModes.h"
#include "TFreightRanges.h"
#include "TGlobalResourceManager.h"
#include "TestSupport.h"

#include <QtTest>

// A range as the tests write it: "1:0-100" is mode 1 from 0 to 100.
static TFreightRangeEntry Entry(const QString& text, double percentage = 0.0)
{
    // Splits the text at ':' for the mode and then at '/' for the bounds. For example, "3:200/100"
    // gives mode 3, lower 200 and upper 100, kept in that order so that reversed ranges can be
    // written. Text lacking either separator would index past the end of the split list.
    const QStringList modeAndBounds = text.split(u':');
    const QStringList bounds = modeAndBounds[1].split(u'/');
    TFreightRangeEntry entry;
    entry.mode = modeAndBounds[0].toUInt();
    entry.lower = bounds[0].toDouble();
    entry.upper = bounds[1].toDouble();
    // The same percentage goes into all three zones. percentageAboveHundredInOneZone then
    // overwrites a single zone.
    entry.percentages = {percentage, percentage, percentage};
    return entry;
}

class tst_TFreightRanges : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function and every data row, so each case sees an empty
    // FreightModeRanges table. The row count comparisons depend on that.
    void init();
    void cleanup();

    void rangeRules_data();
    void rangeRules();
    void percentageAboveHundredInOneZone_data();
    void percentageAboveHundredInOneZone();
    void weightRangeKeepsItsBoundsAsEntered();
    void addedRangeHoldsItsValues();
    void filterShowsOneModeAndChecksSeeThemAll();
    void itemsKeepTheCursorWhenAlreadyThere();
    void modeNames_data();
    void modeNames();

private:
    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    TRef<TFreightRanges> m_ranges;
};

void tst_TFreightRanges::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")), TTestStore::Kind::NewWebsite);
    m_ranges = m_app->FreightRanges();
}

void tst_TFreightRanges::cleanup()
{
    // Releases in reverse order of how init obtained them: first the collection taken from the
    // app, then the app, then the store handle.
    m_ranges.Reset();
    m_app.reset();
    m_db.reset();
}

void tst_TFreightRanges::rangeRules_data()
{
    // Bounds are written lower/upper as entered; "/" keeps negative-free text simple.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("added");
    QTest::addColumn<double>("percentage");
    // 0 means AddRange returned normally. Any other value is the language string number compared
    // with e.LanguageString().
    QTest::addColumn<int>("refusal"); // 0: accepted

    // A shared end point counts as an overlap, so bounds compare inclusively. Here 0/100 against
    // 100/200 is refused, while 0/99.99 against 100/200 on the next row is accepted.
    QTest::newRow("ranges sharing an end point collide") << QStringList{"1:0/100"} << "1:100/200" << 0.0 << 866;
    QTest::newRow("ranges a cent apart do not") << QStringList{"1:0/99.99"} << "1:100/200" << 0.0 << 0;
    QTest::newRow("lower end touching") << QStringList{"1:100/200"} << "1:0/100" << 0.0 << 866;
    QTest::newRow("inside a range") << QStringList{"1:0/1000"} << "1:10/20" << 0.0 << 866;
    QTest::newRow("around a range") << QStringList{"1:10/20"} << "1:0/1000" << 0.0 << 866;
    QTest::newRow("one point on a range") << QStringList{"1:10/20"} << "1:15/15" << 0.0 << 866;
    QTest::newRow("between two ranges") << QStringList{"1:0/9.99", "1:20/30"} << "1:10/19.99" << 0.0 << 0;
    // Only ranges of the same mode are compared. The three cross-mode rows are accepted, but two
    // mode-5 ranges sharing 100 are refused on the row after.
    QTest::newRow("amount and percentage modes never collide") << QStringList{"1:0/100"} << "5:0/100" << 10.0 << 0;
    QTest::newRow("amount and weight modes never collide") << QStringList{"1:0/100"} << "3:0/100" << 0.0 << 0;
    QTest::newRow("weight and amount modes never collide") << QStringList{"3:0/100", "5:0/100"} << "1:50/60" << 0.0 << 0;
    QTest::newRow("percentage ranges collide among themselves") << QStringList{"5:0/100"} << "5:100/200" << 10.0 << 866;
    // Reversed bounds are refused with 864 for amount (1) and percentage (5) ranges but accepted
    // for weight (3). A stored weight range 200/100 is then treated as covering 100 to 200:
    // 150/160 falls inside, 50/100 touches at 100, and 0/99.5 stays clear.
    QTest::newRow("reversed amount bounds") << QStringList() << "1:200/100" << 0.0 << 864;
    QTest::newRow("reversed percentage bounds") << QStringList() << "5:200/100" << 10.0 << 864;
    QTest::newRow("reversed weight bounds are accepted") << QStringList() << "3:200/100" << 0.0 << 0;
    QTest::newRow("a reversed weight range is compared from its smaller bound")
        << QStringList{"3:200/100"} << "3:150/160" << 0.0 << 866;
    QTest::newRow("touching a reversed weight range at its smaller bound")
        << QStringList{"3:200/100"} << "3:50/100" << 0.0 << 866;
    QTest::newRow("below a reversed weight range") << QStringList{"3:200/100"} << "3:0/99.5" << 0.0 << 0;
    QTest::newRow("a reversed new weight range overlapping") << QStringList{"3:0/100"} << "3:150/100" << 0.0 << 866;
    // Exactly 100 passes and 100.01 gives 865. The next rows fix the check order: reversed bounds
    // first, then the percentage, then the overlap. Percentages are ignored for mode 1.
    QTest::newRow("percentage of 100 in every zone") << QStringList() << "5:0/100" << 100.0 << 0;
    QTest::newRow("percentage of 100.01") << QStringList() << "5:0/100" << 100.01 << 865;
    QTest::newRow("percentage is checked before the overlap") << QStringList{"5:0/100"} << "5:50/60" << 150.0 << 865;
    QTest::newRow("reversed bounds are checked before the percentage") << QStringList() << "5:200/100" << 150.0 << 864;
    QTest::newRow("percentages do not matter for amount ranges") << QStringList() << "1:0/100" << 150.0 << 0;
}

void tst_TFreightRanges::rangeRules()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, added);
    QFETCH(double, percentage);
    QFETCH(int, refusal);

    // Existing ranges get 10 percent so that mode-5 entries pass the percentage check. An
    // exception here is not caught and fails the test instead of counting as a refusal.
    for (const QString& range : existing)
        m_ranges->AddRange(Entry(range, 10.0));
    const qint64 before = TTestStore::RowCount(*m_db, QStringLiteral("FreightModeRanges"));
    // Confirms that each prior add wrote exactly one row, which presumes the table started empty.
    QCOMPARE(before, qint64(existing.size()));

    int refusedWith = 0;
    // kind starts as Error and is only compared when a refusal is expected, so its start value
    // never decides a passing case.
    TMessenger::Kind kind = TMessenger::Kind::Error;
    try {
        m_ranges->AddRange(Entry(added, percentage));
    } catch (const EFreightRangeRefused& e) {
        refusedWith = e.LanguageString();
        kind = e.Kind();
        // The message must be the text of the same language string number and must not be empty.
        QCOMPARE(e.Message(), LangStr(refusedWith));
        QVERIFY(!e.Message().isEmpty());
    }
    QCOMPARE(refusedWith, refusal);
    if (refusal == 0) {
        QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("FreightModeRanges")), before + 1);
    } else {
        QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("FreightModeRanges")), before); // nothing is added
        // Overlap refusals (866) are raised as warnings; bound and percentage refusals (864, 865)
        // are raised as information.
        QCOMPARE(kind, refusal == 866 ? TMessenger::Kind::Warning : TMessenger::Kind::Information);
    }
}

void tst_TFreightRanges::percentageAboveHundredInOneZone_data()
{
    QTest::addColumn<int>("zone");
    QTest::newRow("local") << 0;
    QTest::newRow("domestic") << 1;
    QTest::newRow("international") << 2;
}

void tst_TFreightRanges::percentageAboveHundredInOneZone()
{
    QFETCH(int, zone);
    // Starts from 100 in every zone, which is accepted, and raises one zone to 100.01.
    // CheckNewRange alone must refuse it without writing. If the later AddRange did not throw, the
    // try would pass silently, but the zero row count would then catch the written row.
    TFreightRangeEntry entry = Entry(QStringLiteral("5:0/100"), 100.0);
    entry.percentages[size_t(zone)] = 100.01;
    QVERIFY_THROWS_EXCEPTION(EFreightRangeRefused, m_ranges->CheckNewRange(entry));
    try {
        m_ranges->AddRange(entry);
    } catch (const EFreightRangeRefused& e) {
        QCOMPARE(e.LanguageString(), 865);
    }
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("FreightModeRanges")), 0);
}

void tst_TFreightRanges::weightRangeKeepsItsBoundsAsEntered()
{
    // The weight range stays 200/100 both on the object and in MinWeight/MaxWeight. Bounds are not
    // swapped; the smaller bound is only used when comparing.
    TRef<TFreightRange> range = m_ranges->AddRange(Entry(QStringLiteral("3:200/100")));
    QCOMPARE(range->MinWeight(), 200.0);
    QCOMPARE(range->MaxWeight(), 100.0);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT MinWeight FROM FreightModeRanges")).toDouble(), 200.0);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT MaxWeight FROM FreightModeRanges")).toDouble(), 100.0);
    // The amount bounds stay untouched for a weight range.
    QVERIFY(m_db->Scalar(QStringLiteral("SELECT Minimum FROM FreightModeRanges")).isNull());
}

void tst_TFreightRanges::addedRangeHoldsItsValues()
{
    TFreightRangeEntry amount = Entry(QStringLiteral("1:0/99.99"));
    // Charges are TMoney values parsed from text, stored per zone as integers in ten-thousandths.
    // 5.5 becomes 55000 and 7.1234 becomes 71234.
    amount.charges = {*TMoney::Parse(QStringLiteral("5.5")), *TMoney::Parse(QStringLiteral("7.1234")),
                      *TMoney::Parse(QStringLiteral("19.99995"))};
    TFreightRangeEntry percent = Entry(QStringLiteral("5:100/250"));
    percent.percentages = {2.5, 5.0, 12.75};
    m_ranges->AddRange(amount);
    m_ranges->AddRange(percent);

    // ORDER BY rowid returns the rows in insertion order, amount range first, which the positional
    // checks below rely on.
    TStatement rows(*m_db, QStringLiteral("SELECT ModeType, Minimum, Maximum, AmountLocal, AmountInterstate, AmountInternational, "
                                          "PercentageLocal, PercentageInterstate, PercentageInternational "
                                          "FROM FreightModeRanges ORDER BY rowid"));
    QVERIFY(rows.Step());
    QCOMPARE(rows.Value(0).toLongLong(), 1);
    QCOMPARE(rows.Value(1).toDouble(), 0.0);
    QCOMPARE(rows.Value(2).toDouble(), 99.99);
    QCOMPARE(rows.Value(3).toLongLong(), 55000);   // ten-thousandths
    QCOMPARE(rows.Value(4).toLongLong(), 71234);
    QCOMPARE(rows.Value(5).toLongLong(), 200000);  // 19.99995 rounds to 20.0000
    QVERIFY(rows.Step());
    QCOMPARE(rows.Value(0).toLongLong(), 5);
    QCOMPARE(rows.Value(6).toDouble(), 2.5);
    QCOMPARE(rows.Value(7).toDouble(), 5.0);
    QCOMPARE(rows.Value(8).toDouble(), 12.75);
    // Exactly two rows were written, one per AddRange.
    QVERIFY(!rows.Step());

    // Items(0) is the amount range. AmountDomestic reads what the AmountInterstate column holds
    // (7.1234), and Format(4) prints four decimals.
    TRef<TFreightRange> first = m_ranges->Items(0);
    QCOMPARE(first->AmountInternational().Format(4), QStringLiteral("20.0000"));
    QCOMPARE(first->AmountDomestic().Format(4), QStringLiteral("7.1234"));
}

void tst_TFreightRanges::filterShowsOneModeAndChecksSeeThemAll()
{
    // Two of the four ranges are weight ranges, and 101/200 does not touch 0/100, so all four adds
    // succeed.
    m_ranges->AddRange(Entry(QStringLiteral("1:0/100")));
    m_ranges->AddRange(Entry(QStringLiteral("3:0/100")));
    m_ranges->AddRange(Entry(QStringLiteral("3:101/200")));
    m_ranges->AddRange(Entry(QStringLiteral("5:0/100"), 10.0));

    // ShowMode narrows Count and Items to mode 3. Position 1 is the later weight range, 101/200.
    m_ranges->ShowMode(3);
    QCOMPARE(m_ranges->Count(), 2);
    QCOMPARE(m_ranges->Items(1)->MinWeight(), 101.0);
    // A range of a mode the editor does not show still blocks its own mode.
    QVERIFY_THROWS_EXCEPTION(EFreightRangeRefused, m_ranges->CheckNewRange(Entry(QStringLiteral("1:50/60"))));
    // The filter changes only what the collection shows: both before and after ShowAllModes the
    // table holds all four rows.
    m_ranges->ShowAllModes();
    QCOMPARE(m_ranges->Count(), 4);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("FreightModeRanges")), 4);
}

void tst_TFreightRanges::itemsKeepTheCursorWhenAlreadyThere()
{
    // The three ranges leave gaps (10 to 11, 20 to 21), so none collide.
    for (const char* range : {"1:0/10", "1:11/20", "1:21/30"})
        m_ranges->AddRange(Entry(QString::fromLatin1(range)));
    TRef<TFreightRange> second = m_ranges->Items(1);
    QCOMPARE(second->Minimum(), 11.0);
    QCOMPARE(m_ranges->Items(2)->Minimum(), 21.0);
    try {
        // Position 3 is one past the last of three ranges. It throws with language string 1277
        // rather than returning an empty reference.
        m_ranges->Items(3);
        QFAIL("a position past the end was accepted");
    } catch (const EQuorvisError& e) {
        QCOMPARE(e.Message(), LangStr(1277));
    }
    // Deleting a range leaves the others.
    second->Delete();
    QCOMPARE(m_ranges->Count(), 2);
    // After the delete, the range that was at position 2 moves up to position 1.
    QCOMPARE(m_ranges->Items(1)->Minimum(), 21.0);
}

void tst_TFreightRanges::modeNames_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("nameString");
    QTest::addColumn<int>("kind");
    // Modes 1, 3 and 5 carry amount, weight and percentage ranges. Modes 2 and 4 have names but no
    // ranges. Mode 6 has neither, so nameString 0 stands for an empty name.
    QTest::newRow("by order amount") << 1 << 859 << int(TFreightRangeKind::Amount);
    QTest::newRow("base charge") << 2 << 860 << int(TFreightRangeKind::None);
    QTest::newRow("by weight") << 3 << 861 << int(TFreightRangeKind::Weight);
    QTest::newRow("per product") << 4 << 862 << int(TFreightRangeKind::None);
    QTest::newRow("percentage") << 5 << 863 << int(TFreightRangeKind::Percentage);
    QTest::newRow("unknown") << 6 << 0 << int(TFreightRangeKind::None);
}

void tst_TFreightRanges::modeNames()
{
    QFETCH(int, mode);
    QFETCH(int, nameString);
    QFETCH(int, kind);
    // A name string of 0 means Name must return a null QString rather than some text.
    QCOMPARE(TFreightModes::Name(mode), nameString ? LangStr(nameString) : QString());
    QCOMPARE(int(TFreightModes::RangeKind(mode)), kind);
    if (nameString)
        QVERIFY(!TFreightModes::Name(mode).isEmpty());
    // For every mode without a range kind, unknown mode 6 included, AddRange throws and leaves the
    // table empty.
    if (TFreightRangeKind(kind) == TFreightRangeKind::None) {
        // A mode without ranges cannot be given one.
        QVERIFY_THROWS_EXCEPTION(EQuorvisError, m_ranges->AddRange(Entry(QStringLiteral("%1:0/10").arg(mode))));
        QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("FreightModeRanges")), 0);
    }
}

QTEST_GUILESS_MAIN(tst_TFreightRanges)
#include "tst_TFreightRanges.moc"
