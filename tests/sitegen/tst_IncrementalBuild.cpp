// A rebuild that makes only the pages made from what changed must leave the
// site exactly as a build of every page would: after each kind of change a
// merchant makes, the site rebuilt in its own folder is compared, file for
// file, with one built whole into another folder. The sitemap's dates are
// those of the files in each folder, so they are compared as what they are
// (the time of the page file), not as bytes.

#include "TApp.h"
#include "TBuildInputs.h"
#include "TBuildRecord.h"
#include "TDatabase.h"
#include "TJpegImage.h"
#include "TMoney.h"
#include "TPaths.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TSiteBuild.h"
#include "TSiteOutput.h"
#include "TTestStore.h"
#include "TTheme.h"
#include "TdmSiteProducer.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

QByteArray Picture(int size, Qt::GlobalColor colour)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    return TJpegImage::Encode(image, 80);
}

} // namespace

class tst_IncrementalBuild : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rebuildEqualsFullBuild_data();
    void rebuildEqualsFullBuild();
    void changesOneAfterAnother_data();
    void changesOneAfterAnother();
    void damagedRecordMeansFullBuild_data();
    void damagedRecordMeansFullBuild();
    void storeChangedInTheBuildIsSeen_data();
    void storeChangedInTheBuildIsSeen();
    void categoryDigestsFromTheRowsSummed_data();
    void categoryDigestsFromTheRowsSummed();
    void preparedPlaybackIsThePlaybackItself_data();
    void preparedPlaybackIsThePlaybackItself();
    void filesChangedInTheBuildAreSeen_data();
    void filesChangedInTheBuildAreSeen();
    void pictureReplacedWhileBuilding();
    void moreThreadsBuildWhatOneDoes_data();
    void moreThreadsBuildWhatOneDoes();

private:
    // Three categories (the last with two pages), pictures (two of one name
    // in different folders, one from outside the website), a custom field
    // with options, a downloadable file, the shop's address for the sitemap.
    void OpenShop();
    TSiteBuildSummary Build(const QString& out, bool skipUnchanged = true, int threads = 2);
    // Every file of the two folders (but the build's list) alike; the
    // sitemap's dates are the times of the page files of its own folder.
    void CompareSites(const QString& rebuilt, const QString& whole);
    void Change(const QString& change);

    TTestEnvironment m_env;
    std::unique_ptr<TMessageRecorder> m_messages;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TTheme> m_theme;
    QString m_store;
    QString m_out;
    QString m_themeFolder;
    QString m_outside;
};

void tst_IncrementalBuild::initTestCase()
{
    TProgramFolders::Seed();
}

void tst_IncrementalBuild::init()
{
    m_messages = std::make_unique<TMessageRecorder>();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
}

void tst_IncrementalBuild::cleanup()
{
    m_theme.reset();
    m_app.reset();
    m_messages.reset();
}

