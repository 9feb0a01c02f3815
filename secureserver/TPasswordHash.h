#pragma once

#include <QByteArray>
#include <QString>

// Account passwords are kept only as Argon2id hashes (libsodium's string
// form, which carries its own salt and cost), never as they were typed.
class TPasswordHash
{
public:
    enum class Cost {
        Interactive, // what a merchant's server uses: libsodium's interactive limits
        Minimal,     // the least libsodium allows: for the tests' double only
    };

    // Raises std::runtime_error when libsodium cannot start or runs out of memory.
    static QByteArray Make(const QString& password, Cost cost = Cost::Interactive);
    static bool Verify(const QByteArray& hash, const QString& password);
};
