#pragma once

#include "EQuorvisError.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TFtpTransport;

// How the component reaches the network. Kept for the merchant's settings;
// on this system every connection is made directly.
enum class TResolveNames { rnLocal, rnPreConfig, rnProxy };

// The connection's state; OnStateChange passes it.
enum class TWinInetState { wsDisconnecting, wsNoConnection, wsConnecting, wsConnected, wsResolving, wsResolved };

// A connection that could not be made.
class EWinInetError : public EQuorvisError
{
public:
    using EQuorvisError::EQuorvisError;
};

// An FTP operation that failed.
class ESimpleFTPError : public EQuorvisError
{
public:
    using EQuorvisError::EQuorvisError;
};

// The base of the FTP component: the connection settings, the connection's
// state as it moves, and the messages for connections that fail. Every call
// blocks; while it waits, the status notifications keep the program's
// windows alive, so that a Cancel button can be pressed.
class TWinInetControl
{
public:
    // Error numbers of the connection failures, as RaiseConnectionError takes them.
    enum ErrorCode {
        ErrTimeout = 12002,
        ErrInternal = 12004,
        ErrNameNotResolved = 12007,
        ErrBadUserName = 12013,
        ErrLoginFailure = 12015,
        ErrInvalidCertificate = 12045,
        ErrCannotConnect = 12029,
        ErrNoEncryption = 12157,
        ErrEncryptionRequired = 12158, // the server lets in only encrypted connections
        ErrInvalidUrl = 12005,   // a port or host name that cannot be used
    };
    // Status notifications, numbered as the states follow them.
    enum Status {
        StatusResolvingName = 10,
        StatusNameResolved = 11,
        StatusConnectingToServer = 20,
        StatusConnectedToServer = 21,
        StatusRequestSent = 31,
        StatusResponseReceived = 41,
        StatusClosingConnection = 50,
        StatusConnectionClosed = 51,
    };

    TWinInetControl();
    virtual ~TWinInetControl();
    TWinInetControl(const TWinInetControl&) = delete;
    TWinInetControl& operator=(const TWinInetControl&) = delete;

    unsigned ConnectRetries() const { return m_connectRetries; }
    void SetConnectRetries(unsigned value) { m_connectRetries = value; }
    const QString& HostName() const { return m_hostName; }
    void SetHostName(const QString& value) { m_hostName = value; }
    const QString& UserName() const { return m_userName; }
    void SetUserName(const QString& value) { m_userName = value; }
    const QString& Password() const { return m_password; }
    void SetPassword(const QString& value) { m_password = value; }
    int Port() const { return m_port; }
    void SetPort(int value) { m_port = value; }
    const QString& ProxyName() const { return m_proxyName; }
    void SetProxyName(const QString& value) { m_proxyName = value; }
    const QStringList& ProxyBypassList() const { return m_proxyBypassList; }
    void SetProxyBypassList(const QStringList& value) { m_proxyBypassList = value; }
    // Milliseconds; 0 is taken as 300000.
    unsigned ConnectTimeout() const { return m_connectTimeout; }
    void SetConnectTimeout(unsigned value) { m_connectTimeout = value == 0 ? 300000 : value; }
    TResolveNames ResolveNames() const { return m_resolveNames; }
    void SetResolveNames(TResolveNames value) { m_resolveNames = value; }
    // When set, failures make the operations return false instead of raising.
    bool SilentExceptions() const { return m_silentExceptions; }
    void SetSilentExceptions(bool value) { m_silentExceptions = value; }

    // When set, the state text and the progress go straight to these targets.
    bool QuickProgress = false;
    std::function<void(int maximum, int position)> QuickProgressMinor;
    std::function<void(const QString& text)> QuickStatus;

    std::function<void()> OnConnected;
    std::function<void(TWinInetState newState)> OnStateChange;
    // Each command sent to the server (passwords hidden), for a record of the run.
    std::function<void(const QString& command)> OnCommand;
    int CommandsSent() const { return m_commandsSent; }

    virtual bool Connect();
    virtual bool Disconnect();

    TWinInetState State() const { return m_state; }
    // Whether the state changed.
    bool SetState(TWinInetState newState);
    QString StateText(TWinInetState state) const;
    // The server's words for the last thing it answered.
    QString LastResponseText() const;
    // Lets the program's windows work while a call waits.
    void ProcessMessages();

protected:
    virtual void UpdateQuickProgress() = 0;
    virtual void RaiseConnectionError(int errorCode);
    virtual void HandleStatus(int status, qint64 info);

    TFtpTransport* InternetHandle() const { return m_internet.get(); }
    void CloseInternetHandle();
    bool InCall() const { return m_callDepth > 0; }

    // A call on the transport; a Disconnect made inside it (from a window's
    // handler) takes effect when the call has returned.
    class TCall
    {
    public:
        explicit TCall(TWinInetControl& control) : m_control(control) { ++m_control.m_callDepth; }
        ~TCall();
        TCall(const TCall&) = delete;
        TCall& operator=(const TCall&) = delete;

    private:
        TWinInetControl& m_control;
    };

    bool m_destroying = false;
    bool m_disconnectRequested = false;
    // Extra detail for a connection failure (the library's own words).
    QString m_failureDetail;

private:
    unsigned m_connectRetries = 3;
    QString m_hostName;
    QString m_userName;
    QString m_password;
    int m_port = 21;
    QString m_proxyName;
    QStringList m_proxyBypassList;
    unsigned m_connectTimeout = 300000;
    TResolveNames m_resolveNames = TResolveNames::rnLocal;
    bool m_silentExceptions = true;
    TWinInetState m_state = TWinInetState::wsNoConnection;
    std::unique_ptr<TFtpTransport> m_internet;
    int m_callDepth = 0;
    int m_commandsSent = 0;
    bool m_releasePending = false;
    QElapsedTimer m_sinceMessages;
};
