/*
 * Reads the server's command line and runs one command: serving from a configuration file, serving
 * a trial in a folder, adding an account or an invitation to a store, or copying one store into
 * another. Run picks the command from the first word, and each command pulls its options out with
 * TakeOption; what is left is then either the user name or an unknown argument. Every command
 * opens its store through TSqlServerStore. Serving puts the store behind a TSecureServerHandler
 * and a THttpsListener. The exit status is 0 when done, 1 for a failure or an exception, and 2 for
 * wrong use, which also prints the usage.
 */
#include "TServerProgram.h"

#include "THttpsListener.h"
#include "TLocalAuthority.h"
#include "TPasswordHash.h"
#include "TSecureServerHandler.h"
#include "TServerConfig.h"
#include "TSqlServerStore.h"
#include "TStoreMigration.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

// Printed after every wrong-use message, and on its own for --help.
const char* const Usage =
    "usage: quorvis-server --config FILE\n"
    "       quorvis-server --try FOLDER [--port PORT]\n"
    "       quorvis-server account add (--config FILE | --try FOLDER) [--merchant-id N] USER\n"
    "           (the password from QUORVIS_SERVER_PASSWORD, else the first line of the input)\n"
    "       quorvis-server account invite (--config FILE | --try FOLDER) [--merchant-id N] [--days N] USER\n"
    "           (prints a one-time password; the first desktop that registers with USER and it gets the account)\n"
    "       quorvis-server migrate-store --from FILE_OR_URL --to FILE_OR_URL\n"
    "           (copies a whole store into a new one: an SQLite file, or a postgresql:// URL)\n";

// The value of --merchant-id: a positive number, or nothing when it is none.
std::optional<quint32> MerchantIdOf(const QString& text)
{
    bool ok = false;
    const quint32 id = text.toUInt(&ok);
    // Zero and anything toUInt rejects (letters, a sign, empty text) give no ID, so "12" yields 12
    // while "0" and "-3" both become wrong use in the callers.
    return ok && id > 0 ? std::optional<quint32>(id) : std::nullopt;
}

// Exit status 2: the reason, then the whole usage text, both on standard error.
int WrongUse(const QString& why)
{
    std::fprintf(stderr, "quorvis-server: %s\n%s", qPrintable(why), Usage);
    return 2;
}

// Exit status 1 for a command that was understood but could not be carried out; only the reason is
// printed.
int Failed(const QString& why)
{
    std::fprintf(stderr, "quorvis-server: %s\n", qPrintable(why));
    return 1;
}

// The value after an option, given as "--name VALUE" or "--name=VALUE".
bool TakeOption(QStringList& arguments, const QString& name, QString& value, bool& missing)
{
    // Only the first occurrence is taken; a repeated option stays in the list for the caller's
    // checks on what is left over.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == name) {
            // An option given as the last word has nothing to take, so missing is set and the
            // option stays in place. Missing is never cleared, so one flag covers every option of
            // a command.
            if (i + 1 >= arguments.size()) {
                missing = true;
                return false;
            }
            value = arguments[i + 1];
            // Removing both words lets callers treat what remains as the user name: ["--try", "t",
            // "ann"] leaves ["ann"].
            arguments.remove(i, 2);
            return true;
        }
        // The '=' in the prefix keeps "--portal=x" from matching "--port", and "--port=8443" gives
        // "8443".
        if (arguments[i].startsWith(name + u'=')) {
            value = arguments[i].mid(name.size() + 1);
            arguments.removeAt(i);
            return true;
        }
    }
    return false;
}

std::unique_ptr<TServerStore> OpenStore(const QString& store)
{
    return TSqlServerStore::Open(store);
}

