#pragma once

#include "EQuorvisError.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

// An order document as the secure server sends it, read from memory. A value
// is the text of the first element of its name (names compared exactly)
// anywhere below the root element, whatever the root is called. The document
// is untrusted: a document type declaration is refused, so no entity of its
// own is ever expanded and nothing outside is fetched; the encoding it
// declares (Windows-1252, Big5, UTF-8 ...) is honoured.
class TOrderDocument
{
public:
    // Raises EQuorvisError whose message is the reply as text (the server's
    // words, an error page; the bytes read as UTF-8 unless given) when it is
    // no order document.
    static TOrderDocument Read(const QByteArray& bytes, const QString& replyText = QString());

    // Nothing when no element of that name is below the root.
    std::optional<QString> Value(const QString& name) const;

    // A part of the document: the lookups of one "product" element are made
    // below that element.
    class TPart
    {
    public:
        std::optional<QString> Value(const QString& name) const;

    private:
        friend class TOrderDocument;
        TPart(const TOrderDocument* document, int element) : m_document(document), m_element(element) {}
        const TOrderDocument* m_document;
        int m_element;
    };
    // Every "product" element below the root, in document order.
    QList<TPart> Products() const;
    // The child elements of the first "PaymentMethod" element: each one's
    // "title" attribute and its text, in order.
    QList<QPair<QString, QString>> PaymentDetails() const;

private:
    struct TElement
    {
        QString name;
        QString title;
        QString text; // the text of the element and all within it
        int parent = -1;
        int end = 0;  // the elements within are those after it, up to here
    };
    std::optional<QString> ValueBelow(int element, const QString& name) const;

    std::vector<TElement> m_elements; // in document order; the root first
};
