/*
 * Builds store databases for tests with the program's own schema code, fills them through its
 * record classes, and reads rows back. The constructor makes a new application object over the
 * environment's settings file and attaches a fresh store to it with Attach. The static helpers act
 * either on an application passed in or on TApp::Instance(), so they work on whichever store that
 * application has open. OpenWebsite, MakeWebsite and CopySample prepare website folders, BuildSite
 * and AddFtpSite use the open website, and RowCount, Rows and Column query a database directly.
 */
#include "TTestStore.h"

#include "TApp.h"
#include "TCatalogueRecordClasses.h"
#include "TCustomerGroups.h"
#include "TCustomers.h"
#include "TFTPSiteList.h"
#include "TFTPSites.h"
#include "TOrders.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TSiteBuild.h"
#include "TStoreSchema.h"
#include "TTheme.h"
#include "TUploadFiles.h"
#include "TdmSiteProducer.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TTestStore::TTestStore(const TTestEnvironment& env, Kind kind)
{
    // Registration comes first, then the application object, which Attach needs because it hands
    // the new store to that object; NewFolder empties any "store" folder left from before.
    RegisterCatalogueRecordClasses();
    m_app = std::make_unique<TApp>(env.SettingsFile());
    m_db = Attach(*m_app, env.NewFolder(QStringLiteral("store")), kind);
}

// The application object is released while this object still holds its own reference to the store
// it was given.
TTestStore::~TTestStore()
{
    m_app.reset();
    m_db.reset();
}

std::shared_ptr<TDatabase> TTestStore::Attach(TApp& app, const QString& folder, Kind kind)
{
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/store.db");
    // SQLite keeps a write-ahead log and shared memory beside the file as "-wal" and "-shm";
    // removing them with the file keeps a stale log from an earlier run out of the new store.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1StringView(suffix));
    std::shared_ptr<TDatabase> db;
    // NewWebsite has the schema code write the whole file and then opens it as it exists;
    // EmptyTables opens (creating) the file and lays out the current tables in it.
    if (kind == Kind::NewWebsite) {
        TStoreSchema::CreateNewStore(file);
        db = TDatabase::Open(file, TDatabase::OpenMode::OpenExisting);
    } else {
        db = TDatabase::Open(file);
        TStoreSchema::CreateCurrentSchema(*db);
    }
    app.SetDatabase(db);
    if (!app.IsOpen())
        qFatal("the test store could not be attached");
    return db;
}

bool TTestStore::OpenWebsite(const QString& folder, const QList<int>& productsPerCategory, bool search)
{
    TStoreSchema::CreateNewStore(folder + QStringLiteral("/store.db"));
    // Nothing is inserted when the store does not open, and the caller gets false.
    if (!OpenStoreDatabase(folder))
        return false;
    // Rows go through TApp::Instance()'s database, so they land in the store the application has
    // open after OpenStoreDatabase.
    TDatabase& db = *TApp::Instance().Database();
    db.Exec(QStringLiteral("INSERT INTO Taxes (TaxID, TaxName, TaxPercentage, International) VALUES (1, 'GST', 10, 0)"));
    db.Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantName = 'Small', CreateDetPg = 1, CreateSearch = ?1"), {search});
    db.Exec(QStringLiteral("INSERT INTO AdditionalPages (PageID, PageTitle, PageOrder, IsHomePage, IncludeInNavigationBar) "
                           "VALUES (1, 'Home', 1, 1, 1), (2, 'About', 2, 0, 1)"));
    int product = 0;
    for (qsizetype c = 0; c < productsPerCategory.size(); ++c) {
        // ?2 is used twice, so category 1 gets the name "Cat1" and the description "About Cat1";
        // its order equals its ID.
        db.Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, CategoryDescription, ParentCategory, "
                               "CategoryOrder, Status) VALUES (?1, ?2, 'About ' || ?2, '0', ?1, 0)"),
                {c + 1, QStringLiteral("Cat%1").arg(c + 1)});
        // Product numbers run on across categories: for {2, 1}, products 1 and 2 go in Cat1 and
        // product 3 in Cat2 as "Flower 3", code "F-3", cost (10 + 3) * TMoney::Scale, with its
        // "Order" equal to its ID.
        for (int p = 0; p < productsPerCategory.at(c); ++p) {
            ++product;
            db.Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, ProductCode, Cost, CostExTax, "
                                   "ShortDescription, Enabled, DetPage, \"Order\") VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, 1, 1, ?1)"),
                    {product, c + 1, QStringLiteral("Flower %1").arg(product), QStringLiteral("F-%1").arg(product),
                     (10 + product) * TMoney::Scale, QStringLiteral("Brief of flower %1").arg(product)});
        }
    }
    return true;
}

