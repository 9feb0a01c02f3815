#include "TSecureServerDouble.h"

#include <QFile>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const QString Version = QStringLiteral("aotAdz278");

QByteArray PercentDecoded(const QByteArray& text)
{
    QByteArray plus = text;
    plus.replace('+', ' ');
    return QByteArray::fromPercentEncoding(plus);
}

QByteArray EncodingName(int codePage)
{
    switch (codePage) {
    case 950:
        return "Big5";
    case 936:
        return "GBK";
    case 932:
        return "Shift_JIS";
    case 949:
        return "windows-949";
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

QString Decoded(const QByteArray& bytes, int codePage)
{
    QStringDecoder decoder(EncodingName(codePage).constData());
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QByteArray HtmlPage(const QString& title, const QString& text)
{
    return QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1><p>%2</p></body></html>")
        .arg(title.toHtmlEscaped(), text.toHtmlEscaped())
        .toUtf8();
}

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

struct TAnswer
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/html";
};

} // namespace

class TSecureServerDouble::Impl
{
public:
    explicit Impl(const QString& folder)
        : certificates(TTestCertificates::Make(folder))
        , server(QFile::encodeName(certificates.certificateFile).constData(), QFile::encodeName(certificates.keyFile).constData())
    {
        server.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
        server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
        if (!server.is_valid())
            return;
        const int bound = server.bind_to_any_port("127.0.0.1");
        if (bound <= 0)
            return;
        port = quint16(bound);
        thread = std::thread([this] { server.listen_after_bind(); });
    }

    ~Impl()
    {
        {
            std::lock_guard<std::mutex> lock(waitMutex);
            stopping = true;
        }
        waitCondition.notify_all();
        server.stop();
        if (thread.joinable())
            thread.join();
    }

    void Handle(const httplib::Request& req, httplib::Response& res)
    {
        Request request;
        request.method = QByteArray::fromStdString(req.method);
        request.path = QByteArray::fromStdString(req.path);
        request.page = QString::fromUtf8(request.path.mid(request.path.lastIndexOf('/') + 1));
        for (const auto& [name, value] : req.headers)
            request.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
        request.body = QByteArray::fromStdString(req.body);
        bool codePageOk = false;
        int codePage = request.Header("CodePage").trimmed().toInt(&codePageOk);
        if (!codePageOk)
            codePage = 1252;
        if (!request.body.isEmpty()) {
            for (const QByteArray& pair : request.body.split('&')) {
                const qsizetype equals = pair.indexOf('=');
                const QByteArray name = equals < 0 ? pair : pair.left(equals);
                const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
                request.fields.append({Decoded(PercentDecoded(name), codePage), Decoded(PercentDecoded(value), codePage)});
            }
        }
        {
            QMutexLocker lock(&mutex);
            requests.append(request);
        }

        std::optional<TRule> rule = TakeRule(request);
        if (rule && rule->kind == TRule::Kind::Delay) {
            std::unique_lock<std::mutex> lock(waitMutex);
            waitCondition.wait_for(lock, std::chrono::milliseconds(rule->delayMs), [this] { return stopping; });
        }
        if (rule && rule->kind == TRule::Kind::Drop) {
            res.set_content_provider(4096, "text/html", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write("Result=OK\r", 10);
                return false;
            });
            return;
        }
        TAnswer answer;
        if (rule && rule->kind == TRule::Kind::Fail) {
            answer.status = rule->status;
            answer.body = rule->body;
        } else {
            answer = Answer(request);
        }
        res.status = answer.status;
        res.set_content(answer.body.toStdString(), answer.contentType.constData());
    }

    std::optional<TRule> TakeRule(const Request& request)
    {
        QMutexLocker lock(&mutex);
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

    // Whether the request's account exists with these credentials.
    bool LoggedIn(const Request& request, const QString& idField, const QString& userField, const QString& passwordField)
    {
        bool ok = false;
        const quint32 id = request.Field(idField).toUInt(&ok);
        QMutexLocker lock(&mutex);
        if (!ok || !accounts.contains(id))
            return false;
        const Account& account = accounts[id];
        return account.userName == request.Field(userField) && account.password == request.Field(passwordField);
    }

    TAnswer Refused(const QString& why)
    {
        TAnswer answer;
        answer.body = HtmlPage(QStringLiteral("Secure Server"), why);
        return answer;
    }

    TAnswer Ok(const QString& extra = QString())
    {
        TAnswer answer;
        answer.body = (QStringLiteral("Result=OK\r\n") + extra).toUtf8();
        return answer;
    }

    TAnswer Answer(const Request& request)
    {
        if (request.method != "POST" || !request.path.startsWith("/Rav2Uvidaz/")) {
            TAnswer answer = Refused(QStringLiteral("There is no such page."));
            answer.status = 404;
            return answer;
        }
        const QString page = request.page;
        const bool orderPage = page == QLatin1StringView("GetSingleOrder.asp") || page == QLatin1StringView("ConfirmSingleOrder.asp");
        if (request.Field(QStringLiteral("Version")) != Version)
            return Refused(QStringLiteral("This version of the program is not supported."));
        if (orderPage)
            return OrderAnswer(request);

        if (page == QLatin1StringView("UpdateRegistration.asp") && request.Action() == QLatin1StringView("RegisterClient")) {
            QMutexLocker lock(&mutex);
            Account account;
            account.merchantId = nextMerchantId++;
            account.userName = request.Field(QStringLiteral("NewUserName"));
            account.password = request.Field(QStringLiteral("NewPassword"));
            accounts.insert(account.merchantId, account);
            return Ok(QStringLiteral("MerchantID=%1\r\n").arg(account.merchantId));
        }
        if (page == QLatin1StringView("RememberPassword.asp")) {
            bool ok = false;
            const quint32 id = request.Field(QStringLiteral("MerchantID")).toUInt(&ok);
            QMutexLocker lock(&mutex);
            if (!ok || !accounts.contains(id))
                return Refused(QStringLiteral("There is no account with this merchant ID."));
            return Ok();
        }
        static const QStringList updates{QStringLiteral("UpdateRegistration.asp"), QStringLiteral("UpdateFreight.asp"),
                                         QStringLiteral("UpdatePromotions.asp"),   QStringLiteral("UpdateWorkflow.asp"),
                                         QStringLiteral("UpdateShoppingCart.asp"), QStringLiteral("UpdateTax.asp"),
                                         QStringLiteral("SubmitToSearchSites.asp")};
        if (!updates.contains(page)) {
            TAnswer answer = Refused(QStringLiteral("There is no such page."));
            answer.status = 404;
            return answer;
        }
        if (!LoggedIn(request, QStringLiteral("MerchantID"), QStringLiteral("UserName"), QStringLiteral("Password")))
            return Refused(QStringLiteral("The merchant ID, user name or password is not correct."));
        if (page == QLatin1StringView("UpdateRegistration.asp") && request.Action() == QLatin1StringView("UpdateSettings")) {
            const quint32 id = request.Field(QStringLiteral("MerchantID")).toUInt();
            QMutexLocker lock(&mutex);
            Account& account = accounts[id];
            if (!request.Field(QStringLiteral("NewUserName")).isEmpty())
                account.userName = request.Field(QStringLiteral("NewUserName"));
            if (!request.Field(QStringLiteral("NewPassword")).isEmpty())
                account.password = request.Field(QStringLiteral("NewPassword"));
            return Ok(QStringLiteral("MerchantID=%1\r\n").arg(id));
        }
        return Ok();
    }

    TAnswer OrderAnswer(const Request& request)
    {
        if (!LoggedIn(request, QStringLiteral("Merchantid"), QStringLiteral("username"), QStringLiteral("password")))
            return Refused(QStringLiteral("The merchant ID, user name or password is not correct."));
        QMutexLocker lock(&mutex);
        if (request.page == QLatin1StringView("ConfirmSingleOrder.asp")) {
            bool ok = false;
            const quint32 number = request.Field(QStringLiteral("orderid")).toUInt(&ok);
            for (qsizetype i = 0; ok && i < orders.size(); ++i) {
                if (orders[i].first == number) {
                    orders.removeAt(i);
                    confirmed.append(number);
                    return Ok();
                }
            }
            return Refused(QStringLiteral("There is no such order waiting."));
        }
        TAnswer answer;
        answer.contentType = "text/xml";
        if (orders.isEmpty()) {
            answer.body = "<?xml version=\"1.0\"?>\r\n<Order><ordersleft>0</ordersleft></Order>\r\n";
            return answer;
        }
        QByteArray document = orders.first().second;
        if (!document.contains("<ordersleft")) {
            // After the root element's start tag: the first "<" that opens neither
            // a declaration, a comment nor a processing instruction.
            qsizetype at = 0;
            while ((at = document.indexOf('<', at)) >= 0) {
                const char next = at + 1 < document.size() ? document.at(at + 1) : '\0';
                if (next != '?' && next != '!')
                    break;
                ++at;
            }
            const qsizetype end = at < 0 ? -1 : document.indexOf('>', at);
            if (end >= 0)
                document.insert(end + 1, "<ordersleft>" + QByteArray::number(orders.size()) + "</ordersleft>");
        }
        answer.body = document;
        return answer;
    }

    TTestCertificates certificates;
    httplib::SSLServer server;
    std::thread thread;
    quint16 port = 0;

    mutable QMutex mutex;
    QList<Request> requests;
    QList<TRule> rules;
    QMap<quint32, Account> accounts;
    quint32 nextMerchantId = 1001;
    QList<QPair<quint32, QByteArray>> orders;
    QList<quint32> confirmed;

    std::mutex waitMutex;
    std::condition_variable waitCondition;
    bool stopping = false;
};

QByteArray TSecureServerDouble::Request::Header(const QByteArray& name) const
{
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
    QMutexLocker lock(&d->mutex);
    d->accounts.insert(merchantId, Account{merchantId, userName, password});
}

std::optional<TSecureServerDouble::Account> TSecureServerDouble::FindAccount(quint32 merchantId) const
{
    QMutexLocker lock(&d->mutex);
    if (!d->accounts.contains(merchantId))
        return std::nullopt;
    return d->accounts.value(merchantId);
}

void TSecureServerDouble::SetNextMerchantID(quint32 merchantId)
{
    QMutexLocker lock(&d->mutex);
    d->nextMerchantId = merchantId;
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
    QMutexLocker lock(&d->mutex);
    d->orders.append({orderNumber, document});
}

void TSecureServerDouble::QueueOrder(const TTestOrder& order)
{
    QueueOrder(order.number, order.Document());
}

int TSecureServerDouble::OrdersWaiting() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->orders.size());
}

void TSecureServerDouble::ClearOrders()
{
    QMutexLocker lock(&d->mutex);
    d->orders.clear();
}

QList<quint32> TSecureServerDouble::ConfirmedOrders() const
{
    QMutexLocker lock(&d->mutex);
    return d->confirmed;
}
