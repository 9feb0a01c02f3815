/*
 * Answers the product and category tags of the site's templates: the constructor registers each
 * tag with the producer's tag registry, and each answer reads the category, product, custom field
 * or file held here at that moment. SetCategory picks a category and opens its enabled products.
 * ProductList then walks them page by page: it fills the brief style's numbered slots, one product
 * per slot of a row, writes each product's detail page and search entry when the merchant asks for
 * them, and leaves m_nextProduct where the next page starts. Product tags (pictures, prices,
 * taxes, forms) read m_product, so their answers depend on SetProduct running before Produce.
 * Pictures, description images and files are copied through the producer's output as pages name
 * them. Taxes and category lists are cached until ClearCaches, and TEntered guards stop templates
 * that name their own tag from recursing.
 */
#include "TCatalogueTags.h"

#include "TCategory.h"
#include "TDataSet.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TPageText.h"
#include "TPaths.h"
#include "TProduct.h"
#include "TSiteOutput.h"
#include "TSitemap.h"
#include "TTheme.h"
#include "TdmSiteProducer.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Marks a tag as being answered for as long as it lives; false when the tag
// was already being answered. A table or template that names the tag filling
// it would otherwise be filled again without end.
class TEntered
{
public:
    // m_entered is true only for the guard that found the flag clear; the flag is set either way,
    // so an inner guard sees it set and reports false.
    explicit TEntered(bool& flag) : m_flag(flag), m_entered(!flag) { m_flag = true; }
    // Only the outermost guard clears the flag, so a nested, refused call ending does not reopen
    // the tag while the outer call still runs.
    ~TEntered()
    {
        if (m_entered)
            m_flag = false;
    }
    // A copy holding m_entered as well would clear the flag when it died, while the original's
    // call was still running.
    TEntered(const TEntered&) = delete;
    TEntered& operator=(const TEntered&) = delete;
    explicit operator bool() const { return m_entered; }

private:
    bool& m_flag;
    bool m_entered;
};

QString H(const QString& text)
{
    return TdmSiteProducer::HtmlText(text);
}

// "%f": two decimals. Always "." whatever the user's locale: these values go
// into hidden fields and the cart script, which read them as numbers.
QString Fixed(qint64 units)
{
    return TMoney::FromUnits(units).Format(2);
}

// Weights take the same two-decimal form as prices; QString::number applies no locale, so the
// separator is always '.'.
QString FixedNumber(double value)
{
    return QString::number(value, 'f', 2);
}

// A rate per cent as the cart reads it: 10 is "0.1".
QString Fraction(double percent)
{
    // 'g' with 12 significant digits drops floating-point noise and trailing zeros: 12.5 gives
    // "0.125" and 10 gives "0.1".
    return QString::number(percent / 100.0, 'g', 12);
}

// Splits on CRLF, CR or LF alike and drops only trailing empty lines: "Red\r\nBlue\n\n" gives Red
// and Blue, while an empty line between values stays and becomes an empty option; empty text gives
// no lines.
QStringList Lines(const QString& text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A row of a category list as its slots are filled: the brief style's own
// text, which the later slots still fill, and what tags gave, which is never
// read as a template again (a product named "#productname3#" stays so).
struct TRowPiece
{
    // For an unproduced piece this may still hold the markers and "#TagN#" names of later slots.
    QString text;
    // Set for a tag's answer; ExpandSlot, RowTemplateContains and RemoveRowSlots all pass over
    // such pieces.
    bool produced = false;
};
using TRow = QList<TRowPiece>;

// `what` begins with a character that has no other case ("#BuyBtn2#"): it
// is found by that, and compared in any case from there. Qt's own search in
// any case folds every character of the row, for every product of a list.
bool RowTemplateContains(const TRow& row, const QString& what)
{
    // `what` must not be empty. Each occurrence of its first character is tried with a
    // case-insensitive prefix compare, so "#buybtn2#" in the row matches "#BuyBtn2#".
    const QChar first = what.front();
    return std::any_of(row.cbegin(), row.cend(), [&](const TRowPiece& p) {
        if (p.produced)
            return false;
        const QStringView text(p.text);
        for (qsizetype at = text.indexOf(first); at >= 0; at = text.indexOf(first, at + 1))
            if (text.mid(at).startsWith(what, Qt::CaseInsensitive))
                return true;
        return false;
    });
}

// Every slot from `from` on removed from the row's own text, markers and
// all: a marker inside a product's text marks nothing.
void RemoveRowSlots(TRow& row, int from)
{
    // Runs from `from` up to 9 and stops at the first number whose start marker is in no
    // unproduced piece, so a slot after such a gap is left as it is.
    for (int n = from; n <= 9; ++n) {
        const QString startMarker = QStringLiteral("~#%1").arg(n);
        const QString endMarker = QStringLiteral("~#/%1").arg(n);
        qsizetype si = -1, sp = -1;
        for (qsizetype i = 0; i < row.size() && si < 0; ++i)
            if (!row[i].produced && (sp = row[i].text.indexOf(startMarker)) >= 0)
                si = i;
        if (si < 0)
            break;
        qsizetype ei = -1, ep = -1;
        // The end marker is looked for after the start marker in the same piece, then from the
        // beginning of each later unproduced piece.
        for (qsizetype i = si; i < row.size() && ei < 0; ++i)
            if (!row[i].produced && (ep = row[i].text.indexOf(endMarker, i == si ? sp : 0)) >= 0)
                ei = i;
        if (ei < 0) {
            // A slot without its end marker loses only its start marker.
            row[si].text.remove(sp, startMarker.size());
        } else if (ei == si) {
            // Start and end in one piece: the span from "~#n" through "~#/n" goes, and the text on
            // either side stays.
            row[si].text.remove(sp, ep + endMarker.size() - sp);
        } else {
            // Across pieces, the start piece keeps what precedes its marker and the end piece
            // keeps what follows its marker. Every piece between them is erased, produced answers
            // included.
            row[si].text.truncate(sp);
            row[ei].text.remove(0, ep + endMarker.size());
            row.erase(row.begin() + si + 1, row.begin() + ei);
        }
    }
}

// The only tags a numbered slot may name as "#TagN#". ExpandSlot rewrites these in this spelling
// and leaves any other "#NameN#" untouched.
const char* const SlotTags[] = {"LargeImage", "BuyBtn", "InfoBtn", "DetailedDescription", "DomPrice", "IntPrice",
                                "TaxInfo", "IntTaxInfo", "Form", "hiddenfields", "productname", "customfields"};

} // namespace

// The registered answers capture this object, so each tag reads its current product, category and
// state at the time it is filled.
TCatalogueTags::TCatalogueTags(TdmSiteProducer& producer)
    : m_producer(producer)
{
    Register();
}

TCatalogueTags::~TCatalogueTags() = default;

