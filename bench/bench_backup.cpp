// Backing up a large website, measured in one run beside the plain way of
// copying a live SQLite store and zipping it:
//   quorvis-cli backup WEBSITE ARCHIVE       then  quorvis-cli verify ARCHIVE
//   sqlite3 store.db ".backup COPY" ; zip -9 -j ZIP COPY   then  unzip -t ZIP ;
//   unzip to a folder ; sqlite3 COPY "PRAGMA integrity_check"
// on a made-up shop (bench/SyntheticStore) of N products with their pictures.
// For each: wall and CPU time, peak memory and the archive's size. Quorvis's
// archive also holds the website folder's pictures and pages and a manifest,
// and its verification compares row counts and a SHA-256 as well.
//
//   bench_backup [--products N] [--keep DIR]
//
// The peers are Debian's "sqlite3", "zip" and "unzip"; a missing one is left out.

#include "BenchProcess.h"
#include "SyntheticStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using BenchProcess::Spawn;
using BenchProcess::TRun;

namespace {

void Print(const char* what, const TRun& run, qint64 bytes)
{
    std::printf("%-34s %9.2f %9.2f %10.1f %10.2f %5d\n", what, run.wall, run.cpu, run.peakKb / 1024.0, bytes / 1e6, run.exitCode);
}

TRun Add(const TRun& a, const TRun& b)
{
    TRun sum = a;
    sum.wall += b.wall;
    sum.cpu += b.cpu;
    sum.peakKb = std::max(a.peakKb, b.peakKb);
    sum.exitCode |= b.exitCode;
    return sum;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList args = application.arguments();
    TSyntheticStore store;
    store.products = 100000;
    store.categories = 2000;
    QString keep;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--products")
            store.products = args[i + 1].toInt();
        if (args[i] == u"--keep")
            keep = args[i + 1];
    }
    QTemporaryDir work;
    const QString root = keep.isEmpty() ? work.path() : keep;
    const QString site = root + QStringLiteral("/site");
    if (!QFileInfo::exists(site + QStringLiteral("/store.db"))) {
        std::fprintf(stderr, "making a store of %d products\n", store.products);
        store.Make(site);
    }
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/../cli/quorvis-cli");
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    qint64 folderBytes = 0;
    QDirIterator files(site, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        folderBytes += QFileInfo(files.next()).size();
    const qint64 storeBytes = QFileInfo(site + QStringLiteral("/store.db")).size();
    std::printf("store: %d products, %.1f MB; the rest of the website folder %.1f MB\n", store.products, storeBytes / 1e6,
                (folderBytes - storeBytes) / 1e6);
    std::printf("quorvis-cli: %s\nsqlite3: %s\nzip: %s\nunzip: %s\n\n", qPrintable(QFileInfo(cli).canonicalFilePath()),
                qPrintable(sqlite), qPrintable(zip), qPrintable(unzip));
    std::printf("%-34s %9s %9s %10s %10s %5s\n", "", "wall s", "cpu s", "peak MB", "size MB", "exit");

    const QString archive = root + QStringLiteral("/site.vyb");
    QFile::remove(archive);
    const TRun backup = Spawn(cli, {QStringLiteral("backup"), site, archive});
    const TRun verify = Spawn(cli, {QStringLiteral("verify"), archive});
    Print("quorvis backup", backup, QFileInfo(archive).size());
    Print("quorvis verify", verify, 0);
    Print("quorvis backup + verify", Add(backup, verify), QFileInfo(archive).size());
    const QString lean = root + QStringLiteral("/site-nopics.vyb");
    QFile::remove(lean);
    const TRun leanBackup = Spawn(cli, {QStringLiteral("backup"), site, lean, QStringLiteral("--no-pictures")});
    const TRun leanVerify = Spawn(cli, {QStringLiteral("verify"), lean});
    Print("quorvis --no-pictures + verify", Add(leanBackup, leanVerify), QFileInfo(lean).size());

    if (!sqlite.isEmpty() && !zip.isEmpty() && !unzip.isEmpty()) {
        const QString copy = root + QStringLiteral("/copy.db");
        const QString zipped = root + QStringLiteral("/copy.zip");
        const QString unzipped = root + QStringLiteral("/unzipped");
        QFile::remove(copy);
        QFile::remove(zipped);
        QDir(unzipped).removeRecursively();
        const TRun dot = Spawn(sqlite, {site + QStringLiteral("/store.db"), QStringLiteral(".backup '%1'").arg(copy)});
        const TRun z = Spawn(zip, {QStringLiteral("-9"), QStringLiteral("-j"), QStringLiteral("-q"), zipped, copy});
        const TRun test = Spawn(unzip, {QStringLiteral("-t"), QStringLiteral("-q"), zipped});
        const TRun extract = Spawn(unzip, {QStringLiteral("-q"), zipped, QStringLiteral("-d"), unzipped});
        const TRun check = Spawn(sqlite, {unzipped + QStringLiteral("/copy.db"), QStringLiteral("PRAGMA integrity_check")});
        const TRun peerBackup = Add(dot, z);
        const TRun peerVerify = Add(Add(test, extract), check);
        Print("sqlite3 .backup + zip -9", peerBackup, QFileInfo(zipped).size());
        Print("unzip -t, unzip, integrity_check", peerVerify, 0);
        Print("peer backup + verify", Add(peerBackup, peerVerify), QFileInfo(zipped).size());
        std::printf("\nquorvis (store only) / peer, backup + verify time: %.2f; archive size: %.2f\n",
                    Add(leanBackup, leanVerify).wall / Add(peerBackup, peerVerify).wall,
                    double(QFileInfo(lean).size()) / double(QFileInfo(zipped).size()));
    }
    return 0;
}
