/*
 * Runs a throwaway PostgreSQL cluster for tests. Start checks that the programs exist, makes a
 * temporary folder and, when the test runs as root, gives that folder to "nobody" and picks a
 * runuser or setpriv prefix; it then runs initdb and pg_ctl through Run. Run is the single
 * launcher every PostgreSQL program goes through. Url and NewDatabase both depend on the folder
 * Start made, so they may only be called after a successful Start. The destructor stops the server
 * before the folder is removed.
 */
#include "TPostgresCluster.h"

#include "TPostgresStoreConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// One fixed port: the socket's name, in a folder of the cluster's own.
constexpr const char* Port = "5432";

} // namespace

TPostgresCluster::~TPostgresCluster()
{
    // The body runs before the members are destroyed, so the server is stopped while its folder
    // still exists; the QTemporaryDir then deletes the data with the folder.
    Stop();
}

QString TPostgresCluster::Programs()
{
    // A variable that is set but empty counts as unset.
    const QString given = qEnvironmentVariable("QUORVIS_PG_BIN");
    return given.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin") : given;
}

bool TPostgresCluster::Run(const QString& program, const QStringList& arguments, int timeout, QString* output)
{
    QProcess process;
    process.setWorkingDirectory(m_dir->path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The inherited environment is kept, and only the locale is forced, so the programs' messages
    // do not follow the caller's settings.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    const QString path = Programs() + u'/' + program;
    // m_runAs is filled only by Start when running as root, e.g. "runuser -u nobody --
    // <bin>/initdb -D …".
    if (m_runAs.isEmpty())
        process.start(path, arguments);
    else
        process.start(m_runAs.first(), m_runAs.mid(1) + QStringList{path} + arguments);
    // waitForFinished is false on a timeout; the merged stdout and stderr are read once, after the
    // wait.
    const bool finished = process.waitForFinished(timeout);
    const QString said = QString::fromLocal8Bit(process.readAll());
    if (output)
        *output = said;
    // A timeout, a crash and a nonzero exit all fail; when the program printed nothing (for
    // instance it never started), QProcess's own error string is used instead.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("%1 failed: %2").arg(program, said.trimmed().isEmpty() ? process.errorString() : said.trimmed());
        if (!finished)
            process.kill();
        return false;
    }
    return true;
}

bool TPostgresCluster::Start()
{
    // A missing installation is reported as a failure, not as Unavailable(), and the message names
    // the folder searched.
    if (!QFileInfo(Programs() + QStringLiteral("/initdb")).isExecutable()) {
        m_error = QStringLiteral("PostgreSQL 15 is not installed in %1 (scripts/install-deps installs postgresql-15)").arg(Programs());
        return false;
    }
    // Under the system's temporary folder: a socket's path may not be longer
    // than about a hundred bytes.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorvis-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("cannot make a folder for the cluster: ") + m_dir->errorString();
        return false;
    }
    // Running as root, initdb under "nobody" must be able to create the data folder inside this
    // one, so the folder is handed to that user first.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) {
            m_unavailable = true;
            m_error = QStringLiteral("run as root on a machine without the user \"nobody\", which PostgreSQL would run as");
            return false;
        }
        if (chown(QFile::encodeName(m_dir->path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
            m_error = QStringLiteral("cannot give the cluster's folder to \"nobody\"");
            return false;
        }
        // Both tools are looked up only in fixed system folders, not on PATH; runuser is
        // preferred.
        const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"), {"/usr/bin", "/bin", "/usr/sbin", "/sbin"});
        if (!runuser.isEmpty()) {
            m_runAs = QStringList{runuser, QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")};
        } else if (!setpriv.isEmpty()) {
            // setpriv switches both the real and the effective ids and drops the supplementary
            // groups that root would otherwise keep.
            m_runAs = QStringList{setpriv, QStringLiteral("--reuid=%1").arg(nobody->pw_uid), QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--")};
        } else {
            m_unavailable = true;
            m_error = QStringLiteral("run as root without runuser or setpriv: PostgreSQL refuses to run as root");
            return false;
        }
    }
    const QString data = m_dir->path() + QStringLiteral("/data");
    // --no-sync: the cluster is thrown away with the test.
    if (!Run(QStringLiteral("initdb"), {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("quorvis"), QStringLiteral("--auth=trust"),
                                        QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             120000))
        return false;
    // -k puts the socket in the cluster's folder and an empty listen_addresses opens no TCP port,
    // so two test programs that both use 5432 do not clash.
    const QString options = QStringLiteral("-k %1 -p %2 -c listen_addresses= -c max_connections=60").arg(m_dir->path(), QLatin1String(Port));
    // -w waits until the server accepts connections, for up to 60 s; the 90 s outer timeout leaves
    // room for pg_ctl itself. On failure the server's log is appended, because pg_ctl's own output
    // rarely says why.
    if (!Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir->path() + QStringLiteral("/server.log"),
                                        QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options,
                                        QStringLiteral("start")},
             90000)) {
        QFile log(m_dir->path() + QStringLiteral("/server.log"));
        if (log.open(QIODevice::ReadOnly))
            m_error += QStringLiteral("\n") + QString::fromLocal8Bit(log.readAll());
        return false;
    }
    // Set only after a successful start, so Stop does nothing after a failed Start.
    m_running = true;
    return true;
}

void TPostgresCluster::Stop()
{
    if (!m_running)
        return;
    // Cleared before the call, so a second Stop does nothing even when pg_ctl fails. The result is
    // ignored, and immediate mode skips a clean shutdown because the data is thrown away.
    m_running = false;
    Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir->path() + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("immediate"),
                                   QStringLiteral("-w"), QStringLiteral("stop")},
        60000);
}

QString TPostgresCluster::Url(const QString& database) const
{
    // The socket folder goes in as a percent-encoded host, e.g. /tmp/quorvis-pg-ab12cd becomes
    // %2Ftmp%2Fquorvis-pg-ab12cd. The user is the one initdb made, and trust authentication needs
    // no password.
    return QStringLiteral("postgresql://quorvis@/%1?host=%2&port=%3")
        .arg(database, QString::fromUtf8(QUrl::toPercentEncoding(m_dir->path())), QLatin1String(Port));
}

QString TPostgresCluster::NewDatabase(const QString& name)
{
    // Connects to "postgres", the database initdb always creates; WITH (FORCE) ends sessions still
    // connected to an old database of that name, so the drop cannot be blocked.
    TPostgresStoreConnection maintenance(Url(QStringLiteral("postgres")));
    maintenance.Exec(("DROP DATABASE IF EXISTS \"" + name.toUtf8() + "\" WITH (FORCE)").constData());
    maintenance.Exec(("CREATE DATABASE \"" + name.toUtf8() + '"').constData());
    return Url(name);
}
