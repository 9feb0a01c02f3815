#pragma once

#include "TExportTemplate.h"

class TDatabase;
class TProgress;

// The product feed a shopping search engine reads: one tab-separated line a
// product, for every product the published site shows on a page of its own.
// Each line is taken from that page as the last build wrote it (its address,
// picture, price and currency), so the feed never points a shopper at a page,
// picture or price the site does not have. Products left out are listed in
// the result with the reason.
namespace TProductFeed {

QStringList Columns();
// Raises EQuorvisError when the site was never built (5990), or its pages
// carry no web address (5991) or no currency (5992): a feed without them is
// refused whole by the engine that reads it; a feed that would hold no product
// raises 5997 with the first reasons. Cancel raises 1284.
TExportResult Make(TDatabase& store, TProgress& progress);

} // namespace TProductFeed
