#pragma once

#include <QByteArray>
#include <QString>

// An extra page's file as the merchant's editor left it. Editors save pages
// in whatever encoding they were set to: the file is read in its own (a
// byte-order mark, else the charset its head declares, else UTF-8 when the
// bytes are valid UTF-8, else the shop's code page) and written back in the
// same, so that a page saved in Windows-1252 keeps its "é" through a build.
class TPageFile
{
public:
    // `codePage` is the shop's (TCodePage::ForLanguage). A missing file reads
    // as empty, with `found` false.
    static TPageFile Read(const QString& file, int codePage);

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

    // The head of a page without its own charset declarations: its text is
    // published in the encoding of the page it is placed into.
    static QString WithoutCharsetDeclarations(const QString& head);

private:
    bool m_byteOrderMark = false;
};
