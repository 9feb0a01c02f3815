/*
 * Runs an HTTPS test double on loopback. Impl owns the certificates, an SQLite store, the secure
 * server's real handler and a cpp-httplib server listening on a thread of its own. Each request is
 * read under a limit for its route, recorded, and then checked against the rules the test added. A
 * matching rule delays, drops or fails the request; otherwise the handler answers it. mutex guards
 * the recorded requests, the rules and the order merchant across the server threads and the test.
 * The test-facing methods work on the store directly, and order methods use the first merchant
 * that AddAccount saw.
 */
#include "TSecureServerDouble.h"

#include "TPasswordHash.h"
#include "TSecureServerHandler.h"
#include "TServerRequest.h"
#include "TSqliteServerStore.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// One scripted answer. page is compared without case and an empty action matches any Action; times
// is how many more matches it answers.
struct TRule
{
    enum class Kind { Fail, Drop, Delay };
    Kind kind = Kind::Fail;
    QString page;
    QString action;
    QByteArray body;
    int status = 200;
    int delayMs = 0;
    int times = 1;
};

// Settings for the real handler: open registration, mail kept in the folder, and the cheapest
// password hashing.
TSecureServerHandler::Options DoubleOptions(const QString& folder)
{
    TSecureServerHandler::Options options;
    options.openRegistration = true;
    // Reminders and receipts wait in the double's own mail queue.
    options.mailRoot = folder + QStringLiteral("/mail");
    options.sender = QStringLiteral("secure-server@example.net");
    // The hash is real Argon2id, at the least cost, so that a test's many
    // logins stay fast.
    options.passwordCost = TPasswordHash::Cost::Minimal;
    return options;
}

} // namespace

