// quorvis-cli import-website as a merchant's script runs it: a process of its
// own on websites of earlier releases written at test time.
#include "CliRunner.h"
#include "TDatabase.h"
#include "TEarlierFileWriter.h"
#include "TEarlierWebsites.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using MakeFn = std::function<QString(const QString& folder)>;
// Lets a std::function be a QTest data column, so each row carries the fixture that writes its
// website.
Q_DECLARE_METATYPE(MakeFn)

namespace {

// Every file under the folder with its size, time and contents' hash: what
// must not change.
QStringList Snapshot(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray hash;
        QFile file(path);
        // Folders and files that cannot be opened keep an empty hash but still record size and
        // modification time.
        if (info.isFile() && file.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        files.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(path)
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch())
                         .arg(QString::fromLatin1(hash)));
    }
    // Sorted so the iterator's order does not affect the comparison.
    files.sort();
    return files;
}

// Standard error without Qt's own notes about the environment.
QString Messages(const QString& err)
{
    QStringList lines = err.split(u'\n');
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("QStandardPaths:")); });
    // Trimmed, so an empty standard error compares as empty and splitting gives one line per
    // message.
    return lines.join(u'\n').trimmed();
}

} // namespace

class tst_CliImportWebsite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void inspectsEachReleaseAndWritesNothing_data();
    void inspectsEachReleaseAndWritesNothing();
    void readersWarningsArePrinted();
    void failedSourcesAreNamedAndTheOthersStillRead();
    void release302PagesAndTaxesFromItsStreams();
    void importsEachSourceIntoANewListedWebsite();
    void importWarningsArePrintedOnce();
    void wrongUseIsRefused_data();
    void wrongUseIsRefused();

private:
    // Each run gets this test's own temporary home and config folders.
    TCliRun Cli(const QStringList& arguments) { return RunCli(arguments, m_home->path(), m_config->path()); }
    // Paths of named folders inside the temporary sites folder.
    QString Folder(const QString& name) const { return QDir(m_sites->path()).filePath(name); }

    std::unique_ptr<QTemporaryDir> m_sites;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_config;
};

void tst_CliImportWebsite::init()
{
    // New temporary folders for each test; replacing the old ones removes them, so one test's
    // websites never count in the next.
    m_sites = std::make_unique<QTemporaryDir>();
    m_home = std::make_unique<QTemporaryDir>();
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_sites->isValid() && m_home->isValid() && m_config->isValid());
}

void tst_CliImportWebsite::inspectsEachReleaseAndWritesNothing_data()
{
    // make writes a website of one release into the given folder and returns the file to pass as
    // the source; expected lines must each appear, in any order.
    QTest::addColumn<MakeFn>("make");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("2.01") << MakeFn([](const QString& f) { return TEarlierWebsites::Catalogue(f, false); })
                          << QStringList{"release\t0\t2.01", "title\tRose Garden", "ftp-host\tftp.example.net\t21",
                                         "categories\t2", "products\t2", "pages\t0"};
    // " roses " and "Roses" are one category.
    QTest::newRow("2.03") << MakeFn([](const QString& f) { return TEarlierWebsites::Catalogue(f, true); })
                          << QStringList{"release\t1\t2.03", "title\tRose Garden", "categories\t2", "products\t3"};
    QTest::newRow("2.04") << MakeFn(TEarlierWebsites::Release204)
                          << QStringList{"release\t2\t2.04", "title\tRose Garden 2.04",
                                         "ftp-host\tftp.example.net\t21", "categories\t2", "products\t3"};
    // Texts in Windows-1252, the code page of the program's language.
    QTest::newRow("2.04 in Windows-1252") << MakeFn([](const QString& f) {
        const QString source = TEarlierWebsites::Release204(f);
        TEarlierFileWriter w;
        w.Signature().BeginObject("TQuorvis_204", "Quorvis")
            .Property("WWWTitle").String(QStringLiteral("Caf\u00e9 Ros\u00e9"))
            .Property("Host").String(QStringLiteral("  "))
            .End().End();
        if (!w.Save(source))
            qFatal("cannot write %s", qPrintable(source));
        return source;
    }) << QStringList{"release\t2\t2.04", QStringLiteral("title\tCaf\u00e9 Ros\u00e9"), "ftp-host", "products\t3"};
    QTest::newRow("3.02") << MakeFn(TEarlierWebsites::Release302)
                          << QStringList{"release\t3\t3.02", "title\tRose Garden 3.02",
                                         "ftp-host\tftp.example.net\t2121", "categories\t2", "products\t3",
                                         "pages\t0", "taxes\t0"};
    // The cart's own page is not counted; the category table is "CATEGORY.DB"
    // in a folder "WWWdb".
    QTest::newRow("vyoTolvane") << MakeFn(TEarlierWebsites::VyoTolvane)
                                << QStringList{"release\t4\tvyoTolvane", "title\tRose Garden Tlv",
                                               "website-name\tRoses online", "ftp-host\tftp.example.net\t21",
                                               "categories\t2", "products\t2", "pages\t1", "taxes\t1",
                                               "table\tProducts\t2", "table\tCustomFieldsLinker\t1",
                                               "table\tadditionalpages\t2"};
}

