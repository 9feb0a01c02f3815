#pragma once

#include "TMoney.h"
#include "TRecordDeclaration.h"

#include <optional>

// One line of an order: a row of "CustomerOrderProducts". Lines arrive with
// the order from the secure server and are never edited by hand.
class TOrderProduct : public TRecord<TOrderProduct>
{
public:
    using TRecord::TRecord;

    // The order's number as the line's column holds it (decimal digits).
    QString OrderNumber() const { return Read(Cols().OrderNumber); }
    QString ProductCode() const { return Read(Cols().ProductCode); }
    void SetProductCode(const QString& value) { Write(Cols().ProductCode, value); }
    QString Product() const { return Read(Cols().Product); }
    void SetProduct(const QString& value) { Write(Cols().Product, value); }
    quint32 Quantity() const { return Read(Cols().Quantity); }
    void SetQuantity(qint64 value) { Write(Cols().Quantity, value); }
    // The unit price without tax.
    TMoney UnitPrice() const { return Read(Cols().UnitPrice); }
    void SetUnitPrice(TMoney value) { Write(Cols().UnitPrice, value); }
    // A fraction: 0.1 is 10 per cent.
    double TaxRate() const { return Read(Cols().TaxRate); }
    void SetTaxRate(double value) { Write(Cols().TaxRate, value); }
    // Nothing when the stored rate is no number (a damaged or foreign store).
    std::optional<double> ReadableTaxRate() const;
    // The unit price with its tax, rounded to the currency's four decimals.
    TMoney IncTaxPrice() const;
    // The shopper's choices for the product's custom fields.
    QString CustomFields() const { return Read(Cols().CustomFields); }
    void SetCustomFields(const QString& value) { Write(Cols().CustomFields, value); }

    // Set once, by the order's line collection when it adds the line.
    void SetOrderNumber(quint32 number) { Write(Cols().OrderNumber, QString::number(number)); }

    // The declared columns and properties, in the order the export lists them.
    struct Columns : TRecordDeclaration
    {
        Columns() : TRecordDeclaration("TOrderProduct", "CustomerOrderProducts") {}
        TColumn<QString> OrderNumber{this, "OrderNumber", "OrderNumber", P::String, ReadOnly | Export};
        TColumn<QString> ProductCode{this, "ProductCode", "ProductCode", P::String, Export};
        TColumn<QString> Product{this, "Product", "Product", P::String, Export};
        TColumn<quint32> Quantity{this, "Quantity", "Quantity", P::Unsigned, Export};
        TColumn<TMoney> UnitPrice{this, "UnitPrice", "UnitPriceExTax", P::Currency, Export};
        TColumn<double> TaxRate{this, "TaxRate", "TaxRate", P::Float, Export};
        TPublished IncTaxPriceProperty{this, "IncTaxPrice", nullptr, P::Currency, &TOrderProduct::IncTaxPrice, Export};
        TColumn<QString> CustomFields{this, "CustomFields", "CustomFields", P::String, Export};
    };
    static const Columns& Cols();
};
