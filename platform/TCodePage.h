#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The Windows code pages of the shop's language: the secure server expects
// the text of a request in it (named in every request's "CodePage" header),
// and files from the merchant's other programs without a byte-order mark are
// read and written in it when they are not UTF-8.
namespace TCodePage {

// UTF-8, for the pages of the server that take any text.
constexpr int Utf8 = 65001;

// 950 (Traditional Chinese) for 1028, 936 for 2052, 932 for 1041, 949 for
// 1042; 1252 (Western) for every other language.
int ForLanguage(quint32 languageId);

struct TEncoded
{
    QByteArray bytes;
    // The first character the code page has no place for; empty when all fit.
    QString unencodable;
    bool Ok() const { return unencodable.isEmpty(); }
};

// The text in the code page. Nothing is replaced: a character that does not
// fit is reported, and the bytes are then incomplete.
TEncoded Encode(const QString& text, int codePage);
// Bytes of the code page as text; a byte sequence the code page does not
// define reads as U+FFFD.
QString Decode(const QByteArray& bytes, int codePage);

} // namespace TCodePage
