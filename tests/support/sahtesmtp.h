#pragma once

#include <QString>

#include <mutex>
#include <string>
#include <thread>

typedef struct ssl_ctx_st SSL_CTX;

namespace kervo {

// A mail relay on a free loopback port that accepts conversations one after another and keeps
// what it was told (everything the clients sent, in order). It can offer STARTTLS or speak TLS
// from the start with a certificate of the test's own, and ask for a sign-in.
class SahteSmtp
{
public:
    struct Ayarlar
    {
        bool starttls = false; // offers STARTTLS in its EHLO reply while in plain text
        bool tls = false;      // a TLS handshake right after the connection
        QString sertifika;     // PEM certificate and key for either
        QString anahtar;
        std::string kullanici; // when set, offers AUTH and accepts only these credentials
        std::string sifre;
        bool yalnizcaLogin = false; // offers AUTH LOGIN only, not PLAIN
    };

    SahteSmtp();
    explicit SahteSmtp(const Ayarlar &ayarlar);
    ~SahteSmtp();
    SahteSmtp(const SahteSmtp &) = delete;
    SahteSmtp &operator=(const SahteSmtp &) = delete;

    int port() const { return m_port; }
    // Everything the clients sent, decrypted.
    std::string konusma();
    // Only what came in plain text, before any TLS.
    std::string acikKonusma();
    // The credentials a client signed in with ("kullanıcı:şifre", empty when none) and whether
    // that was inside TLS.
    std::string kimlik();
    bool kimlikTlsIcinde();

private:
    void konus();
    void konus(int c);

    Ayarlar m_ayarlar;
    SSL_CTX *m_ctx = nullptr;
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_log;
    std::string m_acik;
    std::string m_kimlik;
    bool m_kimlikTls = false;
};

} // namespace kervo
