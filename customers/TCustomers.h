#pragma once

#include "TCollection.h"
#include "TCustomer.h"

// Customers: the whole address book (the application object's shared
// collection) or the members of one group.
class TCustomers : public TCollectionOf<TCustomer>
{
public:
    using TCollectionOf::TCollectionOf;

    // A new customer numbered after the highest one (and recorded in
    // "CustomersGen" when saved), in insert state; the caller sets it and saves.
    TRef<TCustomer> NewCustomer();
    // The customer whose name and post code both equal these, letter case
    // ignored; no customer when none does.
    TRef<TCustomer> FindByNameAndPostCode(const QString& name, const QString& postCode);
    // The first customer whose e-mail address is exactly this one, letter
    // case included; no customer for an empty address, which says nothing
    // about who someone is.
    TRef<TCustomer> FindByEmailAddress(const QString& address);

protected:
    QString IdColumn() const override { return QStringLiteral("CustomerID"); }
};