void tst_IncrementalBuild::OpenShop()
{
    m_store = m_env.NewFolder(QStringLiteral("shop-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    QVERIFY(TTestStore::OpenWebsite(m_store, {4, 3, 12}));
    m_out = TSiteBuild::OutputFolderFor(m_store);
    // A theme of the test's own, so that a file of it may change.
    const QString from = TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane");
    m_themeFolder = m_store + QStringLiteral("/../theme-") + QFileInfo(m_store).fileName();
    for (QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        WriteTestFile(m_themeFolder + file.mid(from.size()), ReadTestFile(file));
    }
    m_theme = std::make_unique<TTheme>(m_themeFolder);

    TDatabase& db = *m_app->Database();
    db.Exec(QStringLiteral("UPDATE MerchantSettings SET MainURL = 'https://small.example/shop/', BriefDescInSearch = 1, "
                           "Phone = '555 0100'"));
    WriteTestFile(m_store + QStringLiteral("/Images/a/red.jpg"), Picture(6, Qt::red));
    WriteTestFile(m_store + QStringLiteral("/Images/b/red.jpg"), Picture(7, Qt::darkRed));
    WriteTestFile(m_store + QStringLiteral("/Images/plain.jpg"), Picture(8, Qt::green));
    m_outside = m_env.NewFolder(QStringLiteral("elsewhere-") + QFileInfo(m_store).fileName()) + QStringLiteral("/far.jpg");
    WriteTestFile(m_outside, Picture(9, Qt::blue));
    // The first of two pictures of one name is in the first category, the
    // second in the last: the second's name depends on the first.
    db.Exec(QStringLiteral("UPDATE Products SET ImageFile = 'Images\\a\\red.jpg', ImageOverText = ImageFile WHERE ProductID = 2"));
    db.Exec(QStringLiteral("UPDATE Products SET ImageFile = 'Images\\b\\red.jpg', ImageOverText = ImageFile WHERE ProductID = 9"));
    db.Exec(QStringLiteral("UPDATE Products SET ImageFile = 'Images\\plain.jpg', ImageOverText = ImageFile WHERE ProductID IN (3, 12)"));
    db.Exec(QStringLiteral("UPDATE Products SET ImageFile = ?1, ImageOverText = ?1 WHERE ProductID = 5"), {m_outside});
    db.Exec(QStringLiteral("INSERT INTO CustomFields (CustomFieldID, CustomFieldName, CustomFieldType, MinValue, MaxValue, "
                           "DefaultValue, ValueList, CustomFieldDescription) VALUES (1, 'Card', 'A drop down list', 0, 0, 'Two', ?1, '')"),
            {QStringLiteral("One\r\nTwo\r\nThree")});
    db.Exec(QStringLiteral("INSERT INTO ProductsCustomFieldsMM (CustomFieldID, ProductID) VALUES (1, '6')"));
    WriteTestFile(m_store + QStringLiteral("/Files/care.pdf"), "%PDF-1.4 care");
    db.Exec(QStringLiteral("INSERT INTO ProductFiles (ProductID, Filename, Title) VALUES ('10', 'Files/care.pdf', 'Care')"));
    WriteTestFile(m_store + QStringLiteral("/HTML/Page2.htm"), "<html><body><p>About the shop</p></body></html>");
}

TSiteBuildSummary tst_IncrementalBuild::Build(const QString& out, bool skipUnchanged, int threads)
{
    TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
    producer.cartKind = TCartKind::Standard;
    producer.navAsText = false;
    producer.productsPerPage = 10;
    TSiteBuild build(producer, out);
    build.openBrowser = nullptr;
    build.skipUnchanged = skipUnchanged;
    build.threads = threads;
    return build.Run();
}

void tst_IncrementalBuild::CompareSites(const QString& rebuilt, const QString& whole)
{
    const QString manifest = QLatin1String(TSiteOutput::ManifestName);
    QStringList names = FilesUnder(rebuilt, true);
    names.removeAll(manifest);
    QStringList expected = FilesUnder(whole, true);
    expected.removeAll(manifest);
    QCOMPARE(names, expected);
    static const QRegularExpression dated(QStringLiteral("<loc>https://small.example/shop/([^<]*)</loc><lastmod>([^<]*)</lastmod>"));
    for (const QString& name : std::as_const(names)) {
        QByteArray a = ReadTestFile(rebuilt + name);
        QByteArray b = ReadTestFile(whole + name);
        if (name.startsWith(QStringLiteral("sitemap"))) {
            for (const auto& [folder, text] : {std::pair{rebuilt, &a}, std::pair{whole, &b}}) {
                QString xml = QString::fromUtf8(*text);
                for (auto m = dated.globalMatch(xml); m.hasNext();) {
                    const QRegularExpressionMatch match = m.next();
                    const QString page = match.captured(1).isEmpty() ? QStringLiteral("index.asp") : match.captured(1);
                    const QString changed = QFileInfo(folder + page).lastModified().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss+00:00"));
                    QVERIFY2(match.captured(2) == changed, qPrintable(folder + page + u' ' + match.captured(2) + u' ' + changed));
                }
                xml.replace(QRegularExpression(QStringLiteral("<lastmod>[^<]*</lastmod>")), QString());
                *text = xml.toUtf8();
            }
        }
        QVERIFY2(a == b, qPrintable(name));
    }
}

void tst_IncrementalBuild::Change(const QString& change)
{
    TDatabase& db = *m_app->Database();
    if (change == u"price")
        db.Exec(QStringLiteral("UPDATE Products SET Cost = Cost + 5 * ?1 WHERE ProductID = 3"), {TMoney::Scale});
    else if (change == u"name")
        db.Exec(QStringLiteral("UPDATE Products SET ProductName = 'Tulip <b>' WHERE ProductID = 15"));
    else if (change == u"moved")
        db.Exec(QStringLiteral("UPDATE Products SET CategoryID = '3' WHERE ProductID = 1"));
    else if (change == u"deleted")
        db.Exec(QStringLiteral("DELETE FROM Products WHERE ProductID = 6"));
    else if (change == u"disabled")
        db.Exec(QStringLiteral("UPDATE Products SET Enabled = 0 WHERE ProductID = 7"));
    else if (change == u"new")
        db.Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, ProductCode, Cost, CostExTax, "
                               "ShortDescription, Enabled, DetPage, \"Order\") VALUES (40, '2', 'Fern', 'F-40', ?1, 1, 'New', 1, 1, 0)"),
                {12 * TMoney::Scale});
    else if (change == u"first of two pictures gone")
        db.Exec(QStringLiteral("DELETE FROM Products WHERE ProductID = 2"));
    else if (change == u"picture named again")
        db.Exec(QStringLiteral("UPDATE Products SET ImageFile = 'Images\\b\\red.jpg', ImageOverText = ImageFile WHERE ProductID = 1"));
    else if (change == u"category renamed")
        db.Exec(QStringLiteral("UPDATE Categories SET CategoryName = 'Roses' WHERE CategoryID = 2"));
    else if (change == u"custom field options")
        db.Exec(QStringLiteral("UPDATE CustomFields SET ValueList = ?1"), {QStringLiteral("One\r\nTwo\r\nFour")});
    else if (change == u"custom field added to a product")
        db.Exec(QStringLiteral("INSERT INTO ProductsCustomFieldsMM (CustomFieldID, ProductID) VALUES (1, '16')"));
    else if (change == u"file added to a product")
        db.Exec(QStringLiteral("INSERT INTO ProductFiles (ProductID, Filename, Title) VALUES ('1', 'Files/care.pdf', 'Care too')"));
    else if (change == u"tax rate")
        db.Exec(QStringLiteral("UPDATE Taxes SET TaxPercentage = 15"));
    else if (change == u"phone")
        db.Exec(QStringLiteral("UPDATE MerchantSettings SET Phone = '555 0199'"));
    else if (change == u"extra page text")
        WriteTestFile(m_store + QStringLiteral("/HTML/Page2.htm"), "<html><body><p>All about the shop</p></body></html>");
    else if (change == u"theme file") {
        const QString style = m_themeFolder + QStringLiteral("/singlepage/images/style.css");
        WriteTestFile(style, ReadTestFile(style) + "\n/* and more */\n");
    } else if (change == u"picture replaced")
        WriteTestFile(m_store + QStringLiteral("/Images/plain.jpg"), Picture(10, Qt::yellow));
    else if (change == u"picture outside replaced")
        WriteTestFile(m_outside, Picture(11, Qt::cyan));
    else if (change == u"page deleted by hand")
        QVERIFY(QFile::remove(m_out + QStringLiteral("prod13.htm")));
    else if (change == u"page edited by hand")
        WriteTestFile(m_out + QStringLiteral("category2_1.htm"), "edited");
    else if (change == u"site emptied") {
        // As "rm -r Site/*" leaves it: the build's hidden list stays.
        for (const QString& name : FilesUnder(m_out))
            QVERIFY(QFile::remove(m_out + name));
    } else if (change != u"nothing")
        QFAIL("no such change");
}

