#pragma once

#include "TSimpleFTP.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TFTPSite;
class TFTPSites;
class TUploadFiles;

// What one upload is to do.
struct TUploadSettings
{
    QString host;
    int port = 21;
    QString userName;
    QString password;
    bool useTLS = false;
    // Passive data connections (the client connects), which work behind a
    // home router; active ones only where the site asks for them.
    bool passive = true;
    QString certificateAuthorities; // trusted besides the system's (a host's own certificate)
    QString localRoot;              // the site build's output folder
    QString remoteRoot;             // the site's initial directory; empty: where the login leaves us
    qint64 siteID = 0;
    bool onlyChanged = true;
    bool includeHtml = true;
    bool includeImages = true;
    // Files sent at once, each over a connection of its own (1 to 8).
    int connections = 4;

    // The site's server and folder; the caller adds the credentials and the options.
    static TUploadSettings ForSite(const TFTPSite& site, const QString& localRoot);
};

// What an upload did.
struct TUploadSummary
{
    int sent = 0;
    int skipped = 0;    // unchanged, or of a kind left out
    int failed = 0;     // files that did not arrive, or that the server would not remove
    int removed = 0;    // files removed from the server because the build no longer has them
    int errors = 0;     // everything that went wrong, the failed files included
    qint64 bytesSent = 0;
    int commands = 0;   // FTP commands sent
    bool cancelled = false;
    bool connectFailed = false;
    bool connectionLost = false;

    bool Succeeded() const { return !cancelled && !connectFailed && !connectionLost && errors == 0; }
    // "sent N, skipped M, failed F"
    QString Line() const;
};

// The upload of a site build to one FTP site: connect, walk the build folder
// (in each folder its files first, then its sub-folders, depth first), make
// the folders the files to send go into, send what the options ask for over
// several connections at once, remember each file the server confirmed,
// remove from the server the files the build took away, and end with the
// message the merchant sees (TMessenger).
//
// A file counts as uploaded, and its time is recorded, only when the server
// has confirmed the whole transfer, so an interrupted upload sends again
// exactly what did not arrive. Every folder is made, on the site's own
// connection, before any file is sent; that connection rests while the files
// travel (a host that allows few connections per user gets them all for the
// files) and is made again for the removals.
class TSiteUpload
{
public:
    TSiteUpload(TFTPSites& sites, TUploadFiles& files);
    ~TSiteUpload();
    TSiteUpload(const TSiteUpload&) = delete;
    TSiteUpload& operator=(const TSiteUpload&) = delete;

    // Why the upload cannot start (language strings 915, 916, 917, 5205, a
    // user name or password with a line break 5217, a folder without a
    // complete build 5218); empty when it can.
    static QString Refusal(const TUploadSettings& settings);

    // Each line of the upload's log.
    std::function<void(const QString& line)> onLog;
    // The file being sent (language string 918 and its name); empty when none.
    std::function<void(const QString& text)> onFileLabel;
    // A file that arrived, by its path in the build folder ("images/logo.gif").
    std::function<void(const QString& name, qint64 bytes)> onFileSent;
    std::function<void(const QString& name)> onFileRemoved;

    TUploadSummary Run(const TUploadSettings& settings);
    // The merchant's Cancel: the walk stops and a running transfer is broken off.
    void Cancel();
    bool Cancelled() const { return m_cancelled; }

    TSimpleFTP& Client() { return m_client; }

private:
    struct TFolder;
    struct TPendingFile
    {
        QString relative;  // as the upload records name it
        QString local;
        QString remote;
        QDateTime time;
    };

    void Log(const QString& line);
    bool Stopped() const { return m_cancelled || m_connectionLost; }
    void Walk(const QString& localFolder, TFolder& remote, const QString& prefix);
    bool Included(const QString& relativeName) const;
    bool Ensure(TFolder& folder);
    // Makes one folder in the server's current one; the server's reply when it refused.
    QString MakeFolder(const QString& name);
    // Changes into the site's folder, making it (and the folders above it) when missing.
    void EnterRoot(const QString& root);
    void SendPending();
    // The recorded files the build took away, to be removed from the server.
    QStringList Gone() const;
    void RemoveGone(const QStringList& names);
    // The site's connection again, in the site's folder, after the files were sent.
    bool Reconnect();
    void CommitIfDue(bool force);
    void ClientConnected();
    void ClientDisconnected();
    void ClientProgress(const TFTPProgressInfo& progress);

    TFTPSites& m_sites;
    TUploadFiles& m_files;
    TSimpleFTP m_client;
    TUploadSettings m_settings;
    TUploadSummary m_summary;
    QStringList m_takenAway; // the files the builds took away, by the build folder's list
    QList<TPendingFile> m_pending;
    int m_transferCommands = 0;
    QString m_rootPath;     // the remote root in full ("/public_html/"); empty when the server did not say
    bool m_cancelled = false;
    bool m_connectionOpen = false;
    bool m_connectionLost = false;
    int m_batchDepth = 0;
    qint64 m_batchStarted = 0;
};
