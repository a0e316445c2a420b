/*
 * Hashes and checks passwords with libsodium's memory-hard crypto_pwhash, makes random hex strings
 * and BLAKE2b-256 hex digests. Every public function first makes sure libsodium is initialised,
 * once per process. Hashing and checking share one four-slot semaphore, so at most four of them
 * run at once.
 */
#include "storage/secrets.h"

#include <sodium.h>

#include <semaphore>
#include <stdexcept>
#include <string>

namespace kervo::appserver {

namespace {

void initialiseSodium()
{
    // A static local's initialiser runs once and thread-safe; if sodium_init fails the exception
    // escapes, and the next call tries again.
    static const bool ready = [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium başlatılamadı");
        return true;
    }();
    (void)ready;
}

// Each hash or check takes 64 MiB for a moment: four at a time keep a flood of sign-ins to a
// quarter of a gigabyte while the pool's other workers go on answering.
std::counting_semaphore<4> &checks()
{
    static std::counting_semaphore<4> s(4);
    return s;
}

std::string hex(const unsigned char *bytes, size_t length)
{
    // sodium_bin2hex also writes a terminating NUL, so one extra byte is needed and then dropped:
    // 32 bytes give 65 characters, then 64.
    std::string out(length * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, length);
    out.pop_back();
    return out;
}

} // namespace

QString hashPassword(const QString &password, PasswordCost cost)
{
    initialiseSodium();
    const QByteArray utf8 = password.toUtf8();
    const bool minimal = cost == PasswordCost::Minimal;
    char out[crypto_pwhash_STRBYTES];
    checks().acquire();
    const int rc = crypto_pwhash_str(
        out, utf8.constData(), size_t(utf8.size()),
        minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
        minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // The slot is released before rc is checked, so a hash that fails for lack of memory does not
    // keep it.
    checks().release();
    if (rc != 0)
        throw std::runtime_error("şifre özeti için bellek yetmedi");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password)
{
    initialiseSodium();
    const QByteArray stored = hash.toLatin1();
    // An empty text, or one too long to be a crypto_pwhash_str string, is refused at once without
    // taking a slot.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    checks().acquire();
    const int rc =
        crypto_pwhash_str_verify(stored.constData(), utf8.constData(), size_t(utf8.size()));
    checks().release();
    return rc == 0;
}

std::string randomHex(size_t bytes)
{
    initialiseSodium();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return hex(reinterpret_cast<const unsigned char *>(raw.data()), raw.size());
}

std::string digestHex(std::string_view text)
{
    initialiseSodium();
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(text.data()),
                       text.size(), nullptr, 0);
    return hex(digest, sizeof digest);
}

} // namespace kervo::appserver