// Must run before a category's pages are produced. The id is trimmed and read as an integer, so "
// 12" and "12" pick the same category, and text that is not a number reads as 0. With no matching
// row, m_category stays empty and category tags answer empty.
void TCatalogueTags::SetCategory(const QString& categoryId)
{
    m_category.Reset();
    // No product of the previous category may speak for this one (its
    // breadcrumb, its name, its last custom field) before the list reaches
    // this category's own: a category's pages are made from its own products
    // alone, so that a rebuild may make one category's pages without the others.
    SetProduct(TRef<TProduct>());
    customFieldCounter = 0;
    customFieldName.clear();
    customFieldControl.clear();
    auto categories = std::make_shared<TQuery>(m_producer.StorePtr(),
                                               QStringLiteral("SELECT * FROM Categories WHERE CAST(CategoryID AS INTEGER) = ?1"),
                                               QVariantList{categoryId.trimmed().toLongLong()});
    categories->Open();
    if (!categories->IsEmpty())
        m_category = TRef<TCategory>(new TCategory(categories));
    // The same enabled filter and integer category number as TBuildRecord::CategoryDigests, so the
    // products listed here are the ones summed into this category's digest.
    m_products = std::make_shared<TQuery>(
        m_producer.StorePtr(),
        QStringLiteral("SELECT * FROM Products WHERE Enabled = 1 AND CAST(CategoryID AS INTEGER) = ?1 "
                       "ORDER BY \"Order\", CAST(ProductID AS INTEGER)"),
        QVariantList{categoryId.trimmed().toLongLong()});
    m_products->Open();
    m_nextProduct = 0;
    m_pageStart = 0;
}

// A link left open by the previous product's <#ProductLinkOnly> is dropped, not closed, so a later
// picture's CloseLink adds no "</a>" for it.
void TCatalogueTags::SetProduct(TRef<TProduct> product)
{
    m_product = std::move(product);
    m_linkOpen = false;
}

// The cached taxes, breadcrumb trails and category link lists otherwise live as long as this
// object, so a change to the Taxes or Categories rows shows only after this call.
void TCatalogueTags::ClearCaches()
{
    m_taxes.clear();
    m_lists.clear();
}

// True only with a current product, the merchant's CreateDetPg on, and the product's own DetPage.
// Links, the info button and WriteDetailPage all ask this.
bool TCatalogueTags::HasDetailPage() const
{
    return m_product && m_producer.Merchant().Field(QStringLiteral("CreateDetPg")).AsBoolean() && m_product->DetPage();
}

// Links and WriteDetailPage both name the page through this, so a link points to the file that was
// written.
QString TCatalogueTags::DetailFileName(const QString& productId)
{
    return QStringLiteral("prod") + TPageText::SafeFileName(productId) + QStringLiteral(".htm");
}

QString TCatalogueTags::ExpandSlot(const QString& text, int slot)
{
    // Runs once per product of every list row over the row made so far, so it
    // reads the text once: the slot's markers ("~#N", "~#/N") go, and each
    // "#TagN#" of a slot tag (any case) becomes "<#Tag>".
    const QString number = QString::number(slot);
    const QStringView t(text);
    const qsizetype n = t.size();
    QString out;
    out.reserve(n + 16);
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (c == u'~' && i + 1 < n && t[i + 1] == u'#') {
            // A '/' after "~#" marks an end marker, and the number is read just past it. When "~#"
            // ends the text, t[i] (the '~') is tested instead, so nothing past the end is read.
            // With slot 2, "a~#/2b" gives "ab".
            const qsizetype digits = t[i + 2 < n ? i + 2 : i] == u'/' ? i + 3 : i + 2;
            // Only this slot's markers go; "~#3" stays while slot 2 is expanded and waits for its
            // own pass.
            if (t.mid(digits).startsWith(number)) {
                out.append(t.mid(copied, i - copied));
                copied = digits + number.size();
                i = copied - 1;
            }
            // Only the '~' is passed over here. The '#' after it is tried as a tag start next and,
            // with no letters following, stays as text.
            continue;
        }
        if (c != u'#')
            continue;
        qsizetype end = i + 1;
        while (end < n && t[end].isLetter())
            ++end;
        // A tag needs letters, then exactly this slot's number, then '#'. With slot 3, "#buybtn3#"
        // becomes "<#BuyBtn>", while "#BuyBtn#", "#BuyBtn4#" and "#BuyBtn31#" stay.
        if (end == i + 1 || !t.mid(end).startsWith(number) || end + number.size() >= n || t[end + number.size()] != u'#')
            continue;
        const QStringView name = t.mid(i + 1, end - i - 1);
        for (const char* tag : SlotTags) {
            if (name.compare(QLatin1StringView(tag), Qt::CaseInsensitive) != 0)
                continue;
            out.append(t.mid(copied, i - copied));
            out.append(QStringLiteral("<#")).append(QLatin1StringView(tag)).append(u'>');
            copied = end + number.size() + 1;
            i = copied - 1;
            break;
        }
    }
    out.append(t.mid(copied));
    return out;
}

// Expands slots 1, 2 and on while each number's "#BuyBtnN#" is present. A template with #BuyBtn1#
// and #BuyBtn2# gets both expanded, and one with only #BuyBtn2# gets none. On the product page
// every expanded slot answers for the same product.
QString TCatalogueTags::ExpandAllSlots(const QString& text)
{
    QString t = text;
    for (int slot = 1; slot <= 9 && t.contains(QStringLiteral("#BuyBtn%1#").arg(slot), Qt::CaseInsensitive); ++slot)
        t = ExpandSlot(t, slot);
    return t;
}

// The product's CostExTax value is used as a TaxID and queried once per id. A tax with no row is
// cached too, so it is not queried again. Without a product, the shared empty Tax is returned. The
// reference points into the cache that ClearCaches empties.
const TCatalogueTags::Tax& TCatalogueTags::ProductTax()
{
    static const Tax none;
    if (!m_product)
        return none;
    const qint64 id = m_product->Field(QStringLiteral("CostExTax")).AsLargeInt();
    auto it = m_taxes.find(id);
    if (it == m_taxes.end()) {
        Tax tax;
        TStatement s(m_producer.Store(), QStringLiteral("SELECT TaxName, TaxPercentage, International FROM Taxes WHERE TaxID = ?1"));
        s.Bind(1, id);
        if (s.Step()) {
            tax.found = true;
            tax.name = s.Value(0).toString();
            tax.rate = s.Value(1).toDouble();
            tax.international = s.Value(2).toDouble();
        }
        it = m_taxes.insert(id, tax);
    }
    return it.value();
}

// The text is not escaped; each caller passes it through H.
QString TCatalogueTags::MoneyText(qint64 units) const
{
    return TdmSiteProducer::CurrencySymbol() + Fixed(units);
}

// Gives the name the page should use: the output's name for the source when there is an output,
// else the URL itself. An empty URL copies nothing.
QString TCatalogueTags::CopyPicture(const QString& stored) const
{
    const QString url = TPageText::GetURLforFile(stored);
    if (url.isEmpty())
        return url;
    const QString source = m_producer.PictureSource(stored);
    const QString name = m_producer.output ? m_producer.output->NameFor(source, url) : url;
    // A picture that cannot be copied leaves the page naming it, and the build
    // reports it. Asked for on every page that shows it (the output copies it
    // once), so that each category's pages are known to need it.
    m_producer.CopyToOutput(source, name);
    return name;
}

