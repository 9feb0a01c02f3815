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

namespace {

// A temporary file beside the target, written and renamed over it. It is
// made with the usual permissions (0666 less the umask), as a plain write
// would make it, so that a web server can read the pages of a built site.
bool WriteAndRename(const QString& fileName, const QByteArray& bytes, QString* error)
{
    static std::atomic<unsigned> counter{0};
    const QByteArray target = QFile::encodeName(fileName);
    const QByteArray temporary = target + ".tmp" + QByteArray::number(::getpid()) + '-' + QByteArray::number(counter++);
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const auto fail = [&](int code) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(code));
        if (fd >= 0)
            ::unlink(temporary.constData());
        return false;
    };
    if (fd < 0)
        return fail(errno);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            return fail(code);
        }
        done += n;
    }
    if (::close(fd) != 0 || ::rename(temporary.constData(), target.constData()) != 0)
        return fail(errno);
    return true;
}

} // namespace

bool TFileWriter::WriteAtomically(const QString& fileName, const QByteArray& bytes, QString* error, Flush flush)
{
    if (flush == Flush::No)
        return WriteAndRename(fileName, bytes, error);
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    return false;
}

bool TFileWriter::WriteIfChanged(const QString& fileName, const QByteArray& bytes, Flush flush)
{
    {
        QFile existing(fileName);
        if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() && existing.readAll() == bytes)
            return false;
    }
    QString error;
    if (!QDir().mkpath(QFileInfo(fileName).path()))
        error = QStringLiteral("cannot create its folder");
    else if (WriteAtomically(fileName, bytes, &error, flush))
        return true;
    throw EQuorvisError(QStringLiteral("Cannot write %1: %2").arg(fileName, error));
}

bool TFileWriter::CopyKeepingDate(const QString& source, const QString& target, QString* error, Flush flush)
{
    // Sizes and times straight from stat(): this runs for every picture of a
    // large shop, and the times are compared and copied to the nanosecond, so
    // a copy made once is recognised on every later build.
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    struct stat in{};
    if (::stat(from.constData(), &in) != 0 || !S_ISREG(in.st_mode)) {
        if (error)
            *error = QStringLiteral("%1 is not there").arg(source);
        return false;
    }
    struct stat out{};
    if (::stat(to.constData(), &out) == 0 && S_ISREG(out.st_mode) && out.st_size == in.st_size
        && out.st_mtim.tv_sec == in.st_mtim.tv_sec && out.st_mtim.tv_nsec == in.st_mtim.tv_nsec)
        return false;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!QDir().mkpath(QFileInfo(target).path())) {
        if (error)
            *error = QStringLiteral("cannot create the folder of %1").arg(target);
        return false;
    }
    if (!WriteAtomically(target, file.readAll(), error, flush))
        return false;
    const struct timespec times[2] = {in.st_atim, in.st_mtim};
    ::utimensat(AT_FDCWD, to.constData(), times, 0);
    return true;
}
