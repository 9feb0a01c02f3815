#pragma once

#include <QString>

// A certificate authority and a server certificate it signed, made when a
// test runs (EC P-256, valid from an hour ago for 30 days), written as PEM
// files into a folder: "ca.pem" (the authority a client is told to trust),
// "server.pem" and "server.key" (for 127.0.0.1 and localhost).
struct TTestCertificates
{
    QString caFile;
    QString certificateFile;
    QString keyFile;

    // Raises std::runtime_error when the files cannot be made.
    static TTestCertificates Make(const QString& folder, const QString& authorityName = QStringLiteral("Quorvis Test Authority"));
};