void TTestStore::MakeWebsite(const QString& folder, const QString& name, const QString& description)
{
    QDir().mkpath(folder);
    TStoreSchema::CreateNewStore(folder + QStringLiteral("/store.db"));
    auto db = TDatabase::Open(folder + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantName = ?1, BriefMerchantDesc = ?2"), {name, description});
}

bool TTestStore::CopySample(const QString& folder)
{
    const QString from = TProgramFolders::ProgramFolder() + QStringLiteral("Samples/Flowers Tolvane");
    // Starting from whether the sample folder exists makes a missing sample give false rather than
    // an empty copy that counts as success.
    bool copied = QFileInfo(from).isDir();
    for (QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString to = folder + u'/' + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(to).path());
        // The copy comes before `&& copied`, so every file is still tried after a failure;
        // QFile::copy also fails when the target file already exists.
        copied = QFile::copy(file, to) && copied;
    }
    return copied;
}

QStringList TTestStore::BuildSite(const QString& storeFolder)
{
    const TTheme theme(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane"));
    TApp& app = TApp::Instance();
    TdmSiteProducer producer(app.DatabasePtr(), theme, app.Settings(), TProgress::None());
    producer.cartKind = TCartKind::Standard;
    producer.navAsText = false;
    producer.productsPerPage = 10;
    TSiteBuild build(producer, TSiteBuild::OutputFolderFor(storeFolder));
    build.openBrowser = nullptr;
    build.Run();
    QStringList written;
    // Only the names whose value in the output's file map is true go in the list.
    for (auto it = build.Output().Files().cbegin(); it != build.Output().Files().cend(); ++it)
        if (it.value())
            written.append(it.key());
    written.sort();
    return written;
}

qint64 TTestStore::AddFtpSite(int port, const QString& initialDirectory, bool tls)
{
    TApp& app = TApp::Instance();
    TFTPSiteList list(*app.FTPSites(), *app.UploadFiles());
    // The site is filled between BeginAdd and FinishAdd, and its ID is read only after FinishAdd.
    TRef<TFTPSite> site = list.BeginAdd();
    site->SetName(QStringLiteral("Loopback"));
    site->SetHost(QStringLiteral("127.0.0.1"));
    site->SetPort(port);
    site->SetInitialDirectory(initialDirectory);
    site->SetUseTLS(tls);
    list.FinishAdd(*site, true);
    return site->ID();
}

quint32 TTestStore::AddCustomer(TApp& app, const QString& name, const QString& email, const QString& postCode)
{
    TRef<TCustomer> c = app.Customers()->NewCustomer();
    c->SetName(name);
    c->SetEmailAddress(email);
    c->SetPostCode(postCode);
    c->Save();
    return c->ID();
}

quint32 TTestStore::AddGroup(TApp& app, const QString& name, quint32 parent)
{
    TRef<TCustomerGroup> g = app.CustomerGroups()->NewGroup();
    g->SetName(name);
    g->SetParentGroupID(parent);
    g->Save();
    return g->ID();
}

void TTestStore::Join(TApp& app, quint32 customer, quint32 group)
{
    TRef<TCustomer> c = app.Customers()->ItemByID(customer);
    app.CustomerGroups()->ItemByID(group)->AddMember(*c);
}

TRef<TOrder> TTestStore::StoreOrder(TOrders& orders, quint32 number, const QString& customer, const QDateTime& date,
                                    TMoney total, const QList<TStoredLine>& lines,
                                    const QList<QPair<QString, QString>>& payment)
{
    TRef<TOrder> order = orders.Add();
    order->SetID(number);
    order->SetCustomerName(customer);
    order->SetEmailAddress(customer.section(u' ', 0, 0).toLower() + QStringLiteral("@example.net"));
    order->SetDate(date);
    order->SetTotal(total);
    // The order row is saved before its lines and payment details are added under it; each line
    // and detail is then saved on its own.
    order->Save();
    TRef<TOrderProducts> products = order->Products();
    for (const TStoredLine& l : lines) {
        TRef<TOrderProduct> line = products->Add();
        line->SetProductCode(l.code);
        line->SetProduct(l.name);
        line->SetUnitPrice(l.unitPrice);
        line->SetTaxRate(l.taxRate);
        line->SetQuantity(l.quantity);
        line->SetCustomFields(l.customFields);
        line->Save();
    }
    TRef<TOrderProperties> properties = order->Properties();
    for (const auto& [key, value] : payment) {
        TRef<TOrderProperty> p = properties->Add();
        p->SetKey(key);
        p->SetValue(value);
        p->Save();
    }
    return order;
}

qint64 TTestStore::RowCount(TDatabase& db, const QString& table)
{
    // A table name cannot be bound as a parameter, so it is quoted into the statement text.
    return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QuoteIdentifier(table)).toLongLong();
}

qint64 TTestStore::Rows(TDatabase& db, const QString& sql, const QVariantList& values)
{
    return db.Scalar(sql, values).toLongLong();
}

QStringList TTestStore::Column(TDatabase& db, const QString& sql, const QVariantList& values)
{
    TStatement s(db, sql);
    s.BindAll(values);
    QStringList result;
    while (s.Step())
        result.append(s.IsNull(0) ? QStringLiteral("<null>") : s.Value(0).toString());
    return result;
}
