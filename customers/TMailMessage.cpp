/*
 * Writes and reads the MIME files of the mail queue and log. TMailMessage::ToMime builds a file
 * with the header encoder and the quoted-printable body writer; TMailHeaders reads it back through
 * WalkHeaders, which hands each unfolded header to Apply to decode encoded words and fill the
 * known fields. The other MailFormat helpers edit finished files: they make line endings CRLF,
 * strip one header, or put a new one in front.
 */
#include "TMailMessage.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {

// Longest line the encoders aim for, not counting the CRLF.
constexpr int MaxLine = 76;
const QByteArray CrLf = QByteArrayLiteral("\r\n");

// Characters that would end or break a header line, C1 controls and Unicode line and paragraph
// separators included; EncodeHeaderValue turns them into blanks.
bool IsBreakingCharacter(QChar c)
{
    const ushort u = c.unicode();
    return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || c.category() == QChar::Separator_Line
        || c.category() == QChar::Separator_Paragraph;
}

bool IsPlainAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    // Text that already holds "=?" counts as not plain, so it is sent as encoded words and
    // DecodeHeaderValue cannot mistake it for one.
    return !text.contains(QStringLiteral("=?"));
}

// The lines of a text, whatever ends them; a final line ending adds no empty line.
QList<QByteArray> Lines(const QByteArray& text)
{
    QList<QByteArray> lines;
    QByteArray current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n') {
            lines.append(current);
            current.clear();
            // CRLF counts as one ending, while CR CR or LF LF leave an empty line between;
            // "a\r\nb\n" gives two lines.
            if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

// Calls `header` with each header of the block at the start of `text`,
// folded lines joined, until it returns false, the block ends at an empty
// line or the text ends.
void WalkHeaders(const QByteArray& text, const std::function<bool(const QByteArray& name, const QByteArray& value)>& header)
{
    const QList<QByteArray> lines = Lines(text);
    QByteArray logical;
    // Hands on the collected header, if any; a line without a colon, or starting with one, is
    // dropped and the walk goes on.
    auto flush = [&]() {
        if (logical.isEmpty())
            return true;
        const qsizetype colon = logical.indexOf(':');
        const QByteArray line = std::exchange(logical, QByteArray());
        if (colon <= 0)
            return true;
        return header(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    };
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            break;
        // A line starting with a blank continues the previous header and is appended with its
        // blank; with no header before it, it starts a logical line of its own.
        if ((line.at(0) == ' ' || line.at(0) == '\t') && !logical.isEmpty()) {
            logical += line;
            continue;
        }
        if (!flush())
            return;
        logical = line;
    }
    flush();
}

QString DecodeCharset(const QByteArray& bytes, const QByteArray& charset)
{
    // An unknown charset name falls back to Latin-1, so every byte still gives a character.
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

void Apply(TMailHeaders& h, const QByteArray& name, const QByteArray& value)
{
    const QString decoded = MailFormat::DecodeHeaderValue(value);
    if (name.compare("to", Qt::CaseInsensitive) == 0)
        h.to = decoded;
    else if (name.compare("from", Qt::CaseInsensitive) == 0)
        h.from = decoded;
    else if (name.compare("subject", Qt::CaseInsensitive) == 0)
        h.subject = decoded;
    else if (name.compare(MailFormat::FailureHeader, Qt::CaseInsensitive) == 0)
        h.reason = decoded;
    else if (name.compare(MailFormat::StoreHeader, Qt::CaseInsensitive) == 0) {
        // The store value is read as a file URL from the raw bytes, not the decoded text; a value
        // that is not a file URL leaves storeFolder empty.
        const QUrl url = QUrl::fromEncoded(value.trimmed());
        h.storeFolder = url.isLocalFile() ? url.toLocalFile() : QString();
        if (!h.storeFolder.isEmpty() && !h.storeFolder.endsWith(u'/'))
            h.storeFolder += u'/';
    }
}

} // namespace

QByteArray MailFormat::EncodeHeaderValue(const QString& value, int used)
{
    QString clean = value;
    for (QChar& c : clean)
        if (IsBreakingCharacter(c))
            c = u' ';
    QByteArray out;
    int lineLength = used;
    if (IsPlainAscii(clean)) {
        // Folding puts a line break before an existing blank, so that
        // unfolding gives the value back unchanged.
        const QStringList words = clean.split(u' ');
        // The first word always stays on the name's line, since a break needs lineLength > used;
        // later words start a new line when one more would pass 76.
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QByteArray word = words.at(i).toLatin1();
            if (i > 0) {
                if (lineLength + 1 + word.size() > MaxLine && lineLength > used) {
                    out += CrLf;
                    lineLength = 0;
                }
                out += ' ';
                ++lineLength;
            }
            out += word;
            lineLength += int(word.size());
        }
        return out;
    }
    // Encoded words of at most 75 characters, never splitting a character.
    const QList<uint> codePoints = clean.toUcs4();
    QByteArray chunk;
    // Bytes per word: its line holds at most 78 characters, the word itself 75.
    auto room = [&]() {
        const int lineStart = out.isEmpty() ? used : 1;
        return 3 * std::min((78 - lineStart - 12) / 4, (75 - 12) / 4);
    };
    auto emitChunk = [&]() {
        if (chunk.isEmpty())
            return;
        const QByteArray word = "=?UTF-8?B?" + chunk.toBase64() + "?=";
        if (!out.isEmpty()) {
            out += CrLf;
            out += ' ';
        }
        out += word;
        chunk.clear();
    };
    for (const uint cp : codePoints) {
        // Each code point becomes its UTF-8 bytes on its own, so a chunk never ends inside a
        // character.
        const QByteArray bytes = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1).toUtf8();
        if (chunk.size() + bytes.size() > room())
            emitChunk();
        chunk += bytes;
    }
    emitChunk();
    return out;
}

