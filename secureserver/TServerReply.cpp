/*
 * Builds the three replies the handler returns: a "Result=OK" line followed by any extra text, an
 * HTML refusal page, and a 303 redirect with an empty body.
 */
#include "TServerReply.h"

TServerReply TServerReply::Ok(const QString& extra)
{
    TServerReply reply;
    reply.contentType = "text/html";
    reply.body = (QStringLiteral("Result=OK\r\n") + extra).toUtf8();
    return reply;
}

TServerReply TServerReply::Refused(const QString& why, int status)
{
    TServerReply reply;
    reply.status = status;
    // The reason is HTML-escaped, so it shows exactly as written.
    reply.body = QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1><p>%2</p></body></html>")
                     .arg(QStringLiteral("Secure Server"), why.toHtmlEscaped())
                     .toUtf8();
    return reply;
}

TServerReply TServerReply::SeeOther(const QByteArray& location)
{
    TServerReply reply;
    reply.status = 303;
    reply.location = location;
    return reply;
}
