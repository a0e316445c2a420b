#include "mail/smtpsender.h"

#include "calls/servertime.h"
#include "mail/outgoingmail.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <QDateTime>
#include <QLocale>

#include <curl/curl.h>

#include <csignal>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace kervo::appserver {

namespace {

// Waiting for the connection, for each reply of the relay, and for the whole hand-over.
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kReplyTimeoutSeconds = 10;
constexpr long kTotalTimeoutSeconds = 60;

std::once_flag g_transportReady;

std::string encodedHeader(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii)
        return text.toStdString();
    return "=?UTF-8?B?" + text.toUtf8().toBase64().toStdString() + "?=";
}

// The message as the relay receives it: headers, then the UTF-8 body in base64 lines (no 8-bit
// transport assumed). libcurl doubles a dot that starts a line and adds the closing dot.
std::string smtpMessage(const QString &from, const QString &to, const QString &subject,
                        const QString &body)
{
    std::string out;
    out += "From: " + from.toStdString() + "\r\n";
    out += "To: " + to.toStdString() + "\r\n";
    out += "Subject: " + encodedHeader(subject) + "\r\n";
    out += "Date: " +
           QLocale::c()
               .toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss "))
               .toStdString();
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                  std::abs(offset) % 60);
    out += std::string(zone) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    const std::string b64 = body.toUtf8().toBase64().toStdString();
    for (size_t i = 0; i < b64.size(); i += 76)
        out += b64.substr(i, 76) + "\r\n";
    return out;
}

// What one hand-over carries between libcurl's callbacks.
struct Transfer
{
    std::string message;
    size_t sent = 0;
    bool signInExpected = false;
    bool signInSent = false;    // an AUTH command went out (a refused one ends the transfer)
    bool withoutSignIn = false; // the message was held back: the relay offered no sign-in
    std::string lastRefusal;    // the relay's last reply of 4xx or 5xx, for an error text
};

size_t readMessage(char *buffer, size_t size, size_t count, void *userp)
{
    auto *t = static_cast<Transfer *>(userp);
    // libcurl goes on without a sign-in when the relay offers none; a message meant to be sent
    // signed in is not handed to a relay that was never signed in to.
    if (t->signInExpected && !t->signInSent) {
        t->withoutSignIn = true;
        return CURL_READFUNC_ABORT;
    }
    const size_t n = std::min(size * count, t->message.size() - t->sent);
    std::memcpy(buffer, t->message.data() + t->sent, n);
    t->sent += n;
    return n;
}

// Watches the commands and replies (never logged): whether a sign-in was made, and the relay's
// last refusal.
int watchConversation(CURL *, curl_infotype type, char *data, size_t size, void *userp)
{
    auto *t = static_cast<Transfer *>(userp);
    if (type == CURLINFO_HEADER_OUT && size >= 5 && strncasecmp(data, "AUTH ", 5) == 0)
        t->signInSent = true;
    if (type == CURLINFO_HEADER_IN) {
        std::string line(data, size);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (!line.empty() && (line[0] == '4' || line[0] == '5'))
            t->lastRefusal = line;
    }
    return 0;
}

// The administrator's text for a failed hand-over: what went wrong in Turkish, then libcurl's
// detail and what the relay answered last.
std::string failureText(CURLcode rc, const char *detail, const Transfer &t, const std::string &host,
                        const std::string &port, const std::string &caFile)
{
    const std::string why = detail && *detail ? std::string(detail) : curl_easy_strerror(rc);
    const std::string relaySaid =
        t.lastRefusal.empty() ? std::string() : " (sunucunun yanıtı: " + t.lastRefusal + ")";
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return "adres çözülemedi: " + host + " (" + why + ")";
    case CURLE_COULDNT_CONNECT:
        return "bağlanılamadı: " + host + ":" + port + " (" + why + ")";
    case CURLE_OPERATION_TIMEDOUT:
        return "sunucu zamanında yanıt vermedi: " + why;
    case CURLE_USE_SSL_FAILED:
        return "sunucu STARTTLS sunmuyor; mail şifresiz gönderilmedi";
    case CURLE_PEER_FAILED_VERIFICATION:
        return "sunucunun sertifikası doğrulanamadı: " + why;
    case CURLE_SSL_CACERT_BADFILE:
        return caFile.empty() ? std::string("sistemin sertifika deposu okunamadı")
                              : "CA dosyası okunamadı: " + caFile;
    case CURLE_SSL_CONNECT_ERROR:
        return "TLS el sıkışması başarısız: " + why;
    case CURLE_LOGIN_DENIED:
        return "kimlik doğrulama reddedildi: " + why + relaySaid;
    case CURLE_ABORTED_BY_CALLBACK:
        if (t.withoutSignIn)
            return "sunucu kimlik doğrulaması sunmuyor; mail gönderilmedi";
        break;
    default:
        break;
    }
    return "gönderilemedi: " + why + relaySaid;
}

// Whatever the relay or libcurl repeated of the credentials never reaches an error text.
void removeCredentials(std::string &text, const MailSettings &settings)
{
    if (settings.password.isEmpty())
        return;
    const QByteArray password = settings.password.toUtf8();
    const std::string forms[] = {
        password.toStdString(),
        password.toBase64().toStdString(),
        ('\0' + settings.user.toUtf8() + '\0' + password).toBase64().toStdString(),
    };
    for (const std::string &form : forms) {
        for (size_t at; (at = text.find(form)) != std::string::npos;)
            text.replace(at, form.size(), "***");
    }
}

template<class T, void (*Free)(T *)> struct CurlDeleter
{
    void operator()(T *p) const { Free(p); }
};

