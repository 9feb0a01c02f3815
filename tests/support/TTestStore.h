#pragma once

// Stores for the tests: made by the program's own schema code in a folder of
// the test's, attached to an application object, and filled through the
// program's own record classes.

#include "TApp.h"
#include "TDatabase.h"
#include "TMoney.h"
#include "TRef.h"
#include "TStoreSchema.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtTest>

#include <memory>

class TOrder;
class TOrders;

// A line of an order stored by TTestStore::StoreOrder.
struct TStoredLine
{
    TStoredLine(QString code, QString name, TMoney unitPrice, double taxRate = 0.0, quint32 quantity = 1,
                QString customFields = QString())
        : code(std::move(code)), name(std::move(name)), unitPrice(unitPrice), taxRate(taxRate), quantity(quantity),
          customFields(std::move(customFields))
    {
    }
    QString code;
    QString name;
    TMoney unitPrice;
    double taxRate;
    quint32 quantity;
    QString customFields;
};

class TTestStore
{
public:
    enum class Kind {
        NewWebsite,  // as a new website starts: its merchant, "No Tax" and promotion rows
        EmptyTables, // the current layout with every table empty
    };

    // A store with an application object of its own, in a new folder "store"
    // of the test's environment.
    explicit TTestStore(const TTestEnvironment& env, Kind kind = Kind::EmptyTables);
    ~TTestStore();
    TTestStore(const TTestStore&) = delete;
    TTestStore& operator=(const TTestStore&) = delete;

    TApp& App() { return *m_app; }
    TDatabase& Db() { return *m_db; }
    const std::shared_ptr<TDatabase>& DbPtr() const { return m_db; }
    void Exec(const QString& sql, const QVariantList& values = {}) { m_db->Exec(sql, values); }
    QVariant Scalar(const QString& sql, const QVariantList& values = {}) { return m_db->Scalar(sql, values); }
    QStringList Column(const QString& sql, const QVariantList& values = {}) { return Column(*m_db, sql, values); }

    // A store in the folder (any store file there before removed first),
    // attached to the application object; the run stops when it cannot be.
    static std::shared_ptr<TDatabase> Attach(TApp& app, const QString& folder, Kind kind = Kind::NewWebsite);

    // A new website's store in the folder opened the way the program opens a
    // website (OpenStoreDatabase), with a tax, a home and an extra page and
    // one category per entry holding that many products, and the search page
    // when asked; true when it opened.
    static bool OpenWebsite(const QString& folder, const QList<int>& productsPerCategory, bool search = true);
    // A website folder as the website list sees one: a new store whose
    // merchant has the name and brief description, nothing opened.
    static void MakeWebsite(const QString& folder, const QString& name, const QString& description = QString());
    // The shipped sample website, every file of it, copied into the folder;
    // false when a file could not be copied.
    static bool CopySample(const QString& folder);
    // Builds the open website's shop into its output folder with the Flower
    // Tolvane theme; the names the build wrote (not those already right).
    static QStringList BuildSite(const QString& storeFolder);
    // A saved FTP site of the open website on a loopback server, its ID.
    static qint64 AddFtpSite(int port, const QString& initialDirectory, bool tls = false);

    static quint32 AddCustomer(TApp& app, const QString& name, const QString& email, const QString& postCode = QString());
    static quint32 AddGroup(TApp& app, const QString& name, quint32 parent = 0);
    static void Join(TApp& app, quint32 customer, quint32 group);
    // An order with its lines and payment details, saved.
    static TRef<TOrder> StoreOrder(TOrders& orders, quint32 number, const QString& customer, const QDateTime& date,
                                   TMoney total, const QList<TStoredLine>& lines = {},
                                   const QList<QPair<QString, QString>>& payment = {});

    // The number of rows of a table, straight from the file.
    static qint64 RowCount(TDatabase& db, const QString& table);
    // The first value of a statement as a number.
    static qint64 Rows(TDatabase& db, const QString& sql, const QVariantList& values = {});
    // The first column of every row as text ("<null>" for a null), in the
    // statement's order.
    static QStringList Column(TDatabase& db, const QString& sql, const QVariantList& values = {});

private:
    std::shared_ptr<TDatabase> m_db;
    std::unique_ptr<TApp> m_app;
};