QString MailFormat::DecodeHeaderValue(const QByteArray& value)
{
    // One encoded word: charset, B or Q, and a payload without '?' or blanks.
    static const QRegularExpression word(QStringLiteral("=\\?([^?\\s]+)\\?([BbQq])\\?([^?\\s]*)\\?="));
    const QString text = QString::fromLatin1(value);
    QString out;
    qsizetype position = 0;
    bool lastWasWord = false;
    QRegularExpressionMatchIterator it = word.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text outside encoded words is taken as UTF-8 bytes, so raw UTF-8 in a header reads as
        // text.
        const QString between = text.mid(position, m.capturedStart() - position);
        // Blanks between two encoded words belong to neither.
        if (!(lastWasWord && between.trimmed().isEmpty()))
            out += QString::fromUtf8(between.toLatin1());
        QByteArray charset = m.captured(1).toLatin1();
        // A language suffix such as "UTF-8*en" is cut off before the charset is looked up.
        const qsizetype language = charset.indexOf('*');
        if (language >= 0)
            charset.truncate(language);
        const QByteArray payload = m.captured(3).toLatin1();
        QByteArray bytes;
        if (m.captured(2).compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0) {
            bytes = QByteArray::fromBase64(payload);
        } else {
            QByteArray q = payload;
            // '_' stands for a blank in Q encoding; it is replaced before the =XX escapes are
            // decoded, so an escaped "=5F" still gives '_'.
            q.replace('_', ' ');
            bytes = FromQuotedPrintable(q);
        }
        out += DecodeCharset(bytes, charset);
        position = m.capturedEnd();
        lastWasWord = true;
    }
    // The text after the last encoded word; with none, the whole value.
    out += QString::fromUtf8(text.mid(position).toLatin1());
    return out;
}

QByteArray MailFormat::QuotedPrintable(const QByteArray& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const QByteArray& line : Lines(text)) {
        int length = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar b = uchar(line.at(i));
            const bool last = i == line.size() - 1;
            QByteArray token;
            // Printable ASCII other than '=' is written as it is; a blank or tab is literal only
            // when something follows it on the line, since trailing blanks may be lost in transit.
            const bool literal = (b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !last);
            // A dot that starts a line is encoded, so that no relay can take it for the end of the message.
            if (literal && !(b == '.' && length == 0))
                token = QByteArray(1, char(b));
            else
                token = QByteArray("=") + hex[b >> 4] + hex[b & 15];
            // A token that would take the line past 75 goes after a soft break, which leaves room
            // for the '='; a '.' that lands at the start of the new line is written as "=2E".
            if (length + token.size() > MaxLine - 1) {
                out += "=\r\n";
                length = 0;
                if (b == '.')
                    token = "=2E";
            }
            out += token;
            length += int(token.size());
        }
        // Every line, the last one included, ends in CRLF.
        out += CrLf;
    }
    return out;
}

