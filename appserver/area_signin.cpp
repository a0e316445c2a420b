/*
 * Stores customer requests and messages in the giden_mail table and delivers them later through an
 * SMTP relay read from settings. A client call goes through storeAndMaybeSend, which checks
 * admission limits, builds an OutgoingMail from the arguments, stores it as 'bekliyor' and wakes
 * the mail queue. sendStoredMail then reloads the row, formats a plain-text body and runs
 * smtpConversation, recording "gonderildi" or "hata". SmtpSession holds one conversation's socket,
 * read buffer and optional TLS object, while SigpipeHeldBack keeps SIGPIPE from ending the
 * process. Other functions read, write and validate relay settings, send a test mail, list stored
 * mails and return a computer's customer card.
 */
#include "area_signin.h"

#include "areas.h"
#include "database.h"
#include "mailqueue.h"
#include "methodregistry.h"
#include "schema.h"
#include "secrets.h"
#include "servertime.h"

#include <QDateTime>
#include <QLocale>

#include <arpa/inet.h>
#include <csignal>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace kervo::appserver {

namespace {

// Used as both the receive and the send timeout on each socket, so a relay that stops answering
// ends a read or write with an error after 10 seconds instead of blocking the sender.
constexpr int kSmtpTimeoutSeconds = 10;

// The kind decides which kind-specific fields are kept: "istek" keeps a password hash, "mesaj"
// keeps the konu argument as the message. Any other kind keeps neither.
OutgoingMail mailFromArgs(const CallArgs &args, const QString &kind)
{
    OutgoingMail m;
    m.kind = kind;
    // The caller's user number; storeOutgoingMail stores 0 as NULL in KULLANICINO.
    m.askedBy = args.caller().userNo;
    m.computerId = args.string("idsi");
    m.subject = args.string("baslik");
    m.firmName = args.string("firmaadi");
    m.address1 = args.string("adres1");
    m.address2 = args.string("adres2");
    m.district = args.string("ilce");
    m.city = args.string("sehir");
    m.phone = args.string("telefon");
    m.fax = args.string("fax");
    m.taxOffice = args.string("vd");
    m.taxNumber = args.string("vn");
    m.contact = args.string("yetkili");
    m.userName = args.string("kullaniciadi");
    // A request asks for a password and keeps its hash; a message has nothing to do with one,
    // so whatever came in that field is dropped.
    const QString password = args.string("sifre");
    // An empty password leaves passwordHash empty instead of hashing an empty string.
    if (kind == QLatin1String("istek") && !password.isEmpty())
        m.passwordHash = hashPassword(password);
    m.mail = args.string("mail");
    m.cargoDepot = args.string("kargoambar");
    if (kind == QLatin1String("mesaj"))
        m.message = args.string("konu");
    return m;
}

// Returns nullopt when no row has this SIRANO. The timestamp and recipient come back through the
// out parameters because OutgoingMail carries no fields for them.
std::optional<OutgoingMail> loadMail(Database &db, qint64 mailNo, QString &timestamp,
                                     QString &recipient)
{
    Statement st = db.prepare(
        "SELECT TUR, BILGISAYARID, BASLIK, FIRMAADI, ADRES1, ADRES2, ILCE, SEHIR, TELEFON, FAX,"
        " VERGIDAIRESI, VERGINO, YETKILI, KULLANICIADI, SIFREOZETI, MAIL, KARGOAMBAR, KONU, TARIH,"
        " ALICI FROM giden_mail WHERE SIRANO = ?");
    st.bind(1, std::int64_t(mailNo));
    if (!st.step())
        return std::nullopt;
    OutgoingMail m;
    // The pointers follow the SELECT's column order, so column i goes to fields[i] and columns 18
    // and 19 are read separately below. A new column means changing the query and this list
    // together.
    QString *fields[] = {&m.kind,      &m.computerId, &m.subject, &m.firmName, &m.address1,
                         &m.address2,  &m.district,   &m.city,    &m.phone,    &m.fax,
                         &m.taxOffice, &m.taxNumber,  &m.contact, &m.userName, &m.passwordHash,
                         &m.mail,      &m.cargoDepot, &m.message};
    for (int i = 0; i < int(std::size(fields)); ++i)
        *fields[i] = st.qstring(i);
    timestamp = st.qstring(18);
    recipient = st.qstring(19);
    return m;
}

// Stamps the new state together with the current time as GONDERIMTARIHI and the error text, which
// is empty on success.
void setMailState(Database &db, qint64 mailNo, const char *state, const QString &errorText)
{
    Statement st = db.prepare(
        "UPDATE giden_mail SET DURUM = ?, GONDERIMTARIHI = ?, HATA = ? WHERE SIRANO = ?");
    st.bind(1, state).bind(2, nowIso()).bind(3, errorText).bind(4, std::int64_t(mailNo));
    st.run();
}

// --- an SMTP conversation (RFC 5321), in plain text, after STARTTLS (RFC 3207) or over TLS from
// the start, with AUTH PLAIN or LOGIN (RFC 4954) when a user is set

template<class T, void (*Free)(T *)> struct OpenSslDeleter
{
    // Lets unique_ptr release an OpenSSL object through that type's own free function, chosen at
    // compile time.
    void operator()(T *p) const { Free(p); }
};

// The reason OpenSSL gave last (its error queue emptied), for an error text.
std::string openSslReason()
{
    std::string reason;
    // The loop runs until ERR_get_error returns 0, so each earlier entry is overwritten and only
    // the last one queued is returned.
    while (const unsigned long e = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(e, text, sizeof text);
        reason = text;
    }
    return reason;
}

// OpenSSL writes to the socket with write(), which raises SIGPIPE when the relay has gone away:
// while a conversation runs the signal is held back in this thread and dropped, so that a closed
// connection ends as an error, not as the process.
class SigpipeHeldBack
{
public:
    // Records whether SIGPIPE was already pending before the block, so the destructor discards
    // only a signal raised while the guard was alive.
    SigpipeHeldBack()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        // pthread_sigmask changes only the calling thread's mask; other threads still receive
        // SIGPIPE as before.
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~SigpipeHeldBack()
    {
        sigset_t pending;
        sigpending(&pending);
        // A zero timeout makes sigtimedwait take the pending SIGPIPE without waiting, so restoring
        // the old mask cannot deliver it. A SIGPIPE that was pending before the constructor is
        // left for the old mask to handle.
        if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{0, 0};
            sigtimedwait(&m_pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigpipeHeldBack(const SigpipeHeldBack &) = delete;
    SigpipeHeldBack &operator=(const SigpipeHeldBack &) = delete;

private:
    // m_pipe is the set holding only SIGPIPE, and m_old is the thread's mask from before the
    // block, which the destructor restores.
    sigset_t m_pipe, m_old;
    bool m_wasPending = false;
};

// Calls must come in this order: connectTo, then optionally startTls, then command and send. Once
// startTls succeeds, m_ssl carries every later read and write.
class SmtpSession
{
public:
    ~SmtpSession()
    {
        // Sends a TLS close notify and frees the SSL object before the socket it is bound to is
        // closed.
        if (m_ssl)
            SSL_shutdown(m_ssl.get());
        m_ssl.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Tries each resolved IPv4 or IPv6 address in turn until one connects. m_host keeps the name
    // as given, and startTls later matches the certificate against it. On failure it returns false
    // with a Turkish error text.
    bool connectTo(const std::string &host, const std::string &port, std::string &error)
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *list = nullptr;
        if (const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &list); rc != 0) {
            error = "adres çözülemedi: " + host + " (" + gai_strerror(rc) + ")";
            return false;
        }
        // The loop stops at the first successful connect because m_fd is then non-negative; a
        // socket that fails to connect is closed at once.
        for (addrinfo *a = list; a && m_fd < 0; a = a->ai_next) {
            int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
            if (fd < 0)
                continue;
            timeval tv{kSmtpTimeoutSeconds, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
                m_fd = fd;
            else
                ::close(fd);
        }
        freeaddrinfo(list);
        if (m_fd < 0)
            error = "bağlanılamadı: " + host + ":" + port;
        m_host = host;
        return m_fd >= 0;
    }

    // Wraps the connection in TLS 1.2 or later: the relay's certificate must chain to the CA
    // file (or the system's store) and name the host (or its address) the relay was reached by.
    bool startTls(const std::string &caFile, std::string &error)
    {
        // Whatever the relay sent before the handshake would be taken as if it came encrypted.
        if (!m_buffer.empty()) {
            error = "TLS öncesi beklenmeyen veri geldi";
            return false;
        }
        // Empties the error queue so openSslReason reports only errors raised by this handshake.
        ERR_clear_error();
        // The context is freed when this function returns; the SSL object made from it by SSL_new
        // holds its own reference to it.
        std::unique_ptr<SSL_CTX, OpenSslDeleter<SSL_CTX, SSL_CTX_free>> ctx(
            SSL_CTX_new(TLS_client_method()));
        if (!ctx) {
            error = "TLS hazırlanamadı";
            return false;
        }
        // Refuses protocol versions below TLS 1.2. SSL_VERIFY_PEER makes the handshake fail when
        // the chain does not verify.
        SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
        SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
        // An empty caFile trusts the system's default store; otherwise only the given file is
        // loaded.
        if (caFile.empty()
                ? SSL_CTX_set_default_verify_paths(ctx.get()) != 1
                : SSL_CTX_load_verify_locations(ctx.get(), caFile.c_str(), nullptr) != 1) {
            error = caFile.empty() ? std::string("sistemin sertifika deposu okunamadı")
                                   : "CA dosyası okunamadı: " + caFile;
            return false;
        }
        m_ssl.reset(SSL_new(ctx.get()));
        if (!m_ssl || SSL_set_fd(m_ssl.get(), m_fd) != 1) {
            error = "TLS hazırlanamadı";
            m_ssl.reset();
            return false;
        }
        in6_addr address;
        // in6_addr is large enough for either family's result, so one buffer serves both inet_pton
        // tries. An address literal is checked against the certificate's IP entries; a name is
        // sent as SNI and matched as a host name.
        const bool isAddress = inet_pton(AF_INET, m_host.c_str(), &address) == 1 ||
                               inet_pton(AF_INET6, m_host.c_str(), &address) == 1;
        if (isAddress) {
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl.get()), m_host.c_str());
        } else {
            SSL_set_tlsext_host_name(m_ssl.get(), m_host.c_str());
            SSL_set1_host(m_ssl.get(), m_host.c_str());
        }
        if (SSL_connect(m_ssl.get()) != 1) {
            // The verify result tells a certificate failure apart from other handshake failures;
            // openSslReason also drains the queue either way.
            const long verify = SSL_get_verify_result(m_ssl.get());
            const std::string reason = openSslReason();
            error = verify != X509_V_OK ? "sunucunun sertifikası doğrulanamadı: " +
                                              std::string(X509_verify_cert_error_string(verify))
                                        : "TLS el sıkışması başarısız" +
                                              (reason.empty() ? std::string() : ": " + reason);
            m_ssl.reset();
            return false;
        }
        return true;
    }