class TSecureServerDouble::Impl
{
public:
    // Members are built in declaration order: the certificate files exist before the server loads
    // them, and the store exists before the handler that uses it. If the server is invalid or
    // binding fails, port stays 0 and no thread starts, which IsListening() reports.
    explicit Impl(const QString& folder)
        : certificates(TTestCertificates::Make(folder))
        , store(folder + QStringLiteral("/secure-server.db"))
        , handler(store, DoubleOptions(folder))
        , server(QFile::encodeName(certificates.certificateFile).constData(), QFile::encodeName(certificates.keyFile).constData())
    {
        // Each route reads its body itself, under the handler's limit for
        // that route, instead of cpp-httplib's 8,192 bytes for every form.
        server.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
            // The limit depends on the path, so the body is read in chunks here instead of being
            // read whole by the library.
            const qint64 limit = TSecureServerHandler::BodyLimit(QByteArray::fromStdString(req.path));
            QByteArray body;
            bool tooLarge = false;
            reader([&](const char* data, size_t length) {
                // E.g. with a 1,000-byte limit, 600 bytes already read plus a 500-byte chunk is
                // too large; returning false stops the reading and the reply is a 413.
                if (body.size() + qint64(length) > limit) {
                    tooLarge = true;
                    return false;
                }
                body.append(data, qsizetype(length));
                return true;
            });
            if (tooLarge) {
                Write(res, TServerReply::Refused(QStringLiteral("The request is too large."), 413));
                return;
            }
            Handle(req, body, res);
        });
        server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, QByteArray(), res); });
        server.set_tcp_nodelay(true);
        if (!server.is_valid())
            return;
        // Port 0 lets the system choose; the public address can only be set once the real port is
        // known.
        const int bound = server.bind_to_any_port("127.0.0.1");
        if (bound <= 0)
            return;
        port = quint16(bound);
        handler.SetPublicAddress(QStringLiteral("https://127.0.0.1:%1").arg(port));
        thread = std::thread([this] { server.listen_after_bind(); });
    }

    ~Impl()
    {
        {
            std::lock_guard<std::mutex> lock(waitMutex);
            // Set under waitMutex before the notify, so a delayed handler wakes at once and a
            // later one does not wait at all; only then is the server stopped and its thread
            // joined.
            stopping = true;
        }
        waitCondition.notify_all();
        server.stop();
        if (thread.joinable())
            thread.join();
    }

    // Copies the handler's reply onto the httplib response, with a Location header only when one
    // is set.
    static void Write(httplib::Response& res, const TServerReply& reply)
    {
        res.status = reply.status;
        if (!reply.location.isEmpty())
            res.set_header("Location", reply.location.toStdString());
        res.set_content(reply.body.toStdString(), reply.contentType.constData());
    }

    void Handle(const httplib::Request& req, const QByteArray& body, httplib::Response& res)
    {
        TServerRequest serverRequest;
        serverRequest.method = QByteArray::fromStdString(req.method);
        serverRequest.path = QByteArray::fromStdString(req.path);
        // httplib's path has no query, so the query is cut from the raw target after the first
        // '?'.
        const std::string::size_type question = req.target.find('?');
        if (question != std::string::npos)
            serverRequest.query = QByteArray::fromStdString(req.target.substr(question + 1));
        for (const auto& [name, value] : req.headers)
            serverRequest.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
        serverRequest.body = body;
        serverRequest.peer = QString::fromStdString(req.remote_addr);

        Request request;
        request.method = serverRequest.method;
        request.path = serverRequest.path;
        request.page = serverRequest.Page();
        request.headers = serverRequest.headers;
        request.body = body;
        request.fields = TFormFields::Parse(body, serverRequest.CodePage()).All();
        {
            QMutexLocker lock(&mutex);
            // Recorded before any rule applies, so failed, dropped and delayed requests still
            // appear in Requests().
            requests.append(request);
        }

        std::optional<TRule> rule = TakeRule(request);
        // A delay ends early when the double is being destroyed; the request then goes on to the
        // real handler.
        if (rule && rule->kind == TRule::Kind::Delay) {
            std::unique_lock<std::mutex> lock(waitMutex);
            waitCondition.wait_for(lock, std::chrono::milliseconds(rule->delayMs), [this] { return stopping; });
        }
        if (rule && rule->kind == TRule::Kind::Drop) {
            // Declares 4,096 bytes, sends 10 and returns false, which makes cpp-httplib end the
            // reply early, so the client sees a truncated answer.
            res.set_content_provider(4096, "text/html", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write("Result=OK\r", 10);
                return false;
            });
            return;
        }
        if (rule && rule->kind == TRule::Kind::Fail) {
            res.status = rule->status;
            res.set_content(rule->body.toStdString(), "text/html");
            return;
        }
        // The request is answered by the secure server's own handler only when no rule took it.
        Write(res, handler.Handle(serverRequest));
    }

    std::optional<TRule> TakeRule(const Request& request)
    {
        QMutexLocker lock(&mutex);
        // Rules are tried in the order they were added, so the earliest match wins. A copy is
        // returned before times is decremented, e.g. times 2 answers two requests and is removed
        // at the second; a times of 0 or less still answers once.
        for (qsizetype i = 0; i < rules.size(); ++i) {
            TRule& rule = rules[i];
            if (rule.page.compare(request.page, Qt::CaseInsensitive) != 0)
                continue;
            if (!rule.action.isEmpty() && rule.action != request.Action())
                continue;
            TRule taken = rule;
            if (--rule.times <= 0)
                rules.removeAt(i);
            return taken;
        }
        return std::nullopt;
    }

    quint32 OrderMerchant() const
    {
        QMutexLocker lock(&mutex);
        return orderMerchant;
    }

    TTestCertificates certificates;
    TSqliteServerStore store;
    TSecureServerHandler handler;
    httplib::SSLServer server;
    std::thread thread;
    quint16 port = 0;

    // Guards requests, rules and orderMerchant, which the server thread and the test both touch.
    mutable QMutex mutex;
    QList<Request> requests;
    QList<TRule> rules;
    quint32 orderMerchant = 0;

    // Used only to cut delays short on destruction, apart from mutex, so a sleeping handler does
    // not block recording.
    std::mutex waitMutex;
    std::condition_variable waitCondition;
    bool stopping = false;
};

QByteArray TSecureServerDouble::Request::Header(const QByteArray& name) const
{
    // Returns the first header of that name, compared without case.
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return QByteArray();
}

QString TSecureServerDouble::Request::Field(const QString& name) const
{
    for (const auto& [n, v] : fields)
        if (n == name)
            return v;
    return QString();
}

QStringList TSecureServerDouble::Request::FieldNames() const
{
    QStringList names;
    for (const auto& field : fields)
        names.append(field.first);
    return names;
}

QStringList TSecureServerDouble::Request::Values(const QString& name) const
{
    QStringList values;
    for (const auto& [n, v] : fields)
        if (n == name)
            values.append(v);
    return values;
}

TSecureServerDouble::TSecureServerDouble(const QString& folder)
    : d(std::make_unique<Impl>(folder))
{
}

TSecureServerDouble::~TSecureServerDouble() = default;

bool TSecureServerDouble::IsListening() const
{
    return d->port != 0;
}

quint16 TSecureServerDouble::Port() const
{
    return d->port;
}

QString TSecureServerDouble::Host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(d->port);
}

QString TSecureServerDouble::CaFile() const
{
    return d->certificates.caFile;
}

QList<TSecureServerDouble::Request> TSecureServerDouble::Requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

