/*
 * Builds a sample order and writes it as an XML document. Sample fills one shopper's fields, two
 * product lines and the payment details with fixed values. Document writes each field as an
 * element with CRLF line ends and skips any name listed in `omitted`. It then encodes the text in
 * the encoding named by `encoding`.
 */
#include "TTestOrder.h"

#include <QStringEncoder>

namespace {

QString Escaped(const QString& text)
{
    // toHtmlEscaped does not touch the apostrophe, so it is replaced here too, and values then
    // hold no raw quote of either kind.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(u'\'', QStringLiteral("&apos;"));
    return escaped;
}

} // namespace

TTestOrder TTestOrder::Sample(quint32 number)
{
    TTestOrder order;
    order.number = number;
    order.customerName = QStringLiteral("Isla Penrose");
    order.customerEmail = QStringLiteral("isla.penrose@example.net");
    order.phone = QStringLiteral("(03) 6555 0199");
    order.fax = QStringLiteral("(03) 6555 0198");
    order.address1 = QStringLiteral("14 Wattle Row");
    order.address2 = QStringLiteral("Unit 3");
    order.city = QStringLiteral("Tolvane");
    order.stateProvince = QStringLiteral("Tasmania");
    order.postCode = QStringLiteral("7316");
    order.country = QStringLiteral("Australia");
    order.instructions = QStringLiteral("Please leave the flowers at the back door.");
    Line roses;
    roses.quantity = QStringLiteral("3");
    roses.productName = QStringLiteral("Red Roses");
    roses.productCode = QStringLiteral("RR-12");
    roses.unitPrice = QStringLiteral("10.00");
    roses.taxRate = QStringLiteral("0.1");
    roses.customFields = QStringLiteral("Colour: red; Ribbon: white");
    Line card;
    card.quantity = QStringLiteral("1");
    card.productName = QStringLiteral("Greeting Card");
    card.productCode = QStringLiteral("GC-01");
    card.unitPrice = QStringLiteral("4.50");
    card.taxRate = QStringLiteral("0");
    order.products = {roses, card};
    // Arithmetic of these values: 30.00 for the roses plus 3.00 tax at their 0.1 rate plus 4.50
    // for the card gives 37.50, and adding 8.00 freight gives the total of 45.50.
    order.subTotal = QStringLiteral("37.50");
    order.freightTotal = QStringLiteral("8.00");
    order.promotionTotal = QStringLiteral("0.00");
    order.taxTotal = QStringLiteral("3.00");
    order.total = QStringLiteral("45.50");
    order.payment = {{QStringLiteral("Payment Method"), QStringLiteral("Credit Card")},
                     {QStringLiteral("Card Type"), QStringLiteral("Visa")},
                     {QStringLiteral("Name On Card"), QStringLiteral("I Penrose")}};
    return order;
}

QByteArray TTestOrder::Document() const
{
    QString xml;
    // Names in `omitted` are checked per element, so omitting a product element's name drops it
    // from every product line.
    const auto element = [this, &xml](const QString& name, const QString& value, const QString& indent) {
        if (!omitted.contains(name))
            xml += indent + u'<' + name + u'>' + Escaped(value) + QStringLiteral("</") + name + QStringLiteral(">\r\n");
    };
    // The declaration names `encoding`, the same name the encoder below is built from.
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n<Order>\r\n").arg(QString::fromLatin1(encoding));
    const QString in = QStringLiteral("  ");
    element(QStringLiteral("OrderNumber"), QString::number(number), in);
    element(QStringLiteral("DateTime"), dateTime, in);
    element(QStringLiteral("Geography"), geography, in);
    element(QStringLiteral("CustomerName"), customerName, in);
    element(QStringLiteral("CustomerEmail"), customerEmail, in);
    element(QStringLiteral("Phone"), phone, in);
    element(QStringLiteral("Fax"), fax, in);
    element(QStringLiteral("Address1"), address1, in);
    element(QStringLiteral("Address2"), address2, in);
    element(QStringLiteral("City"), city, in);
    element(QStringLiteral("StateProvince"), stateProvince, in);
    element(QStringLiteral("PostCode"), postCode, in);
    element(QStringLiteral("Country"), country, in);
    element(QStringLiteral("AdditionalInstructions"), instructions, in);
    element(QStringLiteral("SubTotal"), subTotal, in);
    element(QStringLiteral("FreightTotal"), freightTotal, in);
    element(QStringLiteral("PromotionTotal"), promotionTotal, in);
    element(QStringLiteral("TaxTotal"), taxTotal, in);
    element(QStringLiteral("Total"), total, in);
    // The Products wrapper is always written, even with no lines, and `omitted` cannot drop it.
    xml += QStringLiteral("  <Products>\r\n");
    const QString inner = QStringLiteral("      ");
    for (const Line& line : products) {
        xml += QStringLiteral("    <product>\r\n");
        element(QStringLiteral("Quantity"), line.quantity, inner);
        element(QStringLiteral("ProductName"), line.productName, inner);
        element(QStringLiteral("ProductCode"), line.productCode, inner);
        element(QStringLiteral("UnitPrice"), line.unitPrice, inner);
        element(QStringLiteral("TaxRate"), line.taxRate, inner);
        element(QStringLiteral("CustomFields"), line.customFields, inner);
        xml += QStringLiteral("    </product>\r\n");
    }
    xml += QStringLiteral("  </Products>\r\n");
    // Omitting "PaymentMethod" drops the whole block with all its Detail elements.
    if (!omitted.contains(QStringLiteral("PaymentMethod"))) {
        xml += QStringLiteral("  <PaymentMethod>\r\n");
        for (const auto& [title, value] : payment)
            xml += QStringLiteral("    <Detail title=\"%1\">%2</Detail>\r\n").arg(Escaped(title), Escaped(value));
        xml += QStringLiteral("  </PaymentMethod>\r\n");
    }
    xml += QStringLiteral("</Order>\r\n");
    QStringEncoder encoder(encoding.constData());
    // When QStringEncoder does not know the name, the text is returned as UTF-8, while the
    // declaration still names the requested encoding.
    return encoder.isValid() ? QByteArray(encoder.encode(xml)) : xml.toUtf8();
}
