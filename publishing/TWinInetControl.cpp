/*
 * Holds an FTP connection's settings and state. Connect creates a TFtpTransport once and wires its
 * callbacks to status handling, event pumping, the cancel check and command counting. HandleStatus
 * maps transport status numbers to states, and SetState notifies listeners only on a real change.
 * TCall counts nested transport calls: CloseInternetHandle run inside one only flags the
 * disconnect, and the last TCall to end frees the transport. RaiseConnectionError turns an error
 * number into a message and throws EWinInetError unless silent exceptions are set.
 */
#include "TWinInetControl.h"

#include "TFtpTransport.h"
#include "TGlobalResourceManager.h"

#include <QCoreApplication>
#include <QDebug>

TWinInetControl::TWinInetControl() = default;

TWinInetControl::~TWinInetControl() = default;

TWinInetControl::TCall::~TCall()
{
    // Only the outermost call, when the depth returns to 0, releases a pending transport; nested
    // calls only count down.
    if (--m_control.m_callDepth == 0 && m_control.m_releasePending) {
        m_control.m_releasePending = false;
        m_control.m_internet.reset();
    }
}

bool TWinInetControl::SetState(TWinInetState newState)
{
    // The same state again returns false, so listeners are not told twice.
    if (m_state == newState)
        return false;
    m_state = newState;
    if (OnStateChange)
        OnStateChange(newState);
    // The status text goes out only when QuickProgress is set and a QuickStatus target is
    // installed.
    if (QuickProgress && QuickStatus)
        QuickStatus(StateText(newState));
    return true;
}

QString TWinInetControl::StateText(TWinInetState state) const
{
    switch (state) {
    case TWinInetState::wsDisconnecting:
        return QStringLiteral("Disconnecting from %1").arg(m_hostName);
    case TWinInetState::wsNoConnection:
        return QStringLiteral("No connection");
    case TWinInetState::wsConnecting:
        return QStringLiteral("Connecting to %1").arg(m_hostName);
    case TWinInetState::wsConnected:
        return QStringLiteral("Connected to %1").arg(m_hostName);
    case TWinInetState::wsResolving:
        return QStringLiteral("Resolving name %1").arg(m_hostName);
    case TWinInetState::wsResolved:
        return QStringLiteral("Resolved name %1").arg(m_hostName);
    }
    // Reached only for a value outside the listed states.
    return QString();
}

QString TWinInetControl::LastResponseText() const
{
    const QString text = m_internet ? m_internet->LastReply() : QString();
    // With no transport or an empty reply, the fixed fallback text is returned.
    return text.isEmpty() ? QStringLiteral("No error description available") : text;
}

void TWinInetControl::HandleStatus(int status, qint64 info)
{
    // StatusRequestSent, StatusResponseReceived and unknown numbers have no state, so they fall to
    // the default branch and are only logged.
    switch (status) {
    case StatusResolvingName:
        SetState(TWinInetState::wsResolving);
        break;
    case StatusNameResolved:
        SetState(TWinInetState::wsResolved);
        break;
    case StatusConnectingToServer:
        SetState(TWinInetState::wsConnecting);
        break;
    case StatusConnectedToServer:
        SetState(TWinInetState::wsConnected);
        break;
    case StatusClosingConnection:
        SetState(TWinInetState::wsDisconnecting);
        break;
    case StatusConnectionClosed:
        SetState(TWinInetState::wsNoConnection);
        break;
    default:
        qDebug().noquote() << QStringLiteral("Unhandled status %1").arg(status);
        break;
    }
}

void TWinInetControl::ProcessMessages()
{
    // Often enough for a window to paint and a button to answer, not so often
    // that a fast transfer spends its time on the windows.
    if (m_sinceMessages.isValid() && m_sinceMessages.elapsed() < 15)
        return;
    // The timer restarts before pumping, so a nested call made from inside processEvents returns
    // early. For calls 5 ms apart, only one in every three or four pumps events.
    m_sinceMessages.start();
    // Pumping is skipped when no application object exists.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TWinInetControl::Connect()
{
    if (m_state == TWinInetState::wsConnected)
        return true;
    // The transport is created once and kept across connects until CloseInternetHandle resets it.
    if (!m_internet) {
        m_internet = std::make_unique<TFtpTransport>();
        m_internet->onStatus = [this](int status, qint64 info) { HandleStatus(status, info); };
        m_internet->onIdle = [this] { ProcessMessages(); };
        // The transport polls this to learn that a Disconnect was asked for during a call.
        m_internet->abortRequested = [this] { return m_disconnectRequested; };
        m_internet->onCommand = [this](const QString& command) {
            ++m_commandsSent;
            if (OnCommand)
                OnCommand(command);
        };
    }
    // Cleared on each connect, so an earlier cancel does not abort this one.
    m_disconnectRequested = false;
    return false;
}

void TWinInetControl::CloseInternetHandle()
{
    if (!m_internet)
        return;
    // Inside a call only flags are set; TCall's destructor does the release.
    if (m_callDepth > 0) {
        // The handle is in use below this call: it goes when that call returns.
        m_disconnectRequested = true;
        m_releasePending = true;
        return;
    }
    m_internet->Close();
    m_internet.reset();
}

bool TWinInetControl::Disconnect()
{
    // Any exception from closing or from a state callback becomes a false result.
    try {
        CloseInternetHandle();
        // During destruction the state is left alone, so no listener runs on a half-destroyed
        // object.
        if (!m_destroying)
            SetState(TWinInetState::wsNoConnection);
    } catch (...) {
        return false;
    }
    return true;
}

void TWinInetControl::RaiseConnectionError(int errorCode)
{
    // The state drops before any throw, so listeners see the lost connection even in silent mode.
    SetState(TWinInetState::wsNoConnection);
    // In silent mode nothing is thrown.
    if (m_silentExceptions)
        return;
    QString message;
    switch (errorCode) {
    case ErrTimeout:
        message = QStringLiteral("Connection to %1 timed out").arg(m_hostName);
        break;
    case ErrInternal:
        message = QStringLiteral("Internal WININET error");
        break;
    case ErrNameNotResolved:
        message = QStringLiteral("Unable to resolve host name '%1'").arg(m_hostName);
        break;
    case ErrBadUserName:
        message = QStringLiteral("Bad user name: '%1' connecting to %2").arg(m_userName, m_hostName);
        break;
    case ErrLoginFailure:
    // Both failures share one message.
    case ErrCannotConnect:
        message = QStringLiteral("Unable to connect to %1").arg(m_hostName);
        break;
    case ErrInvalidCertificate:
        // The certificate message takes the library's own detail as its second argument.
        message = LangStr(5200).arg(m_hostName, m_failureDetail);
        break;
    case ErrNoEncryption:
        message = LangStr(5201).arg(m_hostName);
        break;
    case ErrEncryptionRequired:
        message = LangStr(5216).arg(m_hostName);
        break;
    case ErrInvalidUrl:
        // This message names the port, not the host.
        message = LangStr(5205).arg(m_port);
        break;
    default:
        message = QStringLiteral("General Connection Error to %1").arg(m_hostName);
        break;
    }
    throw EWinInetError(message);
}
