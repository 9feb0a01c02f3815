#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QThread>
#include <QUrl>

// A small HTTP/1.1 server for tests: serves one folder on 127.0.0.1 at a port
// the system picks, and records every request it receives. It runs in a thread
// of its own, so that a test which blocks while it talks to a browser does not
// keep the browser's requests from being answered.
//
// GET and HEAD read files; a path that reaches outside the folder is refused
// (403); POST to any path is recorded and answered with a small page.
class TLoopbackWebServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path; // as sent: with its query and percent-encoding
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The first header of that name, compared without regard to case.
        QByteArray Header(const QByteArray& name) const;
        // The fields of a form: the body of a POST, otherwise the query string.
        QList<QPair<QString, QString>> FormFields() const;
        QString FormField(const QString& name) const;
    };

    explicit TLoopbackWebServer(const QString& folder);
    ~TLoopbackWebServer();
    TLoopbackWebServer(const TLoopbackWebServer&) = delete;
    TLoopbackWebServer& operator=(const TLoopbackWebServer&) = delete;

    bool IsListening() const { return m_port != 0; }
    QString ErrorString() const { return m_error; }
    quint16 Port() const { return m_port; }
    // The full address of a path on this server ("/shop/index.htm?x=1").
    QUrl Url(const QString& path = QStringLiteral("/")) const;

    QList<Request> Requests() const;
    void ClearRequests();

private:
    class Thread;
    friend class Thread;

    void Record(const Request& request);

    const QString m_folder;
    Thread* m_thread = nullptr;
    quint16 m_port = 0;
    QString m_error;
    mutable QMutex m_mutex;
    QList<Request> m_requests;
};