    // True only after a successful startTls, because every failing path resets m_ssl.
    bool encrypted() const { return m_ssl != nullptr; }

    // Reads one (possibly multi-line) reply; its code, or -1 when the connection failed.
    int reply(std::string &text)
    {
        text.clear();
        for (;;) {
            std::string line;
            if (!readLine(line))
                return -1;
            text += line + "\n";
            // A line shorter than three characters cannot carry a code and is treated as a broken
            // connection.
            if (line.size() < 3)
                return -1;
            // Every line but the last has a dash after the code. For example, "250-host",
            // "250-STARTTLS", "250 OK" returns 250 with all three lines in text.
            if (line.size() == 3 || line[3] == ' ')
                return std::atoi(line.substr(0, 3).c_str());
        }
    }

    // Loops because SSL_write or send may take only part of the data. The plain path uses
    // MSG_NOSIGNAL; the TLS path relies on SigpipeHeldBack. It returns false at the first write
    // error or closed connection.
    bool send(const std::string &data)
    {
        size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n =
                m_ssl ? SSL_write(m_ssl.get(), data.data() + sent, int(data.size() - sent))
                      : ::send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    // Sends a command line and expects a reply code of the given hundreds (2 for 2xx, ...). The
    // error names the command by its verb, or by shownAs (a line carrying credentials).
    bool command(const std::string &line, int expectedClass, std::string &error,
                 std::string *replyText = nullptr, const char *shownAs = nullptr)
    {
        // The name is shownAs, else "bağlantı" for an empty line, else the text before the first
        // colon. "MAIL FROM:<a@b>" gives "MAIL FROM", and "EHLO host" has no colon, so the whole
        // line is used.
        const std::string name = shownAs        ? std::string(shownAs)
                                 : line.empty() ? std::string("bağlantı")
                                                : line.substr(0, line.find(':'));
        // An empty line sends nothing and only reads a reply; this is used for the greeting and
        // for the reply after the message body.
        if (!line.empty() && !send(line + "\r\n")) {
            error = "gönderilemedi: " + name;
            return false;
        }
        std::string text;
        const int code = reply(text);
        if (replyText)
            *replyText = text;
        // Integer division gives 354 / 100 = 3, which passes for DATA, while -1 / 100 = 0 never
        // matches class 2 or 3.
        if (code / 100 != expectedClass) {
            error = name + " reddedildi: " + (code < 0 ? std::string("yanıt yok") : text);
            // Trailing line breaks from the reply are stripped so the stored error ends on its
            // text.
            while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
                error.pop_back();
            return false;
        }
        return true;
    }

private:
    // Returns one line without its CR LF, reading 1024-byte chunks until a newline arrives. Bytes
    // after the newline stay in m_buffer for the next call. It returns false on timeout, close or
    // error.
    bool readLine(std::string &line)
    {
        for (;;) {
            const size_t nl = m_buffer.find('\n');
            if (nl != std::string::npos) {
                line = m_buffer.substr(0, nl);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                m_buffer.erase(0, nl + 1);
                return true;
            }
            char chunk[1024];
            const ssize_t n = m_ssl ? SSL_read(m_ssl.get(), chunk, int(sizeof chunk))
                                    : ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            m_buffer.append(chunk, size_t(n));
        }
    }

    // -1 means no connection; connectTo and the destructor test for it.
    int m_fd = -1;
    std::string m_host;
    std::string m_buffer;
    std::unique_ptr<SSL, OpenSslDeleter<SSL, SSL_free>> m_ssl;
};

// The extensions an EHLO reply offers, upper case, one per line without the code ("STARTTLS",
// "AUTH PLAIN LOGIN", ...).
QStringList ehloExtensions(const std::string &reply)
{
    QStringList out;
    for (const QString &line : QString::fromStdString(reply).split(QLatin1Char('\n'))) {
        // Drops the first four characters ("250-" or "250 "). Lines of four characters or fewer
        // are skipped, including the empty piece after the final newline.
        if (line.size() > 4)
            out << line.mid(4).trimmed().toUpper();
    }
    return out;
}

// The mechanisms of an AUTH extension ("AUTH PLAIN LOGIN", also the old "AUTH=LOGIN").
QStringList authMechanisms(const QStringList &extensions)
{
    QStringList out;
    for (const QString &e : extensions) {
        // mid(5) drops "AUTH " or "AUTH=", so "AUTH PLAIN LOGIN" yields PLAIN and LOGIN.
        if (e.startsWith(QLatin1String("AUTH ")) || e.startsWith(QLatin1String("AUTH=")))
            out << e.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return out;
}

// Returns base64 of the raw bytes as one unbroken line, the form AUTH arguments take.
std::string base64(const QByteArray &bytes)
{
    return bytes.toBase64().toStdString();
}

// Signs in with the mechanism the relay offers (PLAIN first); only over an encrypted connection.
bool authenticate(SmtpSession &s, const QStringList &extensions, const QString &user,
                  const QString &password, std::string &error)
{
    // Repeats smtpConversation's refusal at the point of use, so credentials never go out over
    // plain text.
    if (!s.encrypted()) {
        error = "kimlik doğrulama şifresiz bağlantıda yapılmaz";
        return false;
    }
    const QStringList mechanisms = authMechanisms(extensions);
    if (mechanisms.contains(QLatin1String("PLAIN"))) {
        // PLAIN sends an empty authorization id, NUL, the user, NUL and the password. User "u"
        // with password "p" encodes the bytes \0 u \0 p. shownAs keeps the encoded credentials out
        // of any error text.
        const QByteArray credentials = '\0' + user.toUtf8() + '\0' + password.toUtf8();
        return s.command("AUTH PLAIN " + base64(credentials), 2, error, nullptr,
                         "kimlik doğrulama");
    }
    if (mechanisms.contains(QLatin1String("LOGIN"))) {
        // LOGIN expects a 334 challenge (class 3) after the command and after the user name, then
        // 235 (class 2) after the password. The && chain stops at the first failure.
        return s.command("AUTH LOGIN", 3, error, nullptr, "kimlik doğrulama") &&
               s.command(base64(user.toUtf8()), 3, error, nullptr, "kullanıcı adı") &&
               s.command(base64(password.toUtf8()), 2, error, nullptr, "kimlik doğrulama");
    }
    error = "sunucu PLAIN ya da LOGIN kimlik doğrulaması sunmuyor";
    return false;
}

std::string encodedHeader(const QString &text)
{
    // Printable ASCII passes through unchanged; any other character, such as a Turkish letter or a
    // control character, makes the whole text one RFC 2047 encoded word in base64. Empty text
    // stays empty.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii)
        return text.toStdString();
    return "=?UTF-8?B?" + text.toUtf8().toBase64().toStdString() + "?=";
}

// The message as the relay receives it: headers, then the UTF-8 body in base64 lines (no
// dot-stuffing needed, no 8-bit transport assumed).
std::string smtpMessage(const QString &from, const QString &to, const QString &subject,
                        const QString &body)
{
    std::string out;
    out += "From: " + from.toStdString() + "\r\n";
    out += "To: " + to.toStdString() + "\r\n";
    out += "Subject: " + encodedHeader(subject) + "\r\n";
    // The C locale gives English day and month names whatever the system locale is, as the Date
    // header requires.
    out += "Date: " +
           QLocale::c()
               .toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss "))
               .toStdString();
    // The offset is in minutes: 10800 seconds gives 180, written "+0300", and -330 gives "-0530".
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                  std::abs(offset) % 60);
    out += std::string(zone) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    // Base64 holds only letters, digits, '+', '/' and '=', so no body line starts with a dot and
    // the final ".\r\n" is the only terminator. The 76-character lines stay within line length
    // limits.
    const std::string b64 = body.toUtf8().toBase64().toStdString();
    for (size_t i = 0; i < b64.size(); i += 76)
        out += b64.substr(i, 76) + "\r\n";
    out += ".\r\n";
    return out;
}

// Runs one delivery in order: settings check, connect, optional implicit TLS, greeting, EHLO,
// optional STARTTLS and a new EHLO, optional sign-in, envelope, DATA, message and QUIT. Each
// failing step returns false with error set.
bool smtpConversation(const MailSettings &settings, const QString &from, const QString &to,
                      const QString &subject, const QString &body, std::string &error)
{
    const QString security = settings.security.trimmed().toLower();
    const bool implicitTls = security == QLatin1String("tls");
    const bool startTls = security == QLatin1String("starttls");
    // A value other than none, empty, starttls or tls is refused before any connection; none and
    // empty both mean plain text.
    if (!isSmtpSecurity(security)) {
        error = "bilinmeyen güvenlik ayarı: " + security.toStdString();
        return false;
    }
    const bool signIn = !settings.user.isEmpty();
    // Refuses to send a user and password over an unencrypted connection.
    if (signIn && !implicitTls && !startTls) {
        error = "kimlik doğrulama şifresiz bağlantıda yapılmaz (--security starttls ya da tls)";
        return false;
    }
    QString host = settings.relay.trimmed();
    QString port = QStringLiteral("25");
    // Splits a trailing ":port" unless the text ends in ']'. "mail:587" gives host "mail", port
    // 587; "[2001:db8::1]:587" gives port 587. "[2001:db8::1]" keeps port 25, and the brackets are
    // removed below.
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && !host.endsWith(QLatin1Char(']'))) {
        port = host.mid(colon + 1);
        host = host.left(colon);
    }
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    const std::string caFile = settings.caFile.trimmed().toStdString();
    // Declared before the session, so the session's destructor, including its TLS shutdown, also
    // runs while SIGPIPE is held back.
    const SigpipeHeldBack heldBack;
    SmtpSession s;
    if (!s.connectTo(host.toStdString(), port.toStdString(), error))
        return false;
    // With implicit TLS the handshake comes before the relay's greeting is read.
    if (implicitTls && !s.startTls(caFile, error))
        return false;
    char name[256] = {};
    // The buffer is zero-filled and one byte short, so the name stays terminated. "localhost" is
    // used when gethostname fails or returns an empty name.
    const std::string self =
        gethostname(name, sizeof name - 1) == 0 && name[0] ? name : "localhost";
    // Reads the relay's greeting, which must be 2xx.
    if (!s.command("", 2, error))
        return false;
    std::string ehloReply, ehloError;
    // The EHLO error is kept apart so that, on a plain connection, the HELO fallback's own result
    // decides.
    if (!s.command("EHLO " + self, 2, ehloError, &ehloReply)) {
        // An old relay that knows only HELO can still take a mail in plain text.
        if (implicitTls || startTls || signIn) {
            error = ehloError;
            return false;
        }
        if (!s.command("HELO " + self, 2, error))
            return false;
    }
    if (startTls) {
        // Refuses to continue in plain text when STARTTLS was asked for but the relay does not
        // offer it.
        if (!ehloExtensions(ehloReply).contains(QLatin1String("STARTTLS"))) {
            error = "sunucu STARTTLS sunmuyor; mail şifresiz gönderilmedi";
            return false;
        }
        if (!s.command("STARTTLS", 2, error) || !s.startTls(caFile, error))
            return false;
        // What the relay offered in plain text counts no more (RFC 3207): ask again.
        if (!s.command("EHLO " + self, 2, error, &ehloReply))
            return false;
    }
    // The extensions come from the latest EHLO reply, which after STARTTLS is the one received
    // over the encrypted connection.
    if (signIn &&
        !authenticate(s, ehloExtensions(ehloReply), settings.user, settings.password, error))
        return false;
    // DATA must be answered by 354 (class 3) before the message may be sent.
    if (!s.command("MAIL FROM:<" + from.toStdString() + ">", 2, error) ||
        !s.command("RCPT TO:<" + to.toStdString() + ">", 2, error) || !s.command("DATA", 3, error))
        return false;
    if (!s.send(smtpMessage(from, to, subject, body))) {
        error = "ileti gönderilemedi";
        return false;
    }
    // The 250 after the terminating dot confirms the relay accepted the mail; only then does it
    // count as sent, so the QUIT reply is ignored.
    if (!s.command("", 2, error))
        return false;
    std::string ignored;
    s.command("QUIT", 2, ignored);
    return true;
}

bool smtpSend(const MailSettings &settings, const QString &from, const QString &to,
              const QString &subject, const QString &body, std::string &error)
{
    const bool sent = smtpConversation(settings, from, to, subject, body, error);
    // A relay's reply could repeat what it was sent: the password never reaches a stored error.
    const std::string password = settings.password.toStdString();
    if (!password.empty()) {
        // Replaces every occurrence, so with password "pw" the error "535 pw rejected" becomes
        // "535 *** rejected".
        for (size_t at; (at = error.find(password)) != std::string::npos;)
            error.replace(at, password.size(), "***");
    }
    return sent;
}

// A message names who sent it as the session knows him, whatever the call claims: the computer
// the session was opened for, the account's name and its firm (a dealer's customer, a
// salesperson's own name). The rest of the card stays as sent.
void nameRealSender(Database &db, const Caller &caller, OutgoingMail &mail)
{
    // For a caller who is not signed in, the values the call sent stay as they are.
    if (!caller.signedIn())
        return;
    mail.computerId = caller.computerId;
    mail.userName = caller.userName;
    // A salesperson's name comes from saticilar, otherwise the customer's CARIADI; a missing row
    // leaves the firm name empty.
    Statement st = caller.isSalesperson()
                       ? db.prepare("SELECT ADI FROM saticilar WHERE SATICINO = ?")
                       : db.prepare("SELECT CARIADI FROM cariler WHERE CARINO = ?");
    st.bind(1, caller.isSalesperson() ? caller.salesperson : caller.customer);
    mail.firmName = st.step() ? st.qstring(0) : QString();
}

// Serves both client calls. The answer says only that the mail was stored; the outcome of delivery
// never reaches the client.
void storeAndMaybeSend(const CallArgs &args, CallResult &result, Database &db, const QString &kind)
{
    // Limits first: a flood of requests must not fill the database or the relay.
    const bool message = kind == QLatin1String("mesaj");
    // For a message from a signed-in caller, the limit counts against the session's computer
    // rather than the "idsi" the call claims.
    const QString computer =
        message && args.caller().signedIn() ? args.caller().computerId : args.string("idsi");
    // A non-empty problem throws MethodError "EKervoSinir" before anything is stored.
    if (const QString problem = mailAdmissionProblem(db, args.caller().userNo, computer);
        !problem.isEmpty())
        throw MethodError("EKervoSinir", problem.toStdString());
    OutgoingMail mail = mailFromArgs(args, kind);
    if (message)
        nameRealSender(db, args.caller(), mail);
    storeOutgoingMail(db, mail, nowIso());
    // The client waits for its answer on its UI thread: the relay is spoken to afterwards, by
    // the mail queue's one sender.
    MailQueue::notify();
    // 1 means stored and queued, not delivered.
    result.value = 1;
}

} // namespace

