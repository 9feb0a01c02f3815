/*
 * Path helpers for stored paths. Backslashes become slashes, and folders get exactly one trailing
 * slash. Relative paths are matched against the disk without regard to case, and containment is
 * judged on canonical paths, so symbolic links cannot hide where a file really is.
 */
#include "TPaths.h"

#include <QDir>
#include <QFileInfo>

QString TPaths::FromWindows(const QString& path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

QString TPaths::WithTrailingSlash(const QString& folder)
{
    QString f = FromWindows(folder);
    while (f.endsWith(u'/') && f.size() > 1)
        f.chop(1);
    return f == u"/" ? f : f + u'/';
}

QString TPaths::Resolve(const QString& base, const QString& relative)
{
    const QString rel = FromWindows(relative);
    // Absolute paths, drive-letter paths like "C:/x" and any ".." part all give an empty string.
    if (rel.startsWith(u'/') || (rel.size() > 1 && rel[1] == u':'))
        return QString();
    QString current = QDir::cleanPath(FromWindows(base));
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral("..")))
        return QString();
    // Most stored paths are spelt as on disk: one look settles them.
    QString exact = current;
    for (const QString& part : parts)
        if (part != u".")
            exact += u'/' + part;
    if (QFileInfo::exists(exact))
        return exact;
    // Each part is matched exactly first, then to the first entry that differs only in case. Once
    // a part is not found, onDisk stays false and the remaining parts are appended as written. For
    // example, "Images\Logo.PNG" under "/shop" holding images/logo.png gives
    // "/shop/images/logo.png".
    bool onDisk = QFileInfo(current).isDir();
    for (const QString& part : parts) {
        if (part == u".")
            continue;
        QString match;
        if (onDisk) {
            QDir dir(current);
            if (QFileInfo::exists(current + u'/' + part)) {
                match = part;
            } else {
                const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                for (const QString& e : entries) {
                    if (e.compare(part, Qt::CaseInsensitive) == 0) {
                        match = e;
                        break;
                    }
                }
            }
        }
        if (match.isEmpty()) {
            onDisk = false;
            match = part;
        }
        current += u'/' + match;
        if (onDisk)
            onDisk = QFileInfo(current).isDir();
    }
    return current;
}

bool TPaths::IsStrictlyInside(const QString& folder, const QString& path)
{
    const QString f = QFileInfo(FromWindows(folder)).canonicalFilePath();
    const QString p = QFileInfo(FromWindows(path)).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so both paths must exist for the
    // answer to be true.
    if (f.isEmpty() || p.isEmpty())
        return false;
    return p.startsWith(f + u'/') && p.size() > f.size() + 1;
}
