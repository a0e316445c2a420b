/*
 * Carries remote calls over HTTP. Connection keeps named parameters. open() checks HostName and
 * Port, probes the address with a bounded TCP connect, then builds an httplib client, using TLS
 * with certificate checks when CommunicationProtocol is "https", and normalises the context path.
 * post() needs an open connection: it sends a JSON POST to /context/rest/class/method with a
 * Bearer token or Basic credentials taken from the CallerIdentity, which clones share under its
 * mutex, and it either collects the body or passes octet-stream answers to a sink. pointAt fills
 * the address parameters from fixed values or an environment variable.
 */
#include "platform/rpc/connection.h"

#include <httplib.h>

#include <QByteArray>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kervo {

namespace {

// Class name given to errors for an invalid address, an unreachable server, a closed connection, a
// broken transfer or a truncated stream.
const QString kTransportError = QStringLiteral("ETransportError");

// The detail is appended after a bilingual lead-in, giving "…/could not reach the server:
// host:9090: timed out".
QString transportMessage(const QString &detail)
{
    return QStringLiteral("Sunucuyla bağlantı kurulamadı / could not reach the server: %1")
        .arg(detail);
}

#if defined(_WIN32)

// The same probe through Winsock: a non-blocking connect and a bounded wait for writability.
bool probeTcp(const std::string &host, int port, int timeoutMs, QString *error)
{
    // The function-local static runs WSAStartup once per process, on the first probe; its result
    // is kept, so a failed start fails every later probe as well.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) {
        *error = QStringLiteral("Winsock: %1").arg(qt_error_string(::WSAGetLastError()));
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0 || !list) {
        *error = QStringLiteral("%1: %2").arg(QString::fromStdString(host), qt_error_string(rc));
        return false;
    }
    bool ok = false;
    QString lastError = QStringLiteral("connect");
    // Tries each resolved address in turn until one connects; lastError keeps only the reason from
    // the last address tried.
    for (addrinfo *ai = list; ai && !ok; ai = ai->ai_next) {
        const SOCKET s = ::socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
        if (s == INVALID_SOCKET)
            continue;
        // Non-blocking mode makes connect return at once, so select can bound the wait.
        u_long nonBlocking = 1;
        ::ioctlsocket(s, FIONBIO, &nonBlocking);
        int r = ::connect(s, ai->ai_addr, int(ai->ai_addrlen));
        if (r == 0) {
            ok = true;
        } else if (::WSAGetLastError() == WSAEWOULDBLOCK) {
            fd_set writable;
            fd_set failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(s, &writable);
            FD_SET(s, &failed);
            // Splits the milliseconds for timeval: 2500 becomes {2 s, 500000 µs}.
            timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
            // A refused connect shows in the exception set on Windows, not as writable.
            r = ::select(0, nullptr, &writable, &failed, &wait);
            if (r > 0) {
                int soError = 0;
                int len = sizeof soError;
                ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&soError), &len);
                // Success needs both SO_ERROR 0 and writability; a socket reported only in the
                // exception set with no error code is reported as refused.
                if (soError == 0 && FD_ISSET(s, &writable))
                    ok = true;
                else
                    lastError = qt_error_string(soError ? soError : WSAECONNREFUSED);
            } else {
                lastError = QStringLiteral("zaman aşımı / timed out");
            }
        } else {
            lastError = qt_error_string(::WSAGetLastError());
        }
        ::closesocket(s);
    }
    ::freeaddrinfo(list);
    // Message shape is "host:port: reason".
    if (!ok)
        *error =
            QStringLiteral("%1:%2: %3").arg(QString::fromStdString(host)).arg(port).arg(lastError);
    return ok;
}

#else

// Tries a TCP connect with a bounded wait, so that open() answers quickly when nothing listens
// (httplib itself would only notice at the first call).
bool probeTcp(const std::string &host, int port, int timeoutMs, QString *error)
{
    // Same flow as the Winsock probe: resolve, then for each address a non-blocking connect, a
    // bounded wait and a close, because only reachability is tested here.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0 || !list) {
        *error = QStringLiteral("%1: %2").arg(QString::fromStdString(host),
                                              QString::fromUtf8(::gai_strerror(rc)));
        return false;
    }
    bool ok = false;
    QString lastError = QStringLiteral("connect");
    for (addrinfo *ai = list; ai && !ok; ai = ai->ai_next) {
        // SOCK_CLOEXEC keeps the probe socket out of child processes started meanwhile.
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
        int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (r == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            // Waits at most timeoutMs for writability; both a timeout (0) and a poll failure (-1)
            // are reported as timed out.
            r = ::poll(&p, 1, timeoutMs);
            if (r == 1) {
                int soError = 0;
                socklen_t len = sizeof soError;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
                if (soError == 0)
                    ok = true;
                else
                    lastError = QString::fromLocal8Bit(std::strerror(soError));
            } else {
                lastError = QStringLiteral("zaman aşımı / timed out");
            }
        } else {
            lastError = QString::fromLocal8Bit(std::strerror(errno));
        }
        ::close(fd);
    }
    ::freeaddrinfo(list);
    if (!ok)
        *error =
            QStringLiteral("%1:%2: %3").arg(QString::fromStdString(host)).arg(port).arg(lastError);
    return ok;
}