// Preview shows the program's sample pictures and copies nothing. The small picture always ends
// with CloseLink, so it closes a link <#ProductLinkOnly> opened before it even when the product
// has no picture. The large one carries its own link when the product has a detail page.
QString TCatalogueTags::Picture(const QString& column, bool large, bool thumbnail)
{
    if (!m_product)
        return QString();
    const TThemeLayout* layout = m_producer.CurrentLayout();
    const bool border = layout && (large ? layout->borderLargeImages : layout->borderSmallImages);
    const QString b = border ? QStringLiteral("border=1") : QStringLiteral("border=0");
    const QString space = thumbnail ? QStringLiteral("HSPACE = 10 VSPACE = 3 align = left ") : QString();
    if (m_producer.mode == TProducerMode::Preview) {
        const QString sample = m_producer.programFolder + (large ? QStringLiteral("Sample.gif") : QStringLiteral("SampleLarge.gif"));
        if (!large)
            return QStringLiteral("<img src=\"%1\" %2>").arg(H(sample), b);
        return QStringLiteral("<img src=\"%1\"  %2ALT=\"Sample Product\" %3>").arg(H(sample), space, b);
    }
    const QString stored = m_product->Field(column).AsString();
    const QString url = stored.isEmpty() ? QString() : CopyPicture(stored);
    if (url.isEmpty())
        return large ? QString() : CloseLink();
    const QString name = H(m_product->Name());
    // The first products of a list are on the first screen; the pictures
    // further down load as the shopper comes to them.
    const QString size = m_producer.PictureSizeAttributes(url) + Loading();
    if (!large) {
        return QStringLiteral("<img src=\"%1\"  ALT=\"%2\"%3 %4>").arg(H(url), name, size, b) + CloseLink();
    }
    const QString image = QStringLiteral("<img src=\"%1\"  %2ALT=\"%3\"%4 %5>").arg(H(url), space, name, size, b);
    if (HasDetailPage())
        return QStringLiteral("<a href=\"%1\">").arg(H(DetailFileName(QString::number(m_product->ID()))))
            + image + QStringLiteral("</a>");
    return image;
}

// ProductList sets m_listPosition to the product's place on the page and resets it to 0 before the
// detail page is written, so that page's pictures load at once.
QString TCatalogueTags::Loading() const
{
    return m_listPosition > EagerPictures ? QStringLiteral(" loading=\"lazy\"") : QString();
}

QString TCatalogueTags::CloseLink()
{
    // Closes the link <#ProductLinkOnly> opened, and only that one.
    const bool open = m_linkOpen;
    m_linkOpen = false;
    m_openedLink.clear();
    return open ? QStringLiteral("</a>") : QString();
}

void TCatalogueTags::CloseLinkIn(QString& produced)
{
    // A template that opens the product's link without the picture that
    // closes it (the merchant took <#SmallImage> out) gets an empty link
    // closed where it was opened, rather than one that swallows the form.
    if (!m_linkOpen)
        return;
    // Example: produced text holding the opening tag and then a form gets "</a>" straight after
    // the last copy of that tag, leaving an empty link and the form outside it. When the tag is
    // not found, the state is cleared and nothing is inserted.
    const qsizetype at = produced.lastIndexOf(m_openedLink);
    if (at >= 0)
        produced.insert(at + m_openedLink.size(), QStringLiteral("</a>"));
    m_linkOpen = false;
    m_openedLink.clear();
}

QString TCatalogueTags::Description(const QString& text) const
{
    // In preview, or in a build with no output folder, the description keeps its own picture
    // references.
    if (m_producer.mode == TProducerMode::Preview || m_producer.outputFolder.isEmpty())
        return text;
    // Through the build's output, so that the pictures are copied once and
    // remembered with the files the build made.
    return TPageText::LocaliseImageReferences(
        text, QStringLiteral("images/"), QString(),
        TPaths::WithTrailingSlash(m_producer.outputFolder) + QStringLiteral("images/"),
        [this](const QString& source, const QString& name) { m_producer.CopyToOutput(source, QStringLiteral("images/") + name); });
}

QString TCatalogueTags::HiddenFields()
{
    // Without a product only the form's close is written, so an opening <FORM> in the template is
    // still closed.
    if (!m_product)
        return QStringLiteral("</FORM>");
    const TProduct& p = *m_product;
    const Tax& tax = ProductTax();
    auto field = [](const char* name, const QString& value) {
        return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">\r\n").arg(QLatin1StringView(name), H(value));
    };
    QString out;
    // field() escapes each value and ends it with CRLF. The two tax fields are written directly as
    // numbers, with no line break.
    out += field("pid", QString::number(p.ID()));
    out += field("pde", p.Name());
    out += field("pdp", Fixed(p.Cost().Units()));
    out += field("fpi1", Fixed(p.PerUnitShippingCharge1().Units()));
    out += field("fpi2", Fixed(p.PerUnitShippingCharge2().Units()));
    out += field("fpi3", Fixed(p.PerUnitShippingCharge3().Units()));
    out += field("mid", QString::number(m_producer.Merchant().ID()));
    out += field("puw", FixedNumber(p.PerUnitWeight()));
    // A product whose tax is gone is sold without tax: the page stays valid.
    out += QStringLiteral("<input type=\"hidden\" name=\"dtax\" value=\"%1\">").arg(Fraction(tax.found ? tax.rate : 0));
    out += QStringLiteral("<input type=\"hidden\" name=\"itax\" value=\"%1\">").arg(Fraction(tax.found ? tax.international : 0));
    // pdpxtax carries the same value as pdp, the product's cost.
    out += QStringLiteral("<input type=\"hidden\" name=\"pdpxtax\" value=\"%1\">").arg(Fixed(p.Cost().Units()));
    out += field("pcd", p.Code());
    out += QStringLiteral("</FORM>");
    return out;
}

QString TCatalogueTags::ListControl(const QString& lines, const QString& name)
{
    // Fields are named by the current customFieldCounter, which CustomFields raises only after the
    // control is built. With Color and Size the names are CF_Field0… and CF_Field1…, and
    // CF_FieldCount is 2. Each line of `lines` is one option, and none is preselected.
    const QString control = QStringLiteral("CF_Field%1Value").arg(customFieldCounter);
    QString out = QStringLiteral("<input type=\"hidden\" name=\"CF_Field%1Name\" value=\"%2\">").arg(customFieldCounter).arg(H(name));
    // The control is named by the field, for those who cannot see the name beside it.
    out += QStringLiteral("<select name=\"%1\" size=\"1\" aria-label=\"%2\">").arg(control, H(name));
    for (const QString& line : Lines(lines))
        out += QStringLiteral("<option>%1</option>").arg(H(line));
    out += QStringLiteral("</select>");
    return out;
}

