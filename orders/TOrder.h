#pragma once

#include "TMoney.h"
#include "TOrderProducts.h"
#include "TOrderProperties.h"
#include "TRecordDeclaration.h"

#include <QDateTime>

// What an order's Locality holds.
namespace OrderLocality {
inline constexpr quint32 Local = 1;
inline constexpr quint32 Domestic = 2;
inline constexpr quint32 International = 3;
} // namespace OrderLocality

// What an order's Status holds: only the merchant moves it.
namespace OrderStatus {
inline constexpr quint32 Incomplete = 0;
inline constexpr quint32 Completed = 1;
} // namespace OrderStatus

// One order a shopper placed on the secure server: a row of
// "CustomerOrders", with its lines and its payment details. Orders arrive
// only through the download; the merchant sets their status, prints,
// exports and deletes them.
class TOrder : public TRecord<TOrder>
{
public:
    explicit TOrder(std::shared_ptr<TDataSet> table);
    ~TOrder() override;

    // The server's order number; 0 when the column holds no number.
    quint32 ID() const;
    // Refuses a number outside 1 to 4294967295 (language string 5008).
    void SetID(qint64 number);
    QDateTime Date() const { return Read(Cols().Date); }
    void SetDate(const QDateTime& value) { Write(Cols().Date, value); }
    quint32 Status() const { return Read(Cols().Status); }
    void SetStatus(qint64 value) { Write(Cols().Status, value); }
    quint32 Locality() const { return Read(Cols().Locality); }
    void SetLocality(qint64 value) { Write(Cols().Locality, value); }
    QString CustomerName() const { return Read(Cols().CustomerName); }
    void SetCustomerName(const QString& value) { Write(Cols().CustomerName, value); }
    QString EmailAddress() const { return Read(Cols().EmailAddress); }
    void SetEmailAddress(const QString& value) { Write(Cols().EmailAddress, value); }
    QString Phone() const { return Read(Cols().Phone); }
    void SetPhone(const QString& value) { Write(Cols().Phone, value); }
    QString Fax() const { return Read(Cols().Fax); }
    void SetFax(const QString& value) { Write(Cols().Fax, value); }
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
    TMoney SubTotal() const { return Read(Cols().SubTotal); }
    void SetSubTotal(TMoney value) { Write(Cols().SubTotal, value); }
    TMoney Freight() const { return Read(Cols().Freight); }
    void SetFreight(TMoney value) { Write(Cols().Freight, value); }
    // The tax included in the total.
    TMoney Tax() const { return Read(Cols().Tax); }
    void SetTax(TMoney value) { Write(Cols().Tax, value); }
    // The promotion's discount.
    TMoney Promotion() const { return Read(Cols().Promotion); }
    void SetPromotion(TMoney value) { Write(Cols().Promotion, value); }
    TMoney Total() const { return Read(Cols().Total); }
    void SetTotal(TMoney value) { Write(Cols().Total, value); }
    // The customer's additional instructions.
    QString Instructions() const { return Read(Cols().Instructions); }
    void SetInstructions(const QString& value) { Write(Cols().Instructions, value); }
    // Set by the order export.
    quint32 Exported() const { return Read(Cols().Exported); }
    void SetExported(qint64 value) { Write(Cols().Exported, value); }

    // The order's lines and payment details, each made on first request and
    // kept by the order; a caller that wants them as they are now calls Refresh.
    TRef<TOrderProducts> Products();
    TRef<TOrderProperties> Properties();

    // Deletes the order with its lines and payment details, in one
    // transaction. The item is stale afterwards.
    void Delete();

    // The declared columns and properties, in their order; the export lists
    // the first nineteen.
    struct Columns : TRecordDeclaration
    {
        Columns() : TRecordDeclaration("TOrder", "CustomerOrders") {}
        TPublished IDProperty{this, "ID", "OrderNumber", P::Unsigned, &TOrder::ID, &TOrder::SetID, Export};
        TColumn<QDateTime> Date{this, "Date", "DateAndTime", P::DateTime, Export};
        TColumn<quint32> Status{this, "Status", "OrderStatus", P::Unsigned, Export};
        TColumn<quint32> Locality{this, "Locality", "Locality", P::Unsigned, Export};
        TColumn<QString> CustomerName{this, "CustomerName", "CustomerName", P::String, Export};
        TColumn<QString> EmailAddress{this, "EmailAddress", "CustomerEmail", P::String, Export};
        TColumn<QString> Phone{this, "Phone", "PhoneNumber", P::String, Export};
        TColumn<QString> Fax{this, "Fax", "FaxNumber", P::String, Export};
        TColumn<QString> Address1{this, "Address1", "CustomerAddress1", P::String, Export};
        TColumn<QString> Address2{this, "Address2", "CustomerAddress2", P::String, Export};
        TColumn<QString> City{this, "City", "City", P::String, Export};
        TColumn<QString> State{this, "State", "Province", P::String, Export};
        TColumn<QString> PostCode{this, "PostCode", "PostCode", P::String, Export};
        TColumn<QString> Country{this, "Country", "Country", P::String, Export};
        TColumn<TMoney> SubTotal{this, "SubTotal", "SubTotal", P::Currency, Export};
        TColumn<TMoney> Freight{this, "Freight", "Freight", P::Currency, Export};
        TColumn<TMoney> Tax{this, "Tax", "TaxTotal", P::Currency, Export};
        TColumn<TMoney> Promotion{this, "Promotion", "PromotionTotal", P::Currency, Export};
        TColumn<TMoney> Total{this, "Total", "Total", P::Currency, Export};
        TColumn<QString> Instructions{this, "Instructions", "Instructions", P::String};
        TPublished ProductsProperty{this, "Products", &TOrder::Products};
        TPublished PropertiesProperty{this, "Properties", &TOrder::Properties};
        TColumn<quint32> Exported{this, "Exported", "Exported", P::Unsigned};
    };
    static const Columns& Cols();

private:
    TRef<TOrderProducts> m_products;
    TRef<TOrderProperties> m_properties;
};
