/*
 * Tests the export templates that the app lists by name. A template's Execute builds a
 * TExportResult of formatted lines, plus order lines for orders, and WriteFiles turns that result
 * into one or two files. The checks cover quoting, the guard put before cells that start like
 * formulas, CRLF line ends, code pages and the switch to UTF-8, marking orders only after a
 * successful write, output that does not depend on the locale, identical bytes from the two read
 * paths, and a multi-megabyte file. init gives every test a fresh app, a fresh store and an empty
 * output folder, and cleanup releases them.
 */
#include "TCategories.h"
#include "TCategory.h"
#include "TCsvReader.h"
#include "TExportTemplate.h"
#include "TExportTemplates.h"
#include "TGlobalResourceManager.h"
#include "TOrders.h"
#include "TProduct.h"
#include "TProducts.h"
#include "TRecordingProgress.h"
#include "TTestStore.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QtTest>

class tst_ExportTemplate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void plainCsvQuotesAndGuardsAndImportsBack();
    void myobCustomersAndProductsLayout();
    void ordersGiveTwoFilesAndMarkOnlyWhatWasWritten();
    void failedWriteMarksNothing();
    void sameBytesUnderAnotherLocale();
    void textOutsideTheCodePage();
    void pythonReadsEveryFileBack();
    void statementAndRecordsWriteTheSameBytes_data();
    void statementAndRecordsWriteTheSameBytes();
    void largeExportIsWrittenWhole();

private:
    // Looks a template up by its display name and stops the run if the name is not there, so no
    // test goes on with a null template.
    TRef<TExportTemplate> Template(const QString& name);
    QString Path(const QString& name) const { return m_out + u'/' + name; }
    // Gives an empty array when the file cannot be opened, so an absent file compares as empty
    // bytes.
    static QByteArray ReadFile(const QString& fileName);
    void AddOrders();
    void AddProduct(const QString& code, const QString& name, TMoney cost);

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    QString m_out;
};

void tst_ExportTemplate::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")));
    m_out = m_env.NewFolder(QStringLiteral("out"));
}

void tst_ExportTemplate::cleanup()
{
    m_app.reset();
    m_db.reset();
}

TRef<TExportTemplate> tst_ExportTemplate::Template(const QString& name)
{
    TRef<TExportTemplate> t = m_app->ExportTemplates()->FindByName(name);
    if (!t)
        qFatal("no export template %s", qPrintable(name));
    return t;
}