// The same file under two names, or the same URL.
bool SameStore(const QString& a, const QString& b)
{
    // A URL is compared as text only, so two spellings of one database count as two stores.
    if (TSqlServerStore::IsDatabaseUrl(a) || TSqlServerStore::IsDatabaseUrl(b))
        return a == b;
    const QFileInfo first(a), second(b);
    // Canonical paths resolve symbolic links and "..", but they are empty for a file that does not
    // exist, hence the absolute paths otherwise.
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

int MigrateStore(QStringList arguments)
{
    QString from, to;
    bool missing = false;
    const bool hasFrom = TakeOption(arguments, QStringLiteral("--from"), from, missing);
    const bool hasTo = TakeOption(arguments, QStringLiteral("--to"), to, missing);
    // Checked before the leftovers, because an option without its value stays in the list and
    // would otherwise be reported as unknown.
    if (missing)
        return WrongUse(QStringLiteral("an option lacks its value"));
    if (!arguments.isEmpty())
        return WrongUse(QStringLiteral("unknown argument \"%1\"").arg(arguments.first()));
    if (!hasFrom || !hasTo || from.isEmpty() || to.isEmpty())
        return WrongUse(QStringLiteral("migrate-store needs --from and --to, each a store file or a postgresql:// URL"));
    // Checked before either store is opened, so a store is never copied into itself.
    if (SameStore(from, to))
        return WrongUse(QStringLiteral("--from and --to name the same store"));
    // Opening a file that is not there would make an empty store of it.
    if (!TSqlServerStore::IsDatabaseUrl(from) && !QFileInfo(from).isFile())
        return Failed(QStringLiteral("there is no store file %1").arg(from));
    // Decided before Open creates the file, so a failure removes only a target that this run made.
    const bool newFile = !TSqlServerStore::IsDatabaseUrl(to) && !QFileInfo::exists(to);
    try {
        // The source as it is: a file that is no store (the desktop's own
        // store.db given by mistake) gets no tables of ours.
        std::unique_ptr<TSqlServerStore> source = TSqlServerStore::Open(from, TSqlServerStore::Tables::AsTheyAre);
        std::unique_ptr<TSqlServerStore> target = TSqlServerStore::Open(to);
        // Copy returns each table with its row count, printed one line per table.
        const QList<QPair<QString, qint64>> copied = TStoreMigration::Copy(*source, *target);
        for (const auto& [table, rows] : copied)
            std::printf("%s: %lld\n", qPrintable(table), static_cast<long long>(rows));
        std::printf("copied %s into %s\n", qPrintable(source->Location()), qPrintable(target->Location()));
        return 0;
    } catch (const std::exception& e) {
        // A file made for the copy is not left behind as an empty store
        // that a later attempt would have to be told about.
        if (newFile)
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(to + QLatin1String(suffix));
        // A target that existed before the run is left as it was.
        return Failed(QString::fromUtf8(e.what()));
    }
}

// The trial server's authority and certificate, made once per folder and
// kept, so that a desktop told to trust it goes on trusting it.
TLocalAuthority TrialCertificates(const QString& folder)
{
    const QString certificates = folder + QStringLiteral("/certificates");
    TLocalAuthority files;
    files.caFile = certificates + QStringLiteral("/ca.pem");
    files.certificateFile = certificates + QStringLiteral("/server.pem");
    files.keyFile = certificates + QStringLiteral("/server.key");
    // Reused only when all three files are there; if any is missing, a new authority and
    // certificate are made in that folder.
    if (QFileInfo::exists(files.caFile) && QFileInfo::exists(files.certificateFile) && QFileInfo::exists(files.keyFile))
        return files;
    return TLocalAuthority::Make(certificates, QStringLiteral("Quorvis Trial Authority"), 365);
}

THttpsListener::Limits LimitsOf(const TServerConfig& settings)
{
    THttpsListener::Limits limits;
    limits.maxConnections = settings.maxConnections;
    limits.maxPerAddress = settings.maxPerAddress;
    // The configuration keeps timeouts as whole milliseconds; here they become durations.
    limits.handshakeTimeout = std::chrono::milliseconds(settings.handshakeTimeoutMs);
    limits.requestTimeout = std::chrono::milliseconds(settings.requestTimeoutMs);
    limits.idleTimeout = std::chrono::milliseconds(settings.idleTimeoutMs);
    limits.threads = settings.threads;
    limits.workers = settings.workers;
    return limits;
}

// Serves until SIGINT or SIGTERM. A trial server prints the two lines the
// desktop needs on its output; a configured one says where it listens on
// its error output, one line per listener, the HTTPS one first.
int Serve(TServerStore& store, const TServerConfig& settings, bool trial, const QString& authority)
{
    TSecureServerHandler::Options options;
    options.openRegistration = settings.openRegistration;
    options.mailRoot = settings.mailRoot;
    options.sender = settings.sender;
    options.publicAddress = settings.publicAddress;
    options.receiptLimits.perRecipient = settings.receiptsPerRecipient;
    options.receiptLimits.perClient = settings.receiptsPerClient;
    // The value is widened to 64 bits before multiplying, because a window of 3600 seconds is
    // 3,600,000,000 microseconds, beyond a 32-bit int.
    options.receiptLimits.windowMicroseconds = qint64(settings.receiptWindowSeconds) * 1000 * 1000;
    TSecureServerHandler handler(store, options);
    // Mails a stop left in the outbox go out before anything new.
    handler.WriteOutbox();
    THttpsListener listener(handler, settings.certificateFile, settings.keyFile, LimitsOf(settings));
    // Every listener bound before any is reported: a port taken ends the
    // start with that reason alone, not after a line saying it listens.
    const quint16 bound = listener.Listen(settings.listenAddress, settings.listenPort);
    // An empty admin or redirect address means that listener is not opened; its port is then 0,
    // which skips its line below.
    const quint16 admin = settings.adminAddress.isEmpty() ? 0 : listener.ListenAdmin(settings.adminAddress, settings.adminPort);
    const quint16 redirect = settings.redirectAddress.isEmpty()
                                 ? 0
                                 : listener.ListenRedirect(settings.redirectAddress, settings.redirectPort, bound, settings.challengeFolder);
    if (trial) {
        // Uses the port Listen returned: a trial without --port asks for port 0.
        handler.SetPublicAddress(QStringLiteral("https://127.0.0.1:%1").arg(bound));
        std::printf("address: https://127.0.0.1:%u\nauthority: %s\n", unsigned(bound), qPrintable(authority));
        // Flushed at once because Run does not return until the server stops, and a process
        // reading the output would otherwise wait for lines still held in the buffer.
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "quorvis-server: listening on %s:%u\n", qPrintable(settings.listenAddress), unsigned(bound));
    }
    if (admin)
        std::fprintf(stderr, "quorvis-server: health and metrics on http://%s:%u\n", qPrintable(settings.adminAddress), unsigned(admin));
    if (redirect)
        std::fprintf(stderr, "quorvis-server: redirecting to https on %s:%u\n", qPrintable(settings.redirectAddress), unsigned(redirect));
    std::fflush(stderr);
    listener.Run();
    return 0;
}

