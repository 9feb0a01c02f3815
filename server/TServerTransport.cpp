/*
 * Turns a form post into its URL-encoded body and builds the page URL. Body encodes each name and
 * value into the post's code page through Encoded, percent-encodes the bytes with AppendEncoded
 * and joins the pairs with "&". A character the code page cannot hold raises EQuorvisError, so no
 * body is returned.
 */
#include "TServerTransport.h"

#include "TCodePage.h"
#include "TGlobalResourceManager.h"

namespace {

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a
// blank becomes "+", every other byte "%XX".
void AppendEncoded(QByteArray& body, const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Example: "a b&é" in code page 1252 becomes "a+b%26%E9", with upper-case hex digits.
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*' || b == '-' ||
            b == '.' || b == '_') {
            body.append(c);
        } else if (b == ' ') {
            body.append('+');
        } else {
            body.append('%');
            body.append(hex[b >> 4]);
            body.append(hex[b & 0x0f]);
        }
    }
}

QByteArray Encoded(const QString& text, const QString& field, int codePage)
{
    const TCodePage::TEncoded encoded = TCodePage::Encode(text, codePage);
    // The message names the field, the characters that could not be held and the code page. Field
    // names are checked in the same way as values.
    if (!encoded.Ok())
        throw EQuorvisError(LangStr(5301).arg(field, encoded.unencodable).arg(codePage));
    return encoded.bytes;
}

} // namespace

QByteArray TFormPost::Body() const
{
    QByteArray body;
    for (const TFormField& field : fields) {
        // No leading "&" is written, and an empty field list gives an empty body.
        if (!body.isEmpty())
            body.append('&');
        AppendEncoded(body, Encoded(field.name, field.name, codePage));
        body.append('=');
        AppendEncoded(body, Encoded(field.value, field.name, codePage));
    }
    return body;
}

QUrl TFormPost::PageUrl(const QString& host, const QString& page)
{
    // Surrounding blanks of the host are trimmed; a ":port" suffix on the host is kept.
    return QUrl(QStringLiteral("https://") + host.trimmed() + u'/' + page);
}
