/*
 * Adds record creation and lookups to the customer collection. Each lookup returns an empty
 * reference when no customer matches.
 */
#include "TCustomers.h"

#include "TIdentifiers.h"

TRef<TCustomer> TCustomers::NewCustomer()
{
    return StaticRefCast<TCustomer>(NewRecordBase(IdentifierKinds::Customers));
}

TRef<TCustomer> TCustomers::FindByNameAndPostCode(const QString& name, const QString& postCode)
{
    return StaticRefCast<TCustomer>(
        FindBase({QStringLiteral("CustomerName"), QStringLiteral("PostCode")}, {name, postCode}));
}

TRef<TCustomer> TCustomers::FindByEmailAddress(const QString& address)
{
    // An empty address, a missing data set or a failed Locate each return no customer. Otherwise
    // the customer is the current item, where Locate left it.
    if (address.isEmpty() || !DataSet() || !DataSet()->Locate(QStringLiteral("EmailAddress"), address))
        return TRef<TCustomer>();
    return CurrentItem();
}
