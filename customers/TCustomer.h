#pragma once

#include "TCollection.h"
#include "TRecordDeclaration.h"

class TCustomerGroups;

// One customer of the shop's address book: a row of "Customers". A customer
// may belong to any number of customer groups.
class TCustomer : public TRecord<TCustomer>
{
public:
    explicit TCustomer(std::shared_ptr<TDataSet> table);
    ~TCustomer() override;

    quint32 ID() const { return Read(Cols().ID); }
    QString Name() const { return Read(Cols().Name); }
    void SetName(const QString& value) { Write(Cols().Name, value); }
    QString EmailAddress() const { return Read(Cols().EmailAddress); }
    void SetEmailAddress(const QString& value) { Write(Cols().EmailAddress, value); }
    QString Address1() const { return Read(Cols().Address1); }
    void SetAddress1(const QString& value) { Write(Cols().Address1, value); }
    QString Address2() const { return Read(Cols().Address2); }
    void SetAddress2(const QString& value) { Write(Cols().Address2, value); }
    QString City() const { return Read(Cols().City); }
    void SetCity(const QString& value) { Write(Cols().City, value); }
    QString State() const { return Read(Cols().State); }
    void SetState(const QString& value) { Write(Cols().State, value); }
    QString PostCode() const { return Read(Cols().PostCode); }
    void SetPostCode(const QString& value) { Write(Cols().PostCode, value); }
    QString Country() const { return Read(Cols().Country); }
    void SetCountry(const QString& value) { Write(Cols().Country, value); }
    QString Phone() const { return Read(Cols().Phone); }
    void SetPhone(const QString& value) { Write(Cols().Phone, value); }
    QString Fax() const { return Read(Cols().Fax); }
    void SetFax(const QString& value) { Write(Cols().Fax, value); }
    QString Mobile() const { return Read(Cols().Mobile); }
    void SetMobile(const QString& value) { Write(Cols().Mobile, value); }
    QString WebPage() const { return Read(Cols().WebPage); }
    void SetWebPage(const QString& value) { Write(Cols().WebPage, value); }
    QString Note() const { return Read(Cols().Note); }
    void SetNote(const QString& value) { Write(Cols().Note, value); }
    // The customer's account number on the secure server, 0 when it has none.
    quint32 ServerID() const { return Read(Cols().ServerID); }
    void SetServerID(qint64 value) { Write(Cols().ServerID, value); }

    // The groups the customer belongs to. Made on first request and kept by
    // the customer; a caller that wants them as they are now calls Refresh.
    TRef<TCustomerGroups> Groups();

    // Deletes the customer with all its group memberships, in one transaction.
    // The item is stale afterwards.
    void Delete();

    // The declared columns and properties, in their order.
    struct Columns : TRecordDeclaration
    {
        Columns() : TRecordDeclaration("TCustomer", "Customers") {}
        TColumn<quint32> ID{this, "ID", "CustomerID", P::Unsigned, ReadOnly | Export};
        TColumn<QString> Name{this, "Name", "CustomerName", P::String, Both | Required};
        TColumn<QString> EmailAddress{this, "EmailAddress", "EmailAddress", P::String, Both};
        TColumn<QString> Address1{this, "Address1", "Address1", P::String, Both};
        TColumn<QString> Address2{this, "Address2", "Address2", P::String, Both};
        TColumn<QString> City{this, "City", "City", P::String, Both};
        TColumn<QString> State{this, "State", "ProvinceState", P::String, Both};
        TColumn<QString> PostCode{this, "PostCode", "PostCode", P::String, Both};
        TColumn<QString> Country{this, "Country", "Country", P::String, Both};
        TColumn<QString> Phone{this, "Phone", "PhoneNumber", P::String, Both};
        TColumn<QString> Fax{this, "Fax", "FaxNumber", P::String, Both};
        TColumn<QString> Mobile{this, "Mobile", "MobileNumber", P::String, Both};
        TColumn<QString> WebPage{this, "WebPage", "WebPage", P::String, Both};
        TColumn<QString> Note{this, "Note", "Comments", P::String, Both};
        TColumn<quint32> ServerID{this, "ServerID", "ServerID", P::Unsigned};
        TPublished GroupsProperty{this, "Groups", &TCustomer::GroupsCollection};
    };
    static const Columns& Cols();

private:
    TRef<TCollection> GroupsCollection();

    TRef<TCustomerGroups> m_groups;
};
