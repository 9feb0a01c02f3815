/*
 * Spawn starts a tool with its output thrown away and polls it every 5 ms until it ends. Wall time
 * comes from a timer started just before the spawn, CPU time from the rusage that wait4 fills when
 * it reaps the child, and peak memory from the largest VmHWM read from /proc at any poll.
 * Everything is returned in one TRun.
 */
#pragma once

// Running a tool as a child process and measuring it: wall and CPU time and
// its peak memory, read from /proc while it runs (wait4's maxrss would also
// count the bench's own memory, which the child shared until exec).

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace BenchProcess {

struct TRun
{
    QString tool;
    // wall and cpu are seconds; peakKb is in kilobytes, as /proc reports it.
    double wall = 0, cpu = 0;
    long peakKb = 0;
    qint64 bytes = 0;
    int files = 0;
    // Set to -1 when the spawn fails or when the child does not exit normally, for example when a
    // signal kills it.
    int exitCode = 0;
};

inline TRun Spawn(const QString& tool, const QStringList& arguments, const QStringList& environment = {})
{
    TRun run;
    run.tool = tool;
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
    // posix_spawn runs argv[0] as a path and does not search PATH, so tool must be a path to the
    // program.
    storage.push_back(QFile::encodeName(tool));
    for (const QString& a : arguments)
        storage.push_back(a.toLocal8Bit());
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStorage;
    // The child gets the bench's whole environment, followed by the given entries.
    for (char** e = environ; *e; ++e)
        envStorage.emplace_back(*e);
    for (const QString& e : environment)
        envStorage.push_back(e.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& s : envStorage)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output and standard error go to /dev/null, so its output cannot mix
    // into the bench's table.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        run.exitCode = -1;
        return run;
    }
    int status = 0;
    rusage usage{};
    for (;;) {
        // With WNOHANG the call returns at once while the child runs, which leaves time to sample
        // /proc between checks.
        const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
        if (ended == pid)
            break;
        QFile proc(QStringLiteral("/proc/%1/status").arg(pid));
        if (proc.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : proc.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    run.peakKb = std::max(run.peakKb, line.mid(6).trimmed().split(' ').value(0).toLong());
        }
        usleep(5000);
    }
    run.wall = timer.elapsed() / 1000.0;
    // User time plus system time; for example 1 s 500000 µs of user time and 250000 µs of system
    // time give 1.75.
    run.cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A child that ends through a signal is reported as -1, the same as a failed spawn.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

} // namespace BenchProcess
