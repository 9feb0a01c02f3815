/*
 * Turns the build's list of pages into sitemap XML and a robots.txt. ShopAddress reduces the
 * merchant's address to a folder address ending with "/". Files sorts the pages, keeps one entry
 * for the home page, and writes either a single urlset or a sitemap index over numbered urlset
 * parts. UrlSet builds each urlset, using AddressOf to turn each page name into an absolute
 * address by appending it to the shop address.
 */
#include "TSitemap.h"

#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString Namespace = QStringLiteral("http://www.sitemaps.org/schemas/sitemap/0.9");

QString W3cTime(const QDateTime& time)
{
    // The time is converted to UTC first, so the fixed "+00:00" is correct: 14:30 local at UTC+2
    // is written as "…T12:30:00+00:00".
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss+00:00"));
}

// The home page is the shop's address itself; the others are files under it.
QString AddressOf(const QString& shopAddress, const QString& name)
{
    static const QRegularExpression home(QStringLiteral("^index\\.(htm|html|asp)$"), QRegularExpression::CaseInsensitiveOption);
    if (home.match(name).hasMatch())
        return shopAddress;
    // Slashes stay literal, so a name in a subfolder keeps its path, while other characters are
    // encoded: "my page.htm" becomes the shop address plus "my%20page.htm".
    return shopAddress + QString::fromUtf8(QUrl::toPercentEncoding(name, "/"));
}

QByteArray UrlSet(const QString& shopAddress, const QList<TSitemap::TPage>& pages)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(Namespace);
    xml.writeStartElement(Namespace, QStringLiteral("urlset"));
    for (const TSitemap::TPage& page : pages) {
        xml.writeStartElement(Namespace, QStringLiteral("url"));
        xml.writeTextElement(Namespace, QStringLiteral("loc"), AddressOf(shopAddress, page.name));
        // A page with no known date gets only its loc.
        if (page.changed.isValid())
            xml.writeTextElement(Namespace, QStringLiteral("lastmod"), W3cTime(page.changed));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace

QString TSitemap::ShopAddress(const QString& mainUrl)
{
    QString text = mainUrl.trimmed();
    if (text.isEmpty())
        return QString();
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("https://"));
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Rejected are other schemes such as ftp, an address with no host, and one carrying a user
    // name or password, which would otherwise be copied into every listed address.
    if (!url.isValid() || (scheme != QLatin1StringView("http") && scheme != QLatin1StringView("https")) || url.host().isEmpty()
        || !url.userInfo().isEmpty())
        return QString();
    QString path = url.path();
    // "https://shop.example/index.htm" names the shop's home page: its folder is meant.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash >= 0 && path.mid(slash + 1).contains(u'.'))
        path.truncate(slash + 1);
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path);
    // Query and fragment are dropped because page names are appended straight after the path.
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString(QUrl::FullyEncoded);
}

bool TSitemap::IsListedPage(const QString& name)
{
    // Anchored and case-insensitive: "Prod7.htm" matches, but "prod7.html" does not, and neither
    // does "category3.htm", which lacks the second number.
    static const QRegularExpression page(QStringLiteral("^(index\\.(htm|asp)|webcontent\\d+\\.(htm|asp)|category\\d+_\\d+\\.htm|prod\\d+\\.htm)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return page.match(name).hasMatch();
}

QList<QPair<QString, QByteArray>> TSitemap::Files(const QString& shopAddress, QList<TPage> pages)
{
    // A stable order, so that a sitemap of unchanged pages comes out byte for byte the same.
    std::sort(pages.begin(), pages.end(), [](const TPage& a, const TPage& b) {
        const bool homeA = a.name.startsWith(QStringLiteral("index."), Qt::CaseInsensitive);
        const bool homeB = b.name.startsWith(QStringLiteral("index."), Qt::CaseInsensitive);
        if (homeA != homeB)
            return homeA;
        return a.name < b.name;
    });
    // The home page once, whatever names hold it.
    bool homeListed = false;
    // Sorting has put the index.* names first in name order, so only the first survives: with both
    // "index.asp" and "index.htm" present, only "index.asp" is listed.
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [&homeListed](const TPage& p) {
                                   if (!p.name.startsWith(QStringLiteral("index."), Qt::CaseInsensitive))
                                       return false;
                                   const bool again = homeListed;
                                   homeListed = true;
                                   return again;
                               }),
                pages.end());

    QList<QPair<QString, QByteArray>> files;
    // One file holds at most MaxAddresses pages. 120,000 pages instead give sitemap1.xml and
    // sitemap2.xml of 50,000 each and sitemap3.xml of 20,000, all listed by the index in
    // sitemap.xml.
    if (pages.size() <= MaxAddresses) {
        files.append({QStringLiteral("sitemap.xml"), UrlSet(shopAddress, pages)});
    } else {
        QByteArray index;
        QXmlStreamWriter xml(&index);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeDefaultNamespace(Namespace);
        xml.writeStartElement(Namespace, QStringLiteral("sitemapindex"));
        QList<QPair<QString, QByteArray>> parts;
        for (qsizetype from = 0, n = 1; from < pages.size(); from += MaxAddresses, ++n) {
            const QList<TPage> part = pages.mid(from, MaxAddresses);
            const QString name = QStringLiteral("sitemap%1.xml").arg(n);
            // A part's lastmod is the newest valid date among its pages; a part with no dated page
            // gets none.
            QDateTime latest;
            for (const TPage& p : part)
                if (p.changed.isValid() && (!latest.isValid() || p.changed > latest))
                    latest = p.changed;
            xml.writeStartElement(Namespace, QStringLiteral("sitemap"));
            xml.writeTextElement(Namespace, QStringLiteral("loc"), shopAddress + name);
            if (latest.isValid())
                xml.writeTextElement(Namespace, QStringLiteral("lastmod"), W3cTime(latest));
            xml.writeEndElement();
            parts.append({name, UrlSet(shopAddress, part)});
        }
        xml.writeEndElement();
        xml.writeEndDocument();
        files.append({QStringLiteral("sitemap.xml"), index});
        files.append(parts);
    }
    // robots.txt allows everything and points at sitemap.xml, whether that file is a urlset or an
    // index.
    files.append({QStringLiteral("robots.txt"),
                  QStringLiteral("User-agent: *\nAllow: /\n\nSitemap: %1sitemap.xml\n").arg(shopAddress).toUtf8()});
    return files;
}