QByteArray tst_ExportTemplate::ReadFile(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stores orders 101 and 102 with the same three lines each, so an orders export holds 2 order rows
// and 6 line rows. The amounts are in units: 25000 units is written as "2.5" and 12345 as
// "1.2345". The tulip's name holds quotes to check that they are doubled.
void tst_ExportTemplate::AddOrders()
{
    TRef<TOrders> orders = m_app->Orders();
    const QDateTime when(QDate(2026, 3, 1), QTime(9, 30));
    for (quint32 number : {101u, 102u})
        TTestStore::StoreOrder(*orders, number, QStringLiteral("Ada Lovelace"), when, TMoney::FromUnits(123450),
                               {{QStringLiteral("R1"), QStringLiteral("Rose"), TMoney::FromUnits(25000), 10.0, 2},
                                {QStringLiteral("T1"), QStringLiteral("Tulip \"Red\""), TMoney::FromWhole(3)},
                                {QStringLiteral("L1"), QStringLiteral("Lily"), TMoney::FromUnits(12345)}});
}

void tst_ExportTemplate::AddProduct(const QString& code, const QString& name, TMoney cost)
{
    TRef<TProduct> p = m_app->Products()->NewProduct();
    // Category 1 is given so the product is not dropped by the MYOB products export, which leaves
    // out products without a category.
    p->SetCategoryID(1);
    p->SetCode(code);
    p->SetName(name);
    p->SetCost(cost);
    p->Save();
}

void tst_ExportTemplate::plainCsvQuotesAndGuardsAndImportsBack()
{
    TTestStore::AddCustomer(*m_app, QStringLiteral("Ada \"The Countess\" Lovelace"), QStringLiteral("a@x"));
    // The name begins with "=" and the email with "-", so both cells should come out guarded with
    // a leading apostrophe, while the first customer's cells stay as they are.
    TTestStore::AddCustomer(*m_app, QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("-b@x"));
    TRef<TExportTemplate> t = Template(QStringLiteral("Customers CSV Export"));
    const TExportResult result = t->Execute(TProgress::None());
    t->WriteFiles(result, Path(QStringLiteral("customers.csv")));
    const QByteArray bytes = ReadFile(Path(QStringLiteral("customers.csv")));
    QVERIFY(bytes.startsWith("\"ID\",\"Name\",\"EmailAddress\","));
    QVERIFY(bytes.contains("\r\n\"1\",\"Ada \"\"The Countess\"\" Lovelace\",\"a@x\","));
    QVERIFY(bytes.contains("\"2\",\"'=HYPERLINK(\"\"x\"\")\",\"'-b@x\","));
    QVERIFY(bytes.endsWith("\r\n"));
    // The heading and the two rows each end in CRLF, the last one included, which gives exactly 3
    // line ends.
    QCOMPARE(bytes.count("\r\n"), 3);
    // WriteFiles stores the bare file name, not the full path, in the template's row.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT vchTableName FROM ExportTemplate WHERE vchName = 'Customers CSV Export'"))
                 .toString(),
             QStringLiteral("customers.csv"));

    // Read back by the program's own reader, the names are as they were.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TCsvReader reader(buffer, 1252);
    reader.ReadHeadings();
    TCsvRecord record;
    QStringList names;
    // The reader removes the apostrophe that the export added, so the formula-like name and the
    // email come back exactly as they were stored.
    while (reader.Next(record))
        names.append(record.cells.at(1) + u'|' + record.cells.at(2));
    QCOMPARE(names, QStringList({"Ada \"The Countess\" Lovelace|a@x", "=HYPERLINK(\"x\")|-b@x"}));
}

void tst_ExportTemplate::myobCustomersAndProductsLayout()
{
    TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QStringLiteral("a@x"));
    TTestStore::AddCustomer(*m_app, QStringLiteral("-Bea"), QStringLiteral("b@x"));
    TRef<TExportTemplate> customers = Template(QStringLiteral("MYOB Customers Export"));
    const TExportResult c = customers->Execute(TProgress::None());
    // The MYOB layout puts an empty line after each record: heading, customer, blank, customer,
    // blank.
    QCOMPARE(c.Lines().size(), 5);
    QCOMPARE(c.Lines().at(2), QString());
    QCOMPARE(c.Lines().at(4), QString());
    QVERIFY(c.Lines().at(3).startsWith(QStringLiteral("\"2\",\"-Bea\""))); // the MYOB layout is left as it is

    TRef<TCategory> category = m_app->Categories()->NewCategory();
    category->SetName(QStringLiteral("Roses"));
    category->Save();
    AddProduct(QStringLiteral("R1"), QStringLiteral("Rose"), TMoney::FromUnits(-125000));
    // This row is written straight into the table with no category, so the export has to cope with
    // a product that AddProduct could not make.
    m_db->Exec(QStringLiteral("INSERT INTO Products (ProductID, ProductName, ProductCode) VALUES ('9', 'Lost', 'X')"));
    TRef<TExportTemplate> products = Template(QStringLiteral("MYOB Products Export"));
    products->SetIncomeAccount(QStringLiteral("4-1000"));
    products->SetTaxCode(QStringLiteral("GST"));
    const TExportResult p = products->Execute(TProgress::None());
    QCOMPARE(p.Lines().size(), 3); // the product without a category is left out
    QVERIFY(p.Lines().at(0).endsWith(QStringLiteral("\"ThumbNail\",\"IncomeAcct\",\"TaxCode\"")));
    // A cost of -125000 units is written as "-12.5".
    QVERIFY2(p.Lines().at(1).startsWith(QStringLiteral("\"1\",\"1\",\"Rose\",\"R1\",\"-12.5\",")), qPrintable(p.Lines().at(1)));
    // The income account and tax code set on the template are added to the end of every product
    // line.
    QVERIFY(p.Lines().at(1).endsWith(QStringLiteral(",\"4-1000\",\"GST\"")));
}