// The store named by --config FILE or --try FOLDER, for the account commands.
struct TStoreChoice
{
    QString config, trial;
    bool hasConfig = false, hasTrial = false;

    QString StoreName() const
    {
        // With --config the store named in the configuration is used; with --try the folder is
        // made if needed and its store.db is used.
        if (hasConfig)
            return TServerConfig::Read(config).store;
        QDir().mkpath(trial);
        return trial + QStringLiteral("/store.db");
    }
};

// A password to read aloud or copy: letters and digits that cannot be
// mistaken for one another, in groups.
QString OneTimePassword()
{
    const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");
    QString password;
    // 20 symbols from the 31 of the alphabet, drawn with the system random source, with a dash
    // before the 6th, 11th and 16th: "xxxxx-xxxxx-xxxxx-xxxxx", 23 characters.
    for (int i = 0; i < 20; ++i) {
        if (i > 0 && i % 5 == 0)
            password += u'-';
        password += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
    }
    return password;
}

int AccountInvite(QStringList arguments)
{
    TStoreChoice choice;
    QString merchant, days;
    bool missing = false;
    choice.hasConfig = TakeOption(arguments, QStringLiteral("--config"), choice.config, missing);
    choice.hasTrial = TakeOption(arguments, QStringLiteral("--try"), choice.trial, missing);
    const bool hasMerchant = TakeOption(arguments, QStringLiteral("--merchant-id"), merchant, missing);
    const bool hasDays = TakeOption(arguments, QStringLiteral("--days"), days, missing);
    if (missing)
        return WrongUse(QStringLiteral("an option lacks its value"));
    // Exactly one store option is needed; giving both or neither is wrong use.
    if (choice.hasConfig == choice.hasTrial)
        return WrongUse(QStringLiteral("account invite needs --config FILE or --try FOLDER"));
    // After the options are taken, exactly one word must remain: the user name, neither an option
    // nor blank.
    if (arguments.size() != 1 || arguments.first().startsWith(QStringLiteral("--")) || arguments.first().trimmed().isEmpty())
        return WrongUse(QStringLiteral("account invite needs the user name"));
    std::optional<quint32> merchantId;
    if (hasMerchant && !(merchantId = MerchantIdOf(merchant)))
        return WrongUse(QStringLiteral("the merchant ID is a positive number"));
    bool ok = true;
    // When --days is absent the default is 7. "abc", 0 and 400 are all wrong use.
    const int validDays = hasDays ? days.toInt(&ok) : 7;
    if (!ok || validDays < 1 || validDays > 365)
        return WrongUse(QStringLiteral("--days is a number from 1 to 365"));
    std::unique_ptr<TServerStore> store = OpenStore(choice.StoreName());
    // The command stops here, before any invitation is stored for a merchant ID that already has
    // an account.
    if (merchantId && store->FindAccount(*merchantId))
        return Failed(QStringLiteral("merchant ID %1 has an account already").arg(*merchantId));
    const QString password = OneTimePassword();
    // The milliseconds from QDateTime times 1000 give the UTC microseconds the store keeps.
    const QDateTime expires = QDateTime::currentDateTimeUtc().addDays(validDays);
    // Only the hash is stored, so the password exists only in the output below.
    store->AddInvitation(arguments.first(), TPasswordHash::Make(password), merchantId, expires.toMSecsSinceEpoch() * 1000);
    std::printf("user name: %s\npassword: %s\nvalid until: %s\n", qPrintable(arguments.first()), qPrintable(password),
                qPrintable(expires.toString(Qt::ISODate)));
    return 0;
}

