#include "TFileWriter.h"

#include "EQuorvisError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Site builds call these for tens of thousands of files, so they go through
// plain system calls: no folder is made unless the first attempt finds it
// missing, and a rebuilt file (Flush::No) that is not there yet is written in
// place: there is no older copy to keep whole, and a write cut short leaves
// bytes that differ, which the next build compares and writes again.

namespace {

QString ErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool WriteAll(int fd, const char* data, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// The folder of a file, made when missing; false (errno set) when it cannot be.
bool MakeFolderOf(const QByteArray& file)
{
    const QString folder = QFileInfo(QFile::decodeName(file)).path();
    if (QDir().mkpath(folder))
        return true;
    errno = ENOENT;
    return false;
}

// Opens a new file for writing; its folder is made when missing.
int CreateFile(const QByteArray& path, int extraFlags)
{
    int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | extraFlags, 0666);
    if (fd < 0 && errno == ENOENT && MakeFolderOf(path))
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | extraFlags, 0666);
    return fd;
}

// Writes a file through `fill`, which writes into the descriptor it is given.
// A file that exists already is replaced through a temporary file beside it
// and a rename, so that readers see the old file or the new one; a new file
// is written in place. The file gets the usual permissions (0666 less the
// umask) so that a web server can read the pages of a built site.
template <typename Fill>
bool WriteFile(const QByteArray& target, bool exists, Fill fill, QString* error)
{
    static std::atomic<unsigned> counter{0};
    static const QByteArray process = QByteArray::number(::getpid());
    const QByteArray path = exists ? target + ".tmp" + process + '-' + QByteArray::number(counter++) : target;
    const int fd = CreateFile(path, exists ? O_EXCL : O_TRUNC);
    const auto fail = [&](int code) {
        if (error)
            *error = ErrorText(code);
        if (fd >= 0)
            ::unlink(path.constData());
        return false;
    };
    if (fd < 0)
        return fail(errno);
    if (!fill(fd)) {
        const int code = errno;
        ::close(fd);
        return fail(code);
    }
    if (::close(fd) != 0 || (exists && ::rename(path.constData(), target.constData()) != 0))
        return fail(errno);
    return true;
}

bool WriteBytes(const QByteArray& target, bool exists, const QByteArray& bytes, QString* error)
{
    return WriteFile(target, exists, [&](int fd) { return WriteAll(fd, bytes.constData(), bytes.size()); }, error);
}

// True when the file holds exactly these bytes; `exists` tells whether there
// is a file at all.
bool HoldsBytes(const QByteArray& path, const QByteArray& bytes, bool& exists)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    exists = fd >= 0 || errno != ENOENT;
    if (fd < 0)
        return false;
    struct stat st{};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == bytes.size();
    if (same) {
        // One byte more than expected is asked for, so a file that grew since is seen.
        QByteArray existing(bytes.size() + 1, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < existing.size()) {
            const ssize_t n = ::read(fd, existing.data() + got, size_t(existing.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        same = got == bytes.size() && std::memcmp(existing.constData(), bytes.constData(), size_t(got)) == 0;
    }
    ::close(fd);
    return same;
}

// Copies what is left of `in` into `out`, in the kernel where it can.
bool CopyContent(int in, int out, off_t size)
{
    off_t done = 0;
    while (done < size) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(size - done), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    if (done >= size)
        return true;
    // Not every file system copies in the kernel: read and write the rest.
    if (::lseek(in, done, SEEK_SET) < 0 || ::lseek(out, done, SEEK_SET) < 0)
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(out, buffer, n))
            return false;
    }
}

} // namespace

bool TFileWriter::WriteAtomically(const QString& fileName, const QByteArray& bytes, QString* error, Flush flush)
{
    if (flush == Flush::No)
        return WriteBytes(QFile::encodeName(fileName), true, bytes, error);
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    return false;
}

bool TFileWriter::WriteAtomically(const QString& fileName, const std::function<bool(QIODevice& out)>& fill,
                                  QString* error)
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        bool filled = false;
        try {
            filled = fill(file);
        } catch (...) {
            file.cancelWriting();
            throw;
        }
        if (filled && file.commit())
            return true;
    }
    if (error)
        *error = file.errorString().isEmpty() ? QStringLiteral("Cannot write %1").arg(fileName) : file.errorString();
    file.cancelWriting();
    return false;
}

bool TFileWriter::WriteIfChanged(const QString& fileName, const QByteArray& bytes, Flush flush)
{
    const QByteArray path = QFile::encodeName(fileName);
    bool exists = false;
    if (HoldsBytes(path, bytes, exists))
        return false;
    QString error;
    if (flush == Flush::No) {
        if (WriteBytes(path, exists, bytes, &error))
            return true;
    } else if (!QDir().mkpath(QFileInfo(fileName).path())) {
        error = QStringLiteral("cannot create its folder");
    } else if (WriteAtomically(fileName, bytes, &error, flush)) {
        return true;
    }
    throw EQuorvisError(QStringLiteral("Cannot write %1: %2").arg(fileName, error));
}

bool TFileWriter::CopyKeepingDate(const QString& source, const QString& target, QString* error, Flush flush)
{
    // Sizes and times straight from stat(): this runs for every picture of a
    // large shop, and the times are compared and copied to the nanosecond, so
    // a copy made once is recognised on every later build.
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    struct stat source_{};
    if (in < 0 || ::fstat(in, &source_) != 0 || !S_ISREG(source_.st_mode)) {
        if (in >= 0)
            ::close(in);
        if (error)
            *error = QStringLiteral("%1 is not there").arg(source);
        return false;
    }
    struct stat existing{};
    const bool exists = ::stat(to.constData(), &existing) == 0;
    if (exists && S_ISREG(existing.st_mode) && existing.st_size == source_.st_size
        && existing.st_mtim.tv_sec == source_.st_mtim.tv_sec && existing.st_mtim.tv_nsec == source_.st_mtim.tv_nsec) {
        ::close(in);
        return false;
    }
    const struct timespec times[2] = {source_.st_atim, source_.st_mtim};
    const auto fill = [&](int out) {
        if (!CopyContent(in, out, source_.st_size))
            return false;
        if (flush == Flush::ToDisk && ::fsync(out) != 0)
            return false;
        ::futimens(out, times);
        return true;
    };
    // The merchant's own files are never left half-copied, not even new ones.
    const bool copied = WriteFile(to, exists || flush == Flush::ToDisk, fill, error);
    ::close(in);
    return copied;
}
