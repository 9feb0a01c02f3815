#include "TServerRequests.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// What the secure server (or whatever answers in its place) replies is read
// as text in the charset it declares or the shop's code page, and judged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const QByteArray charsets[] = {"", "utf-8", "UTF8", "windows-1252", "big5", "x-unknown", "iso-8859-1", "utf-16"};
    static const int codePages[] = {1252, 950, 65001, 0, 1251, 936};
    const QByteArray body(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QString reply = TServerRequests::ReplyText(body, charsets[data[0] % 8], codePages[(data[0] >> 3) % 6]);
    TServerRequests::ReplyAccepted(reply);
    return 0;
}
