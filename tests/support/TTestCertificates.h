#pragma once

#include "TLocalAuthority.h"

// A certificate authority and a server certificate it signed, made when a
// test runs (valid from an hour ago for 30 days), written as PEM files into a
// folder: "ca.pem" (the authority a client is told to trust), "server.pem"
// and "server.key" (for 127.0.0.1 and localhost). The secure server's own
// maker (TLocalAuthority), under the tests' authority name.
struct TTestCertificates : TLocalAuthority
{
    // Raises std::runtime_error when the files cannot be made.
    static TTestCertificates Make(const QString& folder, const QString& authorityName = QStringLiteral("Quorvis Test Authority"))
    {
        return TTestCertificates{TLocalAuthority::Make(folder, authorityName)};
    }
};
