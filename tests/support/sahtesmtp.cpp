#include "sahtesmtp.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace kervo {

SahteSmtp::SahteSmtp()
    : SahteSmtp(Ayarlar{})
{
}

SahteSmtp::SahteSmtp(const Ayarlar &ayarlar)
    : m_ayarlar(ayarlar)
{
    // Implicit TLS and STARTTLS share this one context. A missing or unusable certificate or key
    // throws before the socket and the thread exist.
    if (m_ayarlar.starttls || m_ayarlar.tls) {
        m_ctx = SSL_CTX_new(TLS_server_method());
        if (!m_ctx ||
            SSL_CTX_use_certificate_chain_file(m_ctx, m_ayarlar.sertifika.toLocal8Bit()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_ctx, m_ayarlar.anahtar.toLocal8Bit(), SSL_FILETYPE_PEM) !=
                1)
            throw std::runtime_error("SahteSmtp: certificate or key not usable");
    }
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port stays zero, so bind picks a free one, and getsockname below reads it back.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(m_fd, 1);
    socklen_t n = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &n);
    m_port = ntohs(a.sin_port);
    // The thread starts last, once m_fd and m_port are set.
    m_thread = std::thread([this] { konus(); });
}

SahteSmtp::~SahteSmtp()
{
    ::shutdown(m_fd, SHUT_RDWR);
    ::close(m_fd);
    m_thread.join();
    // OpenSSL treats freeing a null context as a no-op, so this line also covers the case without
    // TLS.
    SSL_CTX_free(m_ctx);
}

std::string SahteSmtp::konusma()
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

std::string SahteSmtp::acikKonusma()
{
    std::lock_guard lock(m_mutex);
    return m_acik;
}

std::string SahteSmtp::kimlik()
{
    std::lock_guard lock(m_mutex);
    return m_kimlik;
}

bool SahteSmtp::kimlikTlsIcinde()
{
    std::lock_guard lock(m_mutex);
    return m_kimlikTls;
}

void SahteSmtp::konus()
{
    for (;;) {
        const int c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0)
            return;
        // With a 10-second receive timeout, a silent client makes recv fail and its conversation
        // end. Without it, one client could hold the loop, and the destructor's join,
        // indefinitely.
        timeval tv{10, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        konus(c);
        ::close(c);
    }
}

