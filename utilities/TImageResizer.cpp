/*
 * Makes thumbnail and large versions of pictures, or plain copies, in a destination folder, either
 * for one picture (Generate) or for many (Batch, ResizeFiles, both through Run). PlanOutputs
 * derives the output names from a base name and the clamped settings. WriteOutputs refuses the lot
 * if any output would land on a source picture, then encodes and writes each file atomically. Run
 * settles name clashes first, in order, then feeds the pictures to worker threads. Those load
 * through LoadForOutputs, which decodes a JPEG at a reduced scale when that still gives twice the
 * output size, and then write; the calling thread reports progress and watches Cancel.
 */
#include "TImageResizer.h"

#include "EQuorvisError.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"
#include "TPictureScaling.h"
#include "TJpegImage.h"
#include "TProgress.h"
#include "TSmoothResampler.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QThread>
#include <QTransform>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The path a file is reached by once links, "." and ".." are resolved; for a
// file that does not exist yet, its folder's resolved path and its name.
QString ResolvedPath(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString existing = info.canonicalFilePath();
    if (!existing.isEmpty())
        return existing;
    // When the folder is missing too, the cleaned absolute path is used as it is, with no links
    // resolved.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + u'/' + info.fileName();
}

// Used to tell whether source and destination are one folder even when they are reached by
// different paths.
QString ResolvedFolder(const QString& folder)
{
    const QString existing = QFileInfo(folder).canonicalFilePath();
    return existing.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : existing;
}

// The picture turned the way its orientation tag says, as Qt's own reader
// does when it transforms automatically.
QImage Oriented(const QImage& picture, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationNone)
        return picture;
    QTransform rotation;
    // Rotate270 is the mirror, flip and 90 degree bits together and is turned here as one
    // rotation; other combinations mirror and flip first, then turn by 90 degrees.
    if (turn == QImageIOHandler::TransformationRotate270)
        return picture.transformed(rotation.rotate(270));
    QImage out = picture.mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                                  turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        out = out.transformed(rotation.rotate(90));
    return out;
}

// Only .jpg, .gif and .bmp, in any case, are taken by Batch; a .jpeg or .png file there is left
// out.
bool IsPictureName(const QFileInfo& file)
{
    const QString suffix = file.suffix().toLower();
    return suffix == u"jpg" || suffix == u"gif" || suffix == u"bmp";
}

} // namespace

TImageResizer::TImageResizer(const TResizerSettings& settings) : m_settings(settings)
{
    // The settings are clamped once, here; every other method uses m_settings as stored.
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
    // Deciding from content lets a misnamed file still load; auto transform applies the
    // orientation tag.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The size comes from the header, so an oversized picture is refused before any pixels are
    // allocated.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return fail(QStringLiteral("%1: %2").arg(QFileInfo(fileName).fileName(), LangStr(1333)));
    // The product is taken as qint64 because, for example, 50000 x 50000 = 2.5 billion overflows
    // int.
    if (qint64(size.width()) * size.height() > MaxPixels)
        return fail(QStringLiteral("%1: the picture is %2 x %3 pixels, more than the %4 million the resizer takes.")
                        .arg(QFileInfo(fileName).fileName())
                        .arg(size.width())
                        .arg(size.height())
                        .arg(MaxPixels / 1'000'000));
    // Qt's own ceiling is lower than ours; a picture we take must not fail on it.
    const int megabytes = int(MaxPixels * 4 / (1024 * 1024)) + 1;
    // The need is MaxPixels at four bytes a pixel, in megabytes plus one; the global limit is only
    // ever raised here, never lowered.
    if (QImageReader::allocationLimit() < megabytes)
        QImageReader::setAllocationLimit(megabytes);
    QImage picture = reader.read();
    if (picture.isNull())
        return fail(QStringLiteral("%1: %2 (%3)").arg(QFileInfo(fileName).fileName(), LangStr(1333), reader.errorString()));
    return picture;
}

