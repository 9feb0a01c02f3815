#pragma once

#include "TOrderFigures.h"

#include <QString>

class TOrder;

// The printed order: an HTML page filled from the report's template, with
// every text that came from the shopper escaped for its place.
namespace TOrderReport {

// The template, with its "<#Tag>" placeholders.
QString Template();
// The picture at the top right: the language library's print logo.
QString LogoUrl();
QString Html(TOrder& order, const QString& merchantName, const TOrderFigures& figures = TOrderFigures(),
             const QString& logoUrl = LogoUrl());

} // namespace TOrderReport
