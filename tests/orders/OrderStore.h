/*
 * Test helpers that give an application object a newly created store in a folder, save orders with
 * their product lines and payment properties through the program's record classes, and read single
 * values back with a query. TStoredLine carries one product line's values into StoreOrder.
 * StoreOrder saves the order first and then adds and saves each line and property on its own. Rows
 * returns the first value of a query as a 64-bit count.
 */
#pragma once

// A new website's store attached to the application object, and orders put
// into it through the program's own record classes.

#include "TApp.h"
#include "TDatabase.h"
#include "TOrders.h"
#include "TStoreSchema.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

// Removes any earlier store file and its -wal and -shm companions before creating a new one, so
// each call starts from an empty store; if the app does not report itself open afterwards, qFatal
// ends the whole test process.
inline std::shared_ptr<TDatabase> AttachOrderStore(TApp& app, const QString& folder)
{
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/store.db");
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1StringView(suffix));
    TStoreSchema::CreateNewStore(file);
    // The file was created on the line before, so it is opened as an existing file.
    auto db = TDatabase::Open(file, TDatabase::OpenMode::OpenExisting);
    app.SetDatabase(db);
    if (!app.IsOpen())
        qFatal("the test store could not be attached");
    return db;
}

// One product line as StoreOrder writes it; without the optional arguments a line has no tax, a
// quantity of one and no custom fields.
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

// An order with its lines and payment details, saved.
inline TRef<TOrder> StoreOrder(TOrders& orders, quint32 number, const QString& customer, const QDateTime& date,
                               TMoney total, const QList<TStoredLine>& lines = {},
                               const QList<QPair<QString, QString>>& payment = {})
{
    TRef<TOrder> order = orders.Add();
    order->SetID(number);
    order->SetCustomerName(customer);
    order->SetEmailAddress(customer.section(u' ', 0, 0).toLower() + QStringLiteral("@example.net"));
    order->SetDate(date);
    order->SetTotal(total);
    // The order is saved before its lines and properties are added, and each of those is saved
    // separately as it is added.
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

inline qint64 Rows(TDatabase& db, const QString& sql, const QVariantList& values = {})
{
    // Values are passed with the query, and the first value of the result is converted to a 64-bit
    // integer.
    return db.Scalar(sql, values).toLongLong();
}