void tst_CliImportWebsite::inspectsEachReleaseAndWritesNothing()
{
    QFETCH(MakeFn, make);
    QFETCH(QStringList, expected);
    // The source is written before the snapshot, so only the inspect run is compared.
    const QString source = make(Folder(QStringLiteral("shop")));
    const QStringList before = Snapshot(m_sites->path());

    const TCliRun run = Cli({QStringLiteral("import-website"), source, QStringLiteral("--inspect")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // The first line names the source by its absolute path.
    QCOMPARE(lines.first(), QStringLiteral("source\t") + QFileInfo(source).absoluteFilePath());
    for (const QString& line : expected)
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral("\n---\n") + run.out));
    // A sound fixture gives no warning line.
    QVERIFY2(!lines.join(u'\n').contains(QStringLiteral("warning\t")), qPrintable(run.out));
    // Logins and passwords stay where they are.
    QVERIFY(!run.out.contains(QStringLiteral("secret")));
    QVERIFY(!run.out.contains(QStringLiteral("rose\t")));

    // Inspection writes nothing: every file under the sites folder keeps its size, time and hash,
    // and the home folder, where imports make websites, stays empty.
    QCOMPARE(Snapshot(m_sites->path()), before);
    QCOMPARE(Snapshot(m_home->path()), QStringList());
}

void tst_CliImportWebsite::readersWarningsArePrinted()
{
    // A 2.03 website whose product block is damaged: the import would go on
    // with no products, and says why.
    const QString source = TEarlierWebsites::Catalogue(Folder(QStringLiteral("damaged")), true);
    // The product block is rewritten with Records=9 but only one data row.
    QVERIFY(TEarlierFileWriter::Products(29523, "[INFO]\r\nVersion=1\r\nRecords=9\r\n[FIELD]\r\nCategory=String,100\r\n[DATA]\r\nRoses\r\n")
                .Save(QDir(Folder(QStringLiteral("damaged"))).filePath(QStringLiteral("shop.DAT"))));
    const TCliRun run = Cli({QStringLiteral("import-website"), QStringLiteral("--inspect"), source});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // The run still ends with code 0: products fall to 0 and the reason appears once as a warning
    // line.
    QVERIFY2(run.out.contains(QStringLiteral("products\t0\n")), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("warning\tAn error occured while loading product information")),
             qPrintable(run.out));
    QCOMPARE(run.out.count(QStringLiteral("An error occured while loading product information")), 1);
    // Shown as a warning, not as a message box on standard error.
    QVERIFY2(!Messages(run.err).contains(QStringLiteral("An error occured")), qPrintable(run.err));
}

