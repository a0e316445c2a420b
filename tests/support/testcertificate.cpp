/*
 * Generates a P-256 key and a self-signed X.509 certificate for it, then writes both to PEM files.
 * The key and the certificate are held by unique_ptr aliases with OpenSSL deleters, so they are
 * freed on every path, including when check throws.
 */
#include "testcertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace kervo {

namespace {

// This turns an OpenSSL free function into a unique_ptr deleter type.
template<class T, void (*Free)(T *)> struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

void addExtension(X509 *cert, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject, which makes it self-signed. The
    // subject key identifier "hash" is computed from the key in it.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext keeps its own copy, so the local extension is freed here.
    X509_EXTENSION_free(ext);
}

void writePem(const QString &path, const std::function<int(FILE *)> &write)
{
    FILE *f = std::fopen(path.toLocal8Bit().constData(), "wb");
    check(f != nullptr, "open file");
    const int ok = write(f);
    // The file is closed before the result is checked, so a failed write does not leave it open.
    std::fclose(f);
    check(ok == 1, "write PEM");
}

} // namespace

TestCertificate makeTestCertificate(const QString &folder, const QString &name,
                                    const char *altNames)
{
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    Certificate cert(X509_new());
    check(cert != nullptr, "certificate");
    // The value 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    // Adding 1 keeps the serial number positive even when rand returns 0.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), long(std::rand()) + 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    // The public key is set before the extensions, because the subject key identifier is derived
    // from it.
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *subject = X509_get_subject_name(cert.get());
    const QByteArray cn = name.toUtf8();
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
    X509_set_issuer_name(cert.get(), subject);
    addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(cert.get(), NID_subject_alt_name, altNames);
    addExtension(cert.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign");

    TestCertificate out;
    out.certificateFile = folder + u'/' + name + QStringLiteral(".crt");
    out.keyFile = folder + u'/' + name + QStringLiteral(".key");
    writePem(out.certificateFile, [&](FILE *f) { return PEM_write_X509(f, cert.get()); });
    writePem(out.keyFile, [&](FILE *f) {
        // Both null cipher arguments write the private key unencrypted.
        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return out;
}

} // namespace kervo
