#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QFile;

// One FTP control connection over libcurl, as the FTP component needs it:
// log in, send single commands on the control connection, store files. Every
// call blocks until the server has answered; the callbacks run inside it.
//
// libcurl keeps the connection open between calls. It is told never to change
// the server's folder itself: the component names every file by its full
// path, so a file always lands where it is meant to, whatever folder the
// server is in.
class TFtpTransport
{
public:
    struct TEndpoint
    {
        QString host;
        int port = 21;
        QString userName;
        QString password;
        bool passive = false;
        bool tls = false;            // explicit TLS (AUTH TLS) on both channels, certificate checked
        QString certificateAuthorities; // a file of trusted certificates besides the system's
        int connectTimeoutMs = 300000;
        int attempts = 1;            // tries to reach the server before giving up
    };

    // Status notifications, numbered as the component's states expect them.
    enum Status {
        Resolving = 10,
        Resolved = 11,
        Connecting = 20,
        Connected = 21,
        RequestSent = 31,    // info: bytes of the file sent since the last notification
        ResponseReceived = 41,
    };

    // What went wrong in the last failed call.
    enum class Failure {
        None,
        TimedOut,
        NotResolved,
        CannotConnect,
        UserRefused,       // the server refused the user name
        LoginRefused,      // ... or the password
        CertificateRefused,
        NoTls,             // the server offers no encryption
        Refused,           // the server answered the command or the transfer with an error; still connected
        Lost,              // the connection broke (or the call was aborted)
        Local,             // the local file could not be read
        Internal,
    };

    TFtpTransport();
    ~TFtpTransport();
    TFtpTransport(const TFtpTransport&) = delete;
    TFtpTransport& operator=(const TFtpTransport&) = delete;

    std::function<void(int status, qint64 info)> onStatus;
    // Asked often while a call runs; true makes the running call fail as lost.
    std::function<bool()> abortRequested;
    // Called often while a call runs, so that the caller's interface stays alive.
    std::function<void()> onIdle;
    // Each command as it is sent (passwords hidden).
    std::function<void(const QString& command)> onCommand;

    bool Open(const TEndpoint& endpoint);
    bool IsOpen() const { return m_open; }
    // One command on the control connection; true for a positive answer (1xx-3xx).
    bool Command(const QString& command);
    // Stores the local file under the remote path (absolute when it begins
    // with "/"), as text (ASCII mode) or as it is.
    bool Put(const QString& localFile, const QString& remotePath, bool ascii = false);
    // Says goodbye and closes the connection.
    void Close();

    Failure LastFailure() const { return m_failure; }
    // libcurl's own words for the last failure.
    const QString& LastError() const { return m_error; }
    // The server's last complete reply, every line of it; its code.
    const QString& LastReply() const { return m_lastReply; }
    int LastReplyCode() const { return m_lastReplyCode; }
    const QString& Greeting() const { return m_greeting; }
    // The folder the server put the user in at login; empty when it did not say.
    const QString& EntryPath() const { return m_entryPath; }
    // Counts over the transport's whole life, for the record of a run.
    int CommandsSent() const { return m_commandsSent; }
    qint64 BytesSent() const { return m_bytesSent; }
    // The commands sent, newest last (a short history, passwords hidden).
    const QStringList& RecentCommands() const { return m_recentCommands; }

    // Sets libcurl up for the program, once; every transport does it itself.
    static void Initialise();
    // What the transfers of several connections at once share with this one.
    static void SetCommonOptions(void* curl);
    // The login and the encryption; user and password hold the texts libcurl points to.
    static void SetEndpointOptions(void* curl, const TEndpoint& endpoint, QByteArray& user, QByteArray& password);
    static QByteArray Url(const TEndpoint& endpoint, const QString& path);
    // A libcurl result as a failure; afterUserName when the server answered the user name last.
    static Failure Classify(int curlCode, bool connecting, bool afterUserName);
    // The code of a reply's last line; 0 for any other line.
    static int FinalReplyCode(const QByteArray& line);

private:
    struct TCallbacks;
    friend struct TCallbacks;

    void Prepare();
    bool Perform(bool connecting);
    void Fail(int code, bool connecting);
    void HeaderLine(const QByteArray& line);
    void SentLine(const QByteArray& line);
    QByteArray Url(const QString& path) const;

    void* m_curl = nullptr;
    TEndpoint m_endpoint;
    bool m_open = false;
    bool m_connecting = false;
    bool m_socketOpened = false;
    Failure m_failure = Failure::None;
    QString m_error;
    QByteArray m_errorBuffer;
    QByteArray m_partialReply;
    QString m_lastReply;
    int m_lastReplyCode = 0;
    QString m_greeting;
    QString m_entryPath;
    QByteArray m_lastVerb;
    int m_commandsSent = 0;
    qint64 m_bytesSent = 0;
    qint64 m_uploadedNow = 0;
    QFile* m_file = nullptr;
    bool m_readFailed = false;
    bool m_aborted = false;
    QStringList m_recentCommands;
};