// Rejects blank names, any whitespace, path separators and characters Windows refuses in file
// names, so a name cannot lead outside the destination.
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
    // The thumbnail is the base name plus "_sml"; OutputFileName adds the extension for the chosen
    // format.
    const QString base = QDir(destination).filePath(baseName);
    QList<TOutput> outputs;
    if (m_settings.thumbnail.required)
        outputs.append({TOutput::Kind::Thumbnail,
                        TPictureScaling::OutputFileName(base + QStringLiteral("_sml"), m_settings.thumbnail.format)});
    if (m_settings.large.required) {
        // Unscaled copies the source bytes under the base name with the source's suffix as it
        // stands, so Rose.JPG under the name rose gives rose.JPG.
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
                                 const QStringList& sources, QStringList* written, QSize original) const
{
    // Resolved paths are compared so that a link or ".." cannot hide an overwrite.
    const QString self = ResolvedPath(pictureFile);
    // Every output is checked before the first is written, so that a refused
    // one leaves nothing behind.
    for (const TOutput& output : outputs) {
        const QString target = ResolvedPath(output.fileName);
        // A copy onto the picture itself is allowed here and simply not written below.
        if (output.kind == TOutput::Kind::Copy && target == self)
            continue;
        // Any other output resolving to a source refuses the whole picture; in Run the sources are
        // all the batch's pictures, so one picture cannot overwrite another not yet read.
        if (sources.contains(target))
            throw EQuorvisError(QStringLiteral("%1 would be written over the source picture %2.")
                                    .arg(QDir::toNativeSeparators(output.fileName), QDir::toNativeSeparators(target)));
    }
    for (const TOutput& output : outputs) {
        QByteArray bytes;
        switch (output.kind) {
        case TOutput::Kind::Thumbnail:
            // original is the picture's full size, which differs from picture.size() when
            // LoadForOutputs decoded a JPEG at a reduced scale.
            bytes = TPictureScaling::Encode(picture, m_settings.thumbBox, m_settings.thumbnail, original);
            break;
        case TOutput::Kind::Large:
            bytes = TPictureScaling::Encode(picture, m_settings.LargeBox(), m_settings.large, original);
            break;
        case TOutput::Kind::Copy: {
            if (ResolvedPath(output.fileName) == self)
                continue; // the picture already lies there, under that name
            QFile source(pictureFile);
            if (!source.open(QIODevice::ReadOnly))
                throw EQuorvisError(QStringLiteral("%1 could not be copied: %2")
                                        .arg(QDir::toNativeSeparators(pictureFile), source.errorString()));
            bytes = source.readAll();
            // readAll can return partial data after an error, so the device's error state is
            // checked afterwards.
            if (source.error() != QFileDevice::NoError)
                throw EQuorvisError(QStringLiteral("%1 could not be copied: %2")
                                        .arg(QDir::toNativeSeparators(pictureFile), source.errorString()));
            break;
        }
        }
        QString error;
        if (!TFileWriter::WriteAtomically(output.fileName, bytes, &error))
            throw EQuorvisError(QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(output.fileName), error));
        // A file is recorded only once it has been written, so after a failure the list holds
        // exactly the files already made.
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
    // The name is lowercased for the output names; a copy keeps its source suffix as it is.
    const QList<TOutput> outputs = PlanOutputs(pictureFile, name.toLower(), destination);
    // Here the picture itself is the only source to protect.
    WriteOutputs(pictureFile, picture, outputs, {ResolvedPath(pictureFile)}, &written);
    return written;
}

