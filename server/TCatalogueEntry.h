#pragma once

#include "TMoney.h"

#include <QList>
#include <QString>

#include <memory>

class TDatabase;

// A product as the secure server prices it: what the shop's pages sell it
// for, before tax, with the rates of its tax in per cent and its weight.
struct TCatalogueEntry
{
    QString id;
    QString code;
    QString name;
    TMoney price;
    double domesticPercent = 0;
    double internationalPercent = 0;
    double weight = 0;

    // Every product the site shows, lowest number first. A product whose tax
    // is gone is sold without tax, as its pages show it.
    static QList<TCatalogueEntry> OnSale(const std::shared_ptr<TDatabase>& store);
};