#endif

// ASCII lower-casing; the unsigned char cast avoids calling tolower with a negative char.
std::string lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// what() gives "class: message"; the status defaults to 0 for errors that had no answer.
RemoteError::RemoteError(const QString &className, const QString &message, int httpStatus)
    : std::runtime_error((className + QStringLiteral(": ") + message).toStdString())
    , m_className(className)
    , m_message(message)
    , m_status(httpStatus)
{
}

void CallerIdentity::setCredentials(const QString &name, const QString &password)
{
    std::lock_guard lock(m_mutex);
    m_name = name;
    m_password = password;
    // The flag is set even for an empty name and password, so Basic calls still send a header.
    m_hasCredentials = true;
}

bool CallerIdentity::hasCredentials() const
{
    std::lock_guard lock(m_mutex);
    return m_hasCredentials;
}

std::string CallerIdentity::basicCredentials() const
{
    std::lock_guard lock(m_mutex);
    return (m_name + QLatin1Char(':') + m_password).toStdString();
}

void CallerIdentity::setToken(const std::string &token)
{
    std::lock_guard lock(m_mutex);
    m_token = token;
}

std::string CallerIdentity::token() const
{
    std::lock_guard lock(m_mutex);
    return m_token;
}

void CallerIdentity::setSignIn(const std::string &method, const std::string &body)
{
    std::lock_guard lock(m_mutex);
    m_signInMethod = method;
    m_signInBody = body;
}

// Returns false without touching the outputs unless credentials exist and a sign-in method was
// recorded.
bool CallerIdentity::signIn(std::string *method, std::string *body) const
{
    std::lock_guard lock(m_mutex);
    if (!m_hasCredentials || m_signInMethod.empty())
        return false;
    *method = m_signInMethod;
    *body = m_signInBody;
    return true;
}

// Holds the mutex for the whole reset so another thread never sees a partly cleared identity.
void CallerIdentity::clear()
{
    std::lock_guard lock(m_mutex);
    m_name.clear();
    m_password.clear();
    m_hasCredentials = false;
    m_token.clear();
    m_signInMethod.clear();
    m_signInBody.clear();
}

struct Connection::Impl
{
    std::unique_ptr<httplib::Client> client;
    std::string context; // "datasnap/" with a trailing slash
};

