#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// An extra page's file as the merchant's editor left it. Editors save pages
// in whatever encoding they were set to: the file is read in its own (a
// byte-order mark, else the charset its head declares, else UTF-8 when the
// bytes are valid UTF-8, else the shop's code page) and written back in the
// same, so that a page saved in Windows-1252 keeps its "é" through a build.
class TPageFile
{
public:
    // `languageId` is the shop's language, whose code page reads a file that
    // declares no charset and is not UTF-8. A missing file reads as empty,
    // with `found` false.
    static TPageFile Read(const QString& file, quint32 languageId);

    QString text;
    bool found = false;
    // The encoding the file was read in, by its iconv name.
    QByteArray encoding;
    // The bytes are exactly the text in that encoding: only then may the
    // file be written back without losing what could not be read.
    bool exact = false;

    // Writes `changed` over the file in the encoding it was read in, when it
    // differs from the text read and the file was read exactly; false when
    // nothing was written (unchanged, unsafe, or a character that the
    // encoding has no place for).
    bool WriteBack(const QString& file, const QString& changed) const;
    // A new text of the page as its file is to hold it: in the encoding it
    // was read in when every character has a place there, else in UTF-8 with
    // its declaration made to say so.
    QByteArray Bytes(const QString& text) const;

    // The head of a page without its own charset declarations: its text is
    // published in the encoding of the page it is placed into.
    static QString WithoutCharsetDeclarations(const QString& head);

private:
    std::optional<QByteArray> InItsEncoding(const QString& text) const;

    bool m_byteOrderMark = false;
};
