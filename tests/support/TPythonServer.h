#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A test server written in Python on Debian's modules, run as a process of
// its own: the script prints "PORT n" once it listens on loopback, and ends
// when its standard input closes (with this object, or with the test program).
class TPythonServer
{
public:
    TPythonServer() = default;
    ~TPythonServer();
    TPythonServer(const TPythonServer&) = delete;
    TPythonServer& operator=(const TPythonServer&) = delete;

    // Runs the script with its arguments (the script first), its errors going
    // to errorFile. False when it did not come up; ErrorString() then starts
    // with `failure` and ends with what the script said.
    bool Start(const QStringList& arguments, const QString& errorFile, const QString& failure);
    quint16 Port() const { return m_port; }
    const QString& ErrorString() const { return m_error; }

    // The interpreter that has Debian's Python modules.
    static QString Python();

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
