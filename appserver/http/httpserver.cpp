/*
 * Serves HTTP/1.x, plain or over TLS, with one event-loop thread that owns every connection and a
 * pool of worker threads that run the handler. A connection is accepted into Reading, its bytes go
 * through an HttpRequestParser, and a complete request becomes a Job in the queue under jobMutex;
 * a worker turns it into a Done (head, body or open file range), pushes it under doneMutex and
 * wakes the loop through an eventfd. The loop then writes the answer and returns the connection to
 * Reading, or drains, flushes and closes it. Limits reach the loop through pendingLimits under
 * limitsMutex, the TLS context is swapped under tlsMutex, and the body and answer budgets are
 * touched by the loop thread alone. start must come before any serving, and stop joins the loop
 * and the workers before closing the listening socket, epoll and eventfd.
 */
#include "http/httpserver.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace kervo::appserver {

namespace {

using Clock = std::chrono::steady_clock;

// Size of the stack buffer for each recv or SSL_read; finishWrite also uses it to decide when a
// parser input buffer is worth shrinking.
constexpr size_t kReadChunk = 16 * 1024;
// What one connection reads in one turn of the loop before the others get theirs.
constexpr size_t kReadPerTurn = 256 * 1024;
// A file body is read with pread in pieces of at most this size into out, so a file answer holds
// one piece in memory at a time, whatever the file's length.
constexpr size_t kFileChunk = 64 * 1024;
// After an error answer the rest of the request is read and dropped for this long, so that the
// client sees the answer rather than a reset.
constexpr auto kDrainTime = std::chrono::milliseconds(2000);
// TLS 1.2 suites (OpenSSL names), in the server's order; TLS 1.3 suites are all AEAD.
constexpr const char *kTls12Suites = "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                     "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:"
                                     "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256";
// Kept apart from the TLS 1.2 list because OpenSSL takes the 1.3 suites through a separate call
// (SSL_CTX_set_ciphersuites).
constexpr const char *kTls13Suites =
    "TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256:TLS_AES_128_GCM_SHA256";
// How often the delivery of a connection's answers is looked at (what the kernel still holds).
constexpr auto kDeliveryCheck = std::chrono::milliseconds(250);

// Strips spaces and tabs only, not CR or LF; the result views the caller's text, which must
// outlive it.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// An unknown status still gets a well-formed status line through the generic text, e.g. 302 gives
// "HTTP/1.1 302 Status".
const char *reason(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

// CR, LF and NUL become spaces, so a name or value from a handler cannot end its header line early
// or start a header of its own; the length is kept.
std::string headerSafe(std::string_view v)
{
    std::string out(v);
    for (char &c : out)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return out;
}

// The head of an answer; contentLength of its body.
std::string responseHead(const HttpResponse &res, uint64_t contentLength, bool close,
                         const std::string &extra = {})
{
    // The status line is always HTTP/1.1, and Content-Length is always written from the caller's
    // number, so a HEAD answer can announce a length while no body follows. Order: Content-Type,
    // Content-Length, the response's headers, extra, then Connection: close.
    std::string head = "HTTP/1.1 " + std::to_string(res.status) + " " + reason(res.status) + "\r\n";
    if (!res.contentType.empty())
        head += "Content-Type: " + headerSafe(res.contentType) + "\r\n";
    head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
    for (const auto &[name, value] : res.headers)
        head += headerSafe(name) + ": " + headerSafe(value) + "\r\n";
    head += extra;
    if (close)
        head += "Connection: close\r\n";
    head += "\r\n";
    return head;
}

// A single "bytes=first-last", "bytes=first-" or "bytes=-suffix" within size; nothing for
// anything else (several ranges included: those answer the whole file).
std::optional<std::pair<uint64_t, uint64_t>> singleRange(std::string_view v, uint64_t size)
{
    // Returns (first, length), not (first, last). For size 1000: "bytes=0-499" gives (0, 500),
    // "bytes=500-" gives (500, 500), "bytes=-200" gives (800, 200), "bytes=900-5000" is clamped to
    // (900, 100). An empty file has no range.
    v = trimmed(v);
    if (v.substr(0, 6) != "bytes=" || size == 0)
        return std::nullopt;
    v.remove_prefix(6);
    if (v.find(',') != std::string_view::npos)
        return std::nullopt;
    const size_t dash = v.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view a = trimmed(v.substr(0, dash)), b = trimmed(v.substr(dash + 1));
    auto number = [](std::string_view s, uint64_t &n) {
        // More than 19 digits is refused before parsing; from_chars takes no sign for an unsigned
        // value, reports overflow in ec, and the pointer check rejects anything trailing the
        // digits.
        if (s.empty() || s.size() > 19)
            return false;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    };
    // last starts at the final byte, which is what the open form "first-" keeps.
    uint64_t first = 0, last = size - 1;
    if (a.empty()) {
        uint64_t suffix = 0;
        if (!number(b, suffix) || suffix == 0)
            return std::nullopt;
        // A suffix as long as the file or longer gives the whole file, e.g. "bytes=-2000" on 1000
        // bytes gives (0, 1000).
        first = suffix >= size ? 0 : size - suffix;
    } else {
        if (!number(a, first) || first >= size)
            return std::nullopt;
        if (!b.empty()) {
            if (!number(b, last) || last < first)
                return std::nullopt;
            // A last position past the end is clamped rather than refused.
            last = std::min(last, size - 1);
        }
    }
    return std::make_pair(first, last - first + 1);
}

// inet_ntop writes the textual form used as the per-address key; a family other than IPv4 or IPv6
// leaves the buffer zeroed and gives an empty result.
std::string addressText(const sockaddr_storage &sa)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (sa.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in &>(sa).sin_addr, text, sizeof text);
    else if (sa.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 &>(sa).sin6_addr, text,
                  sizeof text);
    return text;
}

// A server context with the suites and versions this server speaks and the given certificate
// and key; nullptr with the reason in error when they cannot be used.
SSL_CTX *makeTlsContext(const HttpTls &tls, std::string &error)
{
    // Every failure path frees the context before returning; on success the caller owns the
    // returned context.
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) {
        error = "TLS bağlamı kurulamadı";
        return nullptr;
    }
    // TLS 1.2 and 1.3 only. On 1.2 the AEAD suites with forward secrecy (ECDHE with AES-GCM
    // or ChaCha20-Poly1305), for ECDSA and RSA keys alike; no CBC suite (Lucky 13 and its
    // kin), no static RSA key exchange, no DHE (its parameters would be one more thing to
    // get right). In the server's order, strongest first as current guidance has it.
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION |
                                 SSL_OP_CIPHER_SERVER_PREFERENCE);
    if (SSL_CTX_set_cipher_list(ctx, kTls12Suites) != 1 ||
        SSL_CTX_set_ciphersuites(ctx, kTls13Suites) != 1 ||
        SSL_CTX_set1_groups_list(ctx, "X25519:P-256:P-384") != 1) {
        error = "TLS şifre takımları kurulamadı";
        // OpenSSL keeps errors in a per-thread queue that SSL_get_error consults, so stale entries
        // are cleared before the context is dropped.
        ERR_clear_error();
        SSL_CTX_free(ctx);
        return nullptr;
    }
    // The chain file, then the key, then a check that the key matches the certificate; any of the
    // three failing ends the setup.
    if (SSL_CTX_use_certificate_chain_file(ctx, tls.certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, tls.privateKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        char text[256] = {};
        // Only the first queued error is turned into text for error.
        ERR_error_string_n(ERR_get_error(), text, sizeof text);
        error = text;
        ERR_clear_error();
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

} // namespace

// Replaces the value of the first header whose name matches case-insensitively, keeping that
// header's spelling of the name; with no match the pair is appended. Later duplicates of the name
// are left as they are.
void HttpResponse::setHeader(std::string name, std::string value)
{
    for (auto &h : headers)
        if (asciiLowered(h.first) == asciiLowered(name)) {
            h.second = std::move(value);
            return;
        }
    headers.emplace_back(std::move(name), std::move(value));
}

// The loop thread alone touches conns, perAddress and the two buffer budgets; workers share only
// the job and done queues, the handler, errorWriter and logger.
struct HttpServer::Impl
{
    // Read by the loop without a lock; it changes only through applyPendingLimits, on the loop
    // thread while serving or directly from setLimits otherwise.
    HttpLimits limits;
    // Limits given while serving, taken over by the event loop at its next turn.
    std::mutex limitsMutex;
    std::optional<HttpLimits> pendingLimits;
    // Set by start from the open-files limit; connectionCap is the smaller of this and
    // maxConnections.
    int descriptorCap = std::numeric_limits<int>::max(); // what the process may open
    // Replaced while serving by reloadTls (under tlsMutex; the loop reads it under it too).
    std::mutex tlsMutex;
    SSL_CTX *ssl = nullptr;
    std::string tlsError;
    HttpHandler handler;
    HttpErrorWriter errorWriter;
    std::function<void(const HttpRequest &, const HttpResponse &, Clock::duration)> logger;

    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    int boundPort = 0;
    std::thread loop;
    std::vector<std::thread> workers;
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    std::atomic<int> openConnections{0};
    // One relaxed counter per Refusal value, indexed by the enum; Count is its size.
    std::array<std::atomic<std::uint64_t>, size_t(Refusal::Count)> refused{};
    std::atomic<std::uint64_t> accepted{0};
    void count(Refusal cause) { refused[size_t(cause)].fetch_add(1, std::memory_order_relaxed); }
    // Checked in acceptAll against conns.size(); lowering it leaves connections already open in
    // place.
    int connectionCap = 0;

    // Reading: between requests or inside one. Processing: a worker has the request. Writing:
    // the answer goes out. Draining: after a refusal the rest of the request is read and
    // dropped. Flushing: to be closed once the kernel has delivered what it still holds.
    enum class State { Reading, Processing, Writing, Draining, Flushing };
    enum class Close { Graceful, Reset };

    struct Conn
    {
        explicit Conn(const HttpRequestLimits &l)
            : parser(l)
        {
        }
        // Also the tag given to epoll; nextId starts at 1 because 0 marks the listening socket and
        // UINT64_MAX the wake eventfd.
        uint64_t id = 0;
        int fd = -1;
        SSL *ssl = nullptr;
        // Set once close_notify has been sent, so closeConn does not send it a second time.
        bool sslShutDown = false;
        std::string address;
        State state = State::Reading;
        Clock::time_point since; // when it entered its state
        HttpRequestParser parser;
        bool started = false; // a byte of the current request arrived
        // What the parser's body-budget callback charged for this connection; release gives it
        // back to bufferedBodies.
        size_t charged = 0;   // of the buffered-body budget
        bool keepAlive = true;
        // Its meaning follows the state: header, body, idle or drain timeout, or time_point::max()
        // while an answer is written.
        Clock::time_point deadline;
        Clock::time_point received; // when the request was complete
        // The answer being written: its head, then its body, then the rest of a file.
        std::string out;
        std::string body;
        size_t outPos = 0;
        int fileFd = -1;
        uint64_t fileOffset = 0;
        uint64_t fileLeft = 0;
        // Head plus in-memory body only; bytes still to be read from a file are not counted.
        size_t answerBytes = 0; // of the answers' budget
        bool closeAfterWrite = false;
        // Marks the answer in out as a 100 Continue interim answer, after which the connection
        // returns to Reading for the body.
        bool continueAfterWrite = false;
        // Set when SSL_read needs the socket writable (or SSL_write needs it readable);
        // updateEvents adds the other direction to the epoll mask.
        bool readWantsWrite = false;
        bool writeWantsRead = false;
        // Delivery: from sendStart (the first answer the client has not wholly taken) the bytes
        // handed to the socket; sending ends when the kernel holds none of them any more.
        bool sending = false;
        Clock::time_point sendStart;
        // Bytes handed to the socket since sendStart; with unsent() it gives what the client has
        // taken, written minus what the kernel still holds.
        uint64_t written = 0;
        Clock::time_point nextDeliveryCheck;
        // The mask last given to epoll, so setEvents skips a call that would change nothing.
        uint32_t events = 0;
    };
    // Each Conn is held by unique_ptr so its address stays fixed: the parser's budget callback
    // keeps a raw pointer to it until the entry is erased.
    std::unordered_map<uint64_t, std::unique_ptr<Conn>> conns;
    // Open connections per client address text; an entry is erased when its count reaches zero.
    std::unordered_map<std::string, int> perAddress;
    uint64_t nextId = 1;
    size_t bufferedBodies = 0;  // loop thread only
    size_t bufferedAnswers = 0; // loop thread only

    // Carries copies of the address and keep-alive decision so the worker needs nothing from the
    // Conn, which only the loop may touch.
    struct Job
    {
        uint64_t conn;
        HttpRequest req;
        bool keepAlive;
        Clock::time_point received;
        std::string address;
    };
    // A worker's finished answer; fileFd passes to the loop, which closes it if the connection is
    // gone by then.
    struct Done
    {
        uint64_t conn;
        std::string head;
        std::string body;
        int fileFd = -1;
        uint64_t fileOffset = 0;
        uint64_t fileLeft = 0;
        bool close = false;
    };
    std::mutex jobMutex;
    std::condition_variable jobReady;
    std::deque<Job> jobs;
    // Requests in the workers' hands now, per client address (under jobMutex).
    std::unordered_map<std::string, int> inWork;
    std::mutex doneMutex;
    std::deque<Done> done;

    // Frees the current context; each connection's SSL is freed in closeConn, and stop closes
    // every connection before Impl is destroyed.
    ~Impl()
    {
        if (ssl)
            SSL_CTX_free(ssl);
    }

    // New limits reach only connections accepted afterwards through requestLimits; parsers already
    // made keep the limits they were built with.
    void applyPendingLimits()
    {
        std::lock_guard lock(limitsMutex);
        if (!pendingLimits)
            return;
        limits = *pendingLimits;
        pendingLimits.reset();
        connectionCap = std::min(limits.maxConnections, descriptorCap);
    }

    // Raises the eventfd counter so epoll reports it readable; a failed write is ignored since a
    // full counter is already readable.
    void wake()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    // The four parser limits copied from the server limits, taken at accept time for each new
    // connection.
    HttpRequestLimits requestLimits() const
    {
        HttpRequestLimits l;
        l.maxBodyBytes = limits.maxBodyBytes;
        l.maxHeaderBytes = limits.maxHeaderBytes;
        l.maxHeaderLines = limits.maxHeaderLines;
        l.maxTargetBytes = limits.maxTargetBytes;
        return l;
    }

    // --- the event loop

    void setEvents(Conn &c, uint32_t events)
    {
        if (c.events == events)
            return;
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = c.id;
        // A mask of 0 keeps the socket registered; epoll still reports EPOLLERR and EPOLLHUP on
        // it, which run relies on for Processing and Flushing.
        epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &ev);
        c.events = events;
    }

    void updateEvents(Conn &c)
    {
        switch (c.state) {
        case State::Reading:
        case State::Draining:
            setEvents(c, EPOLLIN | (c.readWantsWrite ? EPOLLOUT : 0u));
            break;
        case State::Writing:
            setEvents(c, EPOLLOUT | (c.writeWantsRead ? EPOLLIN : 0u));
            break;
        case State::Processing:
        case State::Flushing:
            // No read or write interest while a worker has the request or while waiting for
            // delivery; only errors and hang-ups reach run.
            setEvents(c, 0);
            break;
        }
    }

    void setState(Conn &c, State s)
    {
        c.state = s;
        // since orders connections by age in makeRoom.
        c.since = Clock::now();
    }

    // Several calls may close and erase the connection (a reset inside writeSome, a refusal),
    // after which the caller's Conn reference is dangling; callers check this before touching it
    // again.
    bool alive(uint64_t id) const { return conns.count(id) != 0; }

    // What the kernel still holds for the client: sent by the server, not yet acknowledged.
    static uint64_t unsent(const Conn &c)
    {
        // SIOCOUTQ gives the bytes in the send queue not yet acknowledged by the peer; a failed
        // call counts as nothing left, i.e. all delivered.
        int n = 0;
        if (::ioctl(c.fd, SIOCOUTQ, &n) != 0 || n < 0)
            return 0;
        return uint64_t(n);
    }

    void release(Conn &c)
    {
        bufferedBodies -= c.charged;
        c.charged = 0;
    }

    void releaseAnswer(Conn &c)
    {
        // Gives the answer's bytes back to the shared budget and closes any file still open for
        // it.
        bufferedAnswers -= c.answerBytes;
        c.answerBytes = 0;
        c.out = std::string();
        c.body = std::string();
        c.outPos = 0;
        if (c.fileFd >= 0) {
            ::close(c.fileFd);
            c.fileFd = -1;
        }
        c.fileLeft = 0;
    }

    // A reset (how == Reset) drops what the kernel still holds for the client at once (as
    // nginx's reset_timedout_connection does); a plain close would leave it to be delivered at
    // the client's pace, as long as the client likes.
    void closeConn(uint64_t id, Close how = Close::Graceful)
    {
        // Order matters: budgets first, then close_notify (only for a graceful close not already
        // shut down), SSL_free, the linger reset, removal from epoll before the descriptor is
        // closed, the per-address count, and last the erase, which destroys the Conn and its
        // parser. c must not be used after this.
        auto it = conns.find(id);
        if (it == conns.end())
            return;
        Conn &c = *it->second;
        release(c);
        releaseAnswer(c);
        if (c.ssl) {
            if (how == Close::Graceful && !c.sslShutDown) {
                ERR_clear_error();
                SSL_shutdown(c.ssl);
            }
            SSL_free(c.ssl);
        }
        if (how == Close::Reset) {
            // Linger on with a zero timeout makes close send RST and discard the send queue.
            const linger reset{1, 0};
            setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
        ::close(c.fd);
        if (auto a = perAddress.find(c.address); a != perAddress.end() && --a->second <= 0)
            perAddress.erase(a);
        conns.erase(it);
        // Published for connectionCount, read by other threads.
        openConnections.store(int(conns.size()), std::memory_order_relaxed);
    }

    // Closes once the kernel has delivered what it holds for the client (a FIN follows it);
    // a client that does not take it at the minimum rate is reset (see expire).
    void closeGracefully(Conn &c)
    {
        // shutdown(SHUT_WR) queues a FIN behind the pending data. With nothing left the connection
        // closes now; otherwise it waits in Flushing and expire checks delivery every
        // kDeliveryCheck, starting the delivery clock here with written set to what is left if no
        // answer was already being timed.
        if (c.ssl && !c.sslShutDown) {
            ERR_clear_error();
            SSL_shutdown(c.ssl);
            c.sslShutDown = true;
        }
        ::shutdown(c.fd, SHUT_WR);
        const uint64_t left = unsent(c);
        if (left == 0) {
            closeConn(c.id);
            return;
        }
        if (!c.sending) {
            c.sending = true;
            c.sendStart = Clock::now();
            c.written = left;
        }
        c.nextDeliveryCheck = Clock::now() + kDeliveryCheck;
        setState(c, State::Flushing);
        updateEvents(c);
    }

    // A refusal written on a socket that is not taken in (plain HTTP only: a TLS client would
    // not understand it before its handshake).
    void refuseAtAccept(int fd, int status)
    {
        // One non-blocking send with no retry: what the socket does not take at once is lost, and
        // the descriptor is closed either way. Retry-After asks the client to wait five seconds.
        if (!ssl) {
            HttpResponse res;
            res.status = status;
            if (errorWriter)
                errorWriter(res);
            res.setHeader("Retry-After", "5");
            const std::string bytes = responseHead(res, res.body.size(), true) + res.body;
            [[maybe_unused]] const ssize_t n =
                ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        ::close(fd);
    }

    // The server is full and a client arrives that holds `held` connections: when it holds
    // fewer than half as many as the addresses holding the most, the oldest idle connection of
    // those (else their oldest slow request, else their slowest reader) gives way, so that a
    // crowd of addresses each holding many connections cannot lock out one that holds few. One
    // of the crowd coming back is refused: the crowd does not churn its own connections. A
    // connection a worker has in hand never gives way.
    bool makeRoom(int held)
    {
        // Example: the fullest address holds 10. A newcomer holding 4 gets room (8 < 10); one
        // holding 5 does not (10 >= 10). Candidates belong to an address holding exactly the most,
        // and the lowest rank wins, the oldest since breaking ties: 0 idle between requests, 1
        // mid-request, 2 draining or flushing, 3 writing or still delivering its last answer.
        int most = 0;
        for (const auto &[address, n] : perAddress)
            most = std::max(most, n);
        if (2 * held >= most)
            return false;
        Conn *victim = nullptr;
        int victimRank = 0;
        for (const auto &[id, c] : conns) {
            int rank;
            switch (c->state) {
            case State::Reading:
                rank = c->sending ? 3 : c->started ? 1 : 0;
                break;
            case State::Draining:
            case State::Flushing:
                rank = 2;
                break;
            case State::Writing:
                rank = 3;
                break;
            default:
                // Processing connections are skipped: a worker holds their request.
                continue;
            }
            if (victim && (rank > victimRank || (rank == victimRank && c->since >= victim->since)))
                continue;
            if (const auto a = perAddress.find(c->address);
                a == perAddress.end() || a->second < most)
                continue;
            victim = c.get();
            victimRank = rank;
        }
        if (!victim)
            return false;
        count(Refusal::Evicted);
        closeConn(victim->id, Close::Reset);
        return true;
    }

    // Accepts until accept4 fails; the listening socket is level-triggered, so anything left is
    // reported again next turn. The per-address limit is checked first (429), then capacity (503
    // unless makeRoom frees a slot); held counts the address's connections before this one.
    void acceptAll()
    {
        for (;;) {
            sockaddr_storage sa{};
            socklen_t len = sizeof sa;
            const int fd = accept4(listenFd, reinterpret_cast<sockaddr *>(&sa), &len,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return; // EAGAIN, or out of descriptors: the next turn tries again
            const std::string address = addressText(sa);
            const auto found = perAddress.find(address);
            const int held = found == perAddress.end() ? 0 : found->second;
            if (held >= limits.maxConnectionsPerAddress) {
                count(Refusal::PerAddress);
                refuseAtAccept(fd, 429);
                continue;
            }
            if (int(conns.size()) >= connectionCap && !makeRoom(held)) {
                count(Refusal::Capacity);
                refuseAtAccept(fd, 503);
                continue;
            }
            accepted.fetch_add(1, std::memory_order_relaxed);
            ++perAddress[address];
            int yes = 1;
            // Answers go out without waiting to coalesce small writes.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            auto c = std::make_unique<Conn>(requestLimits());
            c->id = nextId++;
            c->fd = fd;
            c->address = address;
            c->since = Clock::now();
            c->deadline = c->since + limits.headerTimeout;
            // The callback points into the Conn that owns the parser, so it cannot outlive it.
            c->parser.setBodyBudget([this, conn = c.get()](size_t n) { return charge(*conn, n); });
            if (ssl) {
                {
                    std::lock_guard lock(tlsMutex);
                    // Under tlsMutex because reloadTls may swap and free the context; the new SSL
                    // takes its own reference to it. The handshake then runs inside the first
                    // SSL_read or SSL_write, since the accept state is set.
                    c->ssl = SSL_new(ssl);
                }
                SSL_set_fd(c->ssl, fd);
                SSL_set_accept_state(c->ssl);
                // Partial writes let SSL_write return after part of the data; the moving buffer
                // mode lets a retried write come from a buffer at another address.
                SSL_set_mode(c->ssl,
                             SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
            }
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = c->id;
            c->events = EPOLLIN;
            // Registered without EPOLLET, so unread data keeps being reported; readSome's per-turn
            // cap relies on this.
            epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
            conns.emplace(c->id, std::move(c));
            openConnections.store(int(conns.size()), std::memory_order_relaxed);
        }
    }

    // Reads what the socket has; false when the connection is finished (closed or broken).
    bool readSome(Conn &c, std::string &into, size_t most)
    {
        // Returns true when the socket would block and false on end of stream or error; bytes read
        // before either are already appended. The TLS branch may return on WANT_READ or WANT_WRITE
        // even mid-handshake.
        char buffer[kReadChunk];
        size_t total = 0;
        c.readWantsWrite = false;
        while (total < most) {
            ssize_t n;
            if (c.ssl) {
                ERR_clear_error();
                n = SSL_read(c.ssl, buffer, int(sizeof buffer));
                if (n <= 0) {
                    const int e = SSL_get_error(c.ssl, int(n));
                    if (e == SSL_ERROR_WANT_READ)
                        return true;
                    if (e == SSL_ERROR_WANT_WRITE) {
                        c.readWantsWrite = true;
                        return true;
                    }
                    return false;
                }
            } else {
                n = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (n == 0)
                    return false;
                if (n < 0)
                    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            }
            into.append(buffer, size_t(n));
            total += size_t(n);
        }
        return true;
    }

    // A draining connection only reads and discards until end of stream, then closes gracefully.
    // Otherwise bytes go into the parser; if the client has closed and the connection is still
    // Reading after parsing, it closes. A request completed before the close is still answered,
    // since the state is then Processing.
    void onReadable(Conn &c)
    {
        if (c.state == State::Draining) {
            std::string dropped;
            if (!readSome(c, dropped, kReadPerTurn))
                closeGracefully(c);
            else
                updateEvents(c);
            return;
        }
        std::string &in = c.parser.input();
        const size_t before = in.size();
        const bool open = readSome(c, in, kReadPerTurn);
        // The first byte of a request restarts the header timeout from its arrival rather than
        // from when the connection went idle.
        if (in.size() > before && !c.started) {
            c.started = true;
            c.deadline = Clock::now() + limits.headerTimeout;
        }
        parse(c);
        if (!open && alive(c.id) && c.state == State::Reading) {
            closeGracefully(c);
            return;
        }
        if (alive(c.id))
            updateEvents(c);
    }

    // Answers a request the server refuses, then closes (after reading and dropping the rest).
    void refuse(Conn &c, int status)
    {
        // The body budget is freed first, and input is cleared so pipelined bytes behind the
        // refused request are never parsed.
        release(c);
        HttpResponse res;
        res.status = status;
        if (errorWriter)
            errorWriter(res);
        c.parser.input().clear();
        c.closeAfterWrite = true;
        c.continueAfterWrite = false;
        std::string head = responseHead(res, res.body.size(), true);
        startAnswer(c, std::move(head), std::move(res.body));
    }

    bool charge(Conn &c, size_t bytes)
    {
        // A limit shared by all connections; false makes the parser refuse the request with 503.
        if (bufferedBodies + bytes > limits.maxBufferedBodyBytes)
            return false;
        bufferedBodies += bytes;
        c.charged += bytes;
        return true;
    }

    // Takes in what the parser holds; moves the connection on when a request is complete or
    // refused.
    void parse(Conn &c)
    {
        // Runs while Reading, so a step that moves the connection on ends it. A Head step sets the
        // body deadline: bodyTimeout 10 s, 1,000,000 bytes per second and a length of 5,000,000
        // give 15 s; a chunked body is reckoned at maxBodyBytes, and a rate of 0 counts as 1.
        while (c.state == State::Reading) {
            switch (c.parser.advance()) {
            case HttpRequestParser::Step::NeedMore:
                return;
            case HttpRequestParser::Step::Refused:
                count(Refusal::InvalidRequest);
                refuse(c, c.parser.refusal());
                return;
            case HttpRequestParser::Step::Complete:
                dispatch(c);
                return;
            case HttpRequestParser::Step::Head: {
                const auto length = c.parser.contentLength();
                const size_t expected = length ? *length : limits.maxBodyBytes;
                c.deadline =
                    Clock::now() + limits.bodyTimeout +
                    std::chrono::seconds(expected / std::max<size_t>(1, limits.bodyBytesPerSecond));
                // The interim answer is sent only when no body bytes have arrived yet; a client
                // already sending needs none. The body deadline set above stays while it is
                // written.
                if (c.parser.expectContinue() && c.parser.input().empty()) {
                    c.out = "HTTP/1.1 100 Continue\r\n\r\n";
                    c.outPos = 0;
                    c.continueAfterWrite = true;
                    setState(c, State::Writing);
                    writeSome(c);
                    return;
                }
                // The head is read; loop back to advance into the body.
                break;
            }
            }
        }
    }

    void dispatch(Conn &c)
    {
        c.keepAlive = c.parser.keepAlive();
        HttpRequest req = c.parser.takeRequest();
        req.remoteAddress = c.address;
        c.received = Clock::now();
        bool full;
        {
            std::lock_guard lock(jobMutex);
            // A full queue refuses with 503 and closes; the request's body budget stays charged
            // until its answer arrives in takeDone.
            full = int(jobs.size()) >= limits.maxQueuedRequests;
            if (!full)
                jobs.push_back(Job{c.id, std::move(req), c.keepAlive, c.received, c.address});
        }
        if (full) {
            count(Refusal::QueueFull);
            refuse(c, 503);
            return;
        }
        setState(c, State::Processing);
        // Notified after the lock is released, so the woken worker does not block on it at once.
        jobReady.notify_one();
        updateEvents(c);
    }

    // The answers' budget is full: the connections taking their answers the slowest (over a
    // second at least) are reset until the new answer fits.
    void shedSlowReaders(size_t needed, uint64_t keep)
    {
        // Candidates are writing an in-memory answer and have been sending for at least a second;
        // they are ranked by delivered bytes per second, slowest first. keep excludes the
        // connection whose answer needs the room. Resets run over the separate list, so erasing
        // from conns does not disturb the iteration.
        const auto now = Clock::now();
        std::vector<std::pair<double, uint64_t>> slowest;
        for (const auto &[id, c] : conns) {
            if (id == keep || c->state != State::Writing || c->answerBytes == 0 ||
                now - c->sendStart < std::chrono::seconds(1))
                continue;
            const uint64_t left = unsent(*c);
            const uint64_t delivered = c->written > left ? c->written - left : 0;
            slowest.emplace_back(
                double(delivered) / std::chrono::duration<double>(now - c->sendStart).count(), id);
        }
        std::sort(slowest.begin(), slowest.end());
        for (const auto &[rate, id] : slowest) {
            if (bufferedAnswers + needed <= limits.maxBufferedAnswerBytes)
                break;
            count(Refusal::SlowReader);
            closeConn(id, Close::Reset);
        }
    }

    void startAnswer(Conn &c, std::string head, std::string body, int fileFd = -1,
                     uint64_t fileOffset = 0, uint64_t fileLeft = 0)
    {
        const auto now = Clock::now();
        // A connection still delivering its previous answer keeps its sendStart and written, so
        // the rate covers both answers.
        if (!c.sending) {
            c.sending = true;
            c.sendStart = now;
            c.written = 0;
        }
        c.nextDeliveryCheck = now + kDeliveryCheck;
        c.out = std::move(head);
        c.body = std::move(body);
        c.outPos = 0;
        c.fileFd = fileFd;
        c.fileOffset = fileOffset;
        c.fileLeft = fileLeft;
        c.answerBytes = c.out.size() + c.body.size();
        bufferedAnswers += c.answerBytes;
        setState(c, State::Writing);
        // Writing has no fixed deadline; expire's delivery checks judge the connection by its rate
        // instead.
        c.deadline = Clock::time_point::max(); // the delivery checks watch it
        writeSome(c);
    }

    // Sends out, then body, then the file in kFileChunk pieces, and calls finishWrite once all
    // three are empty.
    void writeSome(Conn &c)
    {
        c.writeWantsRead = false;
        for (;;) {
            if (c.outPos >= c.out.size()) {
                if (!c.body.empty()) {
                    c.out = std::move(c.body);
                    c.body = std::string();
                    c.outPos = 0;
                    continue;
                }
                if (c.fileLeft > 0 && c.fileFd >= 0) {
                    c.out.resize(size_t(std::min<uint64_t>(kFileChunk, c.fileLeft)));
                    const ssize_t n =
                        ::pread(c.fileFd, c.out.data(), c.out.size(), off_t(c.fileOffset));
                    // A read error or a file shorter than announced resets the connection, since
                    // Content-Length already promised more bytes.
                    if (n <= 0) {
                        closeConn(c.id, Close::Reset);
                        return;
                    }
                    c.out.resize(size_t(n));
                    c.outPos = 0;
                    c.fileOffset += uint64_t(n);
                    c.fileLeft -= uint64_t(n);
                    continue;
                }
                finishWrite(c);
                return;
            }
            const char *p = c.out.data() + c.outPos;
            const size_t len = c.out.size() - c.outPos;
            ssize_t n;
            if (c.ssl) {
                ERR_clear_error();
                // The length is capped to fit the int that SSL_write takes.
                n = SSL_write(c.ssl, p, int(std::min<size_t>(len, 1 << 30)));
                if (n <= 0) {
                    const int e = SSL_get_error(c.ssl, int(n));
                    if (e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ) {
                        // The TLS layer may need to read before it can write; the flag adds
                        // EPOLLIN to the mask.
                        c.writeWantsRead = e == SSL_ERROR_WANT_READ;
                        updateEvents(c);
                        return;
                    }
                    closeConn(c.id, Close::Reset);
                    return;
                }
            } else {
                // The head and a body waiting behind it go in one call: one system call and,
                // for a small answer, one packet instead of two.
                const bool withBody = !c.body.empty();
                if (withBody) {
                    iovec parts[2] = {{const_cast<char *>(p), len}, {c.body.data(), c.body.size()}};
                    msghdr message{};
                    message.msg_iov = parts;
                    message.msg_iovlen = 2;
                    n = ::sendmsg(c.fd, &message, MSG_NOSIGNAL);
                } else {
                    n = ::send(c.fd, p, len, MSG_NOSIGNAL);
                }
                if (n < 0) {
                    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                        updateEvents(c);
                        return;
                    }
                    closeConn(c.id, Close::Reset);
                    return;
                }
                // Example: a 200-byte head and 1000-byte body with n = 700 leaves outPos at 500 in
                // the body. With n below the head's length the body keeps waiting and the general
                // step below advances outPos.
                if (withBody && size_t(n) >= len) {
                    // The head is out, and n - len bytes of the body.
                    c.written += uint64_t(n);
                    c.out = std::move(c.body);
                    c.body = std::string();
                    c.outPos = size_t(n) - len;
                    continue;
                }
            }
            c.outPos += size_t(n);
            c.written += uint64_t(n);
        }
    }

    void finishWrite(Conn &c)
    {
        // The answer's memory and file go first; the 100 Continue path then returns to Reading
        // with the body deadline it already has.
        releaseAnswer(c);
        if (c.continueAfterWrite) {
            c.continueAfterWrite = false;
            setState(c, State::Reading);
            updateEvents(c);
            return;
        }
        // sending ends here only if the kernel holds nothing more; otherwise expire finishes the
        // delivery watch.
        if (c.sending && unsent(c) == 0)
            c.sending = false;
        if (c.closeAfterWrite) {
            // The rest of what the client sends is read and dropped for a moment, then the
            // connection closes; a TLS connection closes at once.
            if (c.ssl) {
                closeGracefully(c);
                return;
            }
            ::shutdown(c.fd, SHUT_WR);
            setState(c, State::Draining);
            c.deadline = Clock::now() + kDrainTime;
            updateEvents(c);
            return;
        }
        setState(c, State::Reading);
        // A pipelined request may already be buffered: started then picks the header timeout
        // instead of the idle one, and parse below takes it at once.
        c.started = c.parser.started();
        c.deadline = Clock::now() + (c.started ? limits.headerTimeout : limits.idleTimeout);
        std::string &in = c.parser.input();
        // Example: a buffer grown to 1 MiB by a large body with 300 bytes left is shrunk; one
        // holding 20 KiB of the next request is left.
        if (in.capacity() > 2 * kReadChunk && in.size() < kReadChunk)
            in.shrink_to_fit();
        parse(c);
        if (alive(c.id))
            updateEvents(c);
    }

    void takeDone()
    {
        // The queue is swapped out under the lock so workers are not held while the loop starts
        // answers.
        std::deque<Done> ready;
        {
            std::lock_guard lock(doneMutex);
            ready.swap(done);
        }
        for (Done &d : ready) {
            auto it = conns.find(d.conn);
            if (it == conns.end()) {
                if (d.fileFd >= 0)
                    ::close(d.fileFd);
                continue;
            }
            Conn &c = *it->second;
            // The request is done with, so its body budget returns to the pool.
            release(c);
            const size_t bytes = d.head.size() + d.body.size();
            if (bufferedAnswers + bytes > limits.maxBufferedAnswerBytes)
                shedSlowReaders(bytes, c.id);
            c.closeAfterWrite = d.close;
            startAnswer(c, std::move(d.head), std::move(d.body), d.fileFd, d.fileOffset,
                        d.fileLeft);
        }
    }

    // Too slow: past writeTimeout from the start of its delivery, the client has taken less
    // than minSendBytesPerSecond for every second since.
    bool tooSlow(const Conn &c, uint64_t left, Clock::time_point now) const
    {
        // Example: writeTimeout 10 s and 1000 bytes per second; 15 s after sendStart 5000 bytes
        // are owed, so 4000 delivered is too slow.
        const auto grace = c.sendStart + limits.writeTimeout;
        if (now <= grace)
            return false;
        const double owed = double(limits.minSendBytesPerSecond) *
                            std::chrono::duration<double>(now - grace).count();
        const uint64_t delivered = c.written > left ? c.written - left : 0;
        return double(delivered) < owed;
    }

    void expire()
    {
        // Connections are closed after the scan, since closing erases from conns and would break
        // the iteration.
        const auto now = Clock::now();
        std::vector<std::pair<uint64_t, Close>> closing;
        for (const auto &[id, cp] : conns) {
            Conn &c = *cp;
            if (c.sending && now >= c.nextDeliveryCheck) {
                c.nextDeliveryCheck = now + kDeliveryCheck;
                const uint64_t left = unsent(c);
                // While Writing, an empty send queue may only mean the next piece is not handed
                // over yet, so it does not end delivery.
                if (c.state != State::Writing && left == 0) {
                    // All delivered.
                    c.sending = false;
                    if (c.state == State::Flushing) {
                        closing.emplace_back(id, Close::Graceful);
                        continue;
                    }
                    // The idle timeout restarts when the client has taken its last answer.
                    if (c.state == State::Reading && !c.started)
                        c.deadline = now + limits.idleTimeout;
                } else if (tooSlow(c, left, now)) {
                    count(Refusal::SlowReader);
                    closing.emplace_back(id, Close::Reset);
                    continue;
                }
            }
            switch (c.state) {
            case State::Processing:
            case State::Flushing:
                break;
            case State::Reading:
                // An idle connection still taking its last answer is not idle.
                if (now > c.deadline && (c.started || !c.sending)) {
                    if (c.started)
                        count(Refusal::Timeout);
                    // An idle connection ends quietly and uncounted; one mid-request is counted as
                    // a timeout and reset.
                    closing.emplace_back(id, c.started ? Close::Reset : Close::Graceful);
                }
                break;
            case State::Writing:
                // Reached by a 100 Continue interim answer, which keeps the body deadline;
                // startAnswer sets max() for real answers.
                if (now > c.deadline) {
                    count(Refusal::SlowReader);
                    closing.emplace_back(id, Close::Reset);
                }
                break;
            case State::Draining:
                // Past the drain time closeGracefully sends what remains and waits for its
                // delivery.
                if (now > c.deadline)
                    closing.emplace_back(id, Close::Graceful);
                break;
            }
        }
        for (const auto &[id, how] : closing) {
            auto it = conns.find(id);
            if (it == conns.end())
                continue;
            if (how == Close::Graceful)
                closeGracefully(*it->second);
            else
                closeConn(id, Close::Reset);
        }
    }

    void run()
    {
        epoll_event events[256];
        auto nextExpiry = Clock::now();
        while (!stopping.load()) {
            // The 100 ms timeout lets expire and pending limits run even when no socket is active.
            const int n = epoll_wait(epollFd, events, 256, 100);
            applyPendingLimits();
            for (int i = 0; i < n; ++i) {
                const uint64_t id = events[i].data.u64;
                if (id == 0) {
                    acceptAll();
                    continue;
                }
                if (id == UINT64_MAX) {
                    uint64_t count = 0;
                    // One read resets the eventfd counter, so several wakes are handled by a
                    // single takeDone.
                    [[maybe_unused]] const ssize_t r = ::read(wakeFd, &count, sizeof count);
                    takeDone();
                    continue;
                }
                auto it = conns.find(id);
                if (it == conns.end())
                    continue;
                Conn &c = *it->second;
                const uint32_t ev = events[i].events;
                switch (c.state) {
                case State::Writing:
                    // Both directions lead to the write, as TLS may need the socket readable to go
                    // on writing; the read side does the same below.
                    if (ev & (EPOLLOUT | EPOLLIN | EPOLLERR | EPOLLHUP))
                        writeSome(c);
                    break;
                case State::Reading:
                case State::Draining:
                    if (ev & (EPOLLIN | EPOLLOUT | EPOLLERR | EPOLLHUP))
                        onReadable(c);
                    break;
                case State::Processing:
                case State::Flushing:
                    // Only a broken or finished connection reports here: the client is gone
                    // (a worker's answer for it is dropped).
                    if (ev & (EPOLLERR | EPOLLHUP))
                        closeConn(c.id);
                    break;
                }
            }
            if (Clock::now() >= nextExpiry) {
                expire();
                nextExpiry = Clock::now() + std::chrono::milliseconds(100);
            }
        }
        // Ids are collected first since closeConn erases from conns; each connection closes at
        // once with close_notify but no delivery wait.
        std::vector<uint64_t> all;
        for (const auto &[id, c] : conns)
            all.push_back(id);
        for (uint64_t id : all)
            closeConn(id);
    }

    // --- the workers

    void work()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(jobMutex);
                // A stopping worker returns even with jobs queued; stop clears them anyway.
                jobReady.wait(lock, [this] { return stopping.load() || !jobs.empty(); });
                if (stopping.load())
                    return;
                // The oldest request of the address with the fewest in work: one client that
                // sends many slow requests at once cannot keep everyone else waiting behind them.
                auto pick = jobs.begin();
                int fewest = std::numeric_limits<int>::max();
                // Example: queued jobs from A (2 in work), B (1), then C (0): C is taken at once.
                // Ties keep the earlier, older job, since only a strictly smaller count replaces
                // the pick.
                for (auto it = jobs.begin(); it != jobs.end(); ++it) {
                    const auto w = inWork.find(it->address);
                    const int n = w == inWork.end() ? 0 : w->second;
                    if (n < fewest) {
                        fewest = n;
                        pick = it;
                        if (n == 0)
                            break;
                    }
                }
                job = std::move(*pick);
                jobs.erase(pick);
                ++inWork[job.address];
            }
            HttpResponse res;
            try {
                if (handler)
                    handler(job.req, res);
                else
                    res.status = 404;
            } catch (...) {
                // A throwing handler's partial response is discarded for a fresh 500.
                res = HttpResponse();
                res.status = 500;
            }
            // The error writer fills a body only where the handler gave no body and no file.
            if (res.status >= 400 && res.body.empty() && res.filePath.empty() && errorWriter)
                errorWriter(res);
            Done d;
            d.conn = job.conn;
            d.close = !job.keepAlive;
            if (!res.filePath.empty()) {
                const int fd = ::open(res.filePath.c_str(), O_RDONLY | O_CLOEXEC);
                struct stat st
                {
                };
                // A missing file or one that is not regular, such as a directory, becomes a 404
                // with the error writer's body.
                if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                    if (fd >= 0)
                        ::close(fd);
                    res.filePath.clear();
                    res.status = 404;
                    res.body.clear();
                    if (errorWriter)
                        errorWriter(res);
                    d.head = responseHead(res, res.body.size(), d.close);
                    d.body = std::move(res.body);
                } else {
                    const uint64_t size = uint64_t(st.st_size);
                    uint64_t first = 0, length = size;
                    std::string extra = "Accept-Ranges: bytes\r\n";
                    // Ranges are honoured for GET only; a missing, invalid or multiple range
                    // answers the whole file with the handler's status. Example: first 800, length
                    // 200 of 1000 gives "bytes 800-999/1000".
                    if (job.req.method == "GET" && job.req.hasHeader("range")) {
                        if (const auto r = singleRange(job.req.header("range"), size)) {
                            first = r->first;
                            length = r->second;
                            res.status = 206;
                            extra += "Content-Range: bytes " + std::to_string(first) + "-" +
                                     std::to_string(first + length - 1) + "/" +
                                     std::to_string(size) + "\r\n";
                        }
                    }
                    d.head = responseHead(res, length, d.close, extra);
                    // HEAD gets the head with the file's length, and the descriptor is closed here
                    // since no body follows.
                    if (job.req.method == "HEAD") {
                        ::close(fd);
                    } else {
                        d.fileFd = fd;
                        d.fileOffset = first;
                        d.fileLeft = length;
                    }
                }
            } else {
                d.head = responseHead(res, res.body.size(), d.close);
                if (job.req.method != "HEAD")
                    d.body = std::move(res.body);
            }
            if (logger) {
                // A throwing logger cannot end the worker; the time logged runs from the complete
                // request to the built answer, not its delivery.
                try {
                    logger(job.req, res, Clock::now() - job.received);
                } catch (...) {
                }
            }
            {
                std::lock_guard lock(jobMutex);
                // The per-address count drops before the answer is queued, so the next pick sees
                // this address with one fewer in work.
                if (const auto w = inWork.find(job.address); w != inWork.end() && --w->second <= 0)
                    inWork.erase(w);
            }
            {
                std::lock_guard lock(doneMutex);
                done.push_back(std::move(d));
            }
            // Woken after the push so the loop finds the answer when it reads the eventfd.
            wake();
        }
    }
};