// MinValue serves as the width and MaxValue as the height, rounded to whole numbers. The type is
// matched by lower-case substring in this order: "single" gives a text box, "multiple" a text
// area, and "check" a checkbox, checked only when the default is exactly "True". "drop" gives a
// one-line list, and anything else a list showing `height` rows. An id with no row gives an empty
// string.
QString TCatalogueTags::CustomFieldControlFor(qint64 id, const QString& name) const
{
    TStatementLease s = m_producer.Store().Cached(QStringLiteral("SELECT CustomFieldType, MinValue, MaxValue, DefaultValue, "
                                                    "CustomFieldDescription, ValueList FROM CustomFields WHERE CustomFieldID = ?1"));
    s.Bind(1, id);
    if (!s.Step())
        return QString();
    const QString type = s.Value(0).toString().toLower();
    const int width = int(std::lround(s.Value(1).toDouble()));
    const int height = int(std::lround(s.Value(2).toDouble()));
    const QString defaultValue = s.Value(3).toString();
    // The control is named by the field, for those who cannot see the name beside it.
    const QString control = QStringLiteral("CF_Field%1Value").arg(customFieldCounter);
    const QString label = QStringLiteral(" aria-label=\"%1\"").arg(H(name));
    QString out = QStringLiteral("<input type=\"hidden\" name=\"CF_Field%1Name\" value=\"%2\">").arg(customFieldCounter).arg(H(name));
    auto options = [&] {
        QString o;
        // The option whose text equals the default value exactly is marked selected.
        for (const QString& line : Lines(s.Value(5).toString()))
            o += (line == defaultValue ? QStringLiteral("<option selected>%1</option>\r\n") : QStringLiteral("<option>%1</option>\r\n"))
                     .arg(H(line));
        return o;
    };
    if (type.contains(QStringLiteral("single")))
        out += QStringLiteral("<input type=\"text\" size=\"%1\" name=\"%2\" value=\"%3\"%4>").arg(width).arg(control, H(defaultValue), label);
    else if (type.contains(QStringLiteral("multiple")))
        out += QStringLiteral("<textarea name=\"%1\"%2 rows=\"%3\" cols=\"%4\">%5</textarea>").arg(control, label).arg(height).arg(width).arg(H(defaultValue));
    else if (type.contains(QStringLiteral("check")))
        out += QStringLiteral("<input type=\"checkbox\" name=\"%1\"%2 %3> %4")
                   .arg(control, label, defaultValue == u"True" ? QStringLiteral("checked") : QString(), H(s.Value(4).toString()));
    else if (type.contains(QStringLiteral("drop")))
        out += QStringLiteral("<select name=\"%1\" size=\"1\"%2>\r\n").arg(control, label) + options() + QStringLiteral("</select>\r\n");
    else
        out += QStringLiteral("<select name=\"%1\"%2 size=\"%3\">\r\n").arg(control, label).arg(height) + options() + QStringLiteral("</select>\r\n");
    return out;
}

QString TCatalogueTags::CustomFields()
{
    QString out;
    // Not again inside the table it fills each field from.
    const TEntered inTable(m_fielding);
    if (!inTable)
        return QString();
    customFieldCounter = 0;
    if (!m_product)
        return QString();
    // Each field sets the text of <#CustomFieldName> and <#CustomFieldControl> and then produces
    // the fields template, so those tags mean something only inside it. The counter rises after
    // the control was named, so numbering starts at 0.
    auto append = [&](const QString& name, const QString& control) {
        customFieldName = name;
        customFieldControl = control;
        ++customFieldCounter;
        out += m_producer.Produce(m_producer.FieldsTemplate());
    };
    if (m_product->UseColor())
        append(QStringLiteral("Color"), ListControl(m_product->Field(QStringLiteral("ProductColor")).AsString(), QStringLiteral("Color")));
    if (m_product->UseSize())
        append(QStringLiteral("Size"), ListControl(m_product->Field(QStringLiteral("ProductSize")).AsString(), QStringLiteral("Size")));
    QList<QPair<qint64, QString>> fields;
    {
        // The links are read into a list and the lease ends before any control is built or
        // template produced, which run their own queries. A link to a missing CustomFields row
        // still yields a field, with an empty name and no control.
        TStatementLease s = m_producer.Store().Cached(QStringLiteral("SELECT link.CustomFieldID, f.CustomFieldName FROM ProductsCustomFieldsMM AS link "
                                                        "LEFT JOIN CustomFields AS f ON f.CustomFieldID = link.CustomFieldID "
                                                        "WHERE CAST(link.ProductID AS INTEGER) = ?1 ORDER BY link.rowid"));
        s.Bind(1, m_product->ID());
        while (s.Step())
            fields.append({s.Int64(0), s.Value(1).toString()});
    }
    for (const auto& [id, name] : fields) {
        const QString control = CustomFieldControlFor(id, name);
        append(name, control);
    }
    // Equals the number of fields appended, Color and Size included.
    out += QStringLiteral("<input type=\"hidden\" name=\"CF_FieldCount\" value=\"%1\">").arg(customFieldCounter);
    return out;
}

// A stored path has its Windows separators converted and, when relative, is taken from the store's
// folder. An existing file becomes "files/" plus its file name and is copied only when `copy` is
// set; the <#FileLocation> tag sets it only in Build mode.
QString TCatalogueTags::FileLocation(bool copy) const
{
    const QString path = TPaths::FromWindows(m_currentFile);
    QString source = QFileInfo(path).isAbsolute() ? path : TPaths::Resolve(m_producer.StoreFolder(), path);
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return m_currentFile; // a web address, or a file that is gone
    const QString url = QStringLiteral("files/") + TPageText::FileName(path);
    if (copy)
        m_producer.CopyToOutput(source, url);
    return url;
}

// Each file is made current in turn while the files template is produced, for <#FileLocation> and
// <#AdditionalFileTitle>. Both are cleared afterwards, so those tags answer empty outside the
// template.
QString TCatalogueTags::AdditionalFiles()
{
    const TEntered filing(m_filing);
    if (!m_product || !filing)
        return QString();
    QList<QPair<QString, QString>> files;
    {
        TStatementLease s = m_producer.Store().Cached(QStringLiteral("SELECT Filename, Title FROM ProductFiles WHERE CAST(ProductID AS INTEGER) = ?1 "
                                                        "ORDER BY rowid"));
        s.Bind(1, m_product->ID());
        while (s.Step())
            files.append({s.Value(0).toString(), s.Value(1).toString()});
    }
    QString out;
    for (const auto& [file, title] : files) {
        m_currentFile = file;
        m_currentFileTitle = title;
        out += m_producer.Produce(m_producer.FilesTemplate());
    }
    m_currentFile.clear();
    m_currentFileTitle.clear();
    return out;
}