void tst_ExportTemplate::ordersGiveTwoFilesAndMarkOnlyWhatWasWritten()
{
    AddOrders();
    TRef<TExportTemplate> t = Template(QStringLiteral("Orders CSV Export"));
    t->SetMarkExported(true);
    const TExportResult first = t->Execute(TProgress::None());
    // The orders file holds the heading and 2 orders, and the lines file holds the heading and 3
    // lines for each of the 2 orders, which makes 7.
    QCOMPARE(first.Lines().size(), 3);
    QCOMPARE(first.OrderLines().size(), 7);
    QVERIFY(first.OrderLines().at(1).startsWith(QStringLiteral("\"101\",\"R1\",\"Rose\",\"2\",\"2.5\",\"10\",")));
    QVERIFY(first.OrderLines().at(2).contains(QStringLiteral("\"Tulip \"\"Red\"\"\"")));
    QVERIFY(first.Lines().at(1).startsWith(QStringLiteral("\"101\",\"2026-03-01 09:30:00\",")));

    // An order arriving while the files are made is not marked: it was not written.
    TTestStore::StoreOrder(*m_app->Orders(), 103, QStringLiteral("Late Customer"), QDateTime::currentDateTime(),
                           TMoney::FromWhole(5));
    // Marking goes by the orders inside the result that was already built, not by what the table
    // holds now, so order 103 stays unmarked.
    t->WriteFiles(first, Path(QStringLiteral("orders.csv")), Path(QStringLiteral("lines.csv")));
    QCOMPARE(ReadFile(Path(QStringLiteral("orders.csv"))).count("\r\n"), 3);
    QCOMPARE(ReadFile(Path(QStringLiteral("lines.csv"))).count("\r\n"), 7);
    // IFNULL makes a never-marked order show as 0 rather than an empty string.
    QCOMPARE(TTestStore::Column(*m_db, QStringLiteral("SELECT OrderNumber || '/' || IFNULL(Exported, 0) FROM "
                                                      "CustomerOrders ORDER BY OrderNumber")),
             QStringList({"101/1", "102/1", "103/0"}));

    const TExportResult second = t->Execute(TProgress::None());
    QCOMPARE(second.Lines().size(), 2); // the heading and the late order
    t->WriteFiles(second, Path(QStringLiteral("orders.csv")), Path(QStringLiteral("lines.csv")));
    // After the second write every order is marked, so both files hold the heading alone.
    const TExportResult third = t->Execute(TProgress::None());
    QCOMPARE(third.Lines().size(), 1);
    QCOMPARE(third.OrderLines().size(), 1);
}

void tst_ExportTemplate::failedWriteMarksNothing()
{
    AddOrders();
    TRef<TExportTemplate> t = Template(QStringLiteral("MYOB Orders Export"));
    t->SetMarkExported(true);
    const TExportResult result = t->Execute(TProgress::None());
    // The heading, then six line records, each followed by an empty line in the MYOB layout.
    QCOMPARE(result.Lines().size(), 1 + 2 * 6);
    try {
        t->WriteFiles(result, m_out + QStringLiteral("/no such folder/orders.txt"));
        QFAIL("the file was written");
    } catch (const EQuorvisError& error) {
        QVERIFY2(error.Message().contains(QStringLiteral("no such folder/orders.txt")), qPrintable(error.Message()));
    }
    // The write threw before any marking happened, so no order is marked even though the template
    // was set to mark them.
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM CustomerOrders WHERE Exported = 1")), 0);

    TRecordingProgress progress;
    // Execute is given a progress that is already cancelled, so it throws the cancel message
    // before anything is written or marked.
    progress.Cancel();
    try {
        t->Execute(progress);
        QFAIL("the export ran");
    } catch (const EQuorvisError& error) {
        QCOMPARE(error.Message(), LangStr(1284));
    }
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM CustomerOrders WHERE Exported = 1")), 0);
}