int AccountAdd(QStringList arguments)
{
    QString config, trial, merchant;
    bool missing = false;
    const bool hasConfig = TakeOption(arguments, QStringLiteral("--config"), config, missing);
    const bool hasTrial = TakeOption(arguments, QStringLiteral("--try"), trial, missing);
    const bool hasMerchant = TakeOption(arguments, QStringLiteral("--merchant-id"), merchant, missing);
    if (missing)
        return WrongUse(QStringLiteral("an option lacks its value"));
    if (hasConfig == hasTrial)
        return WrongUse(QStringLiteral("account add needs --config FILE or --try FOLDER"));
    if (arguments.size() != 1 || arguments.first().startsWith(QStringLiteral("--")))
        return WrongUse(QStringLiteral("account add needs the user name"));
    std::optional<quint32> merchantId;
    if (hasMerchant && !(merchantId = MerchantIdOf(merchant)))
        return WrongUse(QStringLiteral("the merchant ID is a positive number"));
    // The environment variable comes first. Only when it is unset or empty is one line read from
    // standard input, trimmed of surrounding white space.
    QString password = qEnvironmentVariable("QUORVIS_SERVER_PASSWORD");
    if (password.isEmpty()) {
        std::string line;
        std::getline(std::cin, line);
        password = QString::fromStdString(line).trimmed();
    }
    if (password.isEmpty())
        return WrongUse(QStringLiteral("no password: set QUORVIS_SERVER_PASSWORD or give it on the input"));
    // Chooses the store the same way as TStoreChoice::StoreName: the configured store, or
    // FOLDER/store.db, making the folder first.
    const QString storeName = hasConfig ? TServerConfig::Read(config).store : trial + QStringLiteral("/store.db");
    if (hasTrial)
        QDir().mkpath(trial);
    std::unique_ptr<TServerStore> store = OpenStore(storeName);
    if (merchantId && store->FindAccount(*merchantId))
        return Failed(QStringLiteral("merchant ID %1 has an account already").arg(*merchantId));
    // Without --merchant-id the store chooses the ID, and the printed line is how the operator
    // learns it.
    const quint32 id = store->AddAccount(merchantId, arguments.first(), TPasswordHash::Make(password));
    std::printf("merchant id: %u\n", unsigned(id));
    return 0;
}

} // namespace