HttpServer::HttpServer(HttpLimits limits, const std::optional<HttpTls> &tls)
    : m_impl(std::make_unique<Impl>())
{
    // Workers and loop are not running yet, so limits are set without the pending path.
    m_impl->limits = limits;
    // OpenSSL writes to the socket without MSG_NOSIGNAL: a client gone mid-answer must not end
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls)
        m_impl->ssl = makeTlsContext(*tls, m_impl->tlsError);
}

bool HttpServer::reloadTls(const HttpTls &tls, std::string &error)
{
    Impl &d = *m_impl;
    // Only a server built with TLS can reload; on any failure the current context stays in use.
    if (!d.ssl) {
        error = "sunucu TLS konuşmuyor";
        return false;
    }
    SSL_CTX *fresh = makeTlsContext(tls, error);
    if (!fresh)
        return false;
    SSL_CTX *old;
    {
        // Connections made from now on take the new context; those open keep theirs (each SSL
        // holds a reference to its context).
        std::lock_guard lock(d.tlsMutex);
        old = d.ssl;
        d.ssl = fresh;
    }
    SSL_CTX_free(old);
    return true;
}

void HttpServer::setLimits(const HttpLimits &limits)
{
    Impl &d = *m_impl;
    {
        std::lock_guard lock(d.limitsMutex);
        d.pendingLimits = limits;
        // The worker count is kept, since the pool's size is fixed when start creates it.
        d.pendingLimits->workers = d.limits.workers;
    }
    // While serving, the loop applies the limits at its next turn; otherwise they apply now.
    if (d.running)
        d.wake();
    else
        d.applyPendingLimits();
}

