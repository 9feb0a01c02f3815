#include "TLocalAuthority.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// These deleters let unique_ptr release OpenSSL objects with OpenSSL's own free functions, so a
// throw from Require leaks nothing.
struct TFreeKey { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct TFreeCert { void operator()(X509* c) const { X509_free(c); } };
using TKey = std::unique_ptr<EVP_PKEY, TFreeKey>;
using TCert = std::unique_ptr<X509, TFreeCert>;

// Every failed OpenSSL call goes through here; the message is prefixed with "certificates: ".
void Require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("certificates: ") + what);
}

TKey NewKey()
{
    // EVP_EC_gen returns null on failure, and Require catches that.
    TKey key(EVP_EC_gen("P-256"));
    Require(bool(key), "no key");
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The issuer is given as well as the subject because "keyid:always" in an authority key
    // identifier is read from the issuer's subject key identifier.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Require(ext != nullptr, "extension");
    // Passing -1 appends the extension after any already present.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

TCert NewCertificate(EVP_PKEY* key, const char* commonName, long serial, long days)
{
    TCert cert(X509_new());
    Require(bool(cert), "no certificate");
    // The version field counts from zero, so 2 means an X.509 v3 certificate, which extensions
    // need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // notBefore is set an hour back so that a client whose clock runs a little behind still
    // accepts the certificate; notAfter is days × 86400 seconds ahead, for example 30 days gives
    // 2,592,000 seconds.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24L * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    // Only the subject is filled here; each caller sets the issuer name itself.
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Quorvis"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return cert;
}

void WritePem(const QString& file, const std::function<int(FILE*)>& write)
{
    // encodeName converts the Qt path to the local 8-bit file name encoding that fopen expects.
    FILE* f = std::fopen(QFile::encodeName(file).constData(), "wb");
    Require(f != nullptr, "cannot write a file");
    // The PEM writers return 1 on success. The file is closed before that result is checked, so a
    // failed write does not leave it open.
    const int ok = write(f);
    std::fclose(f);
    Require(ok == 1, "cannot write PEM");
}

} // namespace

TLocalAuthority TLocalAuthority::Make(const QString& folder, const QString& authorityName, int days)
{
    // The result of mkpath is not checked; a folder that cannot be made shows up as "cannot write
    // a file" in WritePem.
    QDir().mkpath(folder);
    const QByteArray caName = authorityName.toUtf8();

    TKey caKey = NewKey();
    TCert ca = NewCertificate(caKey.get(), caName.constData(), 1, days);
    // The certificate is self-signed: its issuer is its own subject.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The server certificate's authority key identifier (the "keyid:always" step below) reads this
    // hash, so it must be added before the server certificate is built.
    AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    Require(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "cannot sign the authority");

    TKey serverKey = NewKey();
    // Serial 2 keeps the server certificate distinct from the authority's serial 1 under the same
    // issuer.
    TCert server = NewCertificate(serverKey.get(), "127.0.0.1", 2, days);
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    // The server certificate is signed with the authority's key, not its own, so a client that
    // trusts ca.pem accepts it.
    Require(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "cannot sign the server certificate");

    TLocalAuthority files;
    files.caFile = folder + QStringLiteral("/ca.pem");
    files.certificateFile = folder + QStringLiteral("/server.pem");
    files.keyFile = folder + QStringLiteral("/server.key");
    WritePem(files.caFile, [&](FILE* f) { return PEM_write_X509(f, ca.get()); });
    WritePem(files.certificateFile, [&](FILE* f) { return PEM_write_X509(f, server.get()); });
    // The key is written without a cipher or passphrase, so the server can load it unattended.
    WritePem(files.keyFile, [&](FILE* f) { return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    // The key file is limited to owner read and write.
    QFile::setPermissions(files.keyFile, QFile::ReadOwner | QFile::WriteOwner);
    return files;
}
