/*
 * Checks the catalogue consistency pass over a real store. Each test gets a newly created store
 * opened through the app, writes rows straight into the tables, runs RunCatalogueModuleSteps or
 * RunConsistencyCheck, and reads the tables back. RunCatalogueModuleSteps runs the full check only
 * while the marker file is absent, reports it with one progress caption, and writes the marker
 * once the check succeeds. Its other mending steps run whether or not the marker exists. The check
 * removes rows that point at nothing, compares identifiers as numbers, and makes unreachable
 * parents top level.
 */
#include "TApp.h"
#include "TCatalogueChecks.h"
#include "TGlobalResourceManager.h"
#include "TProgress.h"
#include "TRecordingProgress.h"
#include "TStoreSchema.h"
#include "TestSupport.h"

#include <QFile>
#include <QtTest>

class tst_CatalogueChecks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checkRepairsEachTimeTheMarkerIsRemoved();
    void productCategoryMatchesAsANumber_data();
    void productCategoryMatchesAsANumber();
    void parentsThatLeadNowhereBecomeTopLevel_data();
    void parentsThatLeadNowhereBecomeTopLevel();
    void moduleStepsMendTheCatalogueTables();
    void noTaxIsNotForcedOverAnotherTaxZero();
    void failedCheckChangesNothingAndLeavesNoMarker();

private:
    // The database the app opened in init; it is only usable between init and cleanup.
    TDatabase& Db() { return *m_app->Database(); }
    QStringList Column(const QString& sql);
    QString Marker() const { return ConsistencyMarkerFile(m_folder); }

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    QString m_folder;
};

void tst_CatalogueChecks::init()
{
    // Each test starts with a new store in its own folder, opened as the app's current database;
    // if the open fails, the test fails here.
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_folder = m_env.NewFolder(QStringLiteral("shop"));
    TStoreSchema::CreateNewStore(m_folder + QStringLiteral("/store.db"));
    QVERIFY(OpenStoreDatabase(m_folder));
}

void tst_CatalogueChecks::cleanup()
{
    // Drops the app, so the next test's init builds a fresh one for its own store.
    m_app.reset();
}

// Reads the first column of every row as text. SQL NULL comes back as the word NULL, so it cannot
// be confused with an empty string.
QStringList tst_CatalogueChecks::Column(const QString& sql)
{
    QStringList values;
    TStatement s(Db(), sql);
    while (s.Step())
        values.append(s.IsNull(0) ? QStringLiteral("NULL") : s.Value(0).toString());
    return values;
}

void tst_CatalogueChecks::checkRepairsEachTimeTheMarkerIsRemoved()
{
    // Category '' and the NULL category are invalid, and '05' hangs under '1'. Only '1' and '05'
    // should survive. Product 1 stays because '5' equals '05' as a number. Products 2 to 4 go
    // because their categories are 42, blank or missing. The custom field and file rows of the
    // removed products go with them.
    Db().Exec("INSERT INTO Categories (CategoryID, ParentCategory) VALUES ('1', '0'), ('05', '1'), ('', '0'), (NULL, '0')");
    Db().Exec("INSERT INTO Products (ProductID, CategoryID, DetPage) VALUES ('1', '5', NULL), ('2', '42', 1), "
              "('3', '', 1), ('4', NULL, 1), ('5', '1', 0)");
    Db().Exec("INSERT INTO ProductsCustomFieldsMM VALUES (1, '1'), (1, '2'), (2, '02'), (1, '3')");
    Db().Exec("INSERT INTO ProductFiles (FilenameID, ProductID) VALUES (1, '2'), (2, '5'), (3, '4')");
    // No Tax is moved off ID 0, so the check has to put it back on 0.
    Db().Exec("UPDATE Taxes SET TaxID = 3 WHERE TaxName = 'No Tax'");

    TRecordingProgress progress;
    // The first run has no marker, so the check runs. Product 1's NULL DetPage becomes 1, while
    // product 5 keeps its 0.
    QVERIFY(RunCatalogueModuleSteps(*m_app, progress));
    QCOMPARE(progress.captions, QStringList{LangStr(975)});
    QCOMPARE(progress.finished, 1);
    QCOMPARE(Column("SELECT CategoryID FROM Categories ORDER BY rowid"), QStringList({"1", "05"}));
    QCOMPARE(Column("SELECT ProductID || ':' || DetPage FROM Products ORDER BY rowid"), QStringList({"1:1", "5:0"}));
    QCOMPARE(Column("SELECT CustomFieldID || ':' || ProductID FROM ProductsCustomFieldsMM"), QStringList{"1:1"});
    QCOMPARE(Column("SELECT ProductID FROM ProductFiles"), QStringList{"5"});
    QCOMPARE(Column("SELECT TaxID FROM Taxes WHERE TaxName = 'No Tax'"), QStringList{"0"});
    QFile marker(Marker());
    QVERIFY(marker.open(QIODevice::ReadOnly));
    QVERIFY(marker.readAll().startsWith("Verified : "));

    // With the marker in place the check does not run again...
    Db().Exec("INSERT INTO Products (ProductID, CategoryID) VALUES ('6', '77')");
    // Product 6 points at the missing category 77 but stays, and no second caption appears,
    // because the marker skips the check.
    QVERIFY(!RunCatalogueModuleSteps(*m_app, progress));
    QCOMPARE(progress.captions.size(), 1);
    QCOMPARE(Column("SELECT ProductID FROM Products ORDER BY rowid"), QStringList({"1", "5", "6"}));
    // ...until "Verify Database" removes it.
    QVERIFY(QFile::remove(Marker()));
    // Without the marker the check runs again, removes product 6 and writes a new marker.
    QVERIFY(RunCatalogueModuleSteps(*m_app, progress));
    QCOMPARE(Column("SELECT ProductID FROM Products ORDER BY rowid"), QStringList({"1", "5"}));
    QVERIFY(QFile::exists(Marker()));
}