void tst_ExportTemplate::sameBytesUnderAnotherLocale()
{
    AddOrders();
    TRef<TExportTemplate> t = Template(QStringLiteral("Orders CSV Export"));
    const TExportResult here = t->Execute(TProgress::None());
    // The current default is kept and put back before any compare, so a failed compare cannot
    // leave the German locale in force for later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const TExportResult german = t->Execute(TProgress::None());
    QLocale::setDefault(before);
    QCOMPARE(german.Lines(), here.Lines());
    QCOMPARE(german.OrderLines(), here.OrderLines());
    // 12345 units keeps its dot and all four decimals in both runs.
    QVERIFY(here.OrderLines().at(3).contains(QStringLiteral("\"1.2345\"")));
}

void tst_ExportTemplate::textOutsideTheCodePage()
{
    TTestStore::AddCustomer(*m_app, QStringLiteral("Café"), QStringLiteral("a@x"));
    TRef<TExportTemplate> plain = Template(QStringLiteral("Customers CSV Export"));
    plain->WriteFiles(plain->Execute(TProgress::None()), Path(QStringLiteral("c.csv")));
    // A name that fits the shop's code page is written in that code page, one byte for the
    // accented letter.
    QVERIFY(ReadFile(Path(QStringLiteral("c.csv"))).contains("\"Caf\xE9\""));

    TTestStore::AddCustomer(*m_app, QStringLiteral("王小明"), QStringLiteral("w@x"));
    plain->WriteFiles(plain->Execute(TProgress::None()), Path(QStringLiteral("c.csv")));
    const QByteArray utf8 = ReadFile(Path(QStringLiteral("c.csv")));
    // Once a name no longer fits the code page, the whole plain CSV is written as UTF-8 and starts
    // with a byte order mark.
    QVERIFY(utf8.startsWith("\xEF\xBB\xBF\"ID\""));
    QVERIFY(utf8.contains(QStringLiteral("\"王小明\"").toUtf8()));

    TRef<TExportTemplate> myob = Template(QStringLiteral("MYOB Customers Export"));
    try {
        myob->WriteFiles(myob->Execute(TProgress::None()), Path(QStringLiteral("m.txt")));
        QFAIL("the MYOB file was written");
    } catch (const EQuorvisError& error) {
        // The MYOB template does not switch encodings. It throws with the customer's name and the
        // first character that does not fit.
        QCOMPARE(error.Message(), LangStr(5878).arg(QStringLiteral("王小明"), QStringLiteral("王")));
    }
    // The failed MYOB write leaves no partial file behind.
    QVERIFY(!QFile::exists(Path(QStringLiteral("m.txt"))));
}

void tst_ExportTemplate::pythonReadsEveryFileBack()
{
    AddOrders();
    // The embedded quotes and newline, the comma in the category name and the leading plus on the
    // product name all test how cells are quoted and guarded.
    TTestStore::AddCustomer(*m_app, QStringLiteral("Ada \"A\"\nLovelace"), QStringLiteral("a@x"));
    TRef<TCategory> category = m_app->Categories()->NewCategory();
    category->SetName(QStringLiteral("Roses, red"));
    category->Save();
    AddProduct(QStringLiteral("R1"), QStringLiteral("+Rose"), TMoney::FromUnits(25000));
    QStringList files;
    TRef<TExportTemplates> templates = m_app->ExportTemplates();
    for (int i = 0; i < templates->Count(); ++i) {
        TRef<TExportTemplate> t = templates->Items(i);
        const QString file = Path(QStringLiteral("export%1.csv").arg(i));
        const QString lines = Path(QStringLiteral("lines%1.csv").arg(i));
        t->WriteFiles(t->Execute(TProgress::None()), file, lines);
        files.append(file);
        // Only templates that write a second file, the orders lines, add it to the list.
        if (QFile::exists(lines))
            files.append(lines);
    }
    // Seven templates plus the one lines file make eight files.
    QCOMPARE(files.size(), 8);
    // The script drops empty rows, which takes out the MYOB blank lines, checks that every row is
    // as wide as the heading, and prints each file's data row count.
    const QString script = QStringLiteral(
        "import csv, sys\n"
        "for name in sys.argv[1:]:\n"
        "    with open(name, newline='', encoding='cp1252') as f:\n"
        "        rows = [r for r in csv.reader(f) if r]\n"
        "    width = len(rows[0])\n"
        "    assert all(len(r) == width for r in rows), name\n"
        "    print(len(rows) - 1)\n");
    QProcess python;
    // A fixed interpreter path is used. The child must finish within 30 seconds and exit with 0,
    // so any failed assertion in the script fails the test.
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + files);
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    // products, customers, categories, orders and their lines, MYOB products, customers, orders
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
             QStringList({"1", "1", "1", "2", "6", "1", "1", "6"}));
}

