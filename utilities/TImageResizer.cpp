#include "TImageResizer.h"

#include "EQuorvisError.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"
#include "TPictureScaling.h"
#include "TProgress.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSet>

namespace {

// The path a file is reached by once links, "." and ".." are resolved; for a
// file that does not exist yet, its folder's resolved path and its name.
QString ResolvedPath(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString existing = info.canonicalFilePath();
    if (!existing.isEmpty())
        return existing;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + u'/' + info.fileName();
}

QString ResolvedFolder(const QString& folder)
{
    const QString existing = QFileInfo(folder).canonicalFilePath();
    return existing.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : existing;
}

bool IsPictureName(const QFileInfo& file)
{
    const QString suffix = file.suffix().toLower();
    return suffix == u"jpg" || suffix == u"gif" || suffix == u"bmp";
}

} // namespace

TImageResizer::TImageResizer(const TResizerSettings& settings) : m_settings(settings)
{
    m_settings.Clamp();
}

QImage TImageResizer::LoadPicture(const QString& fileName, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return fail(QStringLiteral("%1: %2").arg(QFileInfo(fileName).fileName(), LangStr(1333)));
    if (qint64(size.width()) * size.height() > MaxPixels)
        return fail(QStringLiteral("%1: the picture is %2 x %3 pixels, more than the %4 million the resizer takes.")
                        .arg(QFileInfo(fileName).fileName())
                        .arg(size.width())
                        .arg(size.height())
                        .arg(MaxPixels / 1'000'000));
    // Qt's own ceiling is lower than ours; a picture we take must not fail on it.
    const int megabytes = int(MaxPixels * 4 / (1024 * 1024)) + 1;
    if (QImageReader::allocationLimit() < megabytes)
        QImageReader::setAllocationLimit(megabytes);
    QImage picture = reader.read();
    if (picture.isNull())
        return fail(QStringLiteral("%1: %2 (%3)").arg(QFileInfo(fileName).fileName(), LangStr(1333), reader.errorString()));
    return picture;
}