// Splits a comma-joined list in which a field may be quoted and a doubled quote stands for one
// quote. a,"b,c","d""e" gives a, b,c and d"e. Empty input gives no lines, "a," gives "a" and "",
// and an unclosed quote takes the rest.
QStringList messageLines(const QString &joined)
{
    QStringList lines;
    if (joined.isEmpty())
        return lines;
    const qsizetype n = joined.size();
    qsizetype i = 0;
    for (;;) {
        QString line;
        if (i < n && joined[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (joined[i] == QLatin1Char('"')) {
                    if (i + 1 < n && joined[i + 1] == QLatin1Char('"')) {
                        line += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                line += joined[i++];
            }
            // Anything between a closing quote and the next comma belongs to the line too.
            while (i < n && joined[i] != QLatin1Char(','))
                line += joined[i++];
        } else {
            // An unquoted field runs to the next comma or to the end.
            while (i < n && joined[i] != QLatin1Char(','))
                line += joined[i++];
        }
        lines.append(line);
        if (i >= n)
            break;
        ++i; // the comma
    }
    return lines;
}

// Follows computer to user to customer with inner joins, so nullopt comes back when any link is
// missing. Salesperson and balance use LEFT JOIN, so a customer without them still gets a card
// with empty strings and zero amounts.
std::optional<TMobilCariBilgisi> customerCardOfComputer(Database &db, const QString &computerId)
{
    Statement st = db.prepare(
        "SELECT c.CARINO, c.CARIKOD, c.CARIADI, c.ADRES1, c.ADRES2, c.ILCE, c.IL, c.ULKE,"
        " c.TEL1, c.TEL2, c.GSM, c.FAX1, c.FAX2, c.EMAIL, c.YETKILI, c.VERGIDAIRESI, c.VERGINO,"
        " c.OZELKOD, c.ANAGRUP, c.ALTGRUP, u.ADI, u.KULLANICIMAIL,"
        " COALESCE(s.ADI, ''), COALESCE(s.TELEFON, ''), COALESCE(s.MAIL, ''),"
        " COALESCE(b.TLBORC, 0), COALESCE(b.TLALACAK, 0), COALESCE(b.TLBAKIYE, 0)"
        " FROM bilgisayarlar k JOIN kullanicilar u ON u.SIRANO = k.KULLANICINO"
        " JOIN cariler c ON c.CARINO = u.CARINO"
        " LEFT JOIN saticilar s ON s.SATICINO = c.SATICINO"
        " LEFT JOIN cari_bakiye b ON b.CARINO = c.CARINO"
        " WHERE k.BILGISAYARID = ?");
    st.bind(1, computerId);
    if (!st.step())
        return std::nullopt;
    TMobilCariBilgisi k;
    // The column indices below follow the SELECT order one for one.
    k.SetBILGISAYARID(computerId);
    k.SetCARINO(st.int32(0));
    k.SetCARIKOD(st.qstring(1));
    k.SetCARIADI(st.qstring(2));
    k.SetADRES1(st.qstring(3));
    k.SetADRES2(st.qstring(4));
    k.SetILCE(st.qstring(5));
    k.SetSEHIR(st.qstring(6));
    k.SetULKE(st.qstring(7));
    k.SetTEL1(st.qstring(8));
    k.SetTEL2(st.qstring(9));
    k.SetGSM(st.qstring(10));
    k.SetFAX1(st.qstring(11));
    k.SetFAX2(st.qstring(12));
    k.SetEMAIL(st.qstring(13));
    k.SetYETKILI(st.qstring(14));
    k.SetVERGIDAIRESI(st.qstring(15));
    k.SetVERGINO(st.qstring(16));
    k.SetOzelKod(st.qstring(17));
    k.SetAnaGrup(st.qstring(18));
    k.SetAltGrup(st.qstring(19));
    k.SetKULLANICIADI(st.qstring(20));
    k.SetMAIL(st.qstring(21));
    k.SetSATICIADI(st.qstring(22));
    k.SetSATICITELEFON(st.qstring(23));
    k.SetSATICIMAIL(st.qstring(24));
    k.SetTLBORC(st.real(25));
    k.SetTLALACAK(st.real(26));
    k.SetTLBAKIYE(st.real(27));
    // SIFRE stays empty: the card travels into mails, and a password has no place there.
    return k;
}

// Inserts one row in state 'bekliyor' and returns its SIRANO. ALICI takes the recipient setting as
// it is now, or empty when unset. KULLANICINO is NULL when askedBy is 0.
qint64 storeOutgoingMail(Database &db, const OutgoingMail &m, const QString &timestamp)
{
    const QString recipient = readSetting(db, kSettingMailRecipient).value_or(QString());
    Statement st = db.prepareInsert(
        "INSERT INTO giden_mail (TARIH, TUR, BILGISAYARID, BASLIK, FIRMAADI, ADRES1, ADRES2,"
        " ILCE, SEHIR, TELEFON, FAX, VERGIDAIRESI, VERGINO, YETKILI, KULLANICIADI, SIFREOZETI, "
        "MAIL,"
        " KARGOAMBAR, KONU, ALICI, KULLANICINO, DURUM)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'bekliyor')",
        "SIRANO");
    // The twenty values fill placeholders 1 to 20 in column order; placeholder 21 is KULLANICINO,
    // bound below.
    const QString *values[] = {&timestamp,   &m.kind,       &m.computerId, &m.subject,
                               &m.firmName,  &m.address1,   &m.address2,   &m.district,
                               &m.city,      &m.phone,      &m.fax,        &m.taxOffice,
                               &m.taxNumber, &m.contact,    &m.userName,   &m.passwordHash,
                               &m.mail,      &m.cargoDepot, &m.message,    &recipient};
    for (int i = 0; i < int(std::size(values)); ++i)
        st.bind(i + 1, *values[i]);
    if (m.askedBy != 0)
        st.bind(int(std::size(values)) + 1, m.askedBy);
    else
        st.bindNull(int(std::size(values)) + 1);
    return st.runInsert();
}

QString outgoingMailBody(const OutgoingMail &m, const QString &timestamp)
{
    // Joins two values with " / " only when the second is non-empty: "X" and "Y" give "X / Y", and
    // "X" and "" give "X".
    const auto pair = [](const QString &a, const QString &b) {
        return b.isEmpty() ? a : a + QStringLiteral(" / ") + b;
    };
    QString body;
    const auto line = [&body](const QString &caption, const QString &value) {
        body += caption + QStringLiteral(": ") + value + QLatin1Char('\n');
    };
    line(QStringLiteral("Konu"), m.subject);
    line(QStringLiteral("Tarih"), timestamp);
    line(QStringLiteral("Bilgisayar ID"), m.computerId);
    body += QLatin1Char('\n');
    line(QStringLiteral("Firma Adı"), m.firmName);
    line(QStringLiteral("Adres"), m.address1);
    line(QStringLiteral("Adres2"), m.address2);
    line(QStringLiteral("İlçe/Şehir"), pair(m.district, m.city));
    line(QStringLiteral("Telefon/Fax"), pair(m.phone, m.fax));
    line(QStringLiteral("Vergi Dairesi / No"), pair(m.taxOffice, m.taxNumber));
    line(QStringLiteral("Yetkili"), m.contact);
    line(QStringLiteral("Kullanıcı Adı"), m.userName);
    line(QStringLiteral("Mail"), m.mail);
    line(QStringLiteral("Kargo Ambar"), m.cargoDepot);
    // A message arrives as its lines joined into one value; the mail shows them as lines again.
    if (!m.message.isEmpty())
        body +=
            QLatin1Char('\n') + messageLines(m.message).join(QLatin1Char('\n')) + QLatin1Char('\n');
    return body;
}

// Returns false without changing the row's state when no relay is set or the row is missing.
// Otherwise the state becomes gonderildi or hata with the error text. The recipient is the stored
// ALICI or else the current setting; the sender is the setting or else the recipient.
bool sendStoredMail(Database &db, qint64 mailNo)
{
    const MailSettings settings = readMailSettings(db);
    if (settings.relay.isEmpty())
        return false;
    QString timestamp, recipient;
    const auto mail = loadMail(db, mailNo, timestamp, recipient);
    if (!mail)
        return false;
    if (recipient.isEmpty())
        recipient = readSetting(db, kSettingMailRecipient).value_or(QString()).trimmed();
    QString sender = readSetting(db, kSettingMailSender).value_or(QString()).trimmed();
    if (sender.isEmpty())
        sender = recipient;
    std::string error;
    // A missing recipient is recorded as hata without contacting the relay.
    if (recipient.isEmpty())
        error = "alıcı adresi ayarlanmamış (" + std::string(kSettingMailRecipient) + ")";
    else
        smtpSend(settings, sender, recipient, mail->subject, outgoingMailBody(*mail, timestamp),
                 error);
    setMailState(db, mailNo, error.empty() ? "gonderildi" : "hata", QString::fromStdString(error));
    return error.empty();
}

// Every value is trimmed except the password, whose spaces are kept as written.
MailSettings readMailSettings(Database &db)
{
    MailSettings s;
    s.relay = readSetting(db, kSettingSmtpRelay).value_or(QString()).trimmed();
    s.recipient = readSetting(db, kSettingMailRecipient).value_or(QString()).trimmed();
    s.sender = readSetting(db, kSettingMailSender).value_or(QString()).trimmed();
    s.security = readSetting(db, kSettingSmtpSecurity).value_or(QString()).trimmed().toLower();
    // An empty security setting reads as "none", which smtpConversation treats as plain text.
    if (s.security.isEmpty())
        s.security = QStringLiteral("none");
    s.user = readSetting(db, kSettingSmtpUser).value_or(QString()).trimmed();
    s.password = readSetting(db, kSettingSmtpPassword).value_or(QString());
    s.caFile = readSetting(db, kSettingSmtpCaFile).value_or(QString()).trimmed();
    return s;
}

// Empty text counts as valid, meaning no encryption.
bool isSmtpSecurity(const QString &security)
{
    const QString s = security.trimmed().toLower();
    return s.isEmpty() || s == QLatin1String("none") || s == QLatin1String("starttls") ||
           s == QLatin1String("tls");
}

void writeMailSettings(Database &db, const MailSettings &s)
{
    writeSetting(db, kSettingSmtpRelay, s.relay.trimmed());
    writeSetting(db, kSettingMailRecipient, s.recipient.trimmed());
    writeSetting(db, kSettingMailSender, s.sender.trimmed());
    const QString security = s.security.trimmed().toLower();
    // "none" is stored as empty, which readMailSettings reads back as "none".
    writeSetting(db, kSettingSmtpSecurity,
                 security == QLatin1String("none") ? QString() : security);
    writeSetting(db, kSettingSmtpUser, s.user.trimmed());
    writeSetting(db, kSettingSmtpPassword, s.password);
    writeSetting(db, kSettingSmtpCaFile, s.caFile.trimmed());
}

// Returns an empty string when the relay text is acceptable, otherwise a Turkish reason. It
// accepts "host", "host:port", "[v6]" and "[v6]:port". A bare "a:b:c" is rejected because the host
// part still holds a colon after splitting at the last one.
QString relayProblem(const QString &relay)
{
    QString host = relay.trimmed();
    QString port;
    if (host.startsWith(QLatin1Char('['))) {
        const int close = host.indexOf(QLatin1Char(']'));
        if (close < 0)
            return QStringLiteral("] eksik: ") + relay;
        port = host.mid(close + 1);
        host = host.mid(1, close - 1);
        if (!port.isEmpty() && !port.startsWith(QLatin1Char(':')))
            return QStringLiteral("] sonrasında :PORT bekleniyor: ") + relay;
        port = port.mid(1);
    } else if (const int colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        port = host.mid(colon + 1);
        host = host.left(colon);
        if (host.contains(QLatin1Char(':')))
            return QStringLiteral("IPv6 adresi köşeli parantez içinde yazılır: ") + relay;
    }
    if (host.isEmpty())
        return QStringLiteral("sunucu adı eksik: ") + relay;
    for (QChar c : host) {
        if (c.unicode() <= 0x20 || c == QLatin1Char('/') || c == QLatin1Char('@'))
            return QStringLiteral("sunucu adında geçersiz karakter: ") + relay;
    }
    // A trailing colon with no digits also fails, because an empty port does not convert to a
    // number.
    if (!port.isEmpty() || relay.trimmed().endsWith(QLatin1Char(':'))) {
        bool ok = false;
        const int p = port.toInt(&ok);
        if (!ok || p < 1 || p > 65535)
            return QStringLiteral("port 1 ile 65535 arasında bir sayı olmalı: ") + relay;
    }
    return QString();
}

// Uses the same smtpSend path as queued mails, so the settings are tried exactly as deliveries use
// them; nothing is stored in giden_mail.
bool sendTestMail(Database &db, std::string &error)
{
    const MailSettings s = readMailSettings(db);
    if (s.relay.isEmpty()) {
        error = "SMTP sunucusu ayarlanmamış";
        return false;
    }
    if (s.recipient.isEmpty()) {
        error = "alıcı adresi ayarlanmamış";
        return false;
    }
    return smtpSend(s, s.sender.isEmpty() ? s.recipient : s.sender, s.recipient,
                    QStringLiteral("KERVO B2B deneme"),
                    QStringLiteral("Bu ileti uygulama sunucusunun SMTP ayarlarını denemek için "
                                   "gönderildi (%1).\n")
                        .arg(nowIso()),
                    error);
}

// Writes one line per mail, "#number  timestamp  kind  state", adding "-> recipient" and "(error)"
// when present. The body follows indented four spaces, with empty lines left empty. A row that
// fails to reload is skipped.
QString listOutgoingMails(Database &db)
{
    Statement st = db.prepare("SELECT SIRANO, DURUM, HATA FROM giden_mail ORDER BY SIRANO");
    QString out;
    while (st.step()) {
        const qint64 number = st.int64(0);
        const QString state = st.qstring(1);
        const QString error = st.qstring(2);
        QString timestamp, recipient;
        const auto mail = loadMail(db, number, timestamp, recipient);
        if (!mail)
            continue;
        out += QStringLiteral("#%1  %2  %3  %4").arg(number).arg(timestamp, mail->kind, state);
        if (!recipient.isEmpty())
            out += QStringLiteral("  -> ") + recipient;
        if (!error.isEmpty())
            out += QStringLiteral("  (") + error + QLatin1Char(')');
        out += QLatin1Char('\n');
        for (const QString &l : outgoingMailBody(*mail, timestamp).split(QLatin1Char('\n'))) {
            if (!l.isEmpty())
                out += QStringLiteral("    ") + l;
            out += QLatin1Char('\n');
        }
    }
    return out;
}

void registerSigninMethods(MethodRegistry &registry)
{
    // sirano is not used to look anything up: a client asks for the card of its own computer's
    // account, never for another's.
    registry.add("MobilCariBilgisiGetir",
                 [](const CallArgs &args, CallResult &result, Database &db) {
                     // Returns the marshalled card, or JSON null when the computer has no linked
                     // account and customer.
                     const auto card = customerCardOfComputer(db, args.string("_idsi"));
                     result.value = card ? wire::marshal(&*card) : nlohmann::ordered_json();
                 });
    registry.add("MailGonserCari", [](const CallArgs &args, CallResult &result, Database &db) {
        // "istek" mails keep a hash of the sent password.
        storeAndMaybeSend(args, result, db, QStringLiteral("istek"));
    });
    registry.add("MailGonserCariNormal",
                 [](const CallArgs &args, CallResult &result, Database &db) {
                     // "mesaj" mails keep the konu text and take their sender from the session.
                     storeAndMaybeSend(args, result, db, QStringLiteral("mesaj"));
                 });
}

} // namespace kervo::appserver