void tst_IncrementalBuild::rebuildEqualsFullBuild_data()
{
    QTest::addColumn<QString>("change");
    // Whether the change reaches every page (and so every page is made again).
    QTest::addColumn<bool>("everyPage");
    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("a price") << "price" << false;
    QTest::newRow("a product's name") << "name" << false;
    QTest::newRow("a product moved to another category") << "moved" << false;
    QTest::newRow("a product deleted") << "deleted" << false;
    QTest::newRow("a product taken off sale") << "disabled" << false;
    QTest::newRow("a new product") << "new" << false;
    QTest::newRow("the first of two pictures of one name gone") << "first of two pictures gone" << false;
    QTest::newRow("a picture of a taken name named by another product") << "picture named again" << false;
    QTest::newRow("a custom field added to a product") << "custom field added to a product" << false;
    QTest::newRow("a file added to a product") << "file added to a product" << false;
    QTest::newRow("a built page deleted by hand") << "page deleted by hand" << false;
    QTest::newRow("a built page edited by hand") << "page edited by hand" << false;
    QTest::newRow("the site's folder emptied but for the build's list") << "site emptied" << true;
    QTest::newRow("a category renamed") << "category renamed" << true;
    QTest::newRow("a custom field's options") << "custom field options" << true;
    QTest::newRow("a tax rate") << "tax rate" << true;
    QTest::newRow("the merchant's phone number") << "phone" << true;
    QTest::newRow("an extra page's text") << "extra page text" << true;
    QTest::newRow("a theme file") << "theme file" << true;
    QTest::newRow("a picture replaced by another of the same name") << "picture replaced" << true;
    QTest::newRow("a picture from outside the website replaced") << "picture outside replaced" << true;
}

