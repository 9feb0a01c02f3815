/*
 * Converts page texts between three forms: as stored, as the document a browser frame shows, and
 * as the document an external HTML editor gets. WrapForBrowser adds a BASE address built by
 * FolderUrl, and ReadBack removes that same address before it moves pictures, so the two must get
 * the same base folder. ExtractBody and ReplaceBody take out and put back the inside of a BODY
 * element, found in any letter case. ReadLines and WithCrLf end every line with CR LF. All
 * functions are static and keep no state.
 */
#include "TWebPageText.h"

#include "TColourText.h"
#include "TPageText.h"
#include "TPaths.h"

#include <QColor>
#include <QFile>

QString TWebPageText::UnescapeTags(const QString& text)
{
    QString t = text;
    // Only these two exact spellings are replaced. "&LT;" stays as it is, and so does "&amp;lt;",
    // because there the "lt;" follows "amp;" and not "&".
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return t;
}

QString TWebPageText::ExtractBody(const QString& text)
{
    // Starting the search for ">" five characters later skips the tag name, so the BODY tag's
    // attributes stay out of the result. For example, "<html><body bgcolor=x>Hi</body>" gives
    // "Hi".
    const qsizetype body = text.indexOf(QStringLiteral("<BODY"), 0, Qt::CaseInsensitive);
    if (body < 0)
        return text;
    const qsizetype open = text.indexOf(u'>', body + 5);
    if (open < 0)
        return text;
    const QString rest = text.mid(open + 1);
    // The closing tag is looked for only after the opening tag, so a stray "</BODY" earlier in the
    // text cannot cut the body short.
    const qsizetype close = rest.indexOf(QStringLiteral("</BODY"), 0, Qt::CaseInsensitive);
    if (close < 0)
        return rest;
    return rest.left(close).trimmed();
}

QString TWebPageText::ReplaceBody(const QString& document, const QString& body)
{
    const qsizetype start = document.indexOf(QStringLiteral("<BODY"), 0, Qt::CaseInsensitive);
    const qsizetype open = start < 0 ? -1 : document.indexOf(u'>', start + 5);
    if (open < 0)
        return body;
    // When "</BODY" is missing, the old body and everything after it are dropped, and the result
    // ends with `body` and CR LF. Otherwise the closing tag and whatever follows it are kept, and
    // the new body stands on lines of its own.
    const qsizetype close = document.indexOf(QStringLiteral("</BODY"), open + 1, Qt::CaseInsensitive);
    const QString crlf = QStringLiteral("\r\n");
    return document.left(open + 1) + crlf + body + crlf + (close < 0 ? QString() : document.mid(close));
}

QUrl TWebPageText::FolderUrl(const QString& folder)
{
    if (folder.isEmpty())
        return QUrl();
    // Without the trailing "/", a relative reference such as "images/a.gif" would resolve against
    // the folder's parent, because the last part of the address would count as a file.
    return QUrl::fromLocalFile(TPaths::WithTrailingSlash(TPaths::FromWindows(folder)));
}

QString TWebPageText::WrapForBrowser(const QString& text, const QString& baseFolder)
{
    // The fully encoded form writes a blank as "%20". HTML escaping keeps a quote or "&" in the
    // path from ending the HREF value.
    const QString base = FolderUrl(baseFolder).toString(QUrl::FullyEncoded);
    return QStringLiteral("<HTML><HEAD><BASE HREF = \"") + base.toHtmlEscaped() + QStringLiteral("\"></HEAD><BODY>") + text
        + QStringLiteral("</BODY></HTML>");
}

QString TWebPageText::ReadBack(const QString& body, const QString& baseFolder)
{
    if (baseFolder.isEmpty())
        return body;
    QString text = body;
    // The browser names pictures and links of the base folder by their full
    // address; the stored text names them relative to it. Folders on this
    // system differ by letter case, so only the exact address is taken away,
    // written encoded (as the browser writes it) or with plain blanks.
    const QUrl base = FolderUrl(baseFolder);
    for (const QString& address : {base.toString(QUrl::FullyEncoded), base.toString(QUrl::PrettyDecoded)})
        text.replace(address, QString());
    return TPageText::LocaliseImageReferences(text, QStringLiteral("images/"), baseFolder, QString());
}

QString TWebPageText::ExternalEditorDocument(const QString& text, const QString& title)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("<html>") + crlf + QStringLiteral("<head>") + crlf + QStringLiteral("<title>") + title.toHtmlEscaped()
        + QStringLiteral("</title>") + crlf + QStringLiteral("</head>") + crlf + QStringLiteral("<body bgcolor=\"")
        + FormatColour(QColor(Qt::white)) + QStringLiteral("\">") + crlf + text + crlf + QStringLiteral("</body>") + crlf
        + QStringLiteral("</html>") + crlf;
}

bool TWebPageText::ReadLines(const QString& file, QString* text)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *text = WithCrLf(QString::fromUtf8(f.readAll()));
    return true;
}

QString TWebPageText::WithCrLf(const QString& all)
{
    // An empty text stays empty and does not become a lone CR LF.
    if (all.isEmpty())
        return all;
    QStringList lines = all.split(u'\n');
    // A last line break ends the last line rather than starting an empty one.
    if (all.endsWith(u'\n'))
        lines.removeLast();
    QString joined;
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        joined += line + QStringLiteral("\r\n");
    }
    return joined;
}
