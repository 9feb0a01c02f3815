/*
 * Reads an extra page's file into text by trying candidate encodings in turn through iconv: a
 * byte-order mark's encoding, else the charset its head declares and then UTF-8, followed in both
 * cases by the shop language's code page and Windows-1252. The first candidate that converts every
 * byte wins and marks the read exact. WriteBack and Bytes encode a changed text back in that same
 * encoding, restoring any byte-order mark. WriteBack writes only an exact, changed page. Bytes
 * falls back to UTF-8 with its declaration rewritten. CharsetMeta both finds the declared charset
 * and strips declarations from a head.
 */
#include "TPageFile.h"

#include "TCodePage.h"
#include "TFileWriter.h"
#include "TdmSiteProducer.h"

#include <QFile>
#include <QRegularExpression>

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace {

// One conversion descriptor for the length of a conversion.
class TConversion
{
public:
    // iconv_open yields iconv_t(-1) for an unknown name, which Valid tests; the destructor closes
    // only a valid descriptor.
    TConversion(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~TConversion()
    {
        if (Valid())
            iconv_close(m_cd);
    }
    TConversion(const TConversion&) = delete;
    TConversion& operator=(const TConversion&) = delete;
    bool Valid() const { return m_cd != iconv_t(-1); }

    // The whole input converted; nothing when a byte sequence is not defined,
    // cut off, or has no place in the target.
    std::optional<QByteArray> Convert(const QByteArray& in)
    {
        QByteArray out;
        // Four output bytes per input byte plus 16, so a 10-byte input gets 56. When that still
        // fills, iconv stops with E2BIG, what it wrote is appended and the loop converts the rest
        // into the emptied buffer.
        std::vector<char> buffer(size_t(in.size()) * 4 + 16);
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = size_t(in.size());
        while (inLeft > 0) {
            char* outPtr = buffer.data();
            size_t outLeft = buffer.size();
            const size_t done = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer.data(), qsizetype(buffer.size() - outLeft));
            // Any other error (an invalid or unconvertible sequence, or one cut off at the end)
            // fails the whole conversion, so no partial text is ever returned.
            if (done == size_t(-1) && errno != E2BIG)
                return std::nullopt;
        }
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        // The call without input lets a stateful target write its closing shift sequence.
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
            return std::nullopt;
        out.append(buffer.data(), qsizetype(buffer.size() - outLeft));
        return out;
    }

private:
    iconv_t m_cd;
};

// Browsers read these as Windows-1252, and so do merchants' editors.
QByteArray IconvName(const QByteArray& declared)
{
    const QByteArray name = declared.trimmed().toUpper();
    if (name == "ISO-8859-1" || name == "LATIN1" || name == "ISO8859-1" || name == "US-ASCII" || name == "ASCII")
        return "WINDOWS-1252";
    // Any other name passes on upper-cased; one iconv does not know gives an invalid descriptor,
    // and Decode then rejects that candidate.
    return name;
}

std::optional<QString> Decode(const QByteArray& bytes, const QByteArray& encoding)
{
    TConversion cd("UTF-16LE", encoding.constData());
    if (!cd.Valid())
        return std::nullopt;
    const std::optional<QByteArray> utf16 = cd.Convert(bytes);
    if (!utf16)
        return std::nullopt;
    // The result holds two bytes per UTF-16 code unit, hence size / 2.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16->constData()), utf16->size() / 2);
}

std::optional<QByteArray> Encode(const QString& text, const QByteArray& encoding)
{
    TConversion cd(encoding.constData(), "UTF-16LE");
    if (!cd.Valid())
        return std::nullopt;
    return cd.Convert(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
}

// A <meta charset=...> or a <meta http-equiv content="...; charset=...">.
const QRegularExpression& CharsetMeta()
{
    // Capture 1 is the charset name, after any quote and spaces; letters of any case match.
    static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*?charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_:.()+-]+)[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    return meta;
}

} // namespace

TPageFile TPageFile::Read(const QString& file, quint32 languageId)
{
    TPageFile page;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return page;
    page.found = true;
    QByteArray bytes = f.readAll();
    std::vector<QByteArray> candidates;
    // The mark is cut from the bytes so it never reaches the text; m_byteOrderMark has
    // InItsEncoding put it back.
    if (bytes.startsWith("\xef\xbb\xbf")) {
        page.m_byteOrderMark = true;
        bytes.remove(0, 3);
        candidates.push_back("UTF-8");
    } else if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        page.m_byteOrderMark = true;
        candidates.push_back(bytes.startsWith("\xff\xfe") ? "UTF-16LE" : "UTF-16BE");
        bytes.remove(0, 2);
    } else {
        // The declaration stands in the head, written in ASCII letters whatever the encoding.
        const QRegularExpressionMatch declared = CharsetMeta().match(QString::fromLatin1(bytes.left(8192)));
        if (declared.hasMatch())
            candidates.push_back(IconvName(declared.captured(1).toLatin1()));
        candidates.push_back("UTF-8");
    }
    candidates.push_back("CP" + QByteArray::number(TCodePage::ForLanguage(languageId)));
    candidates.push_back("WINDOWS-1252");
    // Candidates are tried in the order pushed; a file whose bytes are all valid UTF-8 reads as
    // UTF-8 before the code page is tried.
    for (const QByteArray& encoding : candidates) {
        if (std::optional<QString> text = Decode(bytes, encoding)) {
            page.text = *text;
            page.encoding = encoding;
            page.exact = true;
            return page;
        }
    }
    // Bytes no candidate defines (a damaged file): read as much as can be,
    // and never written back.
    page.text = QString::fromUtf8(bytes);
    // exact stays false here, so WriteBack never writes this text over the file.
    page.encoding = "UTF-8";
    return page;
}

bool TPageFile::WriteBack(const QString& file, const QString& changed) const
{
    if (!found || !exact || changed == text)
        return false;
    std::optional<QByteArray> bytes = InItsEncoding(changed);
    return bytes && TFileWriter::WriteAtomically(file, *bytes);
}

std::optional<QByteArray> TPageFile::InItsEncoding(const QString& changed) const
{
    std::optional<QByteArray> bytes = Encode(changed, encoding);
    if (bytes && m_byteOrderMark) {
        // Only the three encodings Read takes a mark from get one back.
        if (encoding == "UTF-8")
            bytes->prepend("\xef\xbb\xbf");
        else if (encoding == "UTF-16LE")
            bytes->prepend("\xff\xfe");
        else if (encoding == "UTF-16BE")
            bytes->prepend("\xfe\xff");
    }
    return bytes;
}

QByteArray TPageFile::Bytes(const QString& changed) const
{
    if (std::optional<QByteArray> bytes = InItsEncoding(changed))
        return *bytes;
    // Reached when the encoding has no place for some character of the text.
    return TdmSiteProducer::DeclareUtf8(changed).toUtf8();
}

QString TPageFile::WithoutCharsetDeclarations(const QString& head)
{
    QString out = head;
    // remove takes out every match, not only the first.
    return out.remove(CharsetMeta());
}