void tst_IncrementalBuild::rebuildEqualsFullBuild()
{
    QFETCH(QString, change);
    QFETCH(bool, everyPage);
    OpenShop();
    // The first build may make the theme's working copies, which the second sees.
    Build(m_out);
    const TSiteBuildSummary settled = Build(m_out);
    QVERIFY2(settled.failures.isEmpty(), qPrintable(settled.failures.join(u'\n')));
    QVERIFY(Build(m_out).upToDate);
    const int pages = Build(m_out).pagesSkipped;
    QVERIFY(pages > 20);

    Change(change);
    const TSiteBuildSummary rebuilt = Build(m_out);
    QVERIFY2(rebuilt.failures.isEmpty(), qPrintable(rebuilt.failures.join(u'\n')));
    const QString whole = m_env.NewFolder(QStringLiteral("whole-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    const TSiteBuildSummary full = Build(whole, false);
    QCOMPARE(full.pagesSkipped, 0);
    CompareSites(m_out, TPaths::WithTrailingSlash(whole));

    if (change == u"nothing") {
        QVERIFY(rebuilt.upToDate);
    } else if (everyPage) {
        QCOMPARE(rebuilt.pagesSkipped, 0);
    } else {
        // Only the categories the change reaches are made again: here never
        // more than two of the three.
        QVERIFY2(rebuilt.pagesSkipped >= 4, qPrintable(rebuilt.Line()));
        QVERIFY2(rebuilt.pagesMade < full.pagesMade, qPrintable(rebuilt.Line()));
    }
    QCOMPARE(rebuilt.pagesMade + rebuilt.pagesSkipped, full.pagesMade);
    // And the next build finds everything as it left it.
    const TSiteBuildSummary again = Build(m_out);
    QVERIFY2(again.upToDate, qPrintable(again.Line()));
}

void tst_IncrementalBuild::changesOneAfterAnother_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("two threads") << 2;
}

// The record a rebuild leaves (the categories it took as they were, the ones
// it made again) serves the next rebuild as the full build's did.
void tst_IncrementalBuild::changesOneAfterAnother()
{
    QFETCH(int, threads);
    OpenShop();
    Build(m_out, true, threads);
    Build(m_out, true, threads);
    QVERIFY(Build(m_out, true, threads).upToDate);
    for (const char* change : {"price", "name", "new", "moved"}) {
        Change(QString::fromLatin1(change));
        const TSiteBuildSummary rebuilt = Build(m_out, true, threads);
        QVERIFY2(rebuilt.failures.isEmpty(), qPrintable(rebuilt.failures.join(u'\n')));
        QVERIFY2(rebuilt.pagesSkipped >= 4, qPrintable(QStringLiteral("%1: %2").arg(change, rebuilt.Line())));
        const QString whole = m_env.NewFolder(QStringLiteral("whole-%1-%2").arg(change).arg(QDateTime::currentMSecsSinceEpoch()));
        const TSiteBuildSummary full = Build(whole, false, threads);
        CompareSites(m_out, TPaths::WithTrailingSlash(whole));
        QCOMPARE(rebuilt.pagesMade + rebuilt.pagesSkipped, full.pagesMade);
    }
    QVERIFY(Build(m_out, true, threads).upToDate);
}

void tst_IncrementalBuild::damagedRecordMeansFullBuild_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("list removed") << "removed";
    QTest::newRow("a line of the record altered") << "altered";
    QTest::newRow("the record cut short") << "cut";
    QTest::newRow("the record's lines taken out") << "taken out";
    // The record is read while the files are looked at: a list found
    // damaged after it is not believed either.
    QTest::newRow("a file's line after the record damaged") << "file line";
}

