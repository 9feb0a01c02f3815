/*
 * Creates a new, empty store database in a test folder, attaches it to the application object, and
 * hands back the database. Small helpers then make customers and groups, join them and count table
 * rows, all through the program's own record classes. Call AttachCustomerStore first, because the
 * other helpers reach the store only through the application it set up.
 */
#pragma once

// A store for the customer tests: a new website's store attached to the
// application object, and small helpers that make customers and groups with
// the program's own record classes.

#include "TApp.h"
#include "TCustomerGroups.h"
#include "TCustomers.h"
#include "TDatabase.h"
#include "TStoreSchema.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

inline std::shared_ptr<TDatabase> AttachCustomerStore(TApp& app, const QString& folder)
{
    // mkpath succeeds when the folder already exists. The store file and its -wal and -shm
    // companions are deleted before creation, so files left by an earlier run cannot carry rows or
    // journal pages into the new store.
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/store.db");
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1StringView(suffix));
    TStoreSchema::CreateNewStore(file);
    app.SetDatabase(TDatabase::Open(file, TDatabase::OpenMode::OpenExisting));
    // Failing to open ends the whole test process, so no later helper runs against an application
    // with no store.
    if (!app.IsOpen())
        qFatal("the test store could not be attached");
    return app.DatabasePtr();
}

// Returns the ID the record holds after Save. An omitted post code is stored as an empty QString.
inline quint32 AddCustomer(TApp& app, const QString& name, const QString& email, const QString& postCode = QString())
{
    TRef<TCustomer> c = app.Customers()->NewCustomer();
    c->SetName(name);
    c->SetEmailAddress(email);
    c->SetPostCode(postCode);
    c->Save();
    return c->ID();
}

inline quint32 AddGroup(TApp& app, const QString& name, quint32 parent = 0)
{
    TRef<TCustomerGroup> g = app.CustomerGroups()->NewGroup();
    g->SetName(name);
    // A parent of 0, the default, makes a group with no parent group.
    g->SetParentGroupID(parent);
    g->Save();
    return g->ID();
}

inline void Join(TApp& app, quint32 customer, quint32 group)
{
    TRef<TCustomer> c = app.Customers()->ItemByID(customer);
    app.CustomerGroups()->ItemByID(group)->AddMember(*c);
}

inline qint64 RowCount(TDatabase& db, const QString& table)
{
    // The table name is quoted as an identifier before it is spliced into the SQL text.
    return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QuoteIdentifier(table)).toLongLong();
}
