#pragma once

#include <QString>

#include <memory>

class TApp;
class TDatabase;

// Who placed an order, as the order document names them.
struct TOrderContact
{
    QString name;
    QString emailAddress;
    QString phone;
    QString fax;
    QString address1;
    QString address2;
    QString city;
    QString state;
    QString postCode;
    QString country;
};

// The address book as the order download uses it: every stored order's
// customer is added, or updated when one with exactly that e-mail address is
// there already. Called inside the order's transaction, so that the order
// and its customer are stored together or not at all; a failure raises.
class TOrderCustomerBook
{
public:
    virtual ~TOrderCustomerBook() = default;
    virtual void AddOrUpdate(const TOrderContact& contact) = 0;

    // The customers (TCustomers) of the store the application object has
    // open, as the windows and quorvis-cli download into it.
    static std::unique_ptr<TOrderCustomerBook> OfStore(TApp& app);

    // The customer whose e-mail address is exactly this one (letter case
    // included), 0 when there is none or the address is empty.
    static quint32 CustomerWithAddress(const std::shared_ptr<TDatabase>& database, const QString& address);
};
