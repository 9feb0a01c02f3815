/*
 * Loads the enabled products, each joined with its tax rates, into catalogue entries, one per row,
 * in product order.
 */
#include "TCatalogueEntry.h"

#include "TDataSet.h"
#include "TDatabase.h"

QList<TCatalogueEntry> TCatalogueEntry::OnSale(const std::shared_ptr<TDatabase>& store)
{
    QList<TCatalogueEntry> entries;
    // The LEFT JOIN keeps a product whose tax row is gone, with null rates. Ordering by the ID
    // cast to a number puts "2" before "10", and the text comparison breaks ties between IDs of
    // equal numeric value.
    TQuery query(store, QStringLiteral("SELECT p.ProductID, p.ProductCode, p.ProductName, p.Cost, p.PerUnitWeight, "
                                       "t.TaxPercentage AS DomesticRate, t.International AS InternationalRate FROM Products p "
                                       "LEFT JOIN Taxes t ON t.TaxID = p.CostExTax "
                                       "WHERE p.Enabled = 1 ORDER BY CAST(p.ProductID AS INTEGER), p.ProductID"));
    query.Open();
    for (query.First(); !query.Eof(); query.Next()) {
        TCatalogueEntry entry;
        // Only the ID is trimmed of surrounding spaces; code and name are kept as stored.
        entry.id = query.Field(QStringLiteral("ProductID")).AsString().trimmed();
        entry.code = query.Field(QStringLiteral("ProductCode")).AsString();
        entry.name = query.Field(QStringLiteral("ProductName")).AsString();
        entry.price = query.Field(QStringLiteral("Cost")).AsCurrency();
        entry.weight = query.Field(QStringLiteral("PerUnitWeight")).AsFloat();
        entry.domesticPercent = query.Field(QStringLiteral("DomesticRate")).AsFloat();
        entry.internationalPercent = query.Field(QStringLiteral("InternationalRate")).AsFloat();
        entries.append(entry);
    }
    return entries;
}