void tst_CatalogueChecks::productCategoryMatchesAsANumber_data()
{
    // A product is kept only when its category text and the category's ID denote the same number.
    // Blank and NULL never match.
    QTest::addColumn<QString>("category");
    QTest::addColumn<QVariant>("productCategory");
    QTest::addColumn<bool>("kept");
    QTest::newRow("same text") << "5" << QVariant("5") << true;
    QTest::newRow("leading zero in the product") << "5" << QVariant("05") << true;
    QTest::newRow("leading zero in the category") << "05" << QVariant("5") << true;
    QTest::newRow("another number") << "5" << QVariant("6") << false;
    QTest::newRow("blank") << "5" << QVariant("  ") << false;
    QTest::newRow("missing") << "5" << QVariant() << false;
}

void tst_CatalogueChecks::productCategoryMatchesAsANumber()
{
    QFETCH(QString, category);
    QFETCH(QVariant, productCategory);
    QFETCH(bool, kept);
    Db().Exec("INSERT INTO Categories (CategoryID, ParentCategory) VALUES (?1, '0')", {category});
    Db().Exec("INSERT INTO Products (ProductID, CategoryID) VALUES ('1', ?1)", {productCategory});
    Db().Exec("INSERT INTO ProductsCustomFieldsMM VALUES (1, '1')");
    Db().Exec("INSERT INTO ProductFiles (FilenameID, ProductID) VALUES (1, '1')");
    // Kept or not, the product's custom field and file rows follow it, and the category itself is
    // never removed.
    RunConsistencyCheck(*m_app, TProgress::None());
    const qint64 expected = kept ? 1 : 0;
    QCOMPARE(Db().Scalar("SELECT COUNT(*) FROM Products"), QVariant(expected));
    QCOMPARE(Db().Scalar("SELECT COUNT(*) FROM ProductsCustomFieldsMM"), QVariant(expected));
    QCOMPARE(Db().Scalar("SELECT COUNT(*) FROM ProductFiles"), QVariant(expected));
    QCOMPARE(Db().Scalar("SELECT COUNT(*) FROM Categories"), QVariant(qint64(1)));
}

void tst_CatalogueChecks::parentsThatLeadNowhereBecomeTopLevel_data()
{
    QTest::addColumn<QStringList>("categories"); // id=parent
    QTest::addColumn<QStringList>("expected");
    // Parents compare as numbers, so '02' still points at category 2. A category whose parent is
    // itself, missing or blank gets parent 0. In each ring one member is cut loose to the top, and
    // in both rings here it is the member with the smallest number.
    QTest::newRow("a tree") << QStringList{"1=0", "2=1", "3=02"} << QStringList{"1=0", "2=1", "3=02"};
    QTest::newRow("own parent") << QStringList{"7=07"} << QStringList{"7=0"};
    QTest::newRow("missing parent") << QStringList{"1=0", "8=99"} << QStringList{"1=0", "8=0"};
    QTest::newRow("blank parent") << QStringList{"9= "} << QStringList{"9=0"};
    QTest::newRow("two in a ring") << QStringList{"11=10", "10=11", "12=11"} << QStringList{"11=10", "10=0", "12=11"};
    QTest::newRow("three in a ring") << QStringList{"4=6", "5=4", "6=5", "1=0"} << QStringList{"4=0", "5=4", "6=5", "1=0"};
}

