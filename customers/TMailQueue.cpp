/*
 * Puts messages into the mail queue as MIME files for the mail service to deliver, and names the
 * Queue, Sent and BadMail folders. Each file is written whole through TFileWriter::WriteAtomically
 * under a name from NewFileName, so no part of a message shows in the queue. Submit queues one
 * message, SubmitOnce one under a caller's name at most once, and SubmitAll a batch that is queued
 * entirely or not at all; failures raise EQuorvisError.
 */
#include "TMailQueue.h"

#include "EQuorvisError.h"
#include "TEmailAddress.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"
#include "TPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QMutex>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

QString MailFolders::Queue(const QString& mailRoot)
{
    return TPaths::WithTrailingSlash(mailRoot) + QStringLiteral("Queue/");
}

QString MailFolders::Sent(const QString& storeFolder)
{
    return TPaths::WithTrailingSlash(storeFolder) + QStringLiteral("Sent/");
}

QString MailFolders::BadMail(const QString& storeFolder)
{
    return TPaths::WithTrailingSlash(storeFolder) + QStringLiteral("BadMail/");
}

TMailQueue::TMailQueue(QString mailRoot)
    : m_mailRoot(TPaths::WithTrailingSlash(mailRoot))
{
}

QString TMailQueue::NewFileName()
{
    // Several messages queued in one millisecond keep their order through a
    // running number; the random part keeps two programs' names apart.
    static QMutex guard;
    static QString lastTime;
    static int sequence = 0;
    // The name is 17 digits of UTC time to the millisecond, a 4-digit running number and 16 random
    // hex digits; two names made in the same millisecond carry 0000 and 0001 after the time.
    const QString time = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    int number = 0;
    {
        QMutexLocker lock(&guard);
        // The running number restarts at 0 whenever the millisecond changes; the mutex keeps two
        // threads from taking the same number.
        sequence = time == lastTime ? sequence + 1 : 0;
        lastTime = time;
        number = sequence;
    }
    return QStringLiteral("%1%2-%3.eml")
        .arg(time)
        .arg(number, 4, 10, QLatin1Char('0'))
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

namespace {

// The message as its file, under a new name; raises what Submit raises.
QPair<QString, QByteArray> MessageFile(const TMailMessage& message)
{
    if (!IsValidEmailAddress(message.to))
        throw EQuorvisError(LangStr(5700).arg(message.to));
    if (!IsValidEmailAddress(message.from))
        throw EQuorvisError(LangStr(5701));
    const QString name = TMailQueue::NewFileName();
    const QString domain = message.from.mid(message.from.indexOf(u'@') + 1);
    // The Message-ID is the file name without ".eml" at the sender's domain, so it is as unique as
    // the name.
    const QString messageId = name.chopped(4) + u'@' + domain;
    return {name, message.ToMime(QDateTime::currentDateTime(), messageId)};
}

void MakeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw EQuorvisError(LangStr(5702).arg(QDir::toNativeSeparators(folder), QStringLiteral("mkdir")));
}

// The rename that put a file into the folder survives a power cut only once
// the folder itself is on disk.
bool SyncFolder(const QString& folder)
{
    // The directory is opened read-only only to fsync it; a folder that cannot be opened counts as
    // not synced.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

std::optional<QString> TMailQueue::SubmitOnce(const TMailMessage& message, const QString& name)
{
    if (!IsValidEmailAddress(message.to))
        throw EQuorvisError(LangStr(5700).arg(message.to));
    if (!IsValidEmailAddress(message.from))
        throw EQuorvisError(LangStr(5701));
    const QString fileName = name + QStringLiteral(".eml");
    // The name becomes a file name in the queue folder, so a slash or a leading dot is refused.
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.'))
        throw EQuorvisError(LangStr(5702).arg(fileName, QStringLiteral("name")));
    // A file of this name already queued, sent or failed means the message was submitted before;
    // nothing is written and nullopt is returned, so repeated calls queue at most one copy.
    for (const QString& folder : {Folder(), MailFolders::Sent(m_mailRoot), MailFolders::BadMail(m_mailRoot)})
        if (QFileInfo::exists(folder + fileName))
            return std::nullopt;
    const QString folder = Folder();
    MakeFolder(folder);
    const QString domain = message.from.mid(message.from.indexOf(u'@') + 1);
    const QByteArray bytes = message.ToMime(QDateTime::currentDateTime(), name + u'@' + domain);
    QString error;
    if (!TFileWriter::WriteAtomically(folder + fileName, bytes, &error))
        throw EQuorvisError(LangStr(5702).arg(QDir::toNativeSeparators(folder + fileName), error));
    // The folder is synced too, so once this returns the queued file survives a power cut.
    if (!SyncFolder(folder))
        throw EQuorvisError(LangStr(5702).arg(QDir::toNativeSeparators(folder), QStringLiteral("fsync")));
    return folder + fileName;
}

QString TMailQueue::Submit(const TMailMessage& message)
{
    const auto [name, bytes] = MessageFile(message);
    const QString folder = Folder();
    MakeFolder(folder);
    QString error;
    if (!TFileWriter::WriteAtomically(folder + name, bytes, &error))
        throw EQuorvisError(LangStr(5702).arg(QDir::toNativeSeparators(folder + name), error));
    return folder + name;
}

QStringList TMailQueue::SubmitAll(const QList<TMailMessage>& messages)
{
    // The staging folder is on the queue's file system, so that each move
    // into the queue is one rename the mail service sees whole.
    const QString staging = m_mailRoot + QStringLiteral("Staging/") + NewFileName().chopped(4) + u'/';
    const QString folder = Folder();
    MakeFolder(folder);
    MakeFolder(staging);
    QStringList names;
    try {
        for (const TMailMessage& message : messages) {
            const auto [name, bytes] = MessageFile(message);
            QString error;
            if (!TFileWriter::WriteAtomically(staging + name, bytes, &error))
                throw EQuorvisError(LangStr(5702).arg(QDir::toNativeSeparators(staging + name), error));
            names.append(name);
        }
    } catch (...) {
        // A message that fails validation or writing removes everything staged, and nothing
        // reaches the queue.
        QDir(staging).removeRecursively();
        throw;
    }
    QStringList queued;
    for (const QString& name : std::as_const(names)) {
        if (!QFile::rename(staging + name, folder + name)) {
            // Those moved already go back out: none of the run stays queued.
            for (const QString& file : std::as_const(queued))
                QFile::remove(file);
            QDir(staging).removeRecursively();
            throw EQuorvisError(LangStr(5702).arg(QDir::toNativeSeparators(folder + name), QStringLiteral("rename")));
        }
        queued.append(folder + name);
    }
    QDir(staging).removeRecursively();
    return queued;
}