TResizeReport TImageResizer::Batch(const QString& folder, const QString& destination, TProgress& progress) const
{
    // One folder for both is refused before the destination is even checked, so this message takes
    // precedence.
    if (ResolvedFolder(folder) == ResolvedFolder(destination))
        throw EQuorvisError(LangStr(1336));
    if (destination.isEmpty() || !QFileInfo(destination).isDir())
        throw EQuorvisError(LangStr(1332));
    const QDir source(folder);
    if (!source.exists())
        throw EQuorvisError(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
    QList<QFileInfo> files;
    // Files only, hidden ones included, sorted by name; this order decides which of several
    // same-named pictures Run resizes.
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
    // The caller's list is taken in its own order and without the picture-name filter.
    for (const QString& name : fileNames)
        files.append(QFileInfo(name));
    return Run(files, destination, progress);
}

TImageResizer::TLoaded TImageResizer::LoadForOutputs(const QString& fileName, QString* error) const
{
    TLoaded loaded;
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    const QSize stored = reader.size();
    const QImageIOHandler::Transformations turn = reader.transformation();
    const bool quarterTurn = turn.testFlag(QImageIOHandler::TransformationRotate90);
    // original is the size as displayed: a stored 4000 x 3000 picture with a quarter turn gives
    // 3000 x 4000.
    loaded.original = quarterTurn ? stored.transposed() : stored;
    if (reader.format() == "jpeg" && stored.isValid() && qint64(stored.width()) * stored.height() <= MaxPixels) {
        // The outputs are made from a picture at least twice their size, which
        // libjpeg decodes at 1/2, 1/4 or 1/8 far faster than in full.
        QSize need;
        if (m_settings.thumbnail.required)
            need = need.expandedTo(2 * TPictureScaling::FitSize(loaded.original, m_settings.thumbBox, m_settings.thumbnail.keepProportions));
        if (m_settings.large.required && m_settings.largeSize != TResizerSettings::LargeSize::Unscaled)
            need = need.expandedTo(2 * TPictureScaling::FitSize(loaded.original, m_settings.LargeBox(), m_settings.large.keepProportions));
        // The needed size is worked out in displayed orientation and turned back to compare with
        // the stored size.
        if (quarterTurn)
            need.transpose();
        int denominator = 1;
        // The largest reduction is tried first, rounding up as libjpeg does; stored 4000 x 3000
        // needing 400 x 300 gives 500 >= 400 and 375 >= 300, so 8.
        for (int d : {8, 4, 2}) {
            // An empty need, as when only an unscaled copy is wanted, keeps the full decode.
            if (!need.isEmpty() && (stored.width() + d - 1) / d >= need.width() && (stored.height() + d - 1) / d >= need.height()) {
                denominator = d;
                break;
            }
        }
        if (denominator > 1) {
            QFile file(fileName);
            if (file.open(QIODevice::ReadOnly)) {
                // The reduced decode takes no orientation into account, so Oriented applies the
                // tag; if decoding fails, the full load below is used.
                QImage picture = TJpegImage::Decode(file.readAll(), denominator);
                if (!picture.isNull()) {
                    loaded.picture = Oriented(picture, turn);
                    return loaded;
                }
            }
        }
    }
    loaded.picture = LoadPicture(fileName, error);
    // After a full load, original is the auto-transformed picture's size; a failed load leaves a
    // null picture and an invalid size.
    loaded.original = loaded.picture.size();
    return loaded;
}

TResizeReport TImageResizer::Run(const QList<QFileInfo>& files, const QString& destination, TProgress& progress) const
{
    TResizeReport report;
    QStringList sources;
    for (const QFileInfo& file : files)
        sources.append(ResolvedPath(file.filePath()));

    // Names are settled first, in name order, so that which of several
    // pictures of one name is resized does not depend on timing.
    struct TJob
    {
        QFileInfo file;
        QList<TOutput> outputs;
        QString skipped;
        // Filled by the worker that took the job.
        enum class State { Waiting, Resized, Failed } state = State::Waiting;
        QString problem;
        QStringList written;
    };
    std::vector<TJob> jobs;
    QSet<QString> claimed;
    for (const QFileInfo& file : files) {
        TJob job;
        job.file = file;
        job.outputs = PlanOutputs(file.filePath(), file.completeBaseName(), destination);
        for (const TOutput& output : job.outputs) {
            // A picture is skipped whole if any of its outputs was claimed earlier; with a.gif and
            // a.jpg in name order, a.gif wins. A skipped picture claims nothing.
            if (claimed.contains(ResolvedPath(output.fileName)))
                job.skipped = QStringLiteral("%1: skipped, %2 is already written from another picture of that name.")
                                  .arg(file.fileName(), QFileInfo(output.fileName).fileName());
        }
        if (job.skipped.isEmpty()) {
            for (const TOutput& output : job.outputs)
                claimed.insert(ResolvedPath(output.fileName));
        }
        jobs.push_back(std::move(job));
    }

    // Pictures are resized on as many threads as the machine has cores (the
    // caller's thread only hands them out and reports, so that the status
    // window stays responsive); Cancel stops the handing out.
    std::mutex mutex;
    std::condition_variable work, done;
    std::deque<size_t> queue;
    std::vector<size_t> finishedJobs;
    bool closing = false;
    // At least one and at most four threads.
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 4);
    std::vector<std::thread> workers;
    // No more workers than jobs, so an empty list starts none and the loop below ends at once.
    for (int t = 0; t < std::min<int>(threads, int(jobs.size())); ++t) {
        workers.emplace_back([&] {
            TSmoothResampler::TOneThread oneThread;
            for (;;) {
                size_t index;
                {
                    std::unique_lock lock(mutex);
                    // A worker returns only when the queue is empty, so closing still lets queued
                    // jobs finish.
                    work.wait(lock, [&] { return closing || !queue.empty(); });
                    if (queue.empty())
                        return;
                    index = queue.front();
                    queue.pop_front();
                }
                // Outside the lock, only this worker touches the job; the caller's thread reads it
                // after join.
                TJob& job = jobs[index];
                QString error;
                const TLoaded loaded = LoadForOutputs(job.file.filePath(), &error);
                if (loaded.picture.isNull()) {
                    job.state = TJob::State::Failed;
                    job.problem = error;
                } else {
                    try {
                        WriteOutputs(job.file.filePath(), loaded.picture, job.outputs, sources, &job.written, loaded.original);
                        job.state = TJob::State::Resized;
                    } catch (const EQuorvisError& e) {
                        job.state = TJob::State::Failed;
                        job.problem = QStringLiteral("%1: %2").arg(job.file.fileName(), e.Message());
                    }
                }
                // The index is published under the lock, and done wakes the waiting thread early.
                std::lock_guard lock(mutex);
                finishedJobs.push_back(index);
                done.notify_one();
            }
        });
    }

    progress.Start(QString(), int(jobs.size()), true);
    size_t handedOut = 0, inFlight = 0;
    bool stopped = false;
    for (;;) {
        // At most one job per thread is queued at a time, so Cancel waits only for those; skipped
        // jobs advance progress without being queued.
        while (!stopped && handedOut < jobs.size() && inFlight < size_t(threads)) {
            if (progress.Cancelled()) {
                stopped = true;
                break;
            }
            TJob& job = jobs[handedOut++];
            progress.SetText(job.file.fileName());
            if (!job.skipped.isEmpty()) {
                progress.Step();
                continue;
            }
            std::lock_guard lock(mutex);
            queue.push_back(size_t(&job - jobs.data()));
            ++inFlight;
            work.notify_one();
        }
        // The loop ends when nothing is in flight and either Cancel was seen or every job was
        // handed out.
        if (inFlight == 0 && (stopped || handedOut == jobs.size()))
            break;
        size_t finishedNow = 0;
        {
            std::unique_lock lock(mutex);
            // The 50 ms timeout lets Cancel be polled while all workers are busy.
            done.wait_for(lock, std::chrono::milliseconds(50), [&] { return !finishedJobs.empty(); });
            finishedNow = finishedJobs.size();
            finishedJobs.clear();
        }
        inFlight -= finishedNow;
        if (finishedNow > 0)
            progress.Step(int(finishedNow));
        if (!stopped && progress.Cancelled())
            stopped = true;
    }
    {
        std::lock_guard lock(mutex);
        // closing is set under the lock and every worker is woken, so idle ones return and join
        // succeeds.
        closing = true;
        work.notify_all();
    }
    for (std::thread& worker : workers)
        worker.join();

    report.cancelled = stopped;
    for (const TJob& job : jobs) {
        // A skipped job counts only if it was reached before Cancel; jobs never handed out stay
        // Waiting and are counted nowhere.
        if (!job.skipped.isEmpty() && (&job - jobs.data()) < std::ptrdiff_t(handedOut)) {
            ++report.skipped;
            report.problems.append(job.skipped);
        } else if (job.state == TJob::State::Resized) {
            ++report.resized;
            report.written.append(job.written);
        } else if (job.state == TJob::State::Failed) {
            ++report.failed;
            report.problems.append(job.problem);
        }
    }
    progress.Finish();
    return report;
}