void tst_IncrementalBuild::damagedRecordMeansFullBuild()
{
    QFETCH(QString, damage);
    OpenShop();
    Build(m_out);
    Build(m_out);
    const QString list = m_out + QLatin1String(TSiteOutput::ManifestName);
    QByteArray text = ReadTestFile(list);
    QVERIFY(text.contains("\n#deps "));
    if (damage == u"removed") {
        QVERIFY(QFile::remove(list));
    } else if (damage == u"altered") {
        // Another category's digest: the record would take that category's
        // pages as right. It must not be believed.
        const qsizetype at = text.indexOf("#dep C\t");
        QVERIFY(at > 0);
        const qsizetype digest = text.indexOf('\t', at + 7) + 1;
        text[digest] = text.at(digest) == 'a' ? 'b' : 'a';
        WriteTestFile(list, text);
    } else if (damage == u"cut") {
        WriteTestFile(list, text.left(text.lastIndexOf("#dep ")));
    } else if (damage == u"file line") {
        // The first file's line: the first after the record's not made of marks.
        qsizetype file = text.lastIndexOf("\n#dep ") + 1;
        while (file > 0 && text.at(file) == '#')
            file = text.indexOf('\n', file) + 1;
        QVERIFY(file > 0);
        const qsizetype tab = text.indexOf('\t', file);
        QVERIFY(tab > file);
        text[tab] = ' ';
        WriteTestFile(list, text);
    } else {
        QByteArray kept;
        for (const QByteArray& line : text.split('\n'))
            if (!line.startsWith("#dep"))
                kept += line + '\n';
        WriteTestFile(list, kept);
    }
    // A price changed: without a record to trust, every page is made.
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET Cost = Cost + 1 WHERE ProductID = 3"));
    const TSiteBuildSummary rebuilt = Build(m_out);
    QCOMPARE(rebuilt.pagesSkipped, 0);
    const QString whole = m_env.NewFolder(QStringLiteral("whole-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    Build(whole, false);
    CompareSites(m_out, TPaths::WithTrailingSlash(whole));
    // The next build has a record again, and uses it.
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET Cost = Cost + 1 WHERE ProductID = 3"));
    QVERIFY(Build(m_out).pagesSkipped > 0);
}

// A picture replaced while a rebuild runs, after the category that shows it
// was taken from the last build: the rebuild did not see the shop as it now
// is, so the next build must not take its pages as right, and comes out as a
// full build does.
void tst_IncrementalBuild::pictureReplacedWhileBuilding()
{
    OpenShop();
    Build(m_out);
    QVERIFY(Build(m_out).failures.isEmpty());
    Change(QStringLiteral("price"));
    class TReplacing : public TProgress
    {
    public:
        explicit TReplacing(QString file) : m_file(std::move(file)) {}
        void Step(int) override
        {
            if (std::exchange(m_done, true))
                return;
            WriteTestFile(m_file, Picture(6, Qt::yellow));
        }

    private:
        QString m_file;
        bool m_done = false;
    } replacing(m_store + QStringLiteral("/Images/a/red.jpg"));
    {
        TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), replacing);
        producer.cartKind = TCartKind::Standard;
        producer.navAsText = false;
        producer.productsPerPage = 10;
        TSiteBuild build(producer, m_out);
        build.openBrowser = nullptr;
        build.threads = 1;
        QVERIFY(!build.Run().cancelled);
    }
    const TSiteBuildSummary next = Build(m_out);
    QVERIFY(!next.upToDate);
    const QString whole = m_env.NewFolder(QStringLiteral("whole-") + QFileInfo(m_store).fileName());
    Build(whole, false);
    CompareSites(m_out, TPaths::WithTrailingSlash(whole));
    QCOMPARE(Build(m_out).upToDate, true);
}

