#pragma once

#include <QByteArray>
#include <QString>

// What the handler answers; the front writes it as it is.
struct TServerReply
{
    int status = 200;
    QByteArray contentType = "text/html";
    QByteArray body;
    QByteArray location; // for a 303

    // "Result=OK" CR LF and what follows it.
    static TServerReply Ok(const QString& extra = QString());
    // A refusal the desktop shows as it is: an HTML page with status 200,
    // never a redirect, so that the merchant reads the server's words.
    static TServerReply Refused(const QString& why, int status = 200);
    static TServerReply SeeOther(const QByteArray& location);
};
