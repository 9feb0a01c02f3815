#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Writing whole files. A file is written under a temporary name and renamed
// into place, so a failure never leaves it half-written.
//
// Files the merchant keeps (settings, pages, theme files) are also flushed to
// disk before the rename. Files a build makes again from the store (the site
// output) are not: a flush per file made a large build wait on the disk
// thousands of times, and after a power cut the next build compares and
// rewrites whatever did not reach the disk.
class TFileWriter
{
public:
    enum class Flush { ToDisk, No };

    // False on failure (the reason in `error` when given); the old file stays.
    static bool WriteAtomically(const QString& fileName, const QByteArray& bytes, QString* error = nullptr,
                                Flush flush = Flush::ToDisk);
    // The same for a file too large to hold in memory: `fill` writes it in
    // parts and returns false when it cannot go on (a raising `fill` leaves
    // the old file too). Flushed to disk before the rename.
    static bool WriteAtomically(const QString& fileName, const std::function<bool(QIODevice& out)>& fill,
                                QString* error = nullptr);

    // Writes only when the file does not already hold exactly these bytes, so
    // that unchanged files keep their dates (publishing sends only what
    // changed). Creates missing folders. True when written, false when it was
    // already right; raises EQuorvisError when it cannot be written.
    static bool WriteIfChanged(const QString& fileName, const QByteArray& bytes, Flush flush = Flush::ToDisk);

    // Copies a file so that the copy keeps the source's modification time; a
    // target of the same size and time is taken as the same file and not read
    // or written again. Creates missing folders. True when copied, false when
    // it was already there or could not be copied (`error` says why).
    static bool CopyKeepingDate(const QString& source, const QString& target, QString* error = nullptr,
                                Flush flush = Flush::ToDisk);
};
