#pragma once

#include <QString>

// A website folder holding a large made-up shop, for the benchmarks: N
// products in M categories on two levels (a tenth of them, at least one, at the
// top, the rest spread under them), each product with its own picture and
// thumbnail, a price, a tax and a sentence of description, one extra home
// page, detail pages and search on. Made with plain SQL in one transaction so
// that making it takes seconds, not the time being measured.
struct TSyntheticStore
{
    int products = 10000;
    int categories = 500;
    // Pixels on a side of each product's picture (its thumbnail is half).
    int pictureSize = 96;

    // Creates the website folder (the store file, Images/, HTML/) and
    // returns it; stops the program with a message on any failure.
    QString Make(const QString& folder) const;

    // Which category a product is in (1-based numbers both).
    int CategoryOf(int product) const;
    // The products of one category, in their order.
    QList<int> ProductsOf(int category) const;
    // Categories are numbered 1..M; the first tenth are at the top level.
    int TopLevelCount() const;
    static QString ProductName(int product);
    static QString Description(int product);
    // The price in cents.
    static qint64 PriceCents(int product);
};
