#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/types.h>

class QDeadlineTimer;

// A headless chromium for tests that run generated pages in a real engine. It is
// driven over its debugging protocol on a pipe (no port to find or to share) and
// shows one page. Every call waits with a timeout and, when it fails, says why in
// *error; nothing here needs an event loop, so a test may call it from its own thread.
//
// The browser is /usr/bin/chromium unless QUORVIS_CHROMIUM names another.
class THeadlessBrowser
{
public:
    THeadlessBrowser();
    ~THeadlessBrowser();
    THeadlessBrowser(const THeadlessBrowser&) = delete;
    THeadlessBrowser& operator=(const THeadlessBrowser&) = delete;

    static QString ExecutablePath();

    bool Start(QString* error);
    // Arguments the browser starts with besides its own (before Start); a test
    // of a secure server with a certificate of its own passes
    // "--ignore-certificate-errors".
    void AddArguments(const QStringList& arguments) { m_extraArguments += arguments; }

    // Loads the page and waits for its load event.
    bool Navigate(const QUrl& url, QString* error);
    // The value of a script expression in the current page; a promise is awaited.
    // Null, with *error set, when the expression throws. A navigation that is under
    // way is awaited first, so that the expression meets the document it leads to.
    QJsonValue Evaluate(const QString& expression, QString* error);
    // Evaluates the condition until it is truthy, following any navigation the
    // page starts itself (a submitted form, a script setting location).
    bool WaitFor(const QString& jsCondition, int timeoutMs, QString* error);

    // The page laid out as on a screen of that size; `mobile` as a phone
    // shows it (the viewport meta tag honoured, touch-sized text).
    bool SetViewport(int width, int height, bool mobile, QString* error);
    // A PNG picture of the page as it shows now; the whole page, not only
    // the part inside the viewport, when `fullPage`.
    QByteArray Screenshot(bool fullPage, QString* error);

    QString CurrentUrl();
    // The cookies of the current page, as the protocol's Network.Cookie objects.
    QJsonArray Cookies();
    // Uncaught exceptions and console.error messages since the start (or the last clear).
    QStringList ScriptErrors();
    void ClearScriptErrors();
    // The texts of alert, confirm and prompt dialogs, which are accepted as they open.
    QStringList Dialogs();

private:
    bool StartOnce(QString* error);
    struct Reply
    {
        bool ok = false;
        QJsonObject result;
    };

    Reply Call(const QString& method, const QJsonObject& params, const QDeadlineTimer& deadline, QString* error,
               bool toPage = true);
    int Send(const QString& method, const QJsonObject& params, bool toPage, QString* error);
    // Waits until the browser sends something or the deadline passes, and handles
    // the messages read. False when the browser is gone.
    bool Pump(const QDeadlineTimer& deadline);
    void HandleEvent(const QJsonObject& message);
    bool WaitForLoad(const QDeadlineTimer& deadline, QString* error);
    QJsonValue EvaluateNow(const QString& expression, const QDeadlineTimer& deadline, QString* error);
    QString Failure(const QString& what) const;
    void Stop();

    QTemporaryDir m_profile;
    QStringList m_extraArguments;
    pid_t m_pid = -1;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    QByteArray m_input;
    int m_nextId = 0;
    int m_awaitedId = 0;
    bool m_replied = false;
    QJsonObject m_reply;
    bool m_gone = false;
    QString m_goneReason;

    QString m_sessionId;
    QString m_frameId;
    QString m_url;
    bool m_loading = false;
    QString m_loadedLoaderId;
    QStringList m_scriptErrors;
    QStringList m_dialogs;
};