void tst_CliImportWebsite::failedSourcesAreNamedAndTheOthersStillRead()
{
    const QString good = TEarlierWebsites::Release204(Folder(QStringLiteral("good")));
    const QString tlv = TEarlierWebsites::VyoTolvane(Folder(QStringLiteral("tlv")));
    // Without its Taxes table this vyoTolvane source cannot be read.
    QVERIFY(QFile::remove(QDir(Folder(QStringLiteral("tlv"))).filePath(QStringLiteral("WWWdb/Taxes.db"))));
    QDir().mkpath(Folder(QStringLiteral("junk")));
    const QString junk = QDir(Folder(QStringLiteral("junk"))).filePath(QStringLiteral("notes.txt"));
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("Not a website at all.\r\n") > 0);
    file.close();
    // gone.qvs is never created.
    const QString gone = QDir(Folder(QStringLiteral("junk"))).filePath(QStringLiteral("gone.qvs"));
    // A 2.03 catalogue whose ISP file holds a port that is not a number.
    const QString badPort = TEarlierWebsites::Catalogue(Folder(QStringLiteral("port")), true);
    QVERIFY(TEarlierFileWriter::Isp(17252, QStringLiteral("twenty-one"))
                .Save(QDir(Folder(QStringLiteral("port"))).filePath(QStringLiteral("shop.IPD"))));
    const QStringList before = Snapshot(m_sites->path());

    // Sources in the order junk, good, tlv, gone, badPort; only good can be read.
    const TCliRun run =
        Cli({QStringLiteral("import-website"), junk, good, tlv, gone, badPort, QStringLiteral("--inspect")});
    // One failed source is enough for exit code 1, yet good is still inspected and printed as the
    // only block.
    QCOMPARE(run.code, 1);
    QVERIFY2(run.out.contains(QStringLiteral("title\tRose Garden 2.04")), qPrintable(run.out));
    QVERIFY2(run.out.startsWith(QStringLiteral("source\t") + good + u'\n'), qPrintable(run.out));
    QCOMPARE(run.out.count(QStringLiteral("source\t")), 1);
    const QString err = Messages(run.err);
    const QStringList errors = err.split(u'\n');
    // Four error lines in the order the failing sources were given, each naming its path and its
    // reason.
    QCOMPARE(errors.size(), 4);
    QVERIFY2(errors[0].contains(junk) && errors[0].contains(QStringLiteral("not a website of an earlier release")),
             qPrintable(err));
    QVERIFY2(errors[1].contains(tlv) && errors[1].contains(QStringLiteral("\"Taxes\" is missing")), qPrintable(err));
    QVERIFY2(errors[2].contains(gone) && errors[2].contains(QStringLiteral("cannot be opened")), qPrintable(err));
    QVERIFY2(errors[3].contains(badPort) && errors[3].contains(QStringLiteral("twenty-one")), qPrintable(err));
    // Failed reads write nothing either.
    QCOMPARE(Snapshot(m_sites->path()), before);
}

void tst_CliImportWebsite::release302PagesAndTaxesFromItsStreams()
{
    // Two pages in the saved page table; a tax table that cannot be loaded
    // is empty for the import, and the merchant is told.
    const QString folder = Folder(QStringLiteral("shop"));
    const QString source = TEarlierWebsites::Release302(folder);
    // SHOP.VYO is rewritten with a page table of two rows and a tax table whose header says four
    // records over a single data row.
    TEarlierFileWriter w;
    w.Signature().BeginObject("TQuorvis_302", "Quorvis").Property("WWWTitle").String("Pages").End().End();
    w.MemorySection("Links", TEarlierFileWriter::SavedTable(2, {"Name", "URL", "Visible"},
                                                            {{"About", "about.htm", "True"}, {"Map", "map.htm", "False"}}));
    w.MemorySection("TaxationRates", "[INFO]\r\nVersion=2\r\nRecords=4\r\n[FIELD]\r\nCategory=String\r\n[DATA]\r\nGST\r\n");
    w.ComponentEnd();
    QVERIFY(w.Save(QDir(folder).filePath(QStringLiteral("SHOP.VYO"))));

    const TCliRun run = Cli({QStringLiteral("import-website"), source, QStringLiteral("--inspect")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // Both pages count, the Map page saved as not visible as well as About.
    QVERIFY2(run.out.contains(QStringLiteral("pages\t2\n")), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("taxes\t0\n")), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("warning\tThe table of tax rates cannot be loaded and is left empty: ")),
             qPrintable(run.out));
    // Only the tax table is warned about; the pages loaded.
    QVERIFY2(!run.out.contains(QStringLiteral("additional pages cannot")), qPrintable(run.out));
}

