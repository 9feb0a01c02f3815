#include "TTagScanner.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// Templates are the merchant's to edit: any text fills, and a template whose
// tags all answer nothing loses only its tags.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<TTag> tags = TTagScanner::Tags(text);
    qsizetype answered = 0;
    const QString filled = TTagScanner::Fill(text, [&answered](const TTag& tag) {
        ++answered;
        tag.Parameter(QStringLiteral("name"));
        return QStringLiteral("<#") + tag.name + u'>';
    });
    if (answered != tags.size() || filled.size() > text.size() * 2 + 16)
        __builtin_trap();
    return 0;
}