QTEST_GUILESS_MAIN(tst_ExportTemplate)
#include "tst_ExportTemplate.moc"

void tst_ExportTemplate::statementAndRecordsWriteTheSameBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("codePage");
    // Five templates times three code pages give 15 rows.
    for (const char* name : {"Products CSV Export", "MYOB Products Export", "Customers CSV Export",
                             "MYOB Customers Export", "Categories CSV Export"})
        for (int codePage : {1252, 950, 65001})
            QTest::addRow("%s, %d", name, codePage) << QString::fromLatin1(name) << codePage;
}

// A long export reads rows straight from one statement and formats the usual
// stored forms itself; reading them through the records must give the very
// same file, whatever odd values an older release or another program left.
void tst_ExportTemplate::statementAndRecordsWriteTheSameBytes()
{
    QFETCH(QString, name);
    QFETCH(int, codePage);
    AddProduct(QStringLiteral("R1"), QStringLiteral("Rose"), TMoney::FromUnits(-125000));
    AddProduct(QStringLiteral("=1+1"), QStringLiteral("Cr\u00e8me \"br\u00fbl\u00e9e\"\r\nsecond line"), TMoney());
    // The rows hold stored forms that AddProduct would never write: text keys with leading zeros
    // or spaces, byte blobs cast to text, numbers too large for their columns, NULLs, and words in
    // numeric columns.
    m_db->Exec(QStringLiteral(
        "INSERT INTO Products (ProductID, CategoryID, ProductName, ProductCode, Cost, FreightMode, PerUnitWeight, "
        "PerUnitShippingCharge1, PerUnitShippingCharge2, UseColor, UseSize, Enabled, DetPage, ImageFile, ImageOverText) "
        "VALUES ('0042', ' 1 ', CAST(x'41C3' AS TEXT), '-x', '12.50', NULL, 'heavy', -5, 2.75, 'yes', 7, NULL, '', "
        "'@pic.jpg', '\u738b.gif'), "
        "('12345678901234567890', '1', '\U0001F339 rose', '', 'lots', '3', '1e400', NULL, '', 'maybe', NULL, 1, 0, NULL, ''), "
        "(NULL, NULL, 'No category', 'N', 1, 1, 1, 1, 1, 1, 1, 1, 1, '', ''), "
        "('77', '   ', 'Blank category', 'B', 1, 1, 1, 1, 1, 1, 1, 1, 1, '', '')"));
    TTestStore::AddCustomer(*m_app, QStringLiteral("\u738b\u5c0f\u660e"), QStringLiteral("+w@x"));
    TTestStore::AddCustomer(*m_app, QStringLiteral("Caf\u00e9 \"Noir\""), QString());
    m_db->Exec(QStringLiteral(
        "INSERT INTO Customers (CustomerID, CustomerName, EmailAddress, PostCode, PhoneNumber, Comments) VALUES "
        "(-3, 'Negative', NULL, 2000, 4.5, CAST(x'FF' AS TEXT)), (4294967296, 'Too large', '@', '', '', '\t tab'), "
        "('seven', 'Text key', 'x', 'y', 'z', '\u20ac')"));
    m_db->Exec(QStringLiteral(
        "INSERT INTO Categories (CategoryID, CategoryName, CategoryDescription, CategoryOrder, ParentCategory, BriefStyle, "
        "Status) VALUES ('9', 'Nine', NULL, '3', NULL, NULL, 'x'), ('abc', '-Minus', 'desc', 2147483648, '1', '', -1), "
        "(' 10', '\u00c9t\u00e9', '\"', NULL, '9', 'S', NULL)"));

    TRef<TExportTemplate> t = Template(name);
    t->SetCodePage(codePage);
    t->SetIncomeAccount(QStringLiteral("4-1000"));
    t->SetTaxCode(QStringLiteral("GST"));
    // The same template object is reused and only the read path is switched between runs. A throw
    // is turned into its message, so a failure can be compared as well as a success.
    const auto write = [&](bool throughRecords, const QString& file) -> QString {
        t->SetReadThroughRecords(throughRecords);
        try {
            t->WriteFiles(t->Execute(TProgress::None()), Path(file));
            return QString();
        } catch (const EQuorvisError& error) {
            return error.Message();
        }
    };
    const QString viaStatement = write(false, QStringLiteral("statement.csv"));
    const QString viaRecords = write(true, QStringLiteral("records.csv"));
    // Both paths must succeed or both must fail with the same message. When both fail, neither
    // file can be read, and both compare as empty.
    QCOMPARE(viaStatement, viaRecords);
    const QByteArray bytes = ReadFile(Path(QStringLiteral("statement.csv")));
    QCOMPARE(bytes, ReadFile(Path(QStringLiteral("records.csv"))));
    if (viaStatement.isEmpty())
        QVERIFY(bytes.count("\r\n") >= 4);
}