void tst_CliImportWebsite::importsEachSourceIntoANewListedWebsite()
{
    const QString good = TEarlierWebsites::Release204(Folder(QStringLiteral("good")));
    QDir().mkpath(Folder(QStringLiteral("junk")));
    const QString junk = QDir(Folder(QStringLiteral("junk"))).filePath(QStringLiteral("notes.txt"));
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("Not a website at all.\r\n") > 0);
    file.close();
    // A vyoTolvane website whose table of taxes is damaged: it fails after
    // its catalogue was stored.
    const QString failing = TEarlierWebsites::VyoTolvane(Folder(QStringLiteral("failing")));
    // Taxes.db is overwritten with 2048 bytes of x.
    QFile taxes(QDir(Folder(QStringLiteral("failing"))).filePath(QStringLiteral("WWWdb/Taxes.db")));
    QVERIFY(taxes.open(QIODevice::WriteOnly) && taxes.write(QByteArray(2048, 'x')) > 0);
    taxes.close();
    const QString tlv = TEarlierWebsites::VyoTolvane(Folder(QStringLiteral("tlv")));

    // Arguments in order good, junk, failing, tlv: junk takes no number, so the three others
    // become Website1 to Website3, failing still getting Website2 under a name that marks the
    // failed import.
    const TCliRun run = Cli({QStringLiteral("import-website"), good, junk, failing, tlv});
    QCOMPARE(run.code, 1);
    const QString sites = QDir(m_home->path()).filePath(QStringLiteral("WebSites/"));
    const QStringList out = run.out.split(u'\n');
    for (const QString& line :
         {QStringLiteral("source\t") + good, QStringLiteral("release\t2\t2.04"), QStringLiteral("result\timported"),
          QStringLiteral("website\t1\tRose Garden 2.04"), QStringLiteral("folder\t") + sites + QStringLiteral("Website1/"),
          QStringLiteral("products\t3"), QStringLiteral("categories\t2"),
          QStringLiteral("log\t") + sites + QStringLiteral("Website1/Log.txt"), QStringLiteral("source\t") + failing,
          QStringLiteral("result\tfailed"), QStringLiteral("website\t2\tFailed Import : ") + failing,
          QStringLiteral("log\t") + sites + QStringLiteral("Website2/Log.txt"), QStringLiteral("website\t3\tRose Garden Tlv"),
          QStringLiteral("folder\t") + sites + QStringLiteral("Website3/"), QStringLiteral("custom fields\t2")})
        QVERIFY2(out.contains(line), qPrintable(line + QStringLiteral("\n---\n") + run.out));
    // The unknown source is named on standard error only, with no folder.
    QVERIFY(!run.out.contains(junk));
    const QStringList errors = Messages(run.err).split(u'\n');
    // Two errors, for junk and failing; good and tlv print nothing on standard error.
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors[0].contains(junk) && errors[0].contains(QStringLiteral("not a website of an earlier release")),
             qPrintable(run.err));
    QVERIFY2(errors[1].contains(failing) && errors[1].contains(QStringLiteral("Import Failed: ")), qPrintable(run.err));
    // No fourth website: three known sources made three.
    QVERIFY(!QFileInfo::exists(sites + QStringLiteral("Website4")));

    // Listed in the program's list of websites, as the selection window shows it.
    const auto common = TDatabase::Open(QDir(m_home->path()).filePath(QStringLiteral("CommonDB/common.db")),
                                        TDatabase::OpenMode::OpenExisting);
    QStringList listed;
    // Read in autId order, the order in which the websites were added.
    TStatement rows(*common, QStringLiteral("SELECT vchBusinessName, vchPath FROM Websites ORDER BY autId"));
    while (rows.Step())
        listed.append(rows.Value(0).toString() + u'|' + rows.Value(1).toString());
    QCOMPARE(listed, (QStringList{QStringLiteral("Rose Garden 2.04|") + sites + QStringLiteral("Website1/"),
                                  QStringLiteral("Failed Import : ") + failing + u'|' + sites + QStringLiteral("Website2/"),
                                  QStringLiteral("Rose Garden Tlv|") + sites + QStringLiteral("Website3/")}));
    // The failed website's store is as the template made it.
    const auto failed = TDatabase::Open(sites + QStringLiteral("Website2/store.db"), TDatabase::OpenMode::OpenExisting);
    // Though the failing source's catalogue was stored before the failure, its store ends with no
    // products and no categories.
    QCOMPARE(failed->Scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toInt(), 0);
    QCOMPARE(failed->Scalar(QStringLiteral("SELECT COUNT(*) FROM Categories")).toInt(), 0);

    // Both forms of the command are shown in --help.
    const TCliRun help = Cli({QStringLiteral("--help")});
    QVERIFY(help.out.contains(QStringLiteral("import-website SOURCE_FILE...\n")));
    QVERIFY(help.out.contains(QStringLiteral("import-website SOURCE_FILE... --inspect")));
}

