#pragma once

#include "http/httpserver.h"
#include "http/metrics.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kervo::appserver {

class Database;
class MethodRegistry;

// Answers the requests under one path of its own (the administration console) on a database
// connection of the endpoint's pool.
using PathHandler = std::function<void(const HttpRequest &, HttpResponse &, Database &)>;

// The certificate (PEM, the server's first, then any intermediate ones) and private key (PEM) of
// an endpoint that speaks TLS.
struct TlsFiles
{
    std::string certificate;
    std::string privateKey;
};

// The HTTP face of the server: POST /datasnap/rest/TServerMethods1/{Method} with
// {"_parameters": [...]}, checked against the method catalogue and answered by the registry's
// handlers (see protocol.md). Requests are read by one event loop (HttpServer, with the limits
// given) and served on a fixed pool of workers; a request takes a connection to databasePath (an
// SQLite file or a PostgreSQL address) from the endpoint's pool when it first needs one and gives
// it back when it is answered. The registry must outlive the endpoint and not change while it
// serves. With TLS files it speaks HTTPS (OpenSSL), else plain HTTP (loopback: the demo and the
// tests).
//
// GET /saglik answers 200 while the process serves (a liveness check) and GET /hazir 200 when the
// database answers as well, else 503 (a readiness check: HAProxy, systemd, the package's test).
class HttpEndpoint
{
public:
    HttpEndpoint(std::string databasePath, const MethodRegistry &registry,
                 const std::optional<TlsFiles> &tls = std::nullopt,
                 const HttpLimits &limits = HttpLimits());
    ~HttpEndpoint();
    HttpEndpoint(const HttpEndpoint &) = delete;
    HttpEndpoint &operator=(const HttpEndpoint &) = delete;

    // False when the TLS certificate or key could not be read or do not belong together.
    bool isValid() const;
    // Binds and starts serving in the background; port 0 picks a free port. False when the
    // address cannot be bound, the endpoint is not valid, or it serves already.
    bool start(const std::string &bindAddress, int port);
    // The most database connections the endpoint keeps open (8 on PostgreSQL, one per worker
    // thread on SQLite by default); a request waits for one when all are taken. Call before start.
    void setPoolSize(size_t connections);
    // The bound port (0 before start).
    int port() const;
    bool isRunning() const;
    // Stops serving: open connections close, a statement running now is ended, the threads are
    // joined and the pooled database connections closed (well within a second).
    void stop();
    // One line per call on stderr (method, status, milliseconds); on by default.
    void setLogging(bool enabled);
    // Which calls get their line: every one (Info, the default), those answered 4xx or 5xx
    // (Warn), those answered 5xx (Error). May change while serving.
    enum class LogLevel { Error, Warn, Info };
    void setLogLevel(LogLevel level);
    // The form of a call's line: a JSON object (JSON lines, the default) or logfmt's key=value
    // pairs. Each holds the time (UTC), the level, the request id (echoed to the client in
    // X-Request-Id: its own when it sent a plain one, else one made here), the client's address,
    // the method, the status, the milliseconds, and the caller's user name and customer when
    // known; never a password, token or hash.
    enum class LogFormat { Json, Logfmt };
    void setLogFormat(LogFormat format);
    // New TLS certificate and key for connections made from now on; false with the reason (the
    // old ones kept) when they cannot be used. May be called while serving.
    bool reloadTls(const TlsFiles &tls, std::string &error);
    // New limits of the HTTP layer (the number of workers stays); may be called while serving.
    void setLimits(const HttpLimits &limits);
    // The time one call may take in the database (15 s unless set); a call over it answers 503
    // with class EKervoZamanAsimi and changes nothing.
    void setCallTimeLimit(std::chrono::milliseconds limit);
    // How often the write-ahead log is checkpointed and truncated, the pooled database
    // connections closed when none was used since the last time, and free memory given back
    // (ten seconds unless set; call before start).
    void setMaintenanceInterval(std::chrono::milliseconds interval);
    // Database connections the server holds open now (in use or pooled).
    int databaseConnectionCount() const;
    // Connections open now.
    int connectionCount() const;
    // Also answers GET urlPath with the file's bytes (read on each request, Content-Length set;
    // 404 while the file is missing; a single byte range is honoured): the release download.
    // Call before start.
    void addStaticFile(const std::string &urlPath, const std::string &filePath);
    // Every request whose path begins with prefix ("/yonetim/") goes to handler, with a pooled
    // database connection, under the same time limit as a remote call; an exception it lets out
    // answers 500 and is logged. Call before start.
    void addPathHandler(const std::string &prefix, PathHandler handler);

    // Also serves GET /metrics (Prometheus text), /saglik and /hazir on an address of its own
    // (keep it on loopback or a management network); port 0 picks a free port. Call after
    // start; false when the address cannot be bound.
    bool startMetrics(const std::string &bindAddress, int port);
    int metricsPort() const;
    // The text of /metrics as it would answer now.
    std::string metricsText();
    // More of /metrics: source appends its families (MetricsText) when /metrics is asked for,
    // on the metrics listener's thread with no database connection of the endpoint's. The
    // import's results come in this way. Call before start.
    void addMetricsSource(std::function<void(MetricsText &)> source);

    // Largest request body accepted; larger ones answer 413.
    static constexpr size_t kMaxBodyBytes = 8u * 1024u * 1024u;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kervo::appserver
