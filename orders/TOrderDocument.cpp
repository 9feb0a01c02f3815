/*
 * Reads an XML reply into a flat list of elements in document order. Each element holds its name,
 * its title attribute, its parent's index, the index just past its descendants, and all the text
 * within it. Lookups scan that index range instead of walking a tree. Products and PaymentDetails
 * hand out index-based views over the same list, so the views are only usable while the document
 * lives.
 */
#include "TOrderDocument.h"

#include <QXmlStreamReader>

namespace {

// Orders are a few levels deep; a document nested far deeper is no order and
// would only cost time, since every element keeps the text within it.
constexpr size_t MaxDepth = 32;

} // namespace

TOrderDocument TOrderDocument::Read(const QByteArray& bytes, const QString& replyText)
{
    // What came back is shown as it is: the server's own words say what went
    // wrong far better than a parser's message would.
    const auto Refuse = [&]() { throw EQuorvisError(replyText.isNull() ? QString::fromUtf8(bytes) : replyText); };
    TOrderDocument document;
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(false);
    // The indices of the elements now open, innermost last; its size is the current depth.
    std::vector<int> open;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        // A document type declaration or an entity reference refuses the whole reply, so no
        // declared entity is ever expanded.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            Refuse();
            break;
        case QXmlStreamReader::StartElement: {
            // Refuses a second top-level element after the root has closed. It also refuses an
            // element that would open inside 32 already open elements.
            if ((open.empty() && !document.m_elements.empty()) || open.size() >= MaxDepth)
                Refuse();
            TElement element;
            element.name = xml.qualifiedName().toString();
            element.title = xml.attributes().value(QStringLiteral("title")).toString();
            element.parent = open.empty() ? -1 : open.back();
            // The index is taken before the push, so it equals the new element's position.
            open.push_back(int(document.m_elements.size()));
            document.m_elements.push_back(std::move(element));
            break;
        }
        case QXmlStreamReader::Characters:
            // Every open element receives the text, so an ancestor's text includes its
            // descendants'. For example, <a>x<b>y</b></a> gives a the text "xy" and b the text
            // "y".
            for (int e : open)
                document.m_elements[size_t(e)].text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            // The current size is the index just past the element's last descendant.
            document.m_elements[size_t(open.back())].end = int(document.m_elements.size());
            open.pop_back();
            break;
        default:
            break;
        }
    }
    // A parse error, or a reply with no element at all, is refused with the reply's own text.
    if (xml.hasError() || document.m_elements.empty())
        Refuse();
    return document;
}

std::optional<QString> TOrderDocument::ValueBelow(int element, const QString& name) const
{
    const int end = m_elements[size_t(element)].end;
    // Only the descendants are scanned, and the first match in document order wins, even when it
    // is nested deeper than a later match.
    for (int i = element + 1; i < end; ++i)
        if (m_elements[size_t(i)].name == name)
            return m_elements[size_t(i)].text.trimmed();
    return std::nullopt;
}

std::optional<QString> TOrderDocument::Value(const QString& name) const
{
    // The search starts after the root, so the root's own name is never matched.
    return ValueBelow(0, name);
}

std::optional<QString> TOrderDocument::TPart::Value(const QString& name) const
{
    return m_document->ValueBelow(m_element, name);
}

QList<TOrderDocument::TPart> TOrderDocument::Products() const
{
    QList<TPart> products;
    // The scan starts at 1, so the root is never taken, but a product nested inside another
    // product is listed too.
    for (int i = 1; i < int(m_elements.size()); ++i)
        if (m_elements[size_t(i)].name == QLatin1StringView("product"))
            products.append(TPart(this, i));
    return products;
}

QList<QPair<QString, QString>> TOrderDocument::PaymentDetails() const
{
    QList<QPair<QString, QString>> details;
    for (int i = 1; i < int(m_elements.size()); ++i) {
        if (m_elements[size_t(i)].name != QLatin1StringView("PaymentMethod"))
            continue;
        for (int c = i + 1; c < m_elements[size_t(i)].end; ++c)
            if (m_elements[size_t(c)].parent == i)
                details.append({m_elements[size_t(c)].title, m_elements[size_t(c)].text.trimmed()});
        // Only the first PaymentMethod element is read.
        break;
    }
    return details;
}