// Cached under "trail " plus the trimmed id. Each step looks up a visible category (Status 0 or
// null) and moves to its parent. With category 5 under 2 under none, the trail is the link to 2, "
// &gt; ", the link to 5, " &gt; ", each link naming page 1.
QString TCatalogueTags::Breadcrumb(const QString& categoryId) const
{
    const QString key = QStringLiteral("trail ") + categoryId.trimmed();
    const auto known = m_lists.constFind(key);
    if (known != m_lists.constEnd())
        return known.value();
    // Walked upwards with every category seen once: a ring of parents ends
    // the trail instead of the program.
    QStringList crumbs;
    QSet<qint64> seen;
    QString id = categoryId.trimmed();
    while (!id.isEmpty()) {
        bool ok = false;
        const qint64 number = id.toLongLong(&ok);
        if (!ok || seen.contains(number))
            break;
        seen.insert(number);
        TStatementLease s = m_producer.Store().Cached(QStringLiteral("SELECT CategoryName, ParentCategory FROM Categories "
                                                        "WHERE CAST(CategoryID AS INTEGER) = ?1 AND (Status = 0 OR Status IS NULL)"));
        s.Bind(1, number);
        if (!s.Step())
            break;
        crumbs.prepend(QStringLiteral("<a href=\"category%1_1.htm\">%2</a> &gt; ").arg(TPageText::SafeFileName(id), H(s.Value(0).toString())));
        id = s.Value(1).toString().trimmed();
    }
    const QString trail = crumbs.join(QString());
    m_lists.insert(key, trail);
    return trail;
}

// Cached under the condition text plus each value after '|', so tags passing the same condition
// and values share one query. The condition is joined into the SQL as text, and the values bind to
// its parameters in order.
QString TCatalogueTags::CategoryLinks(const QString& condition, const QVariantList& values) const
{
    QString key = condition;
    for (const QVariant& v : values)
        key += u'|' + v.toString();
    const auto known = m_lists.constFind(key);
    if (known != m_lists.constEnd())
        return known.value();
    TStatement s(m_producer.Store(), QStringLiteral("SELECT CategoryID, CategoryName FROM Categories WHERE (Status = 0 OR Status IS NULL) AND ")
                                         + condition + QStringLiteral(" ORDER BY ParentCategory, CategoryOrder, rowid"));
    s.BindAll(values);
    QString out;
    while (s.Step())
        out += QStringLiteral("<a href=\"category%1_1.htm\">%2</a><br>")
                   .arg(TPageText::SafeFileName(s.Value(0).toString()), H(s.Value(1).toString()));
    m_lists.insert(key, out);
    return out;
}

// False before SetCategory has opened any products.
bool TCatalogueTags::ProductsRemain() const
{
    return m_products && m_nextProduct < m_products->RecordCount();
}

// lastPage is one more than the whole pages: 25 products at 10 a page give 3. With 20 products it
// is also 3, but ProductsRemain turns false once page 2 lists the 20th, so no page 3 is linked.
// m_nextProduct > m_pageStart requires this page to have listed something, so the answer depends
// on ProductList having run first.
bool TCatalogueTags::AnotherPageFollows() const
{
    const int lastPage = (m_products ? m_products->RecordCount() : 0) / std::max(1, m_producer.productsPerPage) + 1;
    return ProductsRemain() && m_nextProduct > m_pageStart && m_producer.pageNumber < lastPage;
}

// Needs a current product with a detail page and somewhere to put it: an output folder, the
// producer's output, or detailPageSink, which wins when set. Every slot is expanded for the one
// product, and a link left open is closed where it was opened. The head data goes before the first
// "</head>", or nowhere if there is none. For the output, the page is written as UTF-8.
void TCatalogueTags::WriteDetailPage()
{
    if (!HasDetailPage() || (m_producer.outputFolder.isEmpty() && !m_producer.output && !detailPageSink))
        return;
    const QString text = ExpandAllSlots(m_producer.ProductTemplate());
    QString produced = m_producer.Produce(text);
    CloseLinkIn(produced);
    QString decorated = m_producer.DecorateProductHead(produced, m_product->Name(), m_product->ShortDescription());
    const qsizetype head = decorated.indexOf(QStringLiteral("</head>"), 0, Qt::CaseInsensitive);
    if (head >= 0)
        decorated.insert(head, ProductHeadData());
    const QString page = TdmSiteProducer::FinishPage(decorated);
    const QString name = DetailFileName(QString::number(m_product->ID()));
    if (detailPageSink)
        detailPageSink(name, page);
    else
        m_producer.WriteToOutput(name, page.toUtf8());
}

namespace {

// A text QJsonDocument would write otherwise than ScriptJson does (a lone
// half of a surrogate pair, DEL): such rare texts go through it.
bool PlainJsonText(const QVariantMap& object)
{
    // Nested maps are checked recursively; any other value is checked as its string, which is how
    // AppendJsonObject writes it.
    for (auto it = object.cbegin(); it != object.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QVariantMap) {
            if (!PlainJsonText(it.value().toMap()))
                return false;
            continue;
        }
        for (const QString& text : {it.key(), it.value().toString()})
            for (const QChar c : text)
                if (c.isSurrogate() || c.unicode() == 0x7f)
                    return false;
    }
    return true;
}

void AppendJsonText(QString& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    out += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1StringView("\\\"");
            break;
        case u'\\':
            out += QLatin1StringView("\\\\");
            break;
        case u'\b':
            out += QLatin1StringView("\\b");
            break;
        case u'\f':
            out += QLatin1StringView("\\f");
            break;
        case u'\n':
            out += QLatin1StringView("\\n");
            break;
        case u'\r':
            out += QLatin1StringView("\\r");
            break;
        case u'\t':
            out += QLatin1StringView("\\t");
            break;
        case u'<':
            out += QLatin1StringView("\\u003c");
            break;
        case u'>':
            out += QLatin1StringView("\\u003e");
            break;
        case u'&':
            out += QLatin1StringView("\\u0026");
            break;
        default:
            if (u < 0x20) {
                out += QLatin1StringView("\\u00");
                out += QLatin1Char(hex[u >> 4]);
                out += QLatin1Char(hex[u & 0xf]);
            } else {
                out += c;
            }
        }
    }
    out += u'"';
}

// Keys come in QVariantMap's sorted order. A value that is not a map is written as the JSON string
// of its toString().
void AppendJsonObject(QString& out, const QVariantMap& object)
{
    out += u'{';
    for (auto it = object.cbegin(); it != object.cend(); ++it) {
        if (it != object.cbegin())
            out += u',';
        AppendJsonText(out, it.key());
        out += u':';
        if (it.value().typeId() == QMetaType::QVariantMap)
            AppendJsonObject(out, it.value().toMap());
        else
            AppendJsonText(out, it.value().toString());
    }
    out += u'}';
}

} // namespace

QString TCatalogueTags::ScriptJson(const QVariantMap& object)
{
    // Written by hand, in the key order QJsonObject keeps: every product page
    // of a large shop carries one, and the document classes cost more than
    // the rest of its head.
    if (PlainJsonText(object)) {
        QString out;
        out.reserve(512);
        AppendJsonObject(out, object);
        return out;
    }
    // The rare text goes through QJsonDocument, and the compact output then gets the same '<', '>'
    // and '&' escapes as the hand-written path.
    QString json = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(object)).toJson(QJsonDocument::Compact));
    json.replace(u'<', QStringLiteral("\\u003c")).replace(u'>', QStringLiteral("\\u003e")).replace(u'&', QStringLiteral("\\u0026"));
    return json;
}

