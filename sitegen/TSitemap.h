#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// The shop's pages as search engines are told of them: sitemap.xml (split
// into sitemap files of at most 50,000 addresses under a sitemap index when
// the shop is larger) and robots.txt naming it, every address absolute under
// the merchant's web address.
namespace TSitemap {

constexpr int MaxAddresses = 50000;

struct TPage
{
    QString name;       // the file in the site's folder: "prod12.htm"
    QDateTime changed;  // when its file last changed
};

// The address of the shop's home folder from the merchant's web address
// ("https://shop.example/" from "shop.example" or "https://shop.example/index.htm"),
// ending with "/"; empty when it names no http or https address.
QString ShopAddress(const QString& mainUrl);

// Whether the build's file is a page the sitemap lists: the home page (under
// the first of its names only), the extra pages and the category and product
// pages; not the cart, the search page or anything else.
bool IsListedPage(const QString& name);

// The files to write (name and contents), sitemap.xml first, robots.txt last.
QList<QPair<QString, QByteArray>> Files(const QString& shopAddress, QList<TPage> pages);

} // namespace TSitemap
