#pragma once

#include "TFtpTransport.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Files stored on one FTP server over several connections at once (libcurl's
// multi interface): each connection logs in once and then takes the next file
// of the list as soon as its last one is done, so that the round trips of one
// file overlap those of the others.
//
// A file counts as sent only when the server confirmed its transfer, every
// byte of it; what one connection's failure ends is that connection's file
// alone. A connection that breaks while sending stops the run (no new file
// starts; the others finish theirs), as Cancel does, which breaks off every
// running transfer at once. The folders the files go into must exist before.
//
// A server that takes fewer connections than asked for (many hosts allow a
// few per user) is given fewer: a connection it refuses hands its file to
// the next free one.
//
// Each file goes under a name of its own (TSimpleFTP::PartSuffix after its
// name) and is renamed into place once the server has every byte, so that a
// transfer cut short never leaves half a page where shoppers are served the
// whole one. A server that will not rename over a file has the file deleted
// first; one that renames nothing gets each file under its own name. What
// the server allows is learned from the first refusal and kept for the run;
// the file refused is sent again.
class TFtpTransfers
{
public:
    struct TFile
    {
        QString localFile;
        QString remotePath; // in full, or from the folder the login leaves us in
    };

    struct TResult
    {
        bool sent = false;
        qint64 bytes = 0;
        TFtpTransport::Failure failure = TFtpTransport::Failure::None;
        QString error;  // libcurl's words, or the local file's
        QString reply;  // the server's last reply on that connection
    };

    TFtpTransfers(const TFtpTransport::TEndpoint& endpoint, int connections);
    ~TFtpTransfers();
    TFtpTransfers(const TFtpTransfers&) = delete;
    TFtpTransfers& operator=(const TFtpTransfers&) = delete;

    // Called often while the files travel, so that the caller's interface stays alive.
    std::function<void()> onIdle;
    // Asked often; true breaks off every running transfer and starts no other.
    std::function<bool()> abortRequested;
    // Each command as it is sent (passwords hidden).
    std::function<void(const QString& command)> onCommand;
    // A file's transfer begins (its index in the list).
    std::function<void(int index)> onStarted;
    // A file's transfer ended, confirmed or not. Files never started get no call.
    std::function<void(int index, const TResult& result)> onFinished;
    // The server would not take one more connection: the run goes on with this many.
    std::function<void(int connections, const QString& reply)> onFewerConnections;

    // Sends the files in their order; returns when every file has been tried,
    // or when the run was stopped.
    void Run(const QList<TFile>& files);
    // Closes every connection (the run's end; the destructor does it too).
    void Close();

    bool Aborted() const { return m_aborted; }
    // A connection broke while in use.
    bool ConnectionLost() const { return m_connectionLost; }
    // No connection at all could be made.
    bool ConnectFailed() const { return m_connectFailed; }
    int CommandsSent() const { return m_commandsSent; }
    qint64 BytesSent() const { return m_bytesSent; }
    // Logins made over the run.
    int Logins() const { return m_logins; }

private:
    struct TSlot;
    struct TCallbacks;
    friend struct TCallbacks;

    // How files reach their names, from the most careful down.
    enum class TPlacing { RenameOver, DeleteThenRename, Direct };

    void Start(TSlot& slot, int index);
    void Finish(TSlot& slot, int curlCode);
    void BreakOff();
    void CountSent(TSlot& slot, const QByteArray& data);

    TFtpTransport::TEndpoint m_endpoint;
    QByteArray m_user;
    QByteArray m_password;
    int m_connections = 1;
    TPlacing m_placing = TPlacing::RenameOver;
    QSet<int> m_partsLeft; // files whose temporary copy a refused rename left
    void* m_multi = nullptr;
    std::vector<std::unique_ptr<TSlot>> m_slots;
    const QList<TFile>* m_files = nullptr;
    QList<int> m_queue;
    QSet<qintptr> m_controlSockets; // control connections still open
    bool m_stopping = false;
    bool m_aborted = false;
    bool m_connectionLost = false;
    bool m_connectFailed = false;
    int m_commandsSent = 0;
    qint64 m_bytesSent = 0;
    int m_logins = 0;
};