QString TCatalogueTags::ProductHeadData()
{
    // m_product is dereferenced; WriteDetailPage calls this only after HasDetailPage has found a
    // product.
    const TProduct& p = *m_product;
    const QString shop = TSitemap::ShopAddress(m_producer.Merchant().Field(QStringLiteral("MainURL")).AsString());
    // With no shop address from MainURL there is no canonical link, no og:url and no url in the
    // offer.
    const QString address = shop.isEmpty() ? QString() : shop + DetailFileName(QString::number(p.ID()));
    QString description = TdmSiteProducer::CleanSearchText(p.ShortDescription()).simplified();
    if (description.isEmpty())
        description = TdmSiteProducer::CleanSearchText(p.Field(QStringLiteral("LongDescription")).AsString()).simplified();
    // Cut to 297 characters plus "...", 300 in all.
    if (description.size() > 300)
        description = description.left(297) + QStringLiteral("...");
    // Both picture columns go through CopyPicture, so the picture is copied into the site even
    // when only this head names it.
    QString picture = CopyPicture(p.Field(QStringLiteral("ImageOverText")).AsString());
    if (picture.isEmpty())
        picture = CopyPicture(p.Field(QStringLiteral("ImageFile")).AsString());
    // A relative picture name is made absolute with the shop address. image and og:image are
    // written only when the result holds "://".
    const QString image = shop.isEmpty() || picture.isEmpty() || picture.contains(QStringLiteral("://")) ? picture : shop + picture;
    // The price the page shows a shopper at home: with the product's tax.
    const Tax& tax = ProductTax();
    const TMoney cost = p.Cost();
    // The rate goes to PercentOf in hundredths, so 12.5 becomes 1250. A tax with no row counts as
    // 0.
    const TMoney shown = cost + cost.PercentOf(qint64(std::llround((tax.found ? tax.rate : 0) * 100)));

    QVariantMap offer{{QStringLiteral("@type"), QStringLiteral("Offer")},
                      {QStringLiteral("price"), Fixed(shown.Units())},
                      {QStringLiteral("availability"), QStringLiteral("https://schema.org/InStock")}};
    const QString currency = m_producer.CurrencyCode();
    if (!currency.isEmpty())
        offer.insert(QStringLiteral("priceCurrency"), currency);
    if (!address.isEmpty())
        offer.insert(QStringLiteral("url"), address);
    QVariantMap product{{QStringLiteral("@context"), QStringLiteral("https://schema.org")},
                        {QStringLiteral("@type"), QStringLiteral("Product")},
                        {QStringLiteral("name"), p.Name()},
                        {QStringLiteral("offers"), offer}};
    if (!p.Code().isEmpty())
        product.insert(QStringLiteral("sku"), p.Code());
    if (!description.isEmpty())
        product.insert(QStringLiteral("description"), description);
    if (!image.isEmpty() && image.contains(QStringLiteral("://")))
        product.insert(QStringLiteral("image"), image);
    const QString json = ScriptJson(product);

    // Each head line ends in a lone "\r", as the script line does.
    const auto meta = [](const char* property, const QString& content) {
        return QStringLiteral("<meta property=\"%1\" content=\"%2\">\r").arg(QLatin1StringView(property), H(content));
    };
    QString out;
    if (!address.isEmpty())
        out += QStringLiteral("<link rel=\"canonical\" href=\"%1\">\r").arg(H(address));
    out += meta("og:type", QStringLiteral("product"));
    out += meta("og:title", p.Name());
    if (!description.isEmpty())
        out += meta("og:description", description);
    if (image.contains(QStringLiteral("://")))
        out += meta("og:image", image);
    if (!address.isEmpty())
        out += meta("og:url", address);
    out += QStringLiteral("<script type=\"application/ld+json\">") + json + QStringLiteral("</script>\r");
    return out;
}

QString TCatalogueTags::ProductList()
{
    // A list inside a list's row, or on a product page the list writes, would
    // list again without end: a template edited that way lists nothing there.
    const TEntered listing(m_listing);
    if (!m_products || !listing)
        return QString();
    const QString brief = m_producer.BriefStyleTemplate();
    QString result;
    int count = 1;
    TMerchant& merchant = m_producer.Merchant();
    const bool search = merchant.Field(QStringLiteral("CreateSearch")).AsBoolean();
    const TTagRegistry& tags = m_producer.SiteTags();
    // The page limit is checked only between rows, so a row is filled to its last slot even past
    // productsPerPage. count runs on across the rows of the page.
    while (count <= m_producer.productsPerPage && ProductsRemain()) {
        // A row starts as the brief style's text in one unproduced piece. Each product of the row
        // fills one numbered slot and leaves the others for the products after it.
        TRow row{{brief, false}};
        int n = 1;
        do {
            // The cursor is placed anew from m_nextProduct for every product, and the TProduct is
            // made from the record it lands on.
            m_products->First();
            m_products->MoveBy(m_nextProduct);
            SetProduct(TRef<TProduct>(new TProduct(m_products)));
            // The product's place on the page, from 1, which Loading compares with EagerPictures.
            m_listPosition = count;
            TRow filled;
            filled.reserve(row.size() * 2);
            for (const TRowPiece& piece : std::as_const(row)) {
                if (piece.produced) {
                    filled.append(piece);
                    continue;
                }
                // Only slot n is expanded before filling. Plain text joins the last unproduced
                // piece, so the text of later slots stays searchable. Each non-empty answer
                // becomes its own produced piece and is never read as a template again.
                tags.Fill(
                    ExpandSlot(piece.text, n),
                    [&filled](QStringView text) {
                        if (text.isEmpty())
                            return;
                        if (!filled.isEmpty() && !filled.last().produced)
                            filled.last().text.append(text);
                        else
                            filled.append({text.toString(), false});
                    },
                    [&filled](const QString& answer) {
                        if (!answer.isEmpty())
                            filled.append({answer, true});
                    });
            }
            row = std::move(filled);
            // A link the slot's <#ProductLinkOnly> opened and nothing closed
            // is closed right after it, in the piece that opened it.
            if (m_linkOpen) {
                for (qsizetype i = row.size() - 1; i >= 0; --i) {
                    if (row[i].produced && row[i].text.contains(m_openedLink)) {
                        CloseLinkIn(row[i].text);
                        break;
                    }
                }
                m_linkOpen = false;
                m_openedLink.clear();
            }
            // Reset before the detail page is written, so that page's pictures are not lazy. The
            // detail page and the search entry both use the product just listed.
            m_listPosition = 0;
            WriteDetailPage();
            if (search) {
                QString text = m_product->Name();
                if (merchant.BriefDescInSearch())
                    text += QStringLiteral(" - ") + m_product->ShortDescription();
                m_producer.AddSearchEntry(text);
            }
            ++count;
            ++n;
            ++m_nextProduct;
        } while (n <= 9 && RowTemplateContains(row, QStringLiteral("#BuyBtn%1#").arg(n)) && ProductsRemain());
        // Products ran out while slots were still open, so slot n and those after it go. Example:
        // a brief with #BuyBtn1# and #BuyBtn2# and three products gives a row with products 1 and
        // 2. A second row holds product 3, and its slot 2, when marked with ~#2 and ~#/2, is taken
        // out.
        if (!ProductsRemain())
            RemoveRowSlots(row, n);
        for (const TRowPiece& piece : std::as_const(row))
            result += piece.text;
        // Each row is followed by "<p>".
        result += QStringLiteral("<p>");
    }
    return result;
}

