#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One e-mail as the program hands it to the mail service: one sender, one
// recipient, an HTML body, and the store folder whose "Sent" and "BadMail"
// folders receive it after delivery.
struct TMailMessage
{
    QString from;
    QString to;
    QString subject;
    QString htmlBody;
    QString storeFolder;

    // The message as a MIME file: CRLF lines, every header value that is not
    // plain ASCII encoded (RFC 2047) and folded, control characters in it
    // turned into blanks so that no value can start another header, the body
    // as quoted-printable UTF-8 HTML.
    QByteArray ToMime(const QDateTime& date, const QString& messageId) const;
};

// The header lines of a message file, as the mail log and the mail service
// read them.
struct TMailHeaders
{
    QString to;
    QString from;
    QString subject;
    // Why delivery failed ("X-Quorvis-Failure"); empty when nothing is recorded.
    QString reason;
    // The store folder the message belongs to ("X-Quorvis-Store"), ending with "/"; empty when none.
    QString storeFolder;

    // Reads the header block (up to the first empty line) of a whole message:
    // lines may end with CRLF, LF or CR alone; folded values are read whole;
    // encoded words are decoded. A later header of the same name wins.
    static TMailHeaders Parse(const QByteArray& message);
    // What the mail log shows of a file: read without locking anyone out,
    // only its first 4095 bytes; nothing from a file that cannot be read or
    // holds fewer than 10 bytes. Reading stops once To, From and Subject are known.
    static TMailHeaders ReadForLog(const QString& file);
};

namespace MailFormat {
// A header value safe to write after "Name: ": control characters become
// blanks; text that is not printable ASCII becomes encoded words; long values
// are folded. `used` is the length of "Name: " before it.
QByteArray EncodeHeaderValue(const QString& value, int used);
// Decodes the encoded words of a header value.
QString DecodeHeaderValue(const QByteArray& value);
QByteArray QuotedPrintable(const QByteArray& text);
QByteArray FromQuotedPrintable(const QByteArray& encoded);
// CRLF at the end of every line, whatever ended them before.
QByteArray WithCrLf(const QByteArray& text);
// The address inside "Name <address>", or the value itself.
QString AddressOf(const QString& headerValue);
// A header field's bytes removed, folded lines included ("X-Quorvis-Store").
QByteArray WithoutHeader(const QByteArray& message, const QByteArray& name);
// The message with a header line put in front of the others.
QByteArray WithHeaderInFront(const QByteArray& message, const QByteArray& name, const QString& value);
// "X-Quorvis-Store": the store folder as a file URL, so that any folder name
// survives in a header.
inline constexpr const char StoreHeader[] = "X-Quorvis-Store";
inline constexpr const char FailureHeader[] = "X-Quorvis-Failure";
} // namespace MailFormat
