#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// What the page editing does to the texts it hands to the browser and to the
// merchant's HTML editor, and to what comes back: widget-free, so that the
// editing frame, the external editors and their tests share one version.
class TWebPageText
{
public:
    // The empty text a frame starts with.
    static QString EmptyPage() { return QStringLiteral("<HTML><BODY></BODY></HTML>"); }

    // "&lt;" and "&gt;" (exact case) turned back into "<" and ">": HTML editors
    // write the brackets of template tags that way.
    static QString UnescapeTags(const QString& text);
    // The inside of the BODY element, trimmed; the text unchanged when it has
    // no "<BODY" followed by ">", and the rest untrimmed when "</BODY" is missing.
    static QString ExtractBody(const QString& text);

    // The address of a folder as the browser resolves references against it:
    // a file address ending with "/", blanks and other characters encoded.
    static QUrl FolderUrl(const QString& folder);
    // A text wrapped into the document the frame shows, so that its relative
    // picture references resolve against the base folder.
    static QString WrapForBrowser(const QString& text, const QString& baseFolder);
    // A text read back from the browser as it is to be stored: references
    // into the base folder become relative, and every other local picture
    // becomes "images/" + its name, copied into the base folder's "images".
    // Nothing changes without a base folder.
    static QString ReadBack(const QString& body, const QString& baseFolder);

    // The document with the inside of its BODY element replaced by `body`
    // (everything around it kept); `body` alone when it has no BODY element.
    static QString ReplaceBody(const QString& document, const QString& body);

    // The document a text is handed to an external editor in, its lines
    // ended by CR LF; `title` is the page's title.
    static QString ExternalEditorDocument(const QString& text, const QString& title);
    // A file's lines (as UTF-8) joined with CR LF, the last line ended too;
    // false when the file cannot be read.
    static bool ReadLines(const QString& file, QString* text);
    // A text's lines joined with CR LF, the last line ended too.
    static QString WithCrLf(const QString& text);
};
