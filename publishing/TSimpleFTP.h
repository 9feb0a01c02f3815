#pragma once

#include "TFtpTransport.h"
#include "TWinInetControl.h"

#include <QString>

#include <functional>

enum class TFTPTransferType { ttBinary, ttAscii, ttUnknown };
enum class TFTPFileSystemType { ftUnix, ftUnknown };

// How far the current transfer has come. FilesDone and FilesTotal are for the
// owner to fill; the component leaves them alone.
struct TFTPProgressInfo
{
    qint64 BytesDone = 0;
    qint64 FileSize = 0;
    int FilesDone = 0;
    int FilesTotal = 0;
    QString FileName;
};

// The FTP component: logs in to a server, reads and changes the current
// remote folder, creates folders, puts and deletes files.
//
// The server's folder is remembered once known (the folder it put the user
// in, then each folder changed to), and files, folders and folder changes are
// sent to the server by their full path. So a file always lands in the
// folder it is meant for, and asking where the server is costs nothing.
//
// Names holding a line break never reach the server: they would end the
// command early and start another.
class TSimpleFTP : public TWinInetControl
{
public:
    // What a file is called on the server while it is being sent.
    static constexpr const char* PartSuffix = ".quorvis-part";

    TSimpleFTP();
    ~TSimpleFTP() override;

    TFTPTransferType TransferType() const { return m_transferType; }
    void SetTransferType(TFTPTransferType value) { m_transferType = value; }
    const QString& LocalDir() const { return m_localDir; }
    void SetLocalDir(const QString& value) { m_localDir = value; }
    // While connected, the server's current folder; otherwise the folder that
    // the next connection changes to.
    QString RemoteDir();
    void SetRemoteDir(const QString& path) { ChangeDirectory(path); }
    TFTPFileSystemType FileSystemType() const { return m_fileSystemType; }
    // Refused while connected.
    void SetFileSystemType(TFTPFileSystemType value);
    // Passive FTP: the client makes the data connections (always so over TLS).
    bool Passive() const { return m_passive; }
    void SetPassive(bool value) { m_passive = value; }
    // Explicit TLS on both connections, with the server's certificate checked.
    bool UseTLS() const { return m_useTLS; }
    void SetUseTLS(bool value) { m_useTLS = value; }
    // A file of certificates to trust besides the system's (a host's own).
    const QString& CertificateAuthorities() const { return m_certificateAuthorities; }
    void SetCertificateAuthorities(const QString& file) { m_certificateAuthorities = file; }

    std::function<void(QString& userName, QString& password)> OnLogin;
    std::function<void()> OnDirectoryChange;
    std::function<void(const TFTPProgressInfo& progress)> OnTransferProgress;
    std::function<void()> OnDisconnected;
    std::function<void(int maximum, int position)> QuickProgressMajor;
    std::function<void(const QString& text)> QuickLabelMajor;
    std::function<void(const QString& text)> QuickLabelMinor;

    bool Connect() override;
    bool Disconnect() override;
    bool ChangeDirectory(const QString& path);
    // A file of LocalDir (or a path) put into the server's current folder.
    bool PutFile(const QString& fileName);
    bool PutFile(const QString& localFile, const QString& remoteFile);
    // One folder, named by the last part of the path, in the server's current folder.
    bool MakeDirectory(const QString& path);
    // Removes a file on the server (a path, or a name in the current folder).
    bool DeleteFile(const QString& remoteFile);
    // Whether the server has the file (its modification time can be asked);
    // false too when it cannot be asked.
    bool FileExists(const QString& remoteFile);

    // The server, the login and the connection settings as this component
    // uses them, for connections of its own beside this one.
    TFtpTransport::TEndpoint Endpoint() const;

    const TFTPProgressInfo& ProgressInfo() const { return m_progress; }
    TFTPProgressInfo& ProgressInfo() { return m_progress; }
    // What the server said when the connection was made (its greeting).
    const QString& ServerResponse() const { return m_serverResponse; }
    // The code of the server's last reply (0 when none).
    int LastReplyCode() const;
    // File bytes sent over the component's life.
    qint64 BytesSent() const { return m_bytesSent; }

    // The paths as the component joins them.
    QString AddSlash(const QString& remote) const;
    static QString AddLocalSlash(const QString& local);
    static QString RemoveTrailingSeparator(const QString& path);

protected:
    void UpdateQuickProgress() override;
    void HandleStatus(int status, qint64 info) override;

private:
    // Refuses a name that would break the command it is sent in.
    bool CheckName(const QString& name);
    // Refuses a call made from inside another (a window's handler during a transfer).
    bool CheckIdle();
    // What happens after a transport call failed: a lost connection is closed
    // and reported; true when the connection is still up.
    bool AfterFailure();
    // A file stored through the transport, under a name of its own and then
    // renamed into place.
    bool Store(TFtpTransport& transport, const QString& localFile, const QString& remoteFile);
    // The path a command names: the full path when it is known.
    QString SentPath(const QString& remoteFile) const;
    // The full path of a name in the remembered folder; empty when not known.
    QString FullPath(const QString& name) const;
    static QString Normalised(const QString& absolutePath);

    TFTPTransferType m_transferType = TFTPTransferType::ttBinary;
    QString m_localDir;
    TFTPFileSystemType m_fileSystemType = TFTPFileSystemType::ftUnix;
    bool m_passive = false;
    bool m_useTLS = false;
    QString m_certificateAuthorities;
    QString m_pendingRemoteDir;
    // The server's folder as far as it is known; empty when not known.
    QString m_serverDir;
    QString m_serverResponse;
    TFTPProgressInfo m_progress;
    qint64 m_bytesSent = 0;
};
