/*
 * Hashes and checks account passwords in libsodium's Argon2id string format, starting libsodium
 * once before either call.
 */
#include "TPasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace {

void StartSodium()
{
    // The static runs sodium_init once per process. Its result is kept, so a failed start raises
    // on every later call as well.
    static const int started = sodium_init();
    if (started < 0)
        throw std::runtime_error("libsodium cannot start");
}

} // namespace

QByteArray TPasswordHash::Make(const QString& password, Cost cost)
{
    StartSodium();
    const QByteArray text = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // Any cost other than Interactive uses the Argon2id minimum limits for both operations and
    // memory.
    const unsigned long long ops = cost == Cost::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_argon2id_OPSLIMIT_MIN;
    const size_t memory = cost == Cost::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_argon2id_MEMLIMIT_MIN;
    if (crypto_pwhash_str_alg(hash, text.constData(), size_t(text.size()), ops, memory, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("no memory for the password hash");
    // libsodium writes a NUL-terminated string into the buffer, so QByteArray(hash) stops at its
    // end.
    return QByteArray(hash);
}

bool TPasswordHash::Verify(const QByteArray& hash, const QString& password)
{
    StartSodium();
    // A hash that is not Argon2id, an empty one for example, is rejected without calling
    // libsodium.
    if (!hash.startsWith("$argon2id$"))
        return false;
    const QByteArray text = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), text.constData(), size_t(text.size())) == 0;
}
