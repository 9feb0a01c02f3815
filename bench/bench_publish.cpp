// Publishing a large shop by FTP to a distant server, measured in one run
// against lftp's "mirror -R --only-newer" on the same trees and the same
// local server:
//   1. the site build of a made-up store (bench/SyntheticStore) published to
//      empty folders on the server: by Quorvis over one connection and over
//      several, by lftp serially and with --parallel;
//   2. one product changed, the site rebuilt, and published again by each.
// For each: files sent, bytes sent, FTP commands the server received, wall
// time and peak memory. The goals: the first publish over several
// connections at least 3 times as fast as serial lftp and faster than lftp
// with as many connections; on the republish, files sent equal the files the
// rebuild changed, with fewer commands than lftp.
//
//   bench_publish [--products N] [--categories M] [--keep DIR] [--delay MS] [--connections N]
//
// The server is Debian's pyftpdlib (tests/support/ftp_server.py), on
// loopback, answering every command and taking every data connection MS
// milliseconds late (25 unless given: a round trip of about 50 ms to a real
// host), with passive data connections as the program uses them. lftp is
// Debian's package "lftp" (apt-get install lftp); without it only Quorvis's
// figures are printed.

#include "SyntheticStore.h"

#include "TApp.h"
#include "TFTPSiteList.h"
#include "TFTPSites.h"
#include "TLoopbackFtpServer.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TSiteBuild.h"
#include "TSiteUpload.h"
#include "TStoreRecordClasses.h"
#include "TTheme.h"
#include "TUploadFiles.h"
#include "TdmSiteProducer.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

extern char** environ;

