#pragma once

#include <QString>

// A certificate authority and a server certificate it signed, made on this
// machine (EC P-256, valid from an hour ago), written as PEM files into a
// folder: "ca.pem" (the authority a client is told to trust, the desktop's
// "ServerCAFile"), "server.pem" and "server.key" (for 127.0.0.1 and
// localhost). `quorvis-server --try` and the tests' servers use it.
struct TLocalAuthority
{
    QString caFile;
    QString certificateFile;
    QString keyFile;

    // Raises std::runtime_error when the files cannot be made.
    static TLocalAuthority Make(const QString& folder, const QString& authorityName = QStringLiteral("Quorvis Local Authority"),
                                int days = 30);
};