// An export far larger than a spool block keeps every line, in order, and
// a failed write leaves the file that was there.
void tst_ExportTemplate::largeExportIsWrittenWhole()
{
    TTestStore::AddCustomer(*m_app, QStringLiteral("Caf\u00e9 first"), QStringLiteral("a@x"));
    // The 5999 inserts run in one transaction. With 300 characters of padding each, the file grows
    // past 2 MiB.
    TTransaction transaction(*m_db);
    TStatement insert(*m_db, QStringLiteral("INSERT INTO Customers (CustomerID, CustomerName, Comments) VALUES (?1, ?2, ?3)"));
    const QString padding(300, u'x');
    for (int i = 2; i <= 6000; ++i)
        insert.Execute({i, QStringLiteral("Customer %1").arg(i), padding});
    transaction.Commit();

    TRef<TExportTemplate> t = Template(QStringLiteral("Customers CSV Export"));
    const QString file = Path(QStringLiteral("all.csv"));
    t->WriteFiles(t->Execute(TProgress::None()), file);
    const QByteArray bytes = ReadFile(file);
    QVERIFY(bytes.size() > 2 * (1 << 20));
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting on the newline also leaves one empty piece after the last line end.
    QCOMPARE(lines.size(), 6000 + 2); // the heading, 6000 customers, nothing after the last line end
    QVERIFY(lines.at(1).startsWith("\"1\",\"Caf\xE9 first\"")); // the shop's code page
    for (int i = 2; i <= 6000; ++i)
        QVERIFY2(lines.at(i).startsWith(QStringLiteral("\"%1\",\"Customer %1\"").arg(i).toLatin1()), lines.at(i).left(40).constData());

    // The output folder is made read-only so the next write should fail.
    QFile::setPermissions(m_out, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Some accounts can write despite the permissions, so the throw is only expected when a probe
    // file cannot be created.
    const bool refused = !QFile(Path(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
    if (refused)
        QVERIFY_THROWS_EXCEPTION(EQuorvisError, t->WriteFiles(t->Execute(TProgress::None()), file));
    // Write permission is given back before the compare, so the folder can still be removed if the
    // compare fails.
    QFile::setPermissions(m_out, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The bytes match the first export, so the failed write did not touch the existing file.
    QCOMPARE(ReadFile(file), bytes);
}