void tst_IncrementalBuild::storeChangedInTheBuildIsSeen_data()
{
    QTest::addColumn<QString>("row");
    QTest::newRow("a product's price") << "UPDATE Products SET Cost = Cost + 1 WHERE ProductID = 3";
    QTest::newRow("the merchant's phone") << "UPDATE MerchantSettings SET Phone = '555 0142'";
    QTest::newRow("a row changed to what it was") << "UPDATE Products SET Cost = Cost WHERE ProductID = 3";
}

// The inputs are summed up again after a build to see whether they changed
// while it ran; the store's rows are taken from the first time only when
// nothing was changed through the build's own connection since.
void tst_IncrementalBuild::storeChangedInTheBuildIsSeen()
{
    QFETCH(QString, row);
    OpenShop();
    TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
    TDatabase& db = *m_app->Database();
    TReadTransaction snapshot(db);
    const TBuildInputs::TDigests before = TBuildInputs::Digests(producer, m_out);
    const TBuildInputs::TDigests same = TBuildInputs::Digests(producer, m_out, &before);
    QCOMPARE(same.all, before.all);
    QCOMPARE(same.shared, before.shared);
    db.Exec(row);
    const TBuildInputs::TDigests after = TBuildInputs::Digests(producer, m_out, &before);
    QCOMPARE(after.all, TBuildInputs::Digests(producer, m_out).all);
    if (row.contains(QStringLiteral("Cost = Cost WHERE")))
        QCOMPARE(after.all, before.all);
    else
        QVERIFY(after.all != before.all);
}

void tst_IncrementalBuild::categoryDigestsFromTheRowsSummed_data()
{
    QTest::addColumn<QString>("row");
    QTest::newRow("nothing since") << QString();
    QTest::newRow("a product added since") << "INSERT INTO Products (ProductID, CategoryID, ProductName, Enabled) VALUES ('99', '2', 'Late', 1)";
    QTest::newRow("a product deleted since") << "DELETE FROM Products WHERE ProductID = '3'";
}

// A category's digest is made of its products' rows as they were summed for
// the build's digest; sums that miss a row are of another state of the
// store, and the rows are then read again.
void tst_IncrementalBuild::categoryDigestsFromTheRowsSummed()
{
    QFETCH(QString, row);
    OpenShop();
    TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
    TDatabase& db = *m_app->Database();
    const TBuildInputs::TDigests digests = TBuildInputs::Digests(producer, m_out);
    QVERIFY(digests.productSums);
    QCOMPARE(digests.productSums->size(), db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toLongLong());
    const QHash<qint64, QByteArray> before = TBuildRecord::CategoryDigests(db);
    QCOMPARE(TBuildRecord::CategoryDigests(db, &*digests.productSums), before);
    if (row.isEmpty())
        return;
    db.Exec(row);
    const QHash<qint64, QByteArray> after = TBuildRecord::CategoryDigests(db);
    QVERIFY(after != before);
    QCOMPARE(TBuildRecord::CategoryDigests(db, &*digests.productSums), after);
}

void tst_IncrementalBuild::preparedPlaybackIsThePlaybackItself_data()
{
    QTest::addColumn<QString>("touched");
    // A page not as the build left it makes its part be made again; a
    // picture is copied again.
    QTest::addColumn<bool>("everyPartPlayed");
    QTest::newRow("every file as the build left it") << QString() << true;
    QTest::newRow("a page changed since") << "category2_1.htm" << false;
    QTest::newRow("a copied picture changed since") << "images/red.jpg" << true;
}

