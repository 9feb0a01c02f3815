#pragma once

#include "TFreightRanges.h"
#include "TTypedNumbers.h"

#include <QString>

#include <array>

// The texts of the freight editor's entry fields for a new range, with the
// captions of their fields (for the messages).
struct TFreightEntryTexts
{
    QString lower;
    QString upper;
    std::array<QString, 3> values; // local, domestic, international
    QString lowerCaption;
    QString upperCaption;
    std::array<QString, 3> valueCaptions;
};

namespace TFreightEntry {

// Reads the texts as a range of the mode: the bounds as decimal numbers, the
// charges as money rounded to four decimals (modes 1 and 3), the percentages
// as decimal numbers (mode 5). The first text that is not a number, or that
// is a number below zero, raises EQuorvisError naming its field; nothing is
// read further. The range rules (TFreightRanges::CheckNewRange) come after.
TFreightRangeEntry Read(quint32 mode, const TFreightEntryTexts& texts, const TTypedNumbers& numbers = TTypedNumbers());

} // namespace TFreightEntry