void tst_CliImportWebsite::importWarningsArePrintedOnce()
{
    // A 2.03 website whose product block is damaged is imported without
    // products, and says why, once, among its warnings.
    const QString source = TEarlierWebsites::Catalogue(Folder(QStringLiteral("damaged")), true);
    QVERIFY(TEarlierFileWriter::Products(29523, "[INFO]\r\nVersion=1\r\nRecords=9\r\n[FIELD]\r\nCategory=String,100\r\n[DATA]\r\nRoses\r\n")
                .Save(QDir(Folder(QStringLiteral("damaged"))).filePath(QStringLiteral("shop.DAT"))));
    const TCliRun run = Cli({QStringLiteral("import-website"), source});
    // The full import succeeds with products 0 on a line of its own, the warning once on standard
    // output and nothing on standard error.
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("\nproducts\t0\n")), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("warning\tAn error occured while loading product information")),
             qPrintable(run.out));
    QCOMPARE(run.out.count(QStringLiteral("An error occured while loading product information")), 1);
    QVERIFY2(Messages(run.err).isEmpty(), qPrintable(run.err));
    // Log.txt says it too.
    const QString log = QDir(m_home->path()).filePath(QStringLiteral("WebSites/Website1/Log.txt"));
    QVERIFY(run.out.contains(QStringLiteral("log\t") + log));
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("An error occured while loading product information"));
}

void tst_CliImportWebsite::wrongUseIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Every refusal ends with code 2 and a message holding the given text; --inspect takes no
    // value.
    QTest::newRow("no source") << QStringList{"import-website", "--inspect"} << "one or more source files";
    QTest::newRow("unknown option") << QStringList{"import-website", "a.qvs", "--inspect", "--folder", "x"}
                                    << "--folder";
    QTest::newRow("inspect with a value") << QStringList{"import-website", "a.qvs", "--inspect=yes"} << "inspect";
}

void tst_CliImportWebsite::wrongUseIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const TCliRun run = Cli(arguments);
    QCOMPARE(run.code, 2);
    QVERIFY2(Messages(run.err).contains(message), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(tst_CliImportWebsite)
#include "tst_CliImportWebsite.moc"
