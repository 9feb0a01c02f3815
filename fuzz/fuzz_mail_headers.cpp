#include "TMailMessage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The mail log reads the headers of every file in its folders, whoever put
// them there: folded lines, encoded words and line ends of any kind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char*>(data), qsizetype(size));
    const TMailHeaders headers = TMailHeaders::Parse(message);
    MailFormat::DecodeHeaderValue(message);
    // What is read back can be written as a header again.
    MailFormat::EncodeHeaderValue(headers.subject, 9);
    return 0;
}
