#pragma once

// A small website for the publishing tests, made the way the program makes
// one: a store opened through OpenStoreDatabase, a catalogue, and a site build
// into the website's own output folder with a shipped theme.

#include "TApp.h"
#include "TDatabase.h"
#include "TFTPSiteList.h"
#include "TFTPSites.h"
#include "TMoney.h"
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
#include <QtTest>

#include <memory>

namespace PublishingStore {

// Opens a new store in the folder with one category per entry holding that
// many products; true when it opened.
inline bool OpenStore(const QString& folder, const QList<int>& productsPerCategory)
{
    TStoreSchema::CreateNewStore(folder + QStringLiteral("/store.db"));
    if (!OpenStoreDatabase(folder))
        return false;
    TDatabase& db = *TApp::Instance().Database();
    db.Exec(QStringLiteral("INSERT INTO Taxes (TaxID, TaxName, TaxPercentage, International) VALUES (1, 'GST', 10, 0)"));
    db.Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantName = 'Small', CreateDetPg = 1, CreateSearch = 1"));
    db.Exec(QStringLiteral("INSERT INTO AdditionalPages (PageID, PageTitle, PageOrder, IsHomePage, IncludeInNavigationBar) "
                           "VALUES (1, 'Home', 1, 1, 1), (2, 'About', 2, 0, 1)"));
    int product = 0;
    for (qsizetype c = 0; c < productsPerCategory.size(); ++c) {
        db.Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, CategoryDescription, ParentCategory, "
                               "CategoryOrder, Status) VALUES (?1, ?2, 'About ' || ?2, '0', ?1, 0)"),
                {c + 1, QStringLiteral("Cat%1").arg(c + 1)});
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

// Builds the open store's site into its output folder with the Flower
// Tolvane theme; the names the build wrote (not those already right).
inline QStringList Build(const QString& storeFolder)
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
    for (auto it = build.Output().Files().cbegin(); it != build.Output().Files().cend(); ++it)
        if (it.value())
            written.append(it.key());
    written.sort();
    return written;
}

// Every file under the folder by its path there, "/" between folders.
inline QStringList FilesUnder(const QString& folder, bool hidden = false)
{
    QStringList names;
    QDirIterator::IteratorFlags flags = QDirIterator::Subdirectories;
    QDir::Filters filters = QDir::Files;
    if (hidden)
        filters |= QDir::Hidden;
    for (QDirIterator it(folder, filters, flags); it.hasNext();)
        names.append(QDir(folder).relativeFilePath(it.next()));
    names.sort();
    return names;
}

// A saved FTP site on the loopback server, its ID.
inline qint64 AddSite(int port, const QString& initialDirectory, bool tls = false)
{
    TApp& app = TApp::Instance();
    TFTPSiteList list(*app.FTPSites(), *app.UploadFiles());
    TRef<TFTPSite> site = list.BeginAdd();
    site->SetName(QStringLiteral("Loopback"));
    site->SetHost(QStringLiteral("127.0.0.1"));
    site->SetPort(port);
    site->SetInitialDirectory(initialDirectory);
    site->SetUseTLS(tls);
    list.FinishAdd(*site, true);
    return site->ID();
}

} // namespace PublishingStore