namespace {

// What the server saw of one publish.
struct TFigures
{
    int files = 0;
    qint64 bytes = 0;
    int commands = 0;
    double seconds = 0;
    long peakKilobytes = 0;
};

// The peak resident memory of a process since its start or since the last
// ResetPeak, from /proc (the kernel's own account; getrusage cannot tell a
// child's peak from the parent's that spawned it).
long PeakKilobytes(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Files, bytes and commands from the server's log: the same count for both
// clients. lftp names files from the folder it changed to, Quorvis in full;
// the commands of lftp's parallel connections mingle in the log, so a name
// that does not resolve from the last folder changed to is found by its own.
TFigures FromServer(const TLoopbackFtpServer& server, const QString& local, const QString& remoteRoot)
{
    TFigures figures;
    QHash<QString, QString> byName;
    QDirIterator files(local, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        byName.insert(QFileInfo(path).fileName(), path.mid(local.size()));
    }
    QString folder = QStringLiteral("/");
    for (const QString& command : server.Commands()) {
        if (command.startsWith(QStringLiteral("DROPPED")))
            continue;
        ++figures.commands;
        if (command.startsWith(QStringLiteral("CWD "))) {
            const QString to = command.mid(4);
            folder = QDir::cleanPath(to.startsWith(u'/') ? to : folder + u'/' + to);
            continue;
        }
        if (!command.startsWith(QStringLiteral("STOR ")))
            continue;
        ++figures.files;
        QString name = command.mid(5);
        if (!name.startsWith(u'/'))
            name = QDir::cleanPath(folder + u'/' + name);
        if (name.startsWith(remoteRoot + u'/'))
            name = name.mid(remoteRoot.size() + 1);
        if (!QFileInfo::exists(local + name))
            name = byName.value(QFileInfo(name).fileName());
        figures.bytes += QFileInfo(local + name).size();
    }
    return figures;
}

QStringList Build(const QString& store, const QString& out, int* written)
{
    TApp app;
    if (!OpenStoreDatabase(store))
        qFatal("the store did not open");
    TTheme theme(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane"));
    TdmSiteProducer producer(app.DatabasePtr(), theme, app.Settings(), TProgress::None());
    producer.productsPerPage = 10;
    TSiteBuild build(producer, out);
    build.openBrowser = nullptr;
    const TSiteBuildSummary summary = build.Run();
    if (!summary.failures.isEmpty())
        qFatal("the build failed to copy %s", qPrintable(summary.failures.first()));
    *written = summary.written;
    QStringList names;
    for (auto i = build.Output().Files().cbegin(); i != build.Output().Files().cend(); ++i)
        if (i.value())
            names.append(i.key());
    return names;
}

// The publish as the upload window runs it: only what changed, to a site of
// its own for each number of connections (each has its own upload memory).
TFigures PublishWithQuorvis(const QString& store, const TLoopbackFtpServer& server, int connections, bool* succeeded)
{
    TApp app;
    if (!OpenStoreDatabase(store))
        qFatal("the store did not open");
    TRef<TFTPSites> sites = app.FTPSites();
    const QString name = QStringLiteral("bench-%1").arg(connections);
    if (sites->FindByName(name).isEmpty()) {
        TFTPSiteList list(*sites, *app.UploadFiles());
        TRef<TFTPSite> site = list.BeginAdd();
        site->SetName(name);
        site->SetHost(QStringLiteral("127.0.0.1"));
        site->SetInitialDirectory(QStringLiteral("/quorvis-%1").arg(connections));
        site->SetUseTLS(false);
        site->SetConnections(connections);
        list.FinishAdd(*site, true);
    }
    TRef<TFTPSite> site = sites->FindByName(name).first();
    // The server's port changes from run to run.
    site->SetPort(server.Port());
    site->Save();
    TUploadSettings settings = TUploadSettings::ForSite(*site, TSiteBuild::OutputFolderFor(store));
    settings.userName = server.UserName();
    settings.password = server.Password();
    ResetPeak();
    QElapsedTimer timer;
    timer.start();
    TSiteUpload upload(*sites, *app.UploadFiles());
    const TUploadSummary summary = upload.Run(settings);
    TFigures figures;
    figures.seconds = timer.nsecsElapsed() / 1e9;
    figures.peakKilobytes = PeakKilobytes(getpid());
    *succeeded = summary.Succeeded();
    if (!summary.Succeeded())
        std::printf("  Quorvis: %s (errors %d)\n", qPrintable(summary.Line()), summary.errors);
    return figures;
}

QString Lftp()
{
    return QStandardPaths::findExecutable(QStringLiteral("lftp"));
}

// lftp's mirror of the folder onto the server, in a process of its own.
std::optional<TFigures> PublishWithLftp(const QString& local, const TLoopbackFtpServer& server, int parallel)
{
    const QString lftp = Lftp();
    if (lftp.isEmpty())
        return std::nullopt;
    const QByteArray script = QStringLiteral("set cmd:fail-exit yes; set net:max-retries 1; set ftp:passive-mode on; "
                                             "mirror -R --only-newer --parallel=%2 --exclude-glob .quorvis-build \"%1\" /lftp-%2; bye")
                                  .arg(local)
                                  .arg(parallel)
                                  .toUtf8();
    const QByteArray login = (server.UserName() + u',' + server.Password()).toUtf8();
    const QByteArray port = QByteArray::number(server.Port());
    const QByteArray program = QFile::encodeName(lftp);
    const char* argv[] = {program.constData(), "-u", login.constData(), "-p", port.constData(), "-e",
                          script.constData(), "127.0.0.1", nullptr};
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        qFatal("lftp did not start");
    // Its peak, read until it ends (the last reading is the highest).
    TFigures figures;
    int status = 0;
    for (;;) {
        figures.peakKilobytes = qMax(figures.peakKilobytes, PeakKilobytes(pid));
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        usleep(2000);
    }
    figures.seconds = timer.nsecsElapsed() / 1e9;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("  lftp ended with status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return figures;
}

void Print(const QString& who, const TFigures& f)
{
    std::printf("  %-12s %7d files %12lld bytes %7d commands %8.2f s %8ld kB peak\n", qPrintable(who), f.files,
                static_cast<long long>(f.bytes), f.commands, f.seconds, f.peakKilobytes);
    std::fflush(stdout);
}

struct TRound
{
    TFigures serial;    // Quorvis over one connection
    TFigures parallel;  // ... over several
    std::optional<TFigures> lftpSerial;
    std::optional<TFigures> lftpParallel;
};

// One publish by each client; the server's log is read after each.
TRound Round(const char* title, const QString& store, const QString& site, TLoopbackFtpServer& server, int connections)
{
    std::printf("\n%s\n", title);
    std::fflush(stdout);
    TRound round;
    for (const int n : {1, connections}) {
        server.ClearCommands();
        bool succeeded = false;
        const TFigures measured = PublishWithQuorvis(store, server, n, &succeeded);
        TFigures& figures = n == 1 ? round.serial : round.parallel;
        figures = FromServer(server, site, QStringLiteral("/quorvis-%1").arg(n));
        figures.seconds = measured.seconds;
        figures.peakKilobytes = measured.peakKilobytes;
        Print(QStringLiteral("Quorvis %1").arg(n), figures);
        if (!succeeded)
            std::printf("  (Quorvis reported errors: the figures above are not comparable)\n");
    }
    for (const int n : {1, connections}) {
        server.ClearCommands();
        std::optional<TFigures> theirs = PublishWithLftp(site, server, n);
        if (!theirs)
            break;
        const TFigures measured = *theirs;
        *theirs = FromServer(server, site, QStringLiteral("/lftp-%1").arg(n));
        theirs->seconds = measured.seconds;
        theirs->peakKilobytes = measured.peakKilobytes;
        Print(QStringLiteral("lftp %1").arg(n), *theirs);
        (n == 1 ? round.lftpSerial : round.lftpParallel) = theirs;
    }
    return round;
}

double Ratio(double a, double b)
{
    return b > 0 ? a / b : 0.0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TSyntheticStore shop;
    QString keep;
    int delay = 25;
    int connections = 4;
    const QStringList args = application.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QStringLiteral("--products"))
            shop.products = args.at(i + 1).toInt();
        else if (args.at(i) == QStringLiteral("--categories"))
            shop.categories = args.at(i + 1).toInt();
        else if (args.at(i) == QStringLiteral("--keep"))
            keep = args.at(i + 1);
        else if (args.at(i) == QStringLiteral("--delay"))
            delay = args.at(i + 1).toInt();
        else if (args.at(i) == QStringLiteral("--connections"))
            connections = args.at(i + 1).toInt();
    }
    if (shop.products < 1 || shop.categories < 1 || delay < 0 || connections < 2 || connections > 8)
        qFatal("usage: bench_publish [--products N] [--categories M] [--keep DIR] [--delay MS] [--connections 2-8]");
    if (Lftp().isEmpty())
        std::printf("lftp is not installed (apt-get install lftp): only Quorvis's figures follow.\n");

    QTemporaryDir temporary;
    const QString root = keep.isEmpty() ? temporary.path() : QDir(keep).absolutePath();
    qputenv("QUORVIS_HOME", (root + QStringLiteral("/home")).toUtf8());
    RegisterStoreRecordClasses();
    TProgramFolders::Seed();
    const QString store = root + QStringLiteral("/store");
    QDir(store).removeRecursively();
    std::printf("making a store of %d products in %d categories with pictures...\n", shop.products, shop.categories);
    std::fflush(stdout);
    shop.Make(store);
    const QString site = TSiteBuild::OutputFolderFor(store);
    int written = 0;
    Build(store, site, &written);
    std::printf("built: %d files\n", written);

    const QString serverRoot = root + QStringLiteral("/server");
    QDir(serverRoot).removeRecursively();
    for (const int n : {1, connections}) {
        QDir().mkpath(serverRoot + QStringLiteral("/quorvis-%1").arg(n));
        QDir().mkpath(serverRoot + QStringLiteral("/lftp-%1").arg(n));
    }
    TLoopbackFtpServer::Options options;
    options.delayMs = delay;
    TLoopbackFtpServer server(serverRoot, options);
    if (!server.IsRunning())
        qFatal("%s", qPrintable(server.ErrorString()));
    std::printf("the server answers %d ms late; Quorvis over 1 and %d connections, lftp serial and --parallel=%d\n", delay,
                connections, connections);

    const TRound first = Round("first publish, to empty folders:", store, site, server, connections);
    std::printf("  Quorvis %d against lftp serial: %.2f times as fast (goal: 3 or more)\n", connections,
                first.lftpSerial ? Ratio(first.lftpSerial->seconds, first.parallel.seconds) : 0.0);
    std::printf("  Quorvis %d against lftp %d: %.2f times as fast (goal: more than 1)\n", connections, connections,
                first.lftpParallel ? Ratio(first.lftpParallel->seconds, first.parallel.seconds) : 0.0);
    std::printf("  Quorvis %d against Quorvis 1: %.2f times as fast\n", connections, Ratio(first.serial.seconds, first.parallel.seconds));

    // One product's name and price: its page, the category pages that list it
    // and the search page change.
    const int changed = shop.products / 2 + 1;
    {
        auto db = TDatabase::Open(store + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
        db->Exec(QStringLiteral("UPDATE Products SET Cost = Cost + 10000, ProductName = ProductName || ' (new)' WHERE ProductID = ?1"),
                 {QString::number(changed)});
    }
    const QStringList rewritten = Build(store, site, &written);
    std::printf("\nproduct %d changed, rebuilt: %d files changed (%s)\n", changed, written, qPrintable(rewritten.join(QStringLiteral(", "))));
    const TRound again = Round("republish after the change:", store, site, server, connections);
    for (const TFigures* ours : {&again.serial, &again.parallel}) {
        const int n = ours == &again.serial ? 1 : connections;
        std::printf("  Quorvis %d sent %d files for %d changed: %s\n", n, ours->files, written,
                    ours->files == written ? "as it should" : "NOT EQUAL");
        for (const std::optional<TFigures>* theirs : {&again.lftpSerial, &again.lftpParallel})
            if (*theirs)
                std::printf("  Quorvis %d %s fewer commands than lftp %d (%d against %d)\n", n,
                            ours->commands < (*theirs)->commands ? "issued" : "did NOT issue", theirs == &again.lftpSerial ? 1 : connections,
                            ours->commands, (*theirs)->commands);
    }
    return 0;
}
