#include "EQuorvisError.h"
#include "TOrderDocument.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Order documents come from the secure server, or whatever answers in its
// place: any bytes are an order document or refused with a message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const TOrderDocument document = TOrderDocument::Read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        document.Value(QStringLiteral("OrderNumber"));
        document.Value(QStringLiteral("CustomerEmail"));
        for (const TOrderDocument::TPart& product : document.Products()) {
            product.Value(QStringLiteral("ProductName"));
            product.Value(QStringLiteral("Quantity"));
        }
        document.PaymentDetails();
    } catch (const EQuorvisError&) {
    }
    return 0;
}