HttpServer::~HttpServer()
{
    stop();
}

bool HttpServer::isValid() const
{
    // Only a failed TLS setup makes the server invalid.
    return m_impl->tlsError.empty();
}

const std::string &HttpServer::tlsError() const
{
    return m_impl->tlsError;
}

const HttpLimits &HttpServer::limits() const
{
    return m_impl->limits;
}

void HttpServer::setHandler(HttpHandler handler)
{
    m_impl->handler = std::move(handler);
}

void HttpServer::setErrorWriter(HttpErrorWriter writer)
{
    m_impl->errorWriter = std::move(writer);
}

void HttpServer::setLogger(std::function<void(const HttpRequest &, const HttpResponse &,
                                              std::chrono::steady_clock::duration)>
                               logger)
{
    m_impl->logger = std::move(logger);
}

bool HttpServer::start(const std::string &bindAddress, int port)
{
    Impl &d = *m_impl;
    // Refuses a second start, or a server whose TLS setup failed.
    if (d.loop.joinable() || !isValid())
        return false;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    // AI_PASSIVE with no host (an empty bindAddress) gives the wildcard address; AI_NUMERICSERV
    // keeps the port numeric.
    if (getaddrinfo(bindAddress.empty() ? nullptr : bindAddress.c_str(), service.c_str(), &hints,
                    &found) != 0)
        return false;
    int fd = -1;
    // The first address that binds and listens wins; a later one is not tried once fd is valid.
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int yes = 1;
        // SO_REUSEADDR only: a second server must not share the port (SO_REUSEPORT would let
        // the kernel split the connections between them silently).
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0)
        return false;
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
    // Read back from the socket, so port 0 gives the port the kernel chose.
    d.boundPort = ntohs(sa.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 &>(sa).sin6_port
                                                 : reinterpret_cast<sockaddr_in &>(sa).sin_port);

    // As many connections as the process may open, less room for files and the database.
    rlimit rl{};
    // The soft limit is raised to the hard one and read again, in case the raise failed.
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
        getrlimit(RLIMIT_NOFILE, &rl);
    }
    d.descriptorCap = std::numeric_limits<int>::max();
    // 128 descriptors are kept back: a limit of 1024 allows 896 connections, and one of 128 or
    // less allows 16.
    if (rl.rlim_cur != RLIM_INFINITY)
        d.descriptorCap = int(std::min<rlim_t>(rlim_t(std::numeric_limits<int>::max()),
                                               rl.rlim_cur > 128 ? rl.rlim_cur - 128 : 16));
    d.connectionCap = std::min(d.limits.maxConnections, d.descriptorCap);

    d.listenFd = fd;
    d.epollFd = epoll_create1(EPOLL_CLOEXEC);
    d.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0;
    // Tag 0 and UINT64_MAX are how run tells the listening socket and the eventfd from connection
    // ids.
    epoll_ctl(d.epollFd, EPOLL_CTL_ADD, d.listenFd, &ev);
    ev.data.u64 = UINT64_MAX;
    epoll_ctl(d.epollFd, EPOLL_CTL_ADD, d.wakeFd, &ev);

    d.stopping = false;
    d.running = true;
    // At least one worker; the lambdas hold d by reference, which stays valid because the
    // destructor calls stop before Impl goes.
    for (int i = 0; i < std::max(1, d.limits.workers); ++i)
        d.workers.emplace_back([&d] { d.work(); });
    d.loop = std::thread([&d] { d.run(); });
    return true;
}