// Filters a copy taken under the lock; page is compared exactly here, while rules match pages
// without case.
QList<TSecureServerDouble::Request> TSecureServerDouble::Requests(const QString& page, const QString& action) const
{
    QList<Request> matching;
    for (const Request& r : Requests())
        if (r.page == page && (action.isEmpty() || r.Action() == action))
            matching.append(r);
    return matching;
}

void TSecureServerDouble::ClearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->requests.clear();
}

void TSecureServerDouble::AddAccount(quint32 merchantId, const QString& userName, const QString& password)
{
    // An existing account keeps its ID and only gets the new name and hash.
    const QByteArray hash = TPasswordHash::Make(password, TPasswordHash::Cost::Minimal);
    if (d->store.FindAccount(merchantId))
        d->store.UpdateAccount(merchantId, userName, hash);
    else
        d->store.AddAccount(merchantId, userName, hash);
    // An address for password reminders, as though the merchant had sent
    // one with their settings.
    const std::optional<QByteArray> kept = d->store.Settings(merchantId, QStringLiteral("Settings"));
    // Stored settings are decoded as UTF-8; without any, an empty set gets only the address.
    const TFormFields settings = kept ? TFormFields::Parse(*kept, 65001) : TFormFields();
    // Only an empty or missing address is replaced; any other fields are kept in their order and
    // the address goes last.
    if (settings.Value(QStringLiteral("EmailAddress")).isEmpty()) {
        TFormFields withAddress;
        for (const auto& [name, value] : settings.All())
            if (name != QLatin1StringView("EmailAddress"))
                withAddress.Append(name, value);
        withAddress.Append(QStringLiteral("EmailAddress"), QStringLiteral("merchant@example.net"));
        d->store.SaveSettings(merchantId, QStringLiteral("Settings"), withAddress.Encoded());
    }
    QMutexLocker lock(&d->mutex);
    // Only the first account added becomes the merchant whose orders the order methods use.
    if (d->orderMerchant == 0)
        d->orderMerchant = merchantId;
}

std::optional<TSecureServerDouble::Account> TSecureServerDouble::FindAccount(quint32 merchantId) const
{
    const std::optional<TServerAccount> account = d->store.FindAccount(merchantId);
    if (!account)
        return std::nullopt;
    return Account{account->merchantId, account->userName};
}

bool TSecureServerDouble::CheckPassword(quint32 merchantId, const QString& password) const
{
    const std::optional<TServerAccount> account = d->store.FindAccount(merchantId);
    return account && TPasswordHash::Verify(account->passwordHash, password);
}

void TSecureServerDouble::SetNextMerchantID(quint32 merchantId)
{
    // Exactly that number: an account a test registered under it before goes.
    d->store.RemoveAccount(merchantId);
    d->store.SetNextMerchantID(merchantId);
}

void TSecureServerDouble::FailRequest(const QString& page, const QByteArray& body, int status, const QString& action, int times)
{
    TRule rule;
    rule.kind = TRule::Kind::Fail;
    rule.page = page;
    rule.action = action;
    rule.body = body;
    rule.status = status;
    rule.times = times;
    QMutexLocker lock(&d->mutex);
    // Appended after any earlier rule for the same page, so an earlier rule is used up first.
    d->rules.append(rule);
}

void TSecureServerDouble::DropRequest(const QString& page, const QString& action, int times)
{
    TRule rule;
    rule.kind = TRule::Kind::Drop;
    rule.page = page;
    rule.action = action;
    rule.times = times;
    QMutexLocker lock(&d->mutex);
    d->rules.append(rule);
}

void TSecureServerDouble::DelayRequest(const QString& page, int delayMs, const QString& action, int times)
{
    TRule rule;
    rule.kind = TRule::Kind::Delay;
    rule.page = page;
    rule.action = action;
    rule.delayMs = delayMs;
    rule.times = times;
    QMutexLocker lock(&d->mutex);
    d->rules.append(rule);
}

void TSecureServerDouble::QueueOrder(quint32 orderNumber, const QByteArray& document)
{
    // The queue belongs to the first merchant AddAccount saw.
    d->store.QueueOrder(d->OrderMerchant(), orderNumber, document);
}

void TSecureServerDouble::QueueOrder(const TTestOrder& order)
{
    QueueOrder(order.number, order.Document());
}

int TSecureServerDouble::OrdersWaiting() const
{
    return d->store.WaitingOrders(d->OrderMerchant());
}

void TSecureServerDouble::ClearOrders()
{
    d->store.DropWaitingOrders(d->OrderMerchant());
}

QList<quint32> TSecureServerDouble::ConfirmedOrders() const
{
    return d->store.ConfirmedOrders(d->OrderMerchant());
}
