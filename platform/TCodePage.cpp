/*
 * Converts between Qt text and Windows code-page bytes; iconv handles every page except UTF-8.
 * Encode passes iconv one UTF-32 character at a time, so the first character that has no place can
 * be reported, and ends with a flush. Decode converts in chunks into UTF-16. Where a byte sequence
 * fails it puts U+FFFD and goes on. TIconv closes the descriptor when the conversion ends.
 */
#include "TCodePage.h"

#include <QList>

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace {

// One conversion descriptor for the length of a conversion.
class TIconv
{
public:
    // iconv_open returns (iconv_t)-1 on failure; Valid checks for this before the descriptor is
    // used or closed.
    TIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~TIconv()
    {
        if (Valid())
            iconv_close(m_cd);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    bool Valid() const { return m_cd != iconv_t(-1); }
    iconv_t Handle() const { return m_cd; }

private:
    iconv_t m_cd;
};

QByteArray IconvName(int codePage)
{
    // A page number becomes an iconv name through a prefix, so 1252 gives "CP1252"; UTF-8 has its
    // own name.
    return codePage == TCodePage::Utf8 ? QByteArray("UTF-8") : "CP" + QByteArray::number(codePage);
}

} // namespace

int TCodePage::ForLanguage(quint32 languageId)
{
    switch (languageId) {
    case 1028:
        return 950;
    case 2052:
        return 936;
    case 1041:
        return 932;
    case 1042:
        return 949;
    default:
        return 1252;
    }
}

TCodePage::TEncoded TCodePage::Encode(const QString& text, int codePage)
{
    TEncoded result;
    // Empty text gives empty bytes, and the result is Ok.
    if (text.isEmpty())
        return result;
    if (codePage == Utf8) {
        // Every character has a place; only a lone half of a surrogate pair
        // (text cut in the middle of a character) has none.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // A valid pair is skipped as one unit, so only an unpaired surrogate reaches the check
            // below.
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            if (c.isSurrogate()) {
                result.unencodable = QString(c);
                return result;
            }
        }
        result.bytes = text.toUtf8();
        return result;
    }
    TIconv cd(IconvName(codePage).constData(), "UTF-32LE");
    // When iconv does not know the page, the first character is reported, so the result is never
    // Ok.
    if (!cd.Valid()) {
        result.unencodable = text.left(1);
        return result;
    }
    // One character at a time, so that the one which does not fit is known.
    const QList<uint> characters = text.toUcs4();
    char out[16];
    for (uint character : characters) {
        // The code point is split into four little-endian bytes to match the descriptor's UTF-32LE
        // input.
        char in[4] = {char(character & 0xff), char((character >> 8) & 0xff), char((character >> 16) & 0xff),
                      char((character >> 24) & 0xff)};
        char* inPtr = in;
        size_t inLeft = sizeof in;
        char* outPtr = out;
        size_t outLeft = sizeof out;
        // On failure the bytes already appended stay in the result, and the character is reported
        // as text.
        if (iconv(cd.Handle(), &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            result.unencodable = QString::fromUcs4(reinterpret_cast<const char32_t*>(&character), 1);
            return result;
        }
        result.bytes.append(out, qsizetype(sizeof out - outLeft));
    }
    char* outPtr = out;
    size_t outLeft = sizeof out;
    // A call with null input writes whatever bytes return the descriptor to its initial state, as
    // iconv defines for stateful encodings.
    iconv(cd.Handle(), nullptr, nullptr, &outPtr, &outLeft);
    result.bytes.append(out, qsizetype(sizeof out - outLeft));
    return result;
}

QString TCodePage::Decode(const QByteArray& bytes, int codePage)
{
    if (bytes.isEmpty())
        return QString();
    TIconv cd("UTF-16LE", IconvName(codePage).constData());
    // A page iconv does not know is read as Latin-1, one character per byte.
    if (!cd.Valid())
        return QString::fromLatin1(bytes);
    QString text;
    // Room for four output bytes per input byte, plus some slack. If iconv still runs out of room,
    // E2BIG below empties the buffer and goes round again.
    std::vector<char> out(size_t(bytes.size()) * 4 + 16);
    char* inPtr = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char* outPtr = out.data();
        size_t outLeft = out.size();
        const size_t done = iconv(cd.Handle(), &inPtr, &inLeft, &outPtr, &outLeft);
        // What was converted is appended before the result is checked, so no output is lost on
        // E2BIG or on a bad sequence.
        text.append(QString::fromUtf16(reinterpret_cast<const char16_t*>(out.data()), qsizetype((out.size() - outLeft) / 2)));
        if (done == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            // An undefined or cut-off sequence: one replacement, then go on after its first byte.
            text.append(QChar(QChar::ReplacementCharacter));
            ++inPtr;
            --inLeft;
            // Resets the shift state after the skip, so the next sequence is read from the initial
            // state.
            iconv(cd.Handle(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return text;
}