void tst_CatalogueChecks::parentsThatLeadNowhereBecomeTopLevel()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, expected);
    for (const QString& c : categories)
        Db().Exec("INSERT INTO Categories (CategoryID, ParentCategory) VALUES (?1, ?2)", {c.section(u'=', 0, 0), c.section(u'=', 1)});
    RunConsistencyCheck(*m_app, TProgress::None());
    QCOMPARE(Column("SELECT CategoryID || '=' || ParentCategory FROM Categories ORDER BY rowid"), expected);
}

void tst_CatalogueChecks::moduleStepsMendTheCatalogueTables()
{
    // Breaks the tables: ByOrder is dropped, an extra index is added, Status gets NULL and blank
    // values, and Taxes is emptied.
    Db().Exec("DROP INDEX ByOrder");
    Db().Exec("CREATE INDEX IndexByCategory ON Products (CategoryID)");
    Db().Exec("INSERT INTO Categories (CategoryID, ParentCategory, Status) VALUES ('1', '0', NULL), ('2', '0', ''), ('3', '0', 1)");
    Db().Exec("DELETE FROM Taxes");
    // An empty marker file still counts as present, so the check itself is skipped and only the
    // mending steps run.
    QFile marker(Marker());
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    TRecordingProgress progress;
    // The call returns false and shows no caption. Even so, ByOrder is back, the extra index is
    // gone, blank statuses are 0, and the No Tax row is recreated with rate 0.0.
    QVERIFY(!RunCatalogueModuleSteps(*m_app, progress));
    QVERIFY(progress.captions.isEmpty());
    QCOMPARE(Column("SELECT name FROM sqlite_master WHERE name IN ('ByOrder', 'IndexByCategory')"), QStringList{"ByOrder"});
    QCOMPARE(Column("SELECT Status FROM Categories ORDER BY rowid"), QStringList({"0", "0", "1"}));
    QCOMPARE(Column("SELECT TaxID || TaxName || TaxPercentage FROM Taxes"), QStringList{"0No Tax0.0"});
}

void tst_CatalogueChecks::noTaxIsNotForcedOverAnotherTaxZero()
{
    // Renames the store's only tax, which sits on ID 0. The check must neither add a No Tax row
    // nor take ID 0 away from it.
    Db().Exec("UPDATE Taxes SET TaxName = 'Exempt'");
    RunConsistencyCheck(*m_app, TProgress::None());
    QCOMPARE(Column("SELECT TaxID || TaxName FROM Taxes"), QStringList{"0Exempt"});
}

void tst_CatalogueChecks::failedCheckChangesNothingAndLeavesNoMarker()
{
    Db().Exec("INSERT INTO Categories (CategoryID, ParentCategory) VALUES ('1', '99')");
    Db().Exec("INSERT INTO Products (ProductID, CategoryID) VALUES ('1', '42')");
    // The trigger makes deleting the orphan product fail, so the check throws partway through.
    Db().Exec("CREATE TRIGGER KeepProducts BEFORE DELETE ON Products BEGIN SELECT RAISE(ABORT, 'kept'); END");
    TRecordingProgress progress;
    // After the throw the progress is still finished once and no marker is written. Parent 99,
    // which the check would have turned into 0, is unchanged, and so is the tax row.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, RunCatalogueModuleSteps(*m_app, progress));
    QCOMPARE(progress.finished, 1); // the status window does not stay up
    QVERIFY(!QFile::exists(Marker()));
    QCOMPARE(Column("SELECT ParentCategory FROM Categories"), QStringList{"99"});
    QCOMPARE(Column("SELECT TaxName FROM Taxes"), QStringList{"No Tax"});
}

QTEST_GUILESS_MAIN(tst_CatalogueChecks)
#include "tst_CatalogueChecks.moc"
