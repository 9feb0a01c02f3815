/*
 * Runs a Python test server as a child process. Start launches the script, sends its stderr to a
 * file and waits for the "PORT n" line on stdout. If that line never arrives, the file's tail
 * becomes the error. The destructor closes the child's stdin and kills it if it lingers.
 */
#include "TPythonServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

bool TPythonServer::Start(const QStringList& arguments, const QString& errorFile, const QString& failure)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // stderr goes to a file so that it can be read back after a failure, even once the process has
    // ended.
    m_process.setStandardErrorFile(errorFile);
    m_process.start(Python(), arguments);
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("%1: %2 did not start: %3").arg(failure, Python(), m_process.errorString());
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    // Stops at the first newline, after 10 s, or as soon as the script exits; each wait lasts at
    // most 200 ms, so an exit is noticed quickly.
    while (timer.elapsed() < 10000 && !output.contains('\n') && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        output += m_process.readAllStandardOutput();
    }
    // E.g. "PORT 40123\n" gives 40123. Text that is not a number gives 0 from toUInt, which counts
    // as a failure below, as does any other first line.
    if (output.startsWith("PORT "))
        m_port = quint16(output.mid(5).trimmed().toUInt());
    if (m_port != 0)
        return true;
    QFile err(errorFile);
    err.open(QIODevice::ReadOnly);
    // Only the last 2,000 bytes of the error file are kept, which is usually where a Python
    // traceback ends.
    m_error = failure + QStringLiteral(": ") + QString::fromUtf8(err.readAll().right(2000));
    return false;
}

TPythonServer::~TPythonServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing its input ends it; a server that does not go is stopped.
    m_process.closeWriteChannel();
    // Three seconds to end on its own, then a kill and another wait, so no child outlives the
    // object.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString TPythonServer::Python()
{
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo(debian).isExecutable() ? debian : QStringLiteral("python3");
}
