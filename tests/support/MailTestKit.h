#pragma once

// Mail settings, queues and store folders for the mail tests.

#include "TLoopbackSmtpServer.h"
#include "TMailMessage.h"
#include "TMailQueue.h"
#include "TMailSettings.h"
#include "TUserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// Settings that send everything to the loopback server as its smart host,
// trusting the authority that signed its certificate.
inline TMailSettings SmartHostSettings(const TLoopbackSmtpServer& server, const QString& mailRoot, TSmtpSecurity security,
                                       const QString& user = QString(), const QString& password = QString())
{
    TMailSettings s;
    s.route = TMailRoute::SmartHost;
    s.smartHost = QStringLiteral("localhost");
    s.smartHostPort = server.Port();
    s.security = security;
    s.userName = user;
    s.password = password;
    s.caFile = server.CaFile();
    s.mailPath = mailRoot;
    return s;
}

// Writes the settings as the settings dialog and the mail service's set-up do.
inline void WriteMailSettings(const TMailSettings& s, const QString& file)
{
    s.Write(file);
    TUserSettings settings(file);
    const QString key = QString::fromLatin1(TMailSettings::Key);
    settings.Write(key, QStringLiteral("MailPath"), s.mailPath);
    settings.Write(key, QStringLiteral("CAFile"), s.caFile);
    settings.Write(key, QStringLiteral("MXPort"), QString::number(s.mxPort));
}

inline TMailMessage MessageTo(const QString& to, const QString& store, const QString& subject = QStringLiteral("Spring roses"))
{
    TMailMessage m;
    m.from = QStringLiteral("shop@flowers.example");
    m.to = to;
    m.subject = subject;
    m.htmlBody = QStringLiteral("<html><body><p>Dear customer,</p>\n<p>Our roses are in: 10% off.</p></body></html>");
    m.storeFolder = store;
    return m;
}

inline QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
}

// The header block of a message as received, folded lines joined.
inline QString ReceivedHeader(const QByteArray& message, const QByteArray& name)
{
    const QByteArray block = message.left(message.indexOf("\r\n\r\n"));
    QByteArray unfolded = block;
    unfolded.replace("\r\n ", " ").replace("\r\n\t", "\t");
    for (const QByteArray& line : unfolded.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.toLower().startsWith(name.toLower() + ':'))
            return QString::fromUtf8(l.mid(name.size() + 1).trimmed());
    }
    return QString();
}