// A part of the last build played back with what another thread worked out
// for it comes out as one played back without: the same answer for every
// part, and the same files kept with the same lines.
void tst_IncrementalBuild::preparedPlaybackIsThePlaybackItself()
{
    QFETCH(QString, touched);
    QFETCH(bool, everyPartPlayed);
    OpenShop();
    // The second build keeps its record: the first made the theme's working copies.
    QVERIFY(!Build(m_out).cancelled);
    QVERIFY(!Build(m_out).cancelled);
    if (!touched.isEmpty()) {
        QVERIFY(QFileInfo::exists(m_out + touched));
        WriteTestFile(m_out + touched, "changed by hand");
    }
    TSiteOutput plain(m_out);
    TSiteOutput prepared(m_out);
    const TSiteOutput::TLastBuild last = plain.LastBuild();
    const TBuildRecord record = TBuildRecord::Parse(last.record);
    QVERIFY(record.parts.size() >= 3);
    QStringList answers;
    for (const TBuildRecord::TPart& part : record.parts) {
        const TSiteOutput::TPreparation preparation = TSiteOutput::Prepare(part.journal, last);
        const bool played = plain.Replay(part.journal, last);
        QCOMPARE(prepared.Replay(part.journal, last, &preparation), played);
        answers.append(part.categoryId + (played ? QStringLiteral(" played") : QStringLiteral(" not played")));
    }
    // A picture played back is copied again, by both into the one folder:
    // which of the two finds it copied already is a matter of time.
    QCOMPARE(prepared.Files().keys(), plain.Files().keys());
    QCOMPARE(prepared.PagesKept(), plain.PagesKept());
    QVERIFY2(everyPartPlayed == !answers.join(u',').contains(QStringLiteral("not played")), qPrintable(answers.join(u',')));
    // Both lists come out the same, line for line.
    const QString manifest = m_out + QLatin1String(TSiteOutput::ManifestName);
    plain.Forget(false);
    const QByteArray plainList = ReadTestFile(manifest);
    prepared.Forget(false);
    QCOMPARE(ReadTestFile(manifest), plainList);
}

void tst_IncrementalBuild::filesChangedInTheBuildAreSeen_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changes");
    // Whether the kernel's watch could still answer for the folders after it.
    QTest::addColumn<bool>("watchHolds");
    QTest::newRow("nothing") << "nothing" << false << true;
    QTest::newRow("the store written") << "store" << false << true;
    QTest::newRow("a page of the site written") << "site" << false << true;
    QTest::newRow("a picture rewritten in place, same size") << "picture" << true << false;
    QTest::newRow("a picture removed") << "removed" << true << false;
    QTest::newRow("a theme file added deep down") << "theme" << true << false;
    QTest::newRow("a folder made with a picture in it") << "folder" << true << false;
    QTest::newRow("a picture outside, reached by a link") << "link" << true << false;
}

// The folders are watched from the build's first look at them on; the look
// at its end takes their files from the first only when the watch saw no
// change, and must come out as a look from scratch would.
void tst_IncrementalBuild::filesChangedInTheBuildAreSeen()
{
    QFETCH(QString, change);
    QFETCH(bool, changes);
    QFETCH(bool, watchHolds);
    OpenShop();
    const QString link = m_store + QStringLiteral("/Images/far.jpg");
    if (change == u"link")
        QVERIFY(QFile::link(m_outside, link));
    QVERIFY(QDir().mkpath(m_out));
    TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
    TDatabase& db = *m_app->Database();
    TReadTransaction snapshot(db);
    TBuildInputs::TWatch watch;
    const TBuildInputs::TDigests before = TBuildInputs::Digests(producer, m_out, nullptr, &watch);
    if (change == u"store") {
        db.Exec(QStringLiteral("INSERT INTO Customers (CustomerID) VALUES (900)"));
    } else if (change == u"site") {
        WriteTestFile(m_out + QStringLiteral("index.htm"), "<html></html>");
    } else if (change == u"picture") {
        const QString file = m_store + QStringLiteral("/Images/plain.jpg");
        QByteArray bytes = ReadTestFile(file);
        bytes[bytes.size() - 3] = char(bytes.at(bytes.size() - 3) ^ 1);
        WriteTestFile(file, bytes);
    } else if (change == u"removed") {
        QVERIFY(QFile::remove(m_store + QStringLiteral("/Images/b/red.jpg")));
    } else if (change == u"theme") {
        WriteTestFile(m_themeFolder + QStringLiteral("/singlepage/images/new.gif"), "GIF89a");
    } else if (change == u"folder") {
        WriteTestFile(m_store + QStringLiteral("/Images/c/green.jpg"), Picture(5, Qt::green));
    } else if (change == u"link") {
        WriteTestFile(m_outside, Picture(12, Qt::yellow));
    }
    const TBuildInputs::TDigests after = TBuildInputs::Digests(producer, m_out, &before, &watch);
    QCOMPARE(after.all, TBuildInputs::Digests(producer, m_out).all);
    QCOMPARE(after.all != before.all, changes);
    QCOMPARE(watch.Unchanged(), watchHolds);
}

