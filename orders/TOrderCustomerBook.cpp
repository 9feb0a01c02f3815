#include "TOrderCustomerBook.h"

#include "TApp.h"
#include "TCustomers.h"
#include "TGlobalResourceManager.h"
#include "TDatabase.h"
#include "TDataSet.h"

namespace {

// A collection of its own over the whole address book: the shared one may be
// filtered on a group, and a customer it does not show must still be found.
TRef<TCustomers> AllCustomers(const std::shared_ptr<TDatabase>& database)
{
    return TRef<TCustomers>(new TCustomers(std::make_shared<TTable>(database, QStringLiteral("Customers"))));
}

class TStoreCustomerBook : public TOrderCustomerBook
{
public:
    explicit TStoreCustomerBook(TApp& app)
        : m_app(app)
    {
    }

    void AddOrUpdate(const TOrderContact& contact) override
    {
        // Opened afresh for every order, so that a customer added by an
        // order whose transaction was rolled back is never looked for again.
        const std::shared_ptr<TDatabase>& database = m_app.DatabasePtr();
        if (!database)
            throw EQuorvisError(LangStr(5000));
        TRef<TCustomers> customers = AllCustomers(database);
        TRef<TCustomer> customer = customers->FindByEmailAddress(contact.emailAddress);
        if (!customer)
            customer = customers->NewCustomer();
        customer->SetName(contact.name);
        customer->SetEmailAddress(contact.emailAddress);
        customer->SetPhone(contact.phone);
        customer->SetFax(contact.fax);
        customer->SetAddress1(contact.address1);
        customer->SetAddress2(contact.address2);
        customer->SetCity(contact.city);
        customer->SetState(contact.state);
        customer->SetPostCode(contact.postCode);
        customer->SetCountry(contact.country);
        customer->Save();
    }

private:
    TApp& m_app;
};

} // namespace

std::unique_ptr<TOrderCustomerBook> TOrderCustomerBook::OfStore(TApp& app)
{
    return std::make_unique<TStoreCustomerBook>(app);
}

quint32 TOrderCustomerBook::CustomerWithAddress(const std::shared_ptr<TDatabase>& database, const QString& address)
{
    if (!database || address.isEmpty())
        return 0;
    TRef<TCustomer> customer = AllCustomers(database)->FindByEmailAddress(address);
    return customer ? customer->ID() : 0;
}