// Defaults aim at localhost:9090 over plain HTTP with context "datasnap/"; DSProxyPort, Filters
// and LoginPrompt are stored only as parameters and nothing in this file reads them.
Connection::Connection()
    : m_identity(std::make_shared<CallerIdentity>())
{
    m_params.insert(QStringLiteral("ConnectionName"), QStringLiteral("DataSnapCONNECTION"));
    m_params.insert(QStringLiteral("DriverName"), QStringLiteral("DataSnap"));
    m_params.insert(QStringLiteral("CommunicationProtocol"), QStringLiteral("tcp/ip"));
    m_params.insert(QStringLiteral("HostName"), QStringLiteral("localhost"));
    m_params.insert(QStringLiteral("Port"), QStringLiteral("9090"));
    m_params.insert(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"));
    m_params.insert(QStringLiteral("DSProxyPort"), QStringLiteral("8094"));
    m_params.insert(QStringLiteral("Filters"), QStringLiteral("{}"));
    m_params.insert(QStringLiteral("LoginPrompt"), QStringLiteral("False"));
}

Connection::~Connection()
{
    // Stops the client so an open socket is closed before Impl is destroyed.
    close();
}

QString Connection::param(const QString &name) const
{
    return m_params.value(name);
}

void Connection::setParam(const QString &name, const QString &value)
{
    m_params.insert(name, value);
}

void Connection::open()
{
    // Calling open() twice does nothing; parameter changes made after open take effect only after
    // close() and open().
    if (isOpen())
        return;
    const std::string host = param(QStringLiteral("HostName")).trimmed().toStdString();
    bool portOk = false;
    const int port = param(QStringLiteral("Port")).trimmed().toInt(&portOk);
    // Rejects an empty host and a port that is not a number or lies outside 1..65535: "abc", "0"
    // and "70000" all throw here.
    if (host.empty() || !portOk || port <= 0 || port > 65535)
        throw RemoteError(kTransportError,
                          transportMessage(QStringLiteral("geçersiz adres / invalid address %1:%2")
                                               .arg(param(QStringLiteral("HostName")),
                                                    param(QStringLiteral("Port")))));
    QString error;
    // The probe runs before any client exists, so a dead address fails open() instead of the first
    // post().
    if (!probeTcp(host, port, m_connectTimeoutMs, &error))
        throw RemoteError(kTransportError, transportMessage(error));

    auto impl = std::make_unique<Impl>();
    if (param(QStringLiteral("CommunicationProtocol"))
            .trimmed()
            .compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        // TLS with the server's certificate checked against the system's store, or against the
        // authorities of the file named in CertificateFile.
        const std::string bracketed = host.find(':') != std::string::npos ? "[" + host + "]" : host;
        impl->client =
            std::make_unique<httplib::Client>("https://" + bracketed + ":" + std::to_string(port));
        impl->client->enable_server_certificate_verification(true);
        const QString caFile = param(QStringLiteral("CertificateFile")).trimmed();
        if (!caFile.isEmpty())
            impl->client->set_ca_cert_path(caFile.toStdString());
    } else {
        // Plain HTTP is used for any protocol value other than "https", including the default
        // "tcp/ip".
        impl->client = std::make_unique<httplib::Client>(host, port);
    }
    impl->client->set_tcp_nodelay(true);
    impl->client->set_keep_alive(true);
    // The write timeout reuses the read timeout value.
    impl->client->set_connection_timeout(std::chrono::milliseconds(m_connectTimeoutMs));
    impl->client->set_read_timeout(std::chrono::milliseconds(m_readTimeoutMs));
    impl->client->set_write_timeout(std::chrono::milliseconds(m_readTimeoutMs));
    // Bodies go out and come in as raw bytes, so a stream sink sees exactly what the server sent.
    impl->client->set_compress(false);
    impl->client->set_decompress(false);
    // Normalises the context: "/datasnap" becomes "datasnap/", and an empty context stays empty,
    // which gives paths of the form "/rest/...".
    std::string context = param(QStringLiteral("DatasnapContext")).trimmed().toStdString();
    while (!context.empty() && context.front() == '/')
        context.erase(context.begin());
    if (!context.empty() && context.back() != '/')
        context += '/';
    impl->context = context;
    // m_impl is set only at the end, so a throw anywhere above leaves the connection closed.
    m_impl = std::move(impl);
}

void Connection::close()
{
    if (m_impl && m_impl->client)
        m_impl->client->stop();
    m_impl.reset();
}

bool Connection::isOpen() const
{
    return m_impl != nullptr;
}

// The clone shares the identity pointer, so a token set through either connection is seen by both;
// parameters and timeouts are copied, and the clone starts closed.
std::unique_ptr<Connection> Connection::cloneConnection() const
{
    auto c = std::make_unique<Connection>();
    c->m_params = m_params;
    c->m_identity = m_identity;
    c->m_connectTimeoutMs = m_connectTimeoutMs;
    c->m_readTimeoutMs = m_readTimeoutMs;
    return c;
}

void Connection::setTimeouts(int connectMs, int readMs)
{
    // Values below 1 are clamped to 1, and a live client is updated immediately.
    m_connectTimeoutMs = qMax(1, connectMs);
    m_readTimeoutMs = qMax(1, readMs);
    if (m_impl) {
        m_impl->client->set_connection_timeout(std::chrono::milliseconds(m_connectTimeoutMs));
        m_impl->client->set_read_timeout(std::chrono::milliseconds(m_readTimeoutMs));
        m_impl->client->set_write_timeout(std::chrono::milliseconds(m_readTimeoutMs));
    }
}

HttpAnswer Connection::post(const std::string &className, const std::string &method,
                            const std::string &jsonBody, const ProgressFn &progress,
                            const std::function<bool(const char *, size_t)> &sink,
                            CallAuthorization authorization)
{
    if (!m_impl)
        throw RemoteError(kTransportError,
                          QStringLiteral("Bağlantı açık değil / the connection is not open"));

    HttpAnswer answer;
    // streaming and total are set in response_handler before any body bytes arrive, and the
    // content receiver reads them.
    bool streaming = false;
    qint64 total = -1;
    qint64 received = 0;
    bool aborted = false;

    httplib::Request req;
    req.method = "POST";
    // Context "datasnap/", class "Orders" and method "list" give "/datasnap/rest/Orders/list".
    req.path = "/" + m_impl->context + "rest/" + className + "/" + method;
    req.headers = {{"Accept", "application/json, application/octet-stream"}};
    req.body = jsonBody;
    req.set_header("Content-Type", "application/json; charset=utf-8");
    // Basic is sent only when credentials are set; Token mode sends Bearer only for a non-empty
    // token; otherwise the request carries no Authorization header.
    if (authorization == CallAuthorization::Basic) {
        if (m_identity->hasCredentials())
            req.set_header("Authorization",
                           "Basic " + QByteArray::fromStdString(m_identity->basicCredentials())
                                          .toBase64()
                                          .toStdString());
    } else if (const std::string token = m_identity->token(); !token.empty()) {
        req.set_header("Authorization", "Bearer " + token);
    }
    // Runs once the headers arrive; returning true lets the body follow.
    req.response_handler = [&](const httplib::Response &r) {
        answer.status = r.status;
        answer.contentType = r.get_header_value("Content-Type");
        answer.xResult = r.get_header_value("X-Result");
        answer.sessionToken = r.get_header_value("X-Kervo-Session");
        // total stays -1 when the answer has no Content-Length.
        if (r.has_header("Content-Length"))
            total = qint64(std::strtoll(r.get_header_value("Content-Length").c_str(), nullptr, 10));
        // Only a 200 answer whose content type starts with octet-stream (compared in lower case)
        // is a stream, so error answers always land in body.
        streaming =
            r.status == 200 && lower(answer.contentType).rfind("application/octet-stream", 0) == 0;
        // Room for the whole answer plus the spare bytes the JSON parser reads past its end, so
        // that decoding a large table needs no second copy.
        if (!streaming && total > 0 && total < (qint64(1) << 30))
            answer.body.reserve(size_t(total) + 64);
        return true;
    };
    req.content_receiver = [&](const char *data, size_t len, uint64_t, uint64_t) {
        received += qint64(len);
        // A stream with no sink is appended to body like any other answer.
        if (streaming && sink) {
            if (!sink(data, len)) {
                aborted = true;
                return false;
            }
        } else {
            answer.body.append(data, len);
        }
        // Progress is reported only for streams, after each piece has been delivered.
        if (streaming && progress && !progress(received, total)) {
            aborted = true;
            return false;
        }
        return true;
    };

    httplib::Response res;
    httplib::Error err = httplib::Error::Success;
    const bool ok = m_impl->client->send(req, res, err);
    // Checked before ok, because a receiver returning false also makes send fail; a cancelled
    // transfer is then reported as EAbort, not as a transport error.
    if (aborted)
        throw RemoteError(QStringLiteral("EAbort"),
                          QStringLiteral("Aktarım durduruldu / transfer aborted"));
    if (!ok) {
        const QString detail = QString::fromStdString(httplib::to_string(err));
        // A broken keep-alive connection is not reused: the next call starts afresh.
        m_impl->client->stop();
        throw RemoteError(kTransportError, transportMessage(detail));
    }
    // Prefers the status captured by the handler and falls back to the response object's status.
    if (answer.status == 0)
        answer.status = res.status;
    // Only an announced length is checked: Content-Length 1000 with 800 bytes received throws a
    // truncated-answer error.
    if (streaming && total >= 0 && received != total)
        throw RemoteError(kTransportError,
                          transportMessage(QStringLiteral("eksik yanıt / truncated answer")));
    return answer;
}

// The host and port are split only when they come from the variable; a fixed host is used whole
// after its scheme and trailing slashes are removed.
void pointAt(Connection &connection, const QString &fixedHost, const QString &fixedPort,
             const char *overrideVariable)
{
    QString host = fixedHost.trimmed();
    QString port = fixedPort;
    // A set, non-blank variable replaces the host, and the port goes back to the fixed one unless
    // the address names its own.
    const QByteArray override = qgetenv(overrideVariable).trimmed();
    if (!override.isEmpty()) {
        host = QString::fromUtf8(override);
        port = fixedPort;
    }
    bool tls = false;
    // The scheme alone decides TLS, for fixed and overridden hosts alike; no scheme means plain
    // HTTP.
    if (host.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        tls = true;
        host = host.mid(8);
    } else if (host.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        host = host.mid(7);
    }
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (!override.isEmpty()) {
        // "host:port", "[v6]:port", or a host alone (with the fixed port).
        const int colon = host.lastIndexOf(QLatin1Char(':'));
        const int bracket = host.lastIndexOf(QLatin1Char(']'));
        // The colon must follow the last ']': "[::1]:9000" gives port "9000" and host "::1" after
        // unbracketing, while "[::1]" alone keeps the fixed port.
        if (colon > 0 && colon > bracket) {
            port = host.mid(colon + 1).trimmed();
            host = host.left(colon).trimmed();
        }
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
    }
    // Only sets the parameters; an open connection keeps its old address until it is closed and
    // reopened.
    connection.setParam(QStringLiteral("HostName"), host);
    connection.setParam(QStringLiteral("Port"), port);
    connection.setParam(QStringLiteral("CommunicationProtocol"),
                        tls ? QStringLiteral("https") : QStringLiteral("tcp/ip"));
}

} // namespace kervo