QByteArray MailFormat::FromQuotedPrintable(const QByteArray& encoded)
{
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded.at(i);
        if (c != '=') {
            out += c;
            continue;
        }
        // '=' followed by CR, LF or CRLF is a soft break and yields nothing.
        if (i + 1 < encoded.size() && (encoded.at(i + 1) == '\r' || encoded.at(i + 1) == '\n')) {
            // A soft line break.
            ++i;
            if (encoded.at(i) == '\r' && i + 1 < encoded.size() && encoded.at(i + 1) == '\n')
                ++i;
            continue;
        }
        bool ok = false;
        const int value = encoded.mid(i + 1, 2).toInt(&ok, 16);
        // An escape needs two hex digits after '='; otherwise the '=' is kept as a byte, e.g.
        // "=G1" stays "=G1".
        if (ok && i + 2 < encoded.size()) {
            out += char(value);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray MailFormat::WithCrLf(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 40);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        // CR alone, LF alone and CRLF each become one CRLF.
        if (c == '\r') {
            out += CrLf;
            if (i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
        } else if (c == '\n') {
            out += CrLf;
        } else {
            out += c;
        }
    }
    return out;
}

QString MailFormat::AddressOf(const QString& headerValue)
{
    // The last '<' and '>' are used, so angle brackets in a display name do not confuse it;
    // without such a pair the trimmed value is the address.
    const qsizetype open = headerValue.lastIndexOf(u'<');
    const qsizetype close = headerValue.lastIndexOf(u'>');
    if (open >= 0 && close > open)
        return headerValue.mid(open + 1, close - open - 1).trimmed();
    return headerValue.trimmed();
}

QByteArray MailFormat::WithoutHeader(const QByteArray& message, const QByteArray& name)
{
    const QByteArray text = WithCrLf(message);
    QByteArray out;
    qsizetype position = 0;
    bool skipping = false;
    while (position < text.size()) {
        qsizetype end = text.indexOf(CrLf, position);
        // Each line is taken with its CRLF; a last line without one runs to the end.
        end = end < 0 ? text.size() : end + 2;
        const QByteArray line = text.mid(position, end - position);
        // The empty line ends the header block: it and the whole body are copied unchanged.
        if (line == CrLf) {
            out += text.mid(position);
            return out;
        }
        const bool continuation = line.startsWith(' ') || line.startsWith('\t');
        // Folded lines keep the decision of the header line they belong to, so a field goes or
        // stays whole.
        if (!continuation) {
            const qsizetype colon = line.indexOf(':');
            skipping = colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0;
        }
        if (!skipping)
            out += line;
        position = end;
    }
    return out;
}

QByteArray MailFormat::WithHeaderInFront(const QByteArray& message, const QByteArray& name, const QString& value)
{
    // The value is encoded for the name's length plus ": ", and the rest of the message gets CRLF
    // endings as well.
    return name + ": " + EncodeHeaderValue(value, int(name.size()) + 2) + CrLf + WithCrLf(message);
}

QByteArray TMailMessage::ToMime(const QDateTime& date, const QString& messageId) const
{
    using namespace MailFormat;
    QByteArray mime;
    auto header = [&mime](const char* name, const QString& value) {
        mime += name;
        mime += ": ";
        mime += EncodeHeaderValue(value, int(qstrlen(name)) + 2);
        mime += CrLf;
    };
    // The three lines the mail log reads come first, well inside what it reads.
    header("To", to);
    header("From", from);
    header("Subject", subject);
    header("Date", date.toString(Qt::RFC2822Date));
    header("Message-ID", u'<' + messageId + u'>');
    header("MIME-Version", QStringLiteral("1.0"));
    header("Content-Type", QStringLiteral("text/html; charset=UTF-8"));
    header("Content-Transfer-Encoding", QStringLiteral("quoted-printable"));
    header("X-Mailer", QStringLiteral("Quorvis Professional 3.00"));
    // The store folder is written as a percent-encoded file URL, not through EncodeHeaderValue, so
    // the path's own characters never need header encoding.
    if (!storeFolder.isEmpty()) {
        mime += StoreHeader;
        mime += ": ";
        mime += QUrl::fromLocalFile(storeFolder).toEncoded();
        mime += CrLf;
    }
    // The empty line that ends the header block, then the body as UTF-8 in quoted-printable.
    mime += CrLf;
    mime += QuotedPrintable(htmlBody.toUtf8());
    return mime;
}

TMailHeaders TMailHeaders::Parse(const QByteArray& message)
{
    TMailHeaders h;
    // Every header is applied, so a later one of the same name overwrites an earlier one.
    WalkHeaders(message, [&h](const QByteArray& name, const QByteArray& value) {
        Apply(h, name, value);
        return true;
    });
    return h;
}

TMailHeaders TMailHeaders::ReadForLog(const QString& file)
{
    TMailHeaders h;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return h;
    const QByteArray head = f.read(4095);
    if (head.size() < 10)
        return h;
    WalkHeaders(head, [&h](const QByteArray& name, const QByteArray& value) {
        Apply(h, name, value);
        // Returning false ends the walk once To, From and Subject are all set, so headers after
        // them, such as the store header ToMime writes last, stay empty here.
        return h.to.isEmpty() || h.from.isEmpty() || h.subject.isEmpty();
    });
    return h;
}
