#pragma once

#include "http/httprequestparser.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kervo::appserver {

// How much a client may ask of the server, and for how long. A slow or idle client holds a
// socket, never a worker: requests are read whole (headers and body) by one event loop and only
// then handed to a worker.
struct HttpLimits
{
    size_t maxBodyBytes = 8u * 1024u * 1024u; // after de-chunking; compressed bodies are refused
    size_t maxHeaderBytes = 64u * 1024u;      // request line, header lines and chunk trailers
    int maxHeaderLines = 200;
    size_t maxTargetBytes = 8192;
    // From a request's first byte (or the connection's start) to the end of its headers.
    std::chrono::milliseconds headerTimeout{10000};
    // A keep-alive connection without a request (once its answers are delivered).
    std::chrono::milliseconds idleTimeout{15000};
    // The body after the headers: this much, plus a second per bodyBytesPerSecond of it.
    std::chrono::milliseconds bodyTimeout{10000};
    size_t bodyBytesPerSecond = 64u * 1024u;
    // Answers must be taken at a minimum rate: from the start of an answer (or of the first of
    // several the client has not taken yet) the client gets writeTimeout, then must have taken
    // minSendBytesPerSecond for every second past it, counting what the kernel still holds for
    // it. A slower client is reset, so that those bytes go too.
    std::chrono::milliseconds writeTimeout{30000};
    size_t minSendBytesPerSecond = 4096;
    // Answers being written, all connections together; beyond it the slowest readers are reset.
    size_t maxBufferedAnswerBytes = 256u * 1024u * 1024u;
    // Bodies being read, all connections together; beyond it a request answers 503.
    size_t maxBufferedBodyBytes = 64u * 1024u * 1024u;
    int workers = 8;
    // Lowered to what the process may open. When it is reached, a newcomer from an address that
    // holds fewer than half as many connections as the address holding the most takes the place
    // of that address's oldest idle (or slowest) connection; otherwise it is refused (503).
    int maxConnections = 4000;
    int maxConnectionsPerAddress = 64;
    int maxQueuedRequests = 512; // complete requests waiting for a worker
};

struct HttpResponse
{
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Answers the bytes of this file instead of body (read as the client takes them); a single
    // "Range: bytes=" of a GET is honoured on it (206), several ranges answer the whole file.
    std::string filePath;
    void setHeader(std::string name, std::string value);
};

using HttpHandler = std::function<void(const HttpRequest &, HttpResponse &)>;
// Answers a request the server refuses by itself (status set, body empty).
using HttpErrorWriter = std::function<void(HttpResponse &)>;

// TLS material: PEM certificate chain (the server's first) and PEM private key.
struct HttpTls
{
    std::string certificate;
    std::string privateKey;
};

// A small HTTP/1.1 server: one event-loop thread owns every socket (accepting, reading requests,
// writing answers), a fixed pool of workers runs the handler on complete requests. Requests are
// read by HttpRequestParser (strict: see there); keep-alive and pipelined requests are served in
// order; "Transfer-Encoding: chunked" bodies are de-chunked and counted against the limit;
// "Range" is not applied (the handler may honour it on its own answers). Over TLS: 1.2 with AEAD
// suites and forward secrecy only, and 1.3; the server's order of suites.
class HttpServer
{
public:
    explicit HttpServer(HttpLimits limits = {}, const std::optional<HttpTls> &tls = std::nullopt);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // False when TLS was asked for and its files could not be used.
    bool isValid() const;
    // New certificate and key for the connections made from now on (open ones keep theirs);
    // false with the reason, the old ones kept, when they cannot be used or the server speaks
    // no TLS.
    bool reloadTls(const HttpTls &tls, std::string &error);
    // New limits, taken over by the event loop at its next turn (the number of workers stays as
    // it was started with); a connection open now keeps the request limits it was made with.
    void setLimits(const HttpLimits &limits);
    const std::string &tlsError() const;
    const HttpLimits &limits() const;

    // Every request goes to handler; the server's own refusals (400, 408, 413, 415, 429, 431,
    // 503...) go through errorWriter for their body. Set before start.
    void setHandler(HttpHandler handler);
    void setErrorWriter(HttpErrorWriter writer);
    // Called on the worker after each answer is made (for the log line).
    void setLogger(std::function<void(const HttpRequest &, const HttpResponse &,
                                      std::chrono::steady_clock::duration)>
                       logger);

    // Binds (port 0: any free port) and serves in the background. False when the address
    // cannot be bound or the server is not valid or serves already.
    bool start(const std::string &bindAddress, int port);
    int port() const;
    bool isRunning() const;
    // Stops accepting, closes every connection, waits for the workers to finish what they run.
    void stop();

    // Connections open now (for tests and the load bench).
    int connectionCount() const;

    // Why the server turned a client away or cut it off, for the metrics.
    enum class Refusal {
        PerAddress,     // 429 at accept: the address holds its most connections
        Capacity,       // 503 at accept: the process holds its most connections
        Evicted,        // closed to make room for an address that holds few
        QueueFull,      // 503: too many complete requests wait for a worker
        InvalidRequest, // the request parser's refusals (400, 413, 415, 431, 501, 505...)
        Timeout,        // headers or body not in time
        SlowReader,     // an answer not taken at the minimum rate, or beyond the answers' budget
        Count
    };
    static const char *refusalName(Refusal cause);
    std::uint64_t refusals(Refusal cause) const;
    // Connections taken in since the start.
    std::uint64_t acceptedConnections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kervo::appserver
