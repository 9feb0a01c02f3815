/*
 * Turns the freight editor's texts for a new range into a range entry, checking each number in
 * field order and stopping at the first bad one.
 */
#include "TFreightEntry.h"

#include "TFreightModes.h"

namespace TFreightEntry {

TFreightRangeEntry Read(quint32 mode, const TFreightEntryTexts& t, const TTypedNumbers& numbers)
{
    TFreightRangeEntry entry;
    entry.mode = mode;
    entry.lower = numbers.RequireNonNegative(t.lower, t.lowerCaption);
    entry.upper = numbers.RequireNonNegative(t.upper, t.upperCaption);
    // A percentage mode fills only the percentages and any other mode fills only the charges, so
    // the other array is left untouched.
    const bool percentages = TFreightModes::RangeKind(int(mode)) == TFreightRangeKind::Percentage;
    for (size_t i = 0; i < t.values.size(); ++i) {
        if (percentages)
            entry.percentages[i] = numbers.RequireNonNegative(t.values[i], t.valueCaptions[i]);
        else
            entry.charges[i] = numbers.RequireNonNegativeMoney(t.values[i], t.valueCaptions[i]);
    }
    return entry;
}

} // namespace TFreightEntry