int HttpServer::port() const
{
    return m_impl->boundPort;
}

bool HttpServer::isRunning() const
{
    return m_impl->running.load();
}

void HttpServer::stop()
{
    Impl &d = *m_impl;
    if (!d.loop.joinable())
        return;
    // The loop is woken to see stopping, queued jobs are dropped, and idle workers are released.
    // The loop is joined first, closing every connection, then the workers, any of which may still
    // finish a job and push a Done.
    d.stopping = true;
    d.wake();
    {
        std::lock_guard lock(d.jobMutex);
        d.jobs.clear();
    }
    d.jobReady.notify_all();
    d.loop.join();
    for (std::thread &t : d.workers)
        t.join();
    d.workers.clear();
    {
        std::lock_guard lock(d.doneMutex);
        // Answers never taken by the loop still own their file descriptors.
        for (auto &x : d.done)
            if (x.fileFd >= 0)
                ::close(x.fileFd);
        d.done.clear();
    }
    ::close(d.listenFd);
    ::close(d.epollFd);
    ::close(d.wakeFd);
    d.listenFd = d.epollFd = d.wakeFd = -1;
    d.bufferedBodies = 0;
    d.running = false;
}

int HttpServer::connectionCount() const
{
    return m_impl->openConnections.load(std::memory_order_relaxed);
}

const char *HttpServer::refusalName(Refusal cause)
{
    // Count and any value outside the enum give "other".
    switch (cause) {
    case Refusal::PerAddress:
        return "per_address";
    case Refusal::Capacity:
        return "capacity";
    case Refusal::Evicted:
        return "evicted";
    case Refusal::QueueFull:
        return "queue_full";
    case Refusal::InvalidRequest:
        return "invalid_request";
    case Refusal::Timeout:
        return "timeout";
    case Refusal::SlowReader:
        return "slow_reader";
    case Refusal::Count:
        break;
    }
    return "other";
}

std::uint64_t HttpServer::refusals(Refusal cause) const
{
    // Relaxed loads: each counter is exact on its own, but several read together need not be from
    // the same moment.
    return m_impl->refused[size_t(cause)].load(std::memory_order_relaxed);
}

std::uint64_t HttpServer::acceptedConnections() const
{
    return m_impl->accepted.load(std::memory_order_relaxed);
}

} // namespace kervo::appserver