bool handOver(const MailSettings &settings, const QString &from, const QString &to,
              const QString &subject, const QString &body, std::string &error)
{
    const QString security = settings.security.trimmed().toLower();
    if (!isSmtpSecurity(security)) {
        error = "bilinmeyen güvenlik ayarı: " + security.toStdString();
        return false;
    }
    const bool implicitTls = security == QLatin1String("tls");
    const bool startTls = security == QLatin1String("starttls");
    const bool signIn = !settings.user.isEmpty();
    if (signIn && !implicitTls && !startTls) {
        error = "kimlik doğrulama şifresiz bağlantıda yapılmaz (--security starttls ya da tls)";
        return false;
    }
    QString host = settings.relay.trimmed();
    QString port = QStringLiteral("25");
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && !host.endsWith(QLatin1Char(']'))) {
        port = host.mid(colon + 1);
        host = host.left(colon);
    }
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (const QString problem = relayProblem(settings.relay); !problem.isEmpty()) {
        error = "SMTP sunucusu ayarı geçersiz: " + problem.toStdString();
        return false;
    }
    // A line break in an address would start a command of its own.
    for (const QString *address : {&from, &to}) {
        if (address->contains(QLatin1Char('\r')) || address->contains(QLatin1Char('\n'))) {
            error = "geçersiz mail adresi: " + address->simplified().toStdString();
            return false;
        }
    }
    const std::string caFile = settings.caFile.trimmed().toStdString();

    initMailTransport();
    std::unique_ptr<CURL, CurlDeleter<CURL, curl_easy_cleanup>> curl(curl_easy_init());
    if (!curl) {
        error = "mail aktarımı hazırlanamadı";
        return false;
    }
    // The relay greets with this server's name (EHLO), the path of the URL.
    char name[256] = {};
    const std::string self =
        gethostname(name, sizeof name - 1) == 0 && name[0] ? name : "localhost";
    std::unique_ptr<char, CurlDeleter<void, curl_free>> escapedSelf(
        curl_easy_escape(curl.get(), self.c_str(), int(self.size())));
    const std::string hostInUrl =
        host.contains(QLatin1Char(':')) ? "[" + host.toStdString() + "]" : host.toStdString();
    const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + hostInUrl + ":" +
                            port.toStdString() + "/" +
                            (escapedSelf ? escapedSelf.get() : "localhost");
    const std::string envelopeFrom = "<" + from.toStdString() + ">";
    std::unique_ptr<curl_slist, CurlDeleter<curl_slist, curl_slist_free_all>> recipients(
        curl_slist_append(nullptr, ("<" + to.toStdString() + ">").c_str()));
    const std::string user = settings.user.toStdString();
    const std::string password = settings.password.toStdString();

    Transfer t;
    t.message = smtpMessage(from, to, subject, body);
    t.signInExpected = signIn;
    char detail[CURL_ERROR_SIZE] = {};
    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    // No signals: a relay that went away ends the transfer with an error, not the process, and
    // name lookups do not use alarm() in a threaded server.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    // "starttls": TLS or nothing; a relay that does not offer STARTTLS gets no mail.
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     implicitTls || startTls ? long(CURLUSESSL_ALL) : long(CURLUSESSL_NONE));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        // Only the certificates of the file are trusted, not the system's besides.
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(c, CURLOPT_CAPATH, static_cast<const char *>(nullptr));
    }
    if (signIn) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, envelopeFrom.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &t);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(t.message.size()));
    // The conversation goes to watchConversation only, never to a log.
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, watchConversation);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &t);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK)
        return true;
    error = failureText(rc, detail, t, host.toStdString(), port.toStdString(), caFile);
    return false;
}

} // namespace

void initMailTransport()
{
    // With CURLOPT_NOSIGNAL libcurl leaves signals alone, and OpenSSL writes to the socket
    // without MSG_NOSIGNAL: a peer that closes mid-conversation must fail the transfer, not end
    // the process (the command line's "mail test" or an import as much as the server).
    std::call_once(g_transportReady, [] {
        std::signal(SIGPIPE, SIG_IGN);
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

bool sendMail(const MailSettings &settings, const QString &from, const QString &to,
              const QString &subject, const QString &body, std::string &error)
{
    const bool sent = handOver(settings, from, to, subject, body, error);
    removeCredentials(error, settings);
    return sent;
}

bool sendStoredMail(Database &db, qint64 mailNo)
{
    const MailSettings settings = readMailSettings(db);
    if (settings.relay.isEmpty())
        return false;
    QString timestamp, recipient;
    const auto mail = loadOutgoingMail(db, mailNo, timestamp, recipient);
    if (!mail)
        return false;
    if (recipient.isEmpty())
        recipient = settings.recipient;
    const QString sender = settings.sender.isEmpty() ? recipient : settings.sender;
    std::string error;
    if (recipient.isEmpty())
        error = "alıcı adresi ayarlanmamış (" + std::string(kSettingMailRecipient) + ")";
    else
        sendMail(settings, sender, recipient, mail->subject, outgoingMailBody(*mail, timestamp),
                 error);
    setOutgoingMailState(db, mailNo, error.empty() ? "gonderildi" : "hata",
                         QString::fromStdString(error));
    return error.empty();
}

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
    return sendMail(s, s.sender.isEmpty() ? s.recipient : s.sender, s.recipient,
                    QStringLiteral("KERVO B2B deneme"),
                    QStringLiteral("Bu ileti uygulama sunucusunun SMTP ayarlarını denemek için "
                                   "gönderildi (%1).\n")
                        .arg(nowIso()),
                    error);
}

} // namespace kervo::appserver