void TCatalogueTags::Register()
{
    TTagRegistry& tags = m_producer.SiteTags();
    // Every name is registered case-insensitively, and the answer ignores the tag's own text; each
    // lambda reads this object's current state when called.
    auto add = [&tags](std::initializer_list<const char*> names, std::function<QString()> answer) {
        for (const char* name : names)
            tags.Add(QString::fromLatin1(name), TTagCase::Insensitive, [answer](const TTag&) { return answer(); });
    };
    auto inPreview = [this] { return m_producer.mode == TProducerMode::Preview; };
    auto id = [this] { return m_product ? QString::number(m_product->ID()) : QString(); };

    add({"LargeImage"}, [this] { return Picture(QStringLiteral("ImageOverText"), true, false); });
    add({"Thumbnail"}, [this] { return Picture(QStringLiteral("ImageOverText"), true, true); });
    add({"SmallImage"}, [this] { return Picture(QStringLiteral("ImageFile"), false, false); });
    // A tag that names a picture in a page brings the picture into the site,
    // whichever tag it is.
    auto location = [this](const char* column) {
        const QString stored = m_product ? m_product->Field(QLatin1String(column)).AsString() : QString();
        return m_producer.mode == TProducerMode::Build ? CopyPicture(stored) : TPageText::GetURLforFile(stored);
    };
    // The URL comes wrapped in double quotes for use as an attribute value, or empty when there is
    // none.
    add({"DetailedImage"}, [location] {
        const QString url = location("ImageFile");
        return url.isEmpty() ? QString() : u'"' + H(url) + u'"';
    });
    add({"ProductSmallImageLocation"}, [location] { return H(location("ImageFile")); });
    add({"ProductImageLocation"}, [location] { return H(location("ImageOverText")); });
    add({"BuyBtn"}, [this, inPreview] {
        const TThemeLayout* layout = m_producer.CurrentLayout();
        const QString button = layout ? layout->buyButton.trimmed() : QString();
        // An empty button name or "Default", in any case, means the theme's standard buy picture.
        const bool standard = button.isEmpty() || button.compare(QStringLiteral("Default"), Qt::CaseInsensitive) == 0;
        if (inPreview())
            return H(standard ? m_producer.Theme().File(QStringLiteral("singlepage/images/buy.gif"))
                              : m_producer.programFolder + QStringLiteral("Buttons/buy/") + TPageText::FileName(button));
        return standard ? QStringLiteral("images/buy.gif") : QStringLiteral("images/") + H(TPageText::FileName(button));
    });
    add({"InfoBtn"}, [this, inPreview, id] {
        const TThemeLayout* layout = m_producer.CurrentLayout();
        // The layout names the picture as "images\Info.gif"; the button is the file of that name.
        const QString name = TPageText::FileName(layout ? layout->infoButton : QString());
        const QString picture = TPaths::Resolve(m_producer.programFolder + QStringLiteral("Buttons/info"), name);
        if (name.isEmpty() || picture.isEmpty() || !QFileInfo(picture).isFile())
            return QString();
        if (inPreview())
            return QStringLiteral("<a href=\"prod.htm\"><img src=\"%1\" border = 0></a>").arg(H(picture));
        if (!HasDetailPage())
            return QString();
        // Copied into images/ only when a detail page exists for the button to lead to.
        m_producer.CopyToOutput(picture, QStringLiteral("images/") + name);
        // The picture is the link's only content: its text says where it leads.
        return QStringLiteral("<a href=\"%1\"><img src=\"images/%2\" alt=\"%3\"%4 border = 0></a>")
            .arg(H(DetailFileName(id())), H(name), m_product ? H(m_product->Name()) : QString(),
                 m_producer.PictureSizeAttributes(QStringLiteral("images/") + name) + Loading());
    });
    add({"ProductCode"}, [this] { return m_product ? H(m_product->Code()) : QString(); });
    add({"ProductID"}, id);
    add({"ProductName"}, [this, inPreview] { return inPreview() ? H(LangStr(1446)) : m_product ? H(m_product->Name()) : QString(); });
    add({"LinkedProductName"}, [this, inPreview, id] {
        if (inPreview())
            return QStringLiteral("<a href=\"prod.htm\">Product Name</a>");
        if (!m_product)
            return QString();
        if (!HasDetailPage())
            return H(m_product->Name());
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(H(DetailFileName(id())), H(m_product->Name()));
    });
    add({"ProductLinkOnly"}, [this, inPreview, id] {
        if (inPreview())
            return QStringLiteral("<a href=\"prod.htm\">");
        if (!HasDetailPage())
            return QString();
        // A second opening before the first was closed closes the first: links do not nest.
        const QString close = CloseLink();
        m_linkOpen = true;
        // The opening tag is kept so CloseLinkIn can find it again in the produced text.
        m_openedLink = QStringLiteral("<a href=\"%1\">").arg(H(DetailFileName(id())));
        return close + m_openedLink;
    });
    // The Price forms are plain two-decimal numbers; the Display forms add the currency symbol and
    // are escaped.
    add({"Price", "PriceExTax"}, [this] { return m_product ? Fixed(m_product->Cost().Units()) : QString(); });
    add({"DisplayPrice", "DisplayPriceExTax"}, [this] { return m_product ? H(MoneyText(m_product->Cost().Units())) : QString(); });
    add({"PerUnitWeight"}, [this] { return m_product ? FixedNumber(m_product->PerUnitWeight()) : QString(); });
    add({"LocalFreight"}, [this] { return m_product ? Fixed(m_product->PerUnitShippingCharge1().Units()) : QString(); });
    add({"InterstateFreight"}, [this] { return m_product ? Fixed(m_product->PerUnitShippingCharge2().Units()) : QString(); });
    add({"InternationalFreight"}, [this] { return m_product ? Fixed(m_product->PerUnitShippingCharge3().Units()) : QString(); });
    add({"Inventory"}, [this] {
        return m_product ? QString::number(std::llround(m_product->Field(QStringLiteral("Inventory")).AsFloat())) : QString();
    });
    add({"Backorderable"}, [this] {
        return m_product && m_product->Field(QStringLiteral("Backorderable")).AsBoolean() ? QStringLiteral("Yes") : QStringLiteral("No");
    });
    // Called only with a current product. The percent goes to PercentOf in hundredths, so 12.5
    // becomes 1250.
    auto withTax = [this](double percent) {
        const TMoney cost = m_product->Cost();
        return cost + cost.PercentOf(qint64(std::llround(percent * 100)));
    };
    // International prices show only when the merchant takes international orders and
    // IntPriceInCat is on; this is checked before preview too.
    auto international = [this] {
        TMerchant& merchant = m_producer.Merchant();
        return merchant.AcceptInternationalOrders() && merchant.Field(QStringLiteral("IntPriceInCat")).AsBoolean();
    };
    add({"DomPrice"}, [this, inPreview, withTax] {
        if (inPreview())
            return H(MoneyText(999900));
        return m_product ? H(MoneyText(withTax(ProductTax().rate).Units())) : QString();
    });
    add({"IntPrice"}, [this, inPreview, withTax, international] {
        if (!international() || !m_product)
            return QString();
        if (inPreview())
            return H(MoneyText(999900));
        const Tax& tax = ProductTax();
        // Empty when the international rate equals the home one, since <#DomPrice> already shows
        // that price.
        return tax.international == tax.rate ? QString() : H(MoneyText(withTax(tax.international).Units()));
    });
    add({"TaxInfo"}, [this, inPreview] {
        if (inPreview())
            return H(LangStr(1442));
        const Tax& tax = ProductTax();
        // There is no line for a missing tax or for one named "No Tax".
        if (!m_product || !tax.found || tax.name == u"No Tax")
            return QString();
        // When the rates differ and international orders are taken, the line also names the
        // merchant's country.
        if (tax.international != tax.rate && m_producer.Merchant().AcceptInternationalOrders())
            return H(LangStr(1448).arg(tax.name, m_producer.Merchant().CountryName()));
        return H(LangStr(1449).arg(tax.name));
    });
    add({"IntTaxInfo"}, [this, inPreview, international] {
        if (!international())
            return QString();
        if (inPreview())
            return H(LangStr(1443));
        const Tax& tax = ProductTax();
        return m_product && tax.international != tax.rate ? H(LangStr(1443)) : QString();
    });
    add({"quantity"}, [this] {
        return m_producer.Merchant().Field(QStringLiteral("ShowQty")).AsBoolean()
            ? QStringLiteral("<br><b> QTY: </b> <input type=\"text\" name=\"qty\" maxlength=\"15\" size=\"5\" value=\"1\" aria-label=\"Quantity\">")
            : QStringLiteral("<br><input type=\"hidden\" name=\"qty\" value=\"1\">");
    });
    // BriefDescription and DetailedDescription both give the short description, while
    // ProductBriefDescription gives the long one.
    add({"BriefDescription", "DetailedDescription"}, [this, inPreview] {
        return inPreview() ? H(LangStr(907)) : m_product ? Description(m_product->ShortDescription()) : QString();
    });
    add({"ProductBriefDescription"}, [this, inPreview] {
        return inPreview() ? H(LangStr(908)) : m_product ? Description(m_product->LongDescription()) : QString();
    });
    add({"CategoryDescription"}, [this] { return m_category ? Description(m_category->Description()) : QString(); });
    add({"hiddenfields"}, [this] { return HiddenFields(); });
    add({"CustomFields"}, [this] { return CustomFields(); });
    add({"CustomFieldName"}, [this] { return H(customFieldName); });
    // Not escaped again, because ListControl and CustomFieldControlFor already escaped each value
    // they put in.
    add({"CustomFieldControl"}, [this] { return customFieldControl; });
    add({"ColorCombo"}, [this] {
        return m_product ? ListControl(m_product->Field(QStringLiteral("ProductColor")).AsString(), QStringLiteral("Color")) : QString();
    });
    add({"SizeCombo"}, [this] {
        return m_product ? ListControl(m_product->Field(QStringLiteral("ProductSize")).AsString(), QStringLiteral("Size")) : QString();
    });
    add({"AdditionalFiles"}, [this] { return AdditionalFiles(); });
    add({"AdditionalFileTitle", "FileDescription"}, [this] { return H(m_currentFileTitle); });
    add({"FileLocation"}, [this] { return H(FileLocation(m_producer.mode == TProducerMode::Build)); });
    add({"CategoryName", "CatName"}, [this] { return m_category ? H(m_category->Name()) : QString(); });
    add({"CategoryID"}, [this] { return m_category ? QString::number(m_category->ID()) : QString(); });
    add({"CategoryLinkOnly"}, [this, inPreview] {
        if (inPreview() || !m_category)
            return QString();
        return QStringLiteral("<a href=\"category%1_%2.htm\">").arg(TPageText::SafeFileName(QString::number(m_category->ID()))).arg(m_producer.pageNumber);
    });
    add({"HorizontalCategory"}, [this] {
        // The product's category on a product, else the category being built,
        // so that every page of a category shows the same trail.
        const QString id = m_product ? QString::number(m_product->CategoryID())
                         : m_category ? QString::number(m_category->ID())
                                      : QString();
        QString trail = Breadcrumb(id);
        // The trailing " &gt; ", 6 characters, is chopped. When no trail is found, a plain link to
        // the current category stands in.
        if (trail.endsWith(QStringLiteral(" &gt; ")))
            trail.chop(6);
        if (trail.trimmed().isEmpty() && m_category)
            return QStringLiteral("<a href=\"category%1_1.htm\">%2</a>")
                .arg(TPageText::SafeFileName(QString::number(m_category->ID())), H(m_category->Name()));
        return trail;
    });
    add({"SubCategoriesTable"}, [this] {
        // The TRIM check keeps categories with a blank parent out, because CAST('' AS INTEGER) is
        // 0 in SQLite and would match a category numbered 0.
        return m_category ? CategoryLinks(QStringLiteral("CAST(ParentCategory AS INTEGER) = ?1 AND TRIM(ParentCategory) <> ''"),
                                          {m_category->ID()})
                          : QString();
    });
    add({"SubCategoriesHeading"}, [this] {
        // Same condition and value as the table, so the cached list is reused, and the heading
        // shows only when that list is not empty.
        const bool any = m_category && !CategoryLinks(QStringLiteral("CAST(ParentCategory AS INTEGER) = ?1 AND TRIM(ParentCategory) <> ''"),
                                                      {m_category->ID()})
                                             .isEmpty();
        return any ? H(LangStr(1445)) : QString();
    });
    add({"VertCat"}, [this] {
        // Top-level categories are those whose parent is null, blank or "0".
        return CategoryLinks(QStringLiteral("(ParentCategory IS NULL OR TRIM(ParentCategory) = '' OR TRIM(ParentCategory) = '0')"), {});
    });
    add({"HorizontalCategoryNavigation"}, [this] {
        // The links use the producer's current category and page number. "Next Page" shows only
        // when AnotherPageFollows.
        const QString id = TPageText::SafeFileName(m_producer.currentCategoryID);
        QString out;
        if (m_producer.pageNumber != 1)
            out += QStringLiteral("&lt; <a href=\"category%1_%2.htm\">Previous Page</a>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;").arg(id).arg(m_producer.pageNumber - 1);
        if (AnotherPageFollows())
            out += QStringLiteral("<a href=\"category%1_%2.htm\">Next Page</a> &gt;<p>").arg(id).arg(m_producer.pageNumber + 1);
        return out;
    });
    add({"Product"}, [this] {
        // The detailed style table naming <#Product> itself shows nothing there.
        const TEntered detailing(m_detailing);
        return detailing ? m_producer.Produce(m_producer.DetailedStyleTemplate()) : QString();
    });
    add({"ProductList"}, [this] { return ProductList(); });
}
