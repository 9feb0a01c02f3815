#pragma once

// Running quorvis-cli as a merchant's script runs it: a process of its own,
// with the test's home and settings folders, and none of the credentials
// (QUORVIS_..._USER and _PASSWORD) of the machine unless the test gives them.

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct TCliRun
{
    int code = -1; // -1: it crashed or did not finish
    QString out;
    QString err;
};

inline TCliRun RunCli(const QStringList& arguments, const QString& home, const QString& config,
                      const QMap<QString, QString>& variables = {}, int timeoutMs = 120000)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QStringLiteral("QUORVIS_"))
            && (name.endsWith(QStringLiteral("_USER")) || name.endsWith(QStringLiteral("_PASSWORD"))))
            environment.remove(name);
    environment.insert(QStringLiteral("QUORVIS_HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORVIS_CLI), arguments);
    TCliRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
