/*
 * Reads a line's tax rate without letting the read error escape, and derives the unit price with
 * tax from that rate.
 */
#include "TOrderProduct.h"

#include "TOrderFigures.h"

std::optional<double> TOrderProduct::ReadableTaxRate() const
{
    try {
        return TaxRate();
    } catch (const EQuorvisError&) {
        return std::nullopt;
    }
}

TMoney TOrderProduct::IncTaxPrice() const
{
    // An unreadable rate counts as 0, giving the price without tax.
    return TOrderFigures::WithTax(UnitPrice(), ReadableTaxRate().value_or(0.0));
}

const TOrderProduct::Columns& TOrderProduct::Cols()
{
    static const Columns columns;
    return columns;
}