int TServerProgram::Run(const QStringList& given)
{
    // A copy, because TakeOption removes what it takes.
    QStringList arguments = given;
    // An exception from reading the configuration, opening the store or serving ends as exit
    // status 1 with its message.
    try {
        if (arguments.isEmpty())
            return WrongUse(QStringLiteral("nothing to do"));
        if (arguments.first() == QLatin1StringView("--help")) {
            std::printf("%s", Usage);
            return 0;
        }
        // Subcommands are recognized only as the first word, before any option is parsed.
        // "account" followed by anything but add or invite is wrong use.
        if (arguments.first() == QLatin1StringView("account")) {
            if (arguments.size() >= 2 && arguments.at(1) == QLatin1StringView("add"))
                return AccountAdd(arguments.mid(2));
            if (arguments.size() >= 2 && arguments.at(1) == QLatin1StringView("invite"))
                return AccountInvite(arguments.mid(2));
            return WrongUse(QStringLiteral("the account commands are \"account add\" and \"account invite\""));
        }
        if (arguments.first() == QLatin1StringView("migrate-store"))
            return MigrateStore(arguments.mid(1));
        QString config, trial, port;
        bool missing = false;
        const bool hasConfig = TakeOption(arguments, QStringLiteral("--config"), config, missing);
        const bool hasTrial = TakeOption(arguments, QStringLiteral("--try"), trial, missing);
        const bool hasPort = TakeOption(arguments, QStringLiteral("--port"), port, missing);
        if (missing)
            return WrongUse(QStringLiteral("an option lacks its value"));
        if (!arguments.isEmpty())
            return WrongUse(QStringLiteral("unknown argument \"%1\"").arg(arguments.first()));
        if (hasConfig == hasTrial)
            return WrongUse(QStringLiteral("give either --config FILE or --try FOLDER"));
        if (hasConfig) {
            if (hasPort)
                return WrongUse(QStringLiteral("--port is for --try; the configuration names its own"));
            const TServerConfig settings = TServerConfig::Read(config);
            std::unique_ptr<TServerStore> store = OpenStore(settings.store);
            return Serve(*store, settings, false, QString());
        }
        bool ok = true;
        // Without --port the trial asks for port 0. "abc" fails toUInt, and "70000" passes it but
        // fails the range check.
        const uint trialPort = hasPort ? port.toUInt(&ok) : 0;
        if (!ok || trialPort > 65535)
            return WrongUse(QStringLiteral("the port is a number up to 65535"));
        if (!QDir().mkpath(trial))
            return Failed(QStringLiteral("cannot make the folder %1").arg(trial));
        // Made absolute so that the authority path printed for the desktop, and the store,
        // certificate and mail paths, do not depend on the working directory.
        const QString folder = QDir(trial).absolutePath();
        const TLocalAuthority certificates = TrialCertificates(folder);
        std::unique_ptr<TServerStore> store = OpenStore(folder + QStringLiteral("/store.db"));
        TServerConfig settings;
        settings.listenAddress = QStringLiteral("127.0.0.1");
        settings.listenPort = quint16(trialPort);
        settings.certificateFile = certificates.certificateFile;
        settings.keyFile = certificates.keyFile;
        // For trying out only: any desktop that asks gets an account, and
        // the mails wait in the folder's own mail queue.
        settings.openRegistration = true;
        settings.mailRoot = folder + QStringLiteral("/mail");
        settings.sender = QStringLiteral("quorvis-server@localhost");
        return Serve(*store, settings, true, certificates.caFile);
    } catch (const std::exception& e) {
        return Failed(QString::fromUtf8(e.what()));
    }
}