bool TImageResizer::IsValidOutputName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    for (const QChar c : name) {
        if (c.isSpace() || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

QList<TImageResizer::TOutput> TImageResizer::PlanOutputs(const QString& pictureFile, const QString& baseName,
                                                         const QString& destination) const
{
    const QString base = QDir(destination).filePath(baseName);
    QList<TOutput> outputs;
    if (m_settings.thumbnail.required)
        outputs.append({TOutput::Kind::Thumbnail,
                        TPictureScaling::OutputFileName(base + QStringLiteral("_sml"), m_settings.thumbnail.format)});
    if (m_settings.large.required) {
        if (m_settings.largeSize == TResizerSettings::LargeSize::Unscaled) {
            const QString suffix = QFileInfo(pictureFile).suffix();
            outputs.append({TOutput::Kind::Copy, suffix.isEmpty() ? base : base + u'.' + suffix});
        } else {
            outputs.append({TOutput::Kind::Large, TPictureScaling::OutputFileName(base, m_settings.large.format)});
        }
    }
    return outputs;
}

void TImageResizer::WriteOutputs(const QString& pictureFile, const QImage& picture, const QList<TOutput>& outputs,
                                 const QStringList& sources, QStringList* written) const
{
    const QString self = ResolvedPath(pictureFile);
    // Every output is checked before the first is written, so that a refused
    // one leaves nothing behind.
    for (const TOutput& output : outputs) {
        const QString target = ResolvedPath(output.fileName);
        if (output.kind == TOutput::Kind::Copy && target == self)
            continue;
        if (sources.contains(target))
            throw EQuorvisError(QStringLiteral("%1 would be written over the source picture %2.")
                                    .arg(QDir::toNativeSeparators(output.fileName), QDir::toNativeSeparators(target)));
    }
    for (const TOutput& output : outputs) {
        QByteArray bytes;
        switch (output.kind) {
        case TOutput::Kind::Thumbnail:
            bytes = TPictureScaling::Encode(picture, m_settings.thumbBox, m_settings.thumbnail);
            break;
        case TOutput::Kind::Large:
            bytes = TPictureScaling::Encode(picture, m_settings.LargeBox(), m_settings.large);
            break;
        case TOutput::Kind::Copy: {
            if (ResolvedPath(output.fileName) == self)
                continue; // the picture already lies there, under that name
            QFile source(pictureFile);
            if (!source.open(QIODevice::ReadOnly))
                throw EQuorvisError(QStringLiteral("%1 could not be copied: %2")
                                        .arg(QDir::toNativeSeparators(pictureFile), source.errorString()));
            bytes = source.readAll();
            if (source.error() != QFileDevice::NoError)
                throw EQuorvisError(QStringLiteral("%1 could not be copied: %2")
                                        .arg(QDir::toNativeSeparators(pictureFile), source.errorString()));
            break;
        }
        }
        QString error;
        if (!TFileWriter::WriteAtomically(output.fileName, bytes, &error))
            throw EQuorvisError(QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(output.fileName), error));
        if (written)
            written->append(output.fileName);
    }
}

QStringList TImageResizer::Generate(const QString& pictureFile, const QImage& picture, const QString& name,
                                    const QString& destination) const
{
    if (destination.isEmpty() || !QFileInfo(destination).isDir())
        throw EQuorvisError(LangStr(1332));
    if (picture.isNull())
        throw EQuorvisError(LangStr(1333));
    if (!IsValidOutputName(name))
        throw EQuorvisError(LangStr(1334));
    QStringList written;
    const QList<TOutput> outputs = PlanOutputs(pictureFile, name.toLower(), destination);
    WriteOutputs(pictureFile, picture, outputs, {ResolvedPath(pictureFile)}, &written);
    return written;
}

TResizeReport TImageResizer::Batch(const QString& folder, const QString& destination, TProgress& progress) const
{
    if (ResolvedFolder(folder) == ResolvedFolder(destination))
        throw EQuorvisError(LangStr(1336));
    if (destination.isEmpty() || !QFileInfo(destination).isDir())
        throw EQuorvisError(LangStr(1332));
    const QDir source(folder);
    if (!source.exists())
        throw EQuorvisError(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
    QList<QFileInfo> files;
    for (const QFileInfo& file : source.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (IsPictureName(file))
            files.append(file);
    }
    return Run(files, destination, progress);
}

TResizeReport TImageResizer::ResizeFiles(const QStringList& fileNames, const QString& destination,
                                         TProgress& progress) const
{
    if (destination.isEmpty() || !QFileInfo(destination).isDir())
        throw EQuorvisError(LangStr(1332));
    QList<QFileInfo> files;
    for (const QString& name : fileNames)
        files.append(QFileInfo(name));
    return Run(files, destination, progress);
}

TResizeReport TImageResizer::Run(const QList<QFileInfo>& files, const QString& destination, TProgress& progress) const
{
    TResizeReport report;
    QStringList sources;
    for (const QFileInfo& file : files)
        sources.append(ResolvedPath(file.filePath()));

    progress.Start(QString(), int(files.size()), true);
    QSet<QString> claimed;
    for (const QFileInfo& file : files) {
        if (progress.Cancelled()) {
            report.cancelled = true;
            break;
        }
        progress.SetText(file.fileName());
        const QList<TOutput> outputs = PlanOutputs(file.filePath(), file.completeBaseName(), destination);
        QString taken;
        for (const TOutput& output : outputs) {
            if (claimed.contains(ResolvedPath(output.fileName)))
                taken = output.fileName;
        }
        if (!taken.isEmpty()) {
            ++report.skipped;
            report.problems.append(QStringLiteral("%1: skipped, %2 is already written from another picture of that name.")
                                       .arg(file.fileName(), QFileInfo(taken).fileName()));
            progress.Step();
            continue;
        }
        QString error;
        const QImage picture = LoadPicture(file.filePath(), &error);
        if (picture.isNull()) {
            ++report.failed;
            report.problems.append(error);
            progress.Step();
            continue;
        }
        for (const TOutput& output : outputs)
            claimed.insert(ResolvedPath(output.fileName));
        try {
            WriteOutputs(file.filePath(), picture, outputs, sources, &report.written);
            ++report.resized;
        } catch (const EQuorvisError& e) {
            ++report.failed;
            report.problems.append(QStringLiteral("%1: %2").arg(file.fileName(), e.Message()));
        }
        progress.Step();
    }
    progress.Finish();
    return report;
}
