#include "TMailQueue.h"

#include "EQuorvisError.h"
#include "TEmailAddress.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"
#include "TPaths.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QRandomGenerator>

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
    const QString time = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    int number = 0;
    {
        QMutexLocker lock(&guard);
        sequence = time == lastTime ? sequence + 1 : 0;
        lastTime = time;
        number = sequence;
    }
    return QStringLiteral("%1%2-%3.eml")
        .arg(time)
        .arg(number, 4, 10, QLatin1Char('0'))
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

QString TMailQueue::Submit(const TMailMessage& message)
{
    if (!IsValidEmailAddress(message.to))
        throw EQuorvisError(LangStr(5700).arg(message.to));
    if (!IsValidEmailAddress(message.from))
        throw EQuorvisError(LangStr(5701));
    const QString folder = Folder();
    if (!QDir().mkpath(folder))
        throw EQuorvisError(LangStr(5702).arg(QDir::toNativeSeparators(folder), QStringLiteral("mkdir")));
    const QString name = NewFileName();
    const QString domain = message.from.mid(message.from.indexOf(u'@') + 1);
    const QString messageId = name.chopped(4) + u'@' + domain;
    const QByteArray bytes = message.ToMime(QDateTime::currentDateTime(), messageId);
    QString error;
    if (!TFileWriter::WriteAtomically(folder + name, bytes, &error))
        throw EQuorvisError(LangStr(5702).arg(QDir::toNativeSeparators(folder + name), error));
    return folder + name;
}