void tst_IncrementalBuild::moreThreadsBuildWhatOneDoes_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("threads");
    // What becomes of the categories the helpers make: "played" back, all of
    // them; "redone", all of them, by the build, since a picture on them
    // takes another name after the build's own categories; "either". Which
    // categories a helper takes depends on how fast each thread goes, but a
    // helper takes at least one of three.
    QTest::addColumn<QString>("helpers");
    // The shop has two pictures of one name in its first and last
    // categories: a helper that makes the last without the first names its
    // picture otherwise, and the build must make that category itself.
    QTest::newRow("the shop, one helper") << "shop" << 2 << "either";
    QTest::newRow("the shop, two helpers") << "shop" << 3 << "either";
    QTest::newRow("a picture named as the first category's in every other") << "named alike" << 2 << "redone";
    QTest::newRow("one picture in every product") << "one picture" << 2 << "played";
    QTest::newRow("products without pictures, one missing") << "no pictures" << 2 << "played";
    QTest::newRow("a category with no products") << "empty category" << 2 << "either";
    QTest::newRow("a disabled category") << "disabled category" << 2 << "either";
}

void tst_IncrementalBuild::moreThreadsBuildWhatOneDoes()
{
    QFETCH(QString, data);
    QFETCH(int, threads);
    QFETCH(QString, helpers);
    OpenShop();
    TDatabase& db = *m_app->Database();
    if (data == u"named alike")
        db.Exec(QStringLiteral("UPDATE Products SET ImageFile = 'Images\\b\\red.jpg' WHERE ProductID = 5"));
    else if (data == u"one picture")
        db.Exec(QStringLiteral("UPDATE Products SET ImageFile = 'Images\\b\\red.jpg', ImageOverText = 'Images\\a\\red.jpg'"));
    else if (data == u"no pictures") {
        db.Exec(QStringLiteral("UPDATE Products SET ImageFile = '', ImageOverText = ''"));
        db.Exec(QStringLiteral("UPDATE Products SET ImageFile = 'Images\\gone.jpg' WHERE ProductID = 4"));
    } else if (data == u"empty category")
        db.Exec(QStringLiteral("UPDATE Products SET CategoryID = '1' WHERE CategoryID = '2'"));
    else if (data == u"disabled category") {
        db.Exec(QStringLiteral("UPDATE Categories SET Status = 1 WHERE CategoryID = 2"));
        db.Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, CategoryDescription, ParentCategory, "
                               "CategoryOrder, Status) VALUES (4, 'Cat4', 'About Cat4', '0', 4, 0)"));
    }
    // The first build makes the theme's working copies.
    Build(m_out, false, 1);
    const QString one = m_env.NewFolder(QStringLiteral("one-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    const TSiteBuildSummary alone = Build(one, false, 1);
    QCOMPARE(alone.categoriesAhead, 0);
    const QString more = m_env.NewFolder(QStringLiteral("more-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    const TSiteBuildSummary together = Build(more, false, threads);
    // A picture that is not there is reported alike.
    QCOMPARE(together.failures, alone.failures);
    QVERIFY2(together.categoriesAhead + together.categoriesRedone >= 1, qPrintable(together.Line()));
    if (helpers == u"played")
        QCOMPARE(together.categoriesRedone, 0);
    else if (helpers == u"redone")
        QCOMPARE(together.categoriesAhead, 0);
    QCOMPARE(together.pagesMade, alone.pagesMade);
    QCOMPARE(together.written, alone.written);
    CompareSites(TPaths::WithTrailingSlash(more), TPaths::WithTrailingSlash(one));
    // What the helpers' categories were made from is kept as a category made
    // here keeps it: the next build of that folder finds nothing to make
    // (a build that missed a picture keeps nothing, and is made again).
    QCOMPARE(Build(more).upToDate, alone.failures.isEmpty());
    db.Exec(QStringLiteral("UPDATE Products SET Cost = Cost + ?1 WHERE ProductID = 12"), {TMoney::Scale});
    const TSiteBuildSummary rebuilt = Build(more, true, threads);
    if (alone.failures.isEmpty())
        QVERIFY2(rebuilt.pagesSkipped > 0, qPrintable(rebuilt.Line()));
    Build(one, false, 1);
    CompareSites(TPaths::WithTrailingSlash(more), TPaths::WithTrailingSlash(one));
}

QTEST_MAIN(tst_IncrementalBuild)
#include "tst_IncrementalBuild.moc"
