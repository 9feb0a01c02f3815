#pragma once

// What the tests and the benchmark of quorvis-server share: the server as a
// process of its own, a blocking HTTPS client with deadlines (Boost.Beast,
// so that thousands of connections cost the client little), connections
// that trickle a byte at a time, and a shop ready to take orders.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>

// A quorvis-server process, killed when it goes.
class TServerProcess
{
public:
    explicit TServerProcess(QString program);
    ~TServerProcess();

    // Starts it and waits for the lines it prints when it listens: for
    // --try the "address:" and "authority:" lines on the output, for
    // --config the first `errorLines` lines on the error output.
    bool Start(const QStringList& arguments, int errorLines = 1);
    // "127.0.0.1:PORT" from the trial's address line.
    QString Host() const { return m_host; }
    quint16 Port() const { return m_host.section(u':', 1).toUShort(); }
    QString Authority() const { return m_authority; }
    // The lines printed on the error output so far.
    QStringList ErrorLines();
    // SIGTERM and wait; SIGKILL when it does not end.
    void Stop();
    // SIGKILL, as a power cut or the OOM killer ends it.
    void Kill();
    qint64 ProcessId() const { return m_process.processId(); }
    // Its peak resident memory in kilobytes (VmHWM), while it runs.
    long PeakKilobytes() const;
    QProcess& Process() { return m_process; }

private:
    QString m_program;
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
    // A trial server's log goes into a file: nobody reads its error output
    // while it serves, and a full pipe would stop it mid-request.
    QTemporaryDir m_logFolder;
    QString m_host;
    QString m_authority;
};

class EClientError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One client connection over TLS, checking the server's certificate against
// one authority. Every step has the deadline given; a failure raises
// EClientError and leaves the client closed.
class THttpsTestClient
{
public:
    struct TAnswer
    {
        int status = 0;
        QByteArray location;
        QByteArray body;
    };

    explicit THttpsTestClient(const QString& caFile, std::chrono::milliseconds deadline = std::chrono::seconds(10));
    ~THttpsTestClient();
    THttpsTestClient(const THttpsTestClient&) = delete;
    THttpsTestClient& operator=(const THttpsTestClient&) = delete;

    // `from`: the local address to connect from (any of 127.0.0.0/8), so
    // that a test can stand for many clients.
    void Connect(const QString& host, quint16 port, const QString& from = QString());
    bool IsOpen() const;
    void Close();
    TAnswer Get(const QByteArray& target);
    TAnswer Post(const QByteArray& target, const QByteArray& form);

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

// Plain HTTP, one request on a connection of its own (the admin and the
// port-80 listeners). Raises EClientError.
THttpsTestClient::TAnswer PlainHttpGet(quint16 port, const QByteArray& target, const QByteArray& host = "127.0.0.1",
                                       const QByteArray& method = "GET");

// Connections that each send a request a byte at a time, as a slow or
// hostile client does, from their own thread. A connection the server cuts
// off is counted and opened again.
class TTricklers
{
public:
    // `spread`: connect from 127.0.1.1, 127.0.1.2, ... four connections to
    // an address, so that the caps per address do not refuse them.
    TTricklers(const QString& caFile, quint16 port, int count, std::chrono::milliseconds interval, bool spread);
    ~TTricklers();
    void Start();
    void Stop();
    // Connections that completed their handshake and trickle now.
    int Trickling() const;
    // Times the server cut a trickling connection.
    int Cut() const;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

// A florist's shop in a server's store, ready to take orders: an account
// (the password hashed at the cheapest cost, so that a test's many logins
// cost nothing), the settings the checkout reads and a published catalogue.
namespace TTrialShop {
inline const QString UserName = QStringLiteral("fern");
inline const QString Password = QStringLiteral("petals & stems");

// Returns the merchant ID. Raises when the store cannot be written.
quint32 Prepare(const QString& storeFile);
// The cart page's post for the `n`th cart: one to three lines.
QByteArray CartForm(quint32 merchantId, int n);
// The checkout page's post for the shopper of the `n`th cart.
QByteArray OrderForm(const QString& key, int n);
// The form the desktop posts for GetSingleOrder or ConfirmSingleOrder.
QByteArray OrderPageForm(quint32 merchantId, quint32 orderNumber = 0);
// The key from a "Checkout.asp?key=" location; empty when there is none.
QString KeyOf(const QByteArray& location);
} // namespace TTrialShop

// Checkouts (GetOrderInfoFwd, then PlaceOrder) from `clients` threads while
// the server is killed with SIGKILL `kills` times at random moments and
// started again on the same folder and port. A client repeats a step until
// it is answered: the cart post with a new cart, the order post with the
// same checkout key, as a shopper's browser does on a reload. The server is
// a trial one (--try FOLDER) already running in `server`.
struct TKillRun
{
    QStringList answeredKeys; // one per checkout, in no particular order
    int retries = 0;          // steps repeated after a lost answer
    int kills = 0;
    double seconds = 0;
    QString failure;          // empty when every checkout was answered
};
TKillRun CheckoutsUnderKills(TServerProcess& server, const QString& folder, quint32 merchantId, int checkouts, int kills, int clients,
                             quint32 seed);
