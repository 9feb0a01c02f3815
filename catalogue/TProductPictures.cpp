/*
 * Copies a chosen picture into the website's Images folder and, on request, writes a JPEG
 * thumbnail beside it. Both are returned as backslash-separated paths under the site, and Locate
 * turns such a path back into a file. Names follow content: FreeName reuses a name whose file
 * holds the same bytes, so importing one picture twice adds no copy, and otherwise appends -2, -3
 * and so on. Each failure raises EQuorvisError with one language string naming the chosen file.
 */
#include "TProductPictures.h"

#include "EQuorvisError.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"
#include "TJpegImage.h"
#include "TPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

// Returns the SHA-256 of the file's contents, or empty when it cannot be opened.
QByteArray Digest(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

// The name under the folder for a file with these bytes: the name itself when
// it is free or holds the same bytes, otherwise "name-2.ext", "name-3.ext" ...
QString FreeName(const QString& folder, const QString& name, const QByteArray& digest)
{
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 1;; ++n) {
        // Example: "archive.tar.gz" taken by other bytes yields "archive.tar-2.gz", since only the
        // last suffix is split off.
        const QString candidate = n == 1 ? name : QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix);
        const QString path = folder + candidate;
        if (!QFileInfo::exists(path) || Digest(path) == digest)
            return candidate;
    }
}

QString Stored(const QString& name)
{
    // Uses a Windows-style path relative to the site, which Locate converts back with FromWindows.
    return QStringLiteral("Images\\") + name;
}

} // namespace

TProductPictures::TImported TProductPictures::Import(const QString& websiteFolder, const QString& chosenFile, bool makeThumbnail)
{
    const QFileInfo chosen(chosenFile);
    QImageReader reader(chosenFile);
    if (!chosen.isFile() || !reader.canRead())
        throw EQuorvisError(LangStr(5685).arg(QDir::toNativeSeparators(chosenFile)));
    const QString site = TPaths::WithTrailingSlash(websiteFolder);
    QString images = TPaths::Resolve(site, QStringLiteral("Images"));
    if (images.isEmpty() || !QDir().mkpath(images))
        throw EQuorvisError(LangStr(5685).arg(QDir::toNativeSeparators(chosenFile)));
    images = TPaths::WithTrailingSlash(images);

    TImported imported;
    const QString name = FreeName(images, chosen.fileName(), Digest(chosenFile));
    const QString target = images + name;
    // No copy is needed when the chosen file is already the target, as when the picture was picked
    // from Images itself.
    if (QFileInfo(chosen).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
        QString error;
        TFileWriter::CopyKeepingDate(chosenFile, target, &error);
        // Success is judged by the target existing; the copier's error text is added to the
        // message.
        if (!QFileInfo::exists(target))
            throw EQuorvisError(LangStr(5685).arg(QDir::toNativeSeparators(chosenFile)) + u'\n' + error);
    }
    imported.picture = Stored(name);
    if (!makeThumbnail)
        return imported;

    QImage image = reader.read();
    if (image.isNull())
        image = TJpegImage::Read(chosenFile);
    if (image.isNull())
        throw EQuorvisError(LangStr(5685).arg(QDir::toNativeSeparators(chosenFile)));
    // A picture larger than ThumbnailSize on either side shrinks to fit a square of that size,
    // keeping its proportions; smaller pictures keep their size.
    if (image.width() > ThumbnailSize || image.height() > ThumbnailSize)
        image = image.scaled(ThumbnailSize, ThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QByteArray bytes = TJpegImage::Encode(image, 85);
    if (bytes.isEmpty())
        throw EQuorvisError(LangStr(5685).arg(QDir::toNativeSeparators(chosenFile)));
    // "photo-2.jpg" gives "photo-2-thumb.jpg". The thumbnail's own digest lets an identical
    // earlier thumbnail keep its name.
    const QString thumbName = FreeName(images, QFileInfo(name).completeBaseName() + QStringLiteral("-thumb.jpg"),
                                       QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    TFileWriter::WriteIfChanged(images + thumbName, bytes);
    imported.thumbnail = Stored(thumbName);
    return imported;
}

QString TProductPictures::Locate(const QString& websiteFolder, const QString& stored)
{
    const QString path = TPaths::FromWindows(stored.trimmed());
    if (path.isEmpty())
        return QString();
    // An absolute stored path is used as it stands, when it names a file.
    if (QFileInfo(path).isAbsolute())
        return QFileInfo(path).isFile() ? path : QString();
    const QString resolved = TPaths::Resolve(websiteFolder, path);
    // A relative path resolves against the website folder and yields empty when no file is there.
    return !resolved.isEmpty() && QFileInfo(resolved).isFile() ? resolved : QString();
}
