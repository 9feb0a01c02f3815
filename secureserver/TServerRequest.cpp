/*
 * Reads request headers and URL-encoded forms. Header lookup ignores case. Form pairs are split on
 * '&' and '=', their '+' signs and percent escapes are undone, and the bytes are decoded with the
 * Windows code page the desktop named. Fields can be written back as UTF-8 form text.
 */
#include "TServerRequest.h"

#include <QStringDecoder>
#include <QUrl>

namespace {

QByteArray PercentDecoded(const QByteArray& text)
{
    QByteArray plus = text;
    // '+' is replaced before percent decoding, so "a+b%2B" gives "a b+"; in the other order the
    // encoded plus would also become a space.
    plus.replace('+', ' ');
    return QByteArray::fromPercentEncoding(plus);
}

QByteArray EncodingName(int codePage)
{
    switch (codePage) {
    case 950:
        return "Big5";
    case 936:
        return "GBK";
    case 932:
        return "Shift_JIS";
    case 949:
        return "windows-949";
    case 65001:
        return "UTF-8";
    default:
        // Any other code page gets a "windows-" name: 1252 becomes "windows-1252".
        return "windows-" + QByteArray::number(codePage);
    }
}

QString Decoded(const QByteArray& bytes, int codePage)
{
    QStringDecoder decoder(EncodingName(codePage).constData());
    // A name the decoder does not know falls back to Latin-1, so decoding always yields text.
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

} // namespace

QByteArray TServerRequest::Header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return QByteArray();
}

QString TServerRequest::Page() const
{
    return QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
}

int TServerRequest::CodePage() const
{
    bool ok = false;
    const int codePage = Header("CodePage").trimmed().toInt(&ok);
    // A missing header, a non-number, or zero or less all give 1252.
    return ok && codePage > 0 ? codePage : 1252;
}

QString TServerRequest::QueryValue(const QString& name) const
{
    // The query is decoded as UTF-8, whatever the CodePage header says.
    return TFormFields::Parse(query, 65001).Value(name);
}

TFormFields TFormFields::Parse(const QByteArray& body, int codePage)
{
    TFormFields fields;
    if (body.isEmpty())
        return fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        // A pair without '=' is a name with an empty value, and "a&&b" yields a middle field with
        // an empty name.
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        fields.m_fields.append({Decoded(PercentDecoded(name), codePage), Decoded(PercentDecoded(value), codePage)});
    }
    return fields;
}

QString TFormFields::Value(const QString& name) const
{
    for (const auto& [n, v] : m_fields)
        if (n == name)
            return v;
    return QString();
}

bool TFormFields::Has(const QString& name) const
{
    for (const auto& field : m_fields)
        if (field.first == name)
            return true;
    return false;
}

QStringList TFormFields::Values(const QString& name) const
{
    QStringList values;
    for (const auto& [n, v] : m_fields)
        if (n == name)
            values.append(v);
    return values;
}

QStringList TFormFields::Names() const
{
    QStringList names;
    for (const auto& field : m_fields)
        names.append(field.first);
    return names;
}

QByteArray TFormFields::Encoded() const
{
    QByteArray text;
    for (const auto& [n, v] : m_fields) {
        if (!text.isEmpty())
            text += '&';
        // Both parts are percent-encoded as UTF-8, with a space as %20, which Parse with 65001
        // reads back unchanged.
        text += QUrl::toPercentEncoding(n) + '=' + QUrl::toPercentEncoding(v);
    }
    return text;
}