void SahteSmtp::konus(int c)
{
    // A null ssl means plain text. Writing, reading and the m_acik log all branch on it.
    SSL *ssl = nullptr;
    const auto yaz = [&](const std::string &s) {
        if (ssl)
            SSL_write(ssl, s.data(), int(s.size()));
        else
            ::send(c, s.data(), s.size(), MSG_NOSIGNAL);
    };
    const auto tlsBaslat = [&] {
        ssl = SSL_new(m_ctx);
        SSL_set_fd(ssl, c);
        if (SSL_accept(ssl) == 1)
            return true;
        SSL_free(ssl);
        ssl = nullptr;
        return false;
    };
    // This only ends the TLS session. The plain socket is closed by the accept loop.
    const auto bitir = [&] {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
    };
    // With implicit TLS, the handshake comes before the greeting, and a failed handshake drops the
    // connection.
    if (m_ayarlar.tls && !tlsBaslat())
        return;
    yaz("220 sahte.relay ESMTP\r\n");
    std::string buf;
    bool veri = false;
    // A sign-in in steps: AUTH LOGIN asks for the user, then the password; AUTH PLAIN without
    // its credentials on the same line asks for them (RFC 4954).
    enum { Yok, LoginKullanici, LoginSifre, PlainKimlik } giris = Yok;
    std::string girisKullanici;
    const auto kimlikGeldi = [&](const std::string &kullanici, const std::string &sifre) {
        {
            std::lock_guard lock(m_mutex);
            // Each sign-in overwrites the last one. The credentials are stored before they are
            // checked, so a test also sees rejected ones.
            m_kimlik = kullanici + ":" + sifre;
            m_kimlikTls = ssl != nullptr;
        }
        yaz(kullanici == m_ayarlar.kullanici && sifre == m_ayarlar.sifre
                ? "235 2.7.0 tamam\r\n"
                : "535 5.7.8 kimlik hatali\r\n");
    };
    const auto coz = [](const std::string &b64) {
        return QByteArray::fromBase64(QByteArray::fromStdString(b64)).toStdString();
    };
    const auto plainGeldi = [&](const std::string &b64) {
        const std::string plain = coz(b64);
        // The PLAIN payload is authzid NUL user NUL password. For "\0ali\0gizli", a=0 and b=4,
        // which gives user "ali" and password "gizli". Fewer than two NULs get 501.
        const size_t a = plain.find('\0');
        const size_t b = a == std::string::npos ? a : plain.find('\0', a + 1);
        if (b == std::string::npos)
            yaz("501 5.5.2 bozuk\r\n");
        else
            kimlikGeldi(plain.substr(a + 1, b - a - 1), plain.substr(b + 1));
    };
    char chunk[4096];
    for (;;) {
        const ssize_t n =
            ssl ? SSL_read(ssl, chunk, int(sizeof chunk)) : ::recv(c, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        // Commands can be split across reads, or several can arrive in one read, so bytes gather
        // in buf and are parsed line by line.
        buf.append(chunk, size_t(n));
        {
            std::lock_guard lock(m_mutex);
            m_log.append(chunk, size_t(n));
            if (!ssl)
                m_acik.append(chunk, size_t(n));
        }
        for (;;) {
            if (veri) {
                // In DATA mode, everything up to CRLF.CRLF is dropped (5 bytes for the terminator
                // itself). Parsing then goes on with whatever follows in the same buffer.
                const size_t end = buf.find("\r\n.\r\n");
                if (end == std::string::npos)
                    break;
                buf.erase(0, end + 5);
                veri = false;
                yaz("250 2.0.0 kuyrukta\r\n");
                continue;
            }
            const size_t nl = buf.find("\r\n");
            if (nl == std::string::npos)
                break;
            const std::string line = buf.substr(0, nl);
            buf.erase(0, nl + 2);
            // While a sign-in is in progress, the next line is taken as its base64 answer before
            // any command is matched.
            if (giris == LoginKullanici) {
                girisKullanici = coz(line);
                giris = LoginSifre;
                yaz("334 UGFzc3dvcmQ6\r\n");
            } else if (giris == LoginSifre) {
                giris = Yok;
                kimlikGeldi(girisKullanici, coz(line));
            } else if (giris == PlainKimlik) {
                giris = Yok;
                plainGeldi(line);
            } else if (line.rfind("EHLO", 0) == 0) {
                std::string cevap = "250-sahte.relay\r\n";
                if (m_ayarlar.starttls && !ssl)
                    cevap += "250-STARTTLS\r\n";
                if (!m_ayarlar.kullanici.empty())
                    cevap +=
                        m_ayarlar.yalnizcaLogin ? "250-AUTH LOGIN\r\n" : "250-AUTH PLAIN LOGIN\r\n";
                yaz(cevap + "250 8BITMIME\r\n");
            } else if (line == "STARTTLS" && m_ayarlar.starttls && !ssl) {
                yaz("220 2.0.0 hazir\r\n");
                // Anything the client sent after STARTTLS in plain text is discarded before the
                // handshake takes over the socket.
                buf.clear();
                if (!tlsBaslat())
                    return;
            } else if (line.rfind("AUTH PLAIN ", 0) == 0 && !m_ayarlar.yalnizcaLogin) {
                // 11 is the length of "AUTH PLAIN ".
                plainGeldi(line.substr(11));
            } else if (line == "AUTH PLAIN" && !m_ayarlar.yalnizcaLogin) {
                giris = PlainKimlik;
                yaz("334 \r\n");
            } else if (line == "AUTH LOGIN") {
                giris = LoginKullanici;
                yaz("334 VXNlcm5hbWU6\r\n");
            } else if (line == "DATA") {
                yaz("354 devam\r\n");
                veri = true;
            } else if (line == "QUIT") {
                yaz("221 hoscakal\r\n");
                bitir();
                return;
            } else
                yaz("250 tamam\r\n");
        }
    }
    bitir();
}

} // namespace kervo
