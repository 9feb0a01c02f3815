/*
 * Builds a tab-separated product feed from the enabled products and the detail pages that the last
 * site build wrote. For each product with a page, it reads the page file from the site folder and
 * takes the JSON-LD data the page carries. From that data it writes one line: id, name,
 * description, offer address, image, price with currency and sku, with the merchant's name as
 * brand. Products without a detail page, page file or image are listed in the result's skipped
 * list with a reason, while a page lacking an address or currency refuses the whole feed. Progress
 * advances per product and is closed by a guard even when an error is thrown.
 */
#include "TProductFeed.h"

#include "EQuorvisError.h"
#include "TCatalogueTags.h"
#include "TCodePage.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TProgress.h"
#include "TSiteBuild.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// A cell of the feed: one line of plain text, as the feed's format allows.
QString Cell(QString text)
{
    // Tags are removed first, and simplified() then turns tabs and newlines into single spaces, so
    // a cell never breaks the feed's tab-separated line.
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    text.remove(markup);
    return text.simplified();
}

// The product's structured data, as its page carries it for search engines.
QJsonObject PageData(const QString& page)
{
    // Non-greedy, so only the first JSON-LD script is taken; DotMatchesEverything lets its JSON
    // span lines. No script or invalid JSON gives an empty object, whose missing address then
    // raises 5991.
    static const QRegularExpression script(QStringLiteral("<script type=\"application/ld\\+json\">(.*?)</script>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = script.match(page);
    if (!match.hasMatch())
        return {};
    return QJsonDocument::fromJson(match.captured(1).toUtf8()).object();
}

} // namespace

QStringList TProductFeed::Columns()
{
    // Kept in the same order as the fields each line joins below.
    return {QStringLiteral("id"),           QStringLiteral("title"), QStringLiteral("description"),
            QStringLiteral("link"),         QStringLiteral("image_link"), QStringLiteral("availability"),
            QStringLiteral("price"),        QStringLiteral("brand"), QStringLiteral("mpn")};
}

TExportResult TProductFeed::Make(TDatabase& store, TProgress& progress)
{
    const QString site = TSiteBuild::OutputFolderFor(store.Folder());
    TExportResult result;
    result.file = std::make_shared<TExportFile>(TExportFile::Layout::Feed, TCodePage::Utf8);
    result.file->Append(Columns().join(u'\t'));

    // The read transaction covers the settings queries and the product query.
    TReadTransaction read(store);
    const QString brand = Cell(store.Scalar(QStringLiteral("SELECT MerchantName FROM MerchantSettings LIMIT 1")).toString());
    // When the setting is off or null, every product is skipped with 5993, and the feed then fails
    // with 5997.
    const bool detailPages = store.Scalar(QStringLiteral("SELECT IFNULL(CreateDetPg, 0) FROM MerchantSettings LIMIT 1")).toBool();
    struct TProductRow
    {
        qint64 id;
        QString name;
        bool detailPage;
    };
    QList<TProductRow> products;
    {
        // Ordered by numeric category, then by "Order", then by id; a null DetPage counts as
        // having a page.
        TStatement s(store, QStringLiteral("SELECT ProductID, ProductName, IFNULL(DetPage, 1) FROM Products "
                                           "WHERE IFNULL(Enabled, 0) <> 0 ORDER BY CAST(CategoryID AS INTEGER), \"Order\", ProductID"));
        while (s.Step())
            products.append({s.Int64(0), s.Value(1).toString(), s.Value(2).toBool()});
    }

    progress.Start(LangStr(1285), int(products.size()), true);
    // The guard's destructor calls Finish when the loop returns or throws.
    struct TFinish
    {
        TProgress& progress;
        ~TFinish() { progress.Finish(); }
    } finish{progress};

    int pagesFound = 0;
    for (qsizetype i = 0; i < products.size(); ++i) {
        if (progress.Cancelled())
            throw EQuorvisError(LangStr(1284));
        progress.SetPosition(int(i + 1));
        const TProductRow& product = products.at(i);
        const QString label = Cell(product.name);
        // Products are skipped when the site makes no detail pages or the product has none.
        if (!detailPages || !product.detailPage) {
            result.skipped.append(LangStr(5993).arg(label));
            continue;
        }
        QFile file(site + TCatalogueTags::DetailFileName(QString::number(product.id)));
        if (!file.open(QIODevice::ReadOnly)) {
            result.skipped.append(LangStr(5994).arg(label));
            continue;
        }
        // Only pages actually opened are counted, so that a site never built can be told apart
        // from products without pages.
        ++pagesFound;
        const QJsonObject data = PageData(QString::fromUtf8(file.readAll()));
        const QJsonObject offer = data.value(QStringLiteral("offers")).toObject();
        const QString link = offer.value(QStringLiteral("url")).toString();
        const QString currency = offer.value(QStringLiteral("priceCurrency")).toString();
        // A missing address or currency refuses the whole feed and not just this product.
        if (link.isEmpty())
            throw EQuorvisError(LangStr(5991));
        if (currency.isEmpty())
            throw EQuorvisError(LangStr(5992));
        const QString image = data.value(QStringLiteral("image")).toString();
        if (image.isEmpty()) {
            result.skipped.append(LangStr(5995).arg(label));
            continue;
        }
        const QString title = Cell(data.value(QStringLiteral("name")).toString());
        QString description = Cell(data.value(QStringLiteral("description")).toString());
        if (description.isEmpty())
            description = title;
        // Availability is always "in_stock". The price is the offer's price text, a space and the
        // currency, e.g. "19.99 EUR", and it is not passed through Cell.
        result.file->Append(QStringList{QString::number(product.id), title, description, Cell(link), Cell(image),
                                        QStringLiteral("in_stock"),
                                        offer.value(QStringLiteral("price")).toString() + u' ' + currency, brand,
                                        Cell(data.value(QStringLiteral("sku")).toString())}
                                .join(u'\t'),
                            label);
        ++result.records;
    }
    // Detail pages are enabled and products exist, but no page file opened: message 5990.
    if (pagesFound == 0 && !products.isEmpty() && detailPages)
        throw EQuorvisError(LangStr(5990));
    // A feed of headings alone would be refused by the engine that reads it.
    if (result.records == 0)
        throw EQuorvisError((QStringList{LangStr(5997)} + result.skipped.mid(0, 5)).join(u'\n'));
    return result;
}
