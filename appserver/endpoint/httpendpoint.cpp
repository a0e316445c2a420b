#include "endpoint/httpendpoint.h"

#include "calls/access.h"
#include "calls/audit.h"
#include "calls/calldecoder.h"
#include "calls/heavycalls.h"
#include "calls/methodregistry.h"
#include "calls/servertime.h"
#include "calls/session.h"
#include "http/httpserver.h"
#include "mail/mailqueue.h"
#include "storage/calldeadline.h"
#include "storage/database.h"
#include "storage/postgresstorage.h"

#include <QByteArray>
#include <QDateTime>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>

namespace kervo::appserver {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *kJsonType = "application/json; charset=utf-8";
// Connections each instance keeps to a PostgreSQL server (whose own limit is shared by every
// instance); on SQLite each worker may have one.
constexpr size_t kPostgresPoolSize = 8;
// How long a request waits for a pooled connection before it fails.
constexpr auto kPoolWait = std::chrono::seconds(30);
constexpr std::string_view kRestPrefix = "/datasnap/rest/";

std::string dumpJson(const nlohmann::ordered_json &j)
{
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void answerError(HttpResponse &res, int status, const std::string &className,
                 const std::string &message)
{
    res.status = status;
    res.contentType = kJsonType;
    res.body = dumpJson({{"error", message}, {"class", className}});
}

// What went wrong inside the server stays in its log; the caller learns only that it did.
void answerInternalError(HttpResponse &res, const char *method, const std::string &detail)
{
    std::fprintf(stderr, "kervo-appserver: %s: %s\n", method, detail.c_str());
    answerError(res, 500, "Exception",
                "Sunucuda bir hata oluştu; ayrıntısı sunucu günlüğünde / internal server error");
}

bool hasCallback(const MethodDef &def)
{
    return std::any_of(def.params.begin(), def.params.end(),
                       [](const ParamDef &p) { return p.kind == ParamKind::Callback; });
}

// The name and password of an "Authorization: Basic" header (UTF-8, split at the first colon);
// nothing for another scheme or a malformed value.
std::optional<Credentials> basicCredentials(const std::string &header)
{
    constexpr std::string_view kScheme = "Basic ";
    if (header.size() <= kScheme.size() ||
        !std::equal(kScheme.begin(), kScheme.end(), header.begin(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return std::nullopt;
    const QByteArray decoded = QByteArray::fromBase64(
        QByteArray::fromStdString(header.substr(kScheme.size())),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype colon = decoded.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    return Credentials{QString::fromUtf8(decoded.left(colon)),
                       QString::fromUtf8(decoded.mid(colon + 1))};
}

// The token of an "Authorization: Bearer" header; empty for none.
std::string bearerToken(const std::string &header)
{
    constexpr std::string_view kScheme = "Bearer ";
    if (header.size() <= kScheme.size() ||
        !std::equal(kScheme.begin(), kScheme.end(), header.begin(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return {};
    return header.substr(kScheme.size());
}

bool computerRegistered(Database &db, const QString &computerId)
{
    Statement st = db.prepare("SELECT 1 FROM bilgisayarlar WHERE BILGISAYARID = ?");
    st.bind(1, computerId.trimmed());
    return st.step();
}

std::string defaultMessage(int status)
{
    switch (status) {
    case 400:
        return "Hatalı istek / bad request";
    case 404:
        return "Bilinmeyen adres / not found";
    case 405:
        return "Yöntem desteklenmiyor / method not allowed";
    case 413:
        return "İstek gövdesi çok büyük (en çok 8 MiB) / request body too large";
    case 408:
        return "İstek zamanında tamamlanmadı / request timeout";
    case 414:
        return "Adres çok uzun / URI too long";
    case 415:
        return "Sıkıştırılmış istek gövdesi kabul edilmiyor / content encoding not accepted";
    case 429:
        return "Bu adresten çok fazla bağlantı var / too many connections from this address";
    case 431:
        return "İstek başlıkları çok büyük / request header fields too large";
    case 501:
        return "Desteklenmeyen aktarım / not implemented";
    case 503:
        return "Sunucu şu an meşgul; biraz sonra yeniden deneyin / service unavailable";
    case 505:
        return "HTTP sürümü desteklenmiyor / HTTP version not supported";
    default:
        return "HTTP " + std::to_string(status);
    }
}

std::string errorClass(int status)
{
    switch (status) {
    case 413:
        return "EPayloadTooLarge";
    case 503:
        return "EServerBusy";
    default:
        return "EHTTPError";
    }
}

// What the log line of the call a worker serves names besides the request: who called, for
// which customer. Set while the call is handled, read by the logger on the same thread.
struct CallNote
{
    std::string user;
    qint32 customer = 0;
};
thread_local CallNote t_note;

// A request id the client sent that may be echoed and logged as it is: 1 to 64 letters, digits,
// '-', '_' or '.'.
bool plainRequestId(const std::string &id)
{
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.';
    });
}

// A new request id: this process's random prefix and a running number.
std::string newRequestId()
{
    static const std::string prefix = [] {
        std::random_device random;
        char text[16];
        std::snprintf(text, sizeof text, "%08x", unsigned(random()));
        return std::string(text);
    }();
    static std::atomic<std::uint64_t> next{1};
    char text[40];
    std::snprintf(text, sizeof text, "%s-%08llx", prefix.c_str(),
                  static_cast<unsigned long long>(next.fetch_add(1, std::memory_order_relaxed)));
    return text;
}

// A logfmt value: as it is when plain, else quoted with '"' and '\\' escaped (control
// characters dropped).
std::string logfmtValue(const std::string &value)
{
    const bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
        return c > ' ' && c != '"' && c != '=' && c != '\\' && c != 0x7f;
    });
    if (plain)
        return value;
    std::string out = "\"";
    for (char c : value) {
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f)
            continue;
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

} // namespace

struct HttpEndpoint::Impl
{
    std::string databasePath;
    const MethodRegistry &registry;
    HttpServer server;
    std::atomic<bool> logging{true};
    std::atomic<int> logLevel{int(LogLevel::Info)};
    std::atomic<int> logFormat{int(LogFormat::Json)};
    void writeLogLine(const HttpRequest &req, const HttpResponse &res, double ms);
    std::atomic<bool> stopping{false};
    std::chrono::milliseconds callTimeLimit{15000};
    std::unordered_map<std::string, std::string> staticFiles;
    std::vector<std::pair<std::string, PathHandler>> pathHandlers;
    // The one sender of the mails clients ask for, while serving.
    MailQueue mails;
    // The large searches each account runs now.
    HeavyCallGate heavyCalls;
    // Counts for /metrics, and the listener that answers it.
    CallMetrics calls;
    std::unique_ptr<HttpServer> metricsServer;
    std::vector<std::function<void(MetricsText &)>> metricsSources;

    // Now and then, while serving: the write-ahead log folded into the database and cut back to
    // nothing (SQLite only resets it, so one busy hour would leave it at its largest for good),
    // the pooled database connections closed when none was taken since the last round (each
    // holds a page cache and its prepared statements, a few megabytes with SQLite and a server
    // process with PostgreSQL), and the memory the workers' allocator holds free given back to
    // the system. Every ten seconds: a soak with eight writing clients grew the log to 81 MB
    // within one minute.
    std::thread maintenance;
    std::mutex maintenanceMutex;
    std::condition_variable maintenanceWake;
    std::chrono::milliseconds maintenanceInterval{10000};
    void maintain()
    {
        std::unique_lock lock(maintenanceMutex);
        while (!maintenanceWake.wait_for(lock, maintenanceInterval,
                                         [this] { return stopping.load(); })) {
            lock.unlock();
            try {
                if (!isPostgresLocation(databasePath)) {
                    Database db(databasePath);
                    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
                }
            } catch (const std::exception &e) {
                std::fprintf(stderr, "kervo-appserver: bakım: %s\n", e.what());
            }
            closeIdleConnectionsWhenQuiet();
            malloc_trim(0);
            lock.lock();
        }
    }

    // The pool of database connections, each with the session token query prepared on it. A
    // request takes one when it first needs the database and gives it back when it is answered.
    struct Connection
    {
        std::unique_ptr<Database> db;
        std::unique_ptr<TokenLookup> tokens;
    };
    size_t poolSize = 0;
    std::mutex poolMutex;
    std::condition_variable poolFreed;
    std::vector<std::unique_ptr<Connection>> idle;
    size_t open = 0;                    // connections in the pool, idle or taken
    std::uint64_t taken = 0;            // connections handed out so far
    std::uint64_t takenAtLastRound = 0; // ... at the maintenance's last round

    void closeIdleConnectionsWhenQuiet()
    {
        std::vector<std::unique_ptr<Connection>> closing;
        {
            std::lock_guard lock(poolMutex);
            if (taken == takenAtLastRound) {
                closing.swap(idle);
                open -= closing.size();
            }
            takenAtLastRound = taken;
        }
        poolFreed.notify_all();
        // closed here, outside the lock, as closing goes out of scope
    }

    Impl(std::string path, const MethodRegistry &r, const std::optional<TlsFiles> &tls,
         const HttpLimits &limits)
        : databasePath(std::move(path))
        , registry(r)
        , server(limits, tls ? std::optional<HttpTls>(HttpTls{tls->certificate, tls->privateKey})
                             : std::nullopt)
        , mails(databasePath, storedMailSender())
        , poolSize(isPostgresLocation(databasePath) ? kPostgresPoolSize
                                                    : size_t(std::max(1, limits.workers)))
    {
    }

    std::unique_ptr<Connection> acquire()
    {
        std::unique_lock lock(poolMutex);
        const auto deadline = Clock::now() + kPoolWait;
        ++taken;
        for (;;) {
            if (!idle.empty()) {
                auto c = std::move(idle.back());
                idle.pop_back();
                return c;
            }
            if (open < poolSize) {
                ++open;
                lock.unlock();
                // Opening may take a moment (and may throw); other threads need not wait for it.
                try {
                    auto c = std::make_unique<Connection>();
                    c->db = std::make_unique<Database>(databasePath);
                    return c;
                } catch (...) {
                    lock.lock();
                    --open;
                    poolFreed.notify_one();
                    throw;
                }
            }
            if (poolFreed.wait_until(lock, deadline) == std::cv_status::timeout)
                throw DatabaseError("veritabanı bağlantılarının hepsi meşgul / all database "
                                    "connections are busy");
        }
    }
    void release(std::unique_ptr<Connection> c)
    {
        const bool keep = c->db->usable();
        std::unique_ptr<Connection> dropped;
        {
            std::lock_guard lock(poolMutex);
            if (keep)
                idle.push_back(std::move(c));
            else {
                dropped = std::move(c);
                --open;
            }
        }
        poolFreed.notify_one();
    }

    class RequestConnection;
    // The request the current thread serves, which holds its connection once taken.
    static thread_local RequestConnection *t_request;

    Connection &connection();
    Database &database() { return *connection().db; }
    TokenLookup &tokens()
    {
        Connection &c = connection();
        if (!c.tokens)
            c.tokens = std::make_unique<TokenLookup>(*c.db);
        return *c.tokens;
    }

    // Holds a pooled connection for the request on the current thread, taken on first use.
    class RequestConnection
    {
    public:
        explicit RequestConnection(Impl &impl)
            : m_impl(impl)
        {
            t_request = this;
        }
        ~RequestConnection()
        {
            t_request = nullptr;
            if (m_taken)
                m_impl.release(std::move(m_taken));
        }
        RequestConnection(const RequestConnection &) = delete;
        RequestConnection &operator=(const RequestConnection &) = delete;
        Connection &connection()
        {
            if (!m_taken)
                m_taken = m_impl.acquire();
            return *m_taken;
        }
        Impl &impl() const { return m_impl; }

    private:
        Impl &m_impl;
        std::unique_ptr<Connection> m_taken;
    };

    void serve(const HttpRequest &req, HttpResponse &res);
    bool serveHealth(const HttpRequest &req, HttpResponse &res);
    bool databaseAnswers();
    // The name a call is counted under: its method's, or what else it asked for.
    std::string callName(const HttpRequest &req) const;
    void writeMetrics(MetricsText &out);
    void handle(const HttpRequest &req, const std::string &className, const std::string &methodName,
                HttpResponse &res);
    void call(const MethodDef &def, const MethodHandler &handler, const AccessRule &rule,
              const nlohmann::ordered_json &params, const CallContext &context, qint32 customer,
              HttpResponse &res);
};

// Whether the database answers now: a pooled connection and a statement on it.
bool HttpEndpoint::Impl::databaseAnswers()
{
    const CallDeadline deadline(std::chrono::milliseconds(5000), &stopping);
    try {
        RequestConnection db(*this);
        return database().scalarInt("SELECT 1").value_or(0) == 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kervo-appserver: hazir: %s\n", e.what());
        return false;
    }
}

bool HttpEndpoint::Impl::serveHealth(const HttpRequest &req, HttpResponse &res)
{
    if (req.path != "/saglik" && req.path != "/hazir")
        return false;
    if (req.method != "GET" && req.method != "HEAD") {
        answerError(res, 405, "EHTTPError", defaultMessage(405));
        return true;
    }
    const bool ready = req.path == "/saglik" || (!stopping && databaseAnswers());
    res.status = ready ? 200 : 503;
    res.contentType = "text/plain; charset=utf-8";
    res.body = ready ? "ok\n" : "veritabanı yanıt vermiyor / database not answering\n";
    res.setHeader("Cache-Control", "no-store");
    return true;
}

void HttpEndpoint::Impl::serve(const HttpRequest &req, HttpResponse &res)
{
    t_note = CallNote();
    const std::string sent = req.header("x-request-id");
    const std::string requestId = plainRequestId(sent) ? sent : newRequestId();
    res.setHeader("X-Request-Id", requestId);
    if (serveHealth(req, res))
        return;
    if (req.method == "GET" || req.method == "HEAD") {
        if (const auto it = staticFiles.find(req.path); it != staticFiles.end()) {
            res.contentType = "application/octet-stream";
            res.filePath = it->second;
            return;
        }
    }
    for (const auto &[prefix, handler] : pathHandlers) {
        if (req.path.compare(0, prefix.size(), prefix) != 0)
            continue;
        const CallDeadline deadline(callTimeLimit, &stopping);
        try {
            RequestConnection db(*this);
            handler(req, res, database());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "kervo-appserver: %s: %s: %s\n", prefix.c_str(), requestId.c_str(),
                         e.what());
            // What the handler had put in the answer goes; the request's id stays, so that the
            // failure can be found in the log.
            res = HttpResponse();
            res.setHeader("X-Request-Id", requestId);
            res.status = 500;
            res.contentType = "text/plain; charset=utf-8";
            res.body = "Sunucuda bir hata oluştu; ayrıntısı sunucu günlüğünde.";
        }
        return;
    }
    if (req.path.compare(0, kRestPrefix.size(), kRestPrefix) == 0) {
        const std::string rest = req.path.substr(kRestPrefix.size());
        const size_t slash = rest.find('/');
        if (slash != std::string::npos && slash > 0 && slash + 1 < rest.size() &&
            rest.find('/', slash + 1) == std::string::npos) {
            if (req.method != "POST") {
                answerError(res, 405, "EHTTPError", defaultMessage(405));
                return;
            }
            // The remote-method answers are whole JSON documents: a "Range" header is not
            // applied to them.
            const CallDeadline deadline(callTimeLimit, &stopping);
            try {
                // A pooled database connection, taken when the call first needs one and given
                // back when it is answered.
                RequestConnection db(*this);
                handle(req, rest.substr(0, slash), rest.substr(slash + 1), res);
            } catch (const CallTimeExceeded &) {
                answerError(res, 503, "EKervoZamanAsimi",
                            "İstek zaman sınırını aştı; aramayı daraltıp yeniden deneyin / the "
                            "request took too long");
            } catch (const DatabaseError &e) {
                answerInternalError(res, "istek", e.what());
            } catch (const std::exception &e) {
                answerError(res, 500, "Exception", e.what());
            } catch (...) {
                answerInternalError(res, "istek", "bilinmeyen hata");
            }
            return;
        }
    }
    answerError(res, 404, "EHTTPError", defaultMessage(404));
}

void HttpEndpoint::Impl::handle(const HttpRequest &req, const std::string &className,
                                const std::string &methodName, HttpResponse &res)
{
    if (className != kServerClass) {
        answerError(res, 404, "EDSServerMethodNotFound",
                    "Sunucu sınıfı bulunamadı / server class not found: " + className);
        return;
    }
    const MethodDef *def = findMethod(methodName);
    if (!def) {
        answerError(res, 404, "EDSServerMethodNotFound",
                    "Sunucu yöntemi bulunamadı / server method not found: " + methodName);
        return;
    }
    if (hasCallback(*def)) {
        answerError(res, 501, "ENotSupported",
                    "Geri çağırma parametresi bu bağlantıda taşınmıyor / callback parameters "
                    "are not supported: " +
                        methodName);
        return;
    }

    // The body to the method's parameters, checked for their kinds and bounds before anything
    // is looked up: a text of a megabyte or a price of 1e300 is refused here rather than
    // half-way through the work.
    DecodedCall decoded = decodeCall(*def, req.body);
    if (decoded.status != 0) {
        answerError(res, decoded.status, decoded.className, decoded.message);
        return;
    }
    const nlohmann::ordered_json &params = decoded.params;
    // Who calls, once for the request. Checked after the body, so that a malformed request is a
    // 400 whatever the server offers, and before the handler, so that a caller without a session
    // learns nothing of what this server answers.
    const AccessRule *rule = registry.access(methodName);
    if (!rule) {
        answerError(res, 403, "EKervoYetki", "Yöntemin erişim kuralı yok / no access rule");
        return;
    }
    const std::string authorization = req.header("authorization");
    CallContext context;
    context.credentials = basicCredentials(authorization);
    context.address = req.remoteAddress;
    if (rule->entry != Entry::Open) {
        if (const std::string token = bearerToken(authorization); !token.empty()) {
            if (auto caller = tokens().callerOf(token, serverNow()))
                context.caller = std::move(*caller);
        }
        const bool newComputer =
            rule->entry == Entry::NewComputer && !rule->params.empty() &&
            !computerRegistered(database(), CallArgs(*def, params).string(rule->params[0].param));
        if (!context.caller.signedIn() && !newComputer) {
            answerError(res, 401, "EKervoOturum",
                        "Oturum yok ya da süresi doldu; yeniden giriş yapın / no valid session");
            return;
        }
    }
    // The log line names who called (the name a sign-in gives, for one without a session).
    if (context.caller.signedIn())
        t_note.user = context.caller.userName.toStdString();
    else if (context.credentials)
        t_note.user = context.credentials->name.left(60).toStdString();
    t_note.customer = context.caller.customer;
    // What the call names is checked before the handler is looked for as well: a method this
    // server does not answer yet is refused like any other.
    qint32 customer = 0;
    try {
        customer = checkAccess(database(), CallArgs(*def, params, context), *rule);
    } catch (const AccessDenied &e) {
        answerError(res, 403, e.className(), e.what());
        return;
    }
    const MethodHandler *handler = registry.find(methodName);
    if (!handler) {
        answerError(res, 501, "ENotImplemented",
                    "Bu yöntem henüz yazılmadı / not implemented yet: " + methodName);
        return;
    }
    // A search that may answer tens of thousands of rows: a few of one account at once.
    if (customer)
        t_note.customer = customer;
    const HeavyCallGate::Pass pass = heavyCalls.enter(methodName, context.caller);
    if (!pass.admitted()) {
        answerError(res, 429, "EKervoSinir",
                    "Aynı anda çok fazla arama; önceki bitince yeniden deneyin / too many "
                    "searches at once");
        res.setHeader("Retry-After", "1");
        return;
    }
    call(*def, *handler, *rule, params, context, customer, res);
}

void HttpEndpoint::Impl::call(const MethodDef &def, const MethodHandler &handler,
                              const AccessRule &rule, const nlohmann::ordered_json &params,
                              const CallContext &context, qint32 customer, HttpResponse &res)
{
    CallResult result;
    try {
        CallArgs args(def, params, context);
        Database &db = database();
        if (rule.audited && (context.caller.isSalesperson() || rule.auditedForDealers)) {
            // The change and its record are stored together or not at all: a record that
            // cannot be written undoes the change, and a crash leaves neither.
            db.transaction([&] {
                handler(args, result, db);
                if (changedSomething(def, result))
                    recordChange(db, context.caller, customer, def, params, result, nowIso());
            });
        } else {
            handler(args, result, db);
        }
    } catch (const AccessDenied &e) {
        answerError(res, 403, e.className(), e.what());
        return;
    } catch (const MethodError &e) {
        answerError(res, 500, e.className(), e.what());
        return;
    } catch (const CallTimeExceeded &) {
        throw;
    } catch (const DatabaseError &e) {
        // SQL text and the database's own words stay in the log.
        answerInternalError(res, def.name, e.what());
        return;
    } catch (const std::exception &e) {
        answerError(res, 500, "Exception", e.what());
        return;
    } catch (...) {
        answerInternalError(res, def.name, "bilinmeyen hata");
        return;
    }

    try {
        std::string out = "{\"result\":[";
        bool first = true;
        auto element = [&](const std::string &text) {
            if (!first)
                out.push_back(',');
            first = false;
            out.append(text);
        };
        const int outs = def.outputCount();
        for (int i = 0; i < outs; ++i)
            element(size_t(i) < result.outs.size() ? dumpJson(result.outs[size_t(i)]) : "null");

        switch (def.result) {
        case ParamKind::None:
            break;
        case ParamKind::Table:
            element(result.table ? result.table->finish() : std::string("null"));
            break;
        case ParamKind::Stream:
            if (result.streamFile) {
                // A file goes out in pieces, never whole in memory.
                if (!std::ifstream(*result.streamFile, std::ios::binary))
                    throw std::runtime_error("Dosya okunamadı / file cannot be read");
                element("null");
                out.append("]}");
                res.status = 200;
                res.setHeader("X-Result", out);
                res.contentType = "application/octet-stream";
                res.filePath = *result.streamFile;
                return;
            }
            if (result.stream) {
                element("null");
                out.append("]}");
                res.status = 200;
                res.setHeader("X-Result", out);
                res.contentType = "application/octet-stream";
                res.body = std::move(*result.stream);
                return;
            }
            element("null");
            break;
        default:
            element(dumpJson(result.value));
            break;
        }
        out.append("]}");
        res.status = 200;
        if (!result.sessionToken.empty())
            res.setHeader("X-Kervo-Session", result.sessionToken);
        res.contentType = kJsonType;
        res.body = std::move(out);
    } catch (const std::exception &e) {
        answerInternalError(res, def.name, e.what());
    }
}

std::string HttpEndpoint::Impl::callName(const HttpRequest &req) const
{
    if (req.path.compare(0, kRestPrefix.size(), kRestPrefix) == 0) {
        const size_t slash = req.path.find_last_of('/');
        const std::string name = req.path.substr(slash + 1);
        // Only the catalogue's names: a client cannot make up series of its own.
        return findMethod(name) ? name : std::string("unknown");
    }
    if (req.path == "/saglik" || req.path == "/hazir")
        return req.path.substr(1);
    if (staticFiles.count(req.path))
        return "download";
    return "other";
}

void HttpEndpoint::Impl::writeMetrics(MetricsText &out)
{
    calls.write(out);

    out.family("kervo_http_connections_open", "gauge", "Client connections open now.");
    out.sample("kervo_http_connections_open", server.connectionCount());
    out.family("kervo_http_connections_accepted_total", "counter",
               "Client connections taken in since the start.");
    out.sample("kervo_http_connections_accepted_total", double(server.acceptedConnections()));
    out.family("kervo_http_refusals_total", "counter",
               "Connections and requests turned away or cut off by the server, by cause.");
    for (int i = 0; i < int(HttpServer::Refusal::Count); ++i) {
        const auto cause = HttpServer::Refusal(i);
        out.sample("kervo_http_refusals_total", {{"cause", HttpServer::refusalName(cause)}},
                   double(server.refusals(cause)));
    }

    size_t openNow = 0, idleNow = 0, size = 0;
    {
        std::lock_guard lock(poolMutex);
        openNow = open;
        idleNow = idle.size();
        size = poolSize;
    }
    out.family("kervo_db_pool_connections", "gauge",
               "Database connections of the pool: open (in use or idle), in use, and the most.");
    out.sample("kervo_db_pool_connections", {{"state", "open"}}, double(openNow));
    out.sample("kervo_db_pool_connections", {{"state", "in_use"}}, double(openNow - idleNow));
    out.sample("kervo_db_pool_connections", {{"state", "max"}}, double(size));

    // What the database holds: sessions and the mail queue. A database that does not answer
    // leaves them out and says so.
    bool answered = false;
    try {
        const CallDeadline deadline(std::chrono::milliseconds(5000), &stopping);
        RequestConnection request(*this);
        Database &db = database();
        const QString now = nowIso();
        Statement sessions = db.prepare("SELECT COUNT(*) FROM oturumlar WHERE BITIS > ?");
        sessions.bind(1, now);
        const double activeSessions = sessions.step() ? double(sessions.int64(0)) : 0;
        const double waiting = double(
            db.scalarInt("SELECT COUNT(*) FROM giden_mail WHERE DURUM = 'bekliyor'").value_or(0));
        const double failed = double(
            db.scalarInt("SELECT COUNT(*) FROM giden_mail WHERE DURUM = 'hata'").value_or(0));
        double oldest = 0;
        Statement first = db.prepare("SELECT MIN(TARIH) FROM giden_mail WHERE DURUM = 'bekliyor'");
        if (first.step() && !first.isNull(0)) {
            const QDateTime since = QDateTime::fromString(first.qstring(0), Qt::ISODate);
            if (since.isValid())
                oldest = double(std::max<qint64>(0, since.secsTo(serverNow())));
        }
        answered = true;
        out.family("kervo_sessions_active", "gauge", "Sessions not expired.");
        out.sample("kervo_sessions_active", activeSessions);
        out.family("kervo_mail_queue_depth", "gauge", "Mails waiting to be sent.");
        out.sample("kervo_mail_queue_depth", waiting);
        out.family("kervo_mail_queue_oldest_seconds", "gauge",
                   "Age of the oldest mail waiting to be sent (0 when none waits).");
        out.sample("kervo_mail_queue_oldest_seconds", oldest);
        out.family("kervo_mail_failed", "gauge", "Mails the relay refused or could not take.");
        out.sample("kervo_mail_failed", failed);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kervo-appserver: metrics: %s\n", e.what());
    }
    out.family("kervo_database_up", "gauge", "Whether the database answered this scrape.");
    out.sample("kervo_database_up", answered ? 1 : 0);

    for (const auto &source : metricsSources)
        source(out);
}

thread_local HttpEndpoint::Impl::RequestConnection *HttpEndpoint::Impl::t_request = nullptr;

HttpEndpoint::Impl::Connection &HttpEndpoint::Impl::connection()
{
    if (!t_request || &t_request->impl() != this)
        throw DatabaseError("istek dışında veritabanı bağlantısı istendi");
    return t_request->connection();
}

void HttpEndpoint::setPoolSize(size_t connections)
{
    m_impl->poolSize = std::max<size_t>(1, connections);
}

HttpEndpoint::HttpEndpoint(std::string databasePath, const MethodRegistry &registry,
                           const std::optional<TlsFiles> &tls, const HttpLimits &limits)
    : m_impl(std::make_unique<Impl>(std::move(databasePath), registry, tls, limits))
{
    Impl *impl = m_impl.get();
    impl->server.setHandler(
        [impl](const HttpRequest &req, HttpResponse &res) { impl->serve(req, res); });
    impl->server.setErrorWriter([](HttpResponse &res) {
        answerError(res, res.status, errorClass(res.status), defaultMessage(res.status));
    });
    impl->server.setLogger([impl](const HttpRequest &req, const HttpResponse &res,
                                  std::chrono::steady_clock::duration took) {
        impl->calls.record(impl->callName(req), res.status,
                           std::chrono::duration<double>(took).count());
        if (!impl->logging.load(std::memory_order_relaxed))
            return;
        const int level = impl->logLevel.load(std::memory_order_relaxed);
        if ((level == int(LogLevel::Warn) && res.status < 400) ||
            (level == int(LogLevel::Error) && res.status < 500))
            return;
        impl->writeLogLine(req, res, std::chrono::duration<double, std::milli>(took).count());
    });
}

void HttpEndpoint::Impl::writeLogLine(const HttpRequest &req, const HttpResponse &res, double ms)
{
    const std::string level = res.status >= 500 ? "error" : res.status >= 400 ? "warn" : "info";
    std::string requestId;
    for (const auto &[name, value] : res.headers)
        if (name == "X-Request-Id")
            requestId = value;
    char msText[32];
    std::snprintf(msText, sizeof msText, "%.2f", ms);
    const std::string time =
        QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    const std::string method = callName(req);
    const CallNote &note = t_note;
    std::string line;
    if (logFormat.load(std::memory_order_relaxed) == int(LogFormat::Json)) {
        nlohmann::ordered_json j = {{"time", time},
                                    {"level", level},
                                    {"request_id", requestId},
                                    {"address", req.remoteAddress},
                                    {"method", method},
                                    {"status", res.status}};
        j["ms"] = nlohmann::ordered_json::parse(msText);
        if (!note.user.empty())
            j["user"] = note.user;
        if (note.customer)
            j["customer"] = note.customer;
        line = dumpJson(j);
    } else {
        line = "time=" + time + " level=" + level + " request_id=" + logfmtValue(requestId) +
               " address=" + logfmtValue(req.remoteAddress) + " method=" + logfmtValue(method) +
               " status=" + std::to_string(res.status) + " ms=" + msText;
        if (!note.user.empty())
            line += " user=" + logfmtValue(note.user);
        if (note.customer)
            line += " customer=" + std::to_string(note.customer);
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

HttpEndpoint::~HttpEndpoint()
{
    stop();
}

bool HttpEndpoint::isValid() const
{
    return m_impl->server.isValid();
}

bool HttpEndpoint::start(const std::string &bindAddress, int port)
{
    Impl &impl = *m_impl;
    if (impl.server.isRunning())
        return false;
    impl.stopping = false;
    if (!impl.server.start(bindAddress, port))
        return false;
    impl.maintenance = std::thread([&impl] { impl.maintain(); });
    impl.mails.start();
    return true;
}

int HttpEndpoint::port() const
{
    return m_impl->server.port();
}

bool HttpEndpoint::isRunning() const
{
    return m_impl->server.isRunning();
}

void HttpEndpoint::stop()
{
    Impl &impl = *m_impl;
    if (!impl.server.isRunning())
        return;
    // A statement running now ends at its next check (well under a millisecond).
    {
        std::lock_guard lock(impl.maintenanceMutex);
        impl.stopping = true;
    }
    impl.maintenanceWake.notify_all();
    if (impl.metricsServer) {
        impl.metricsServer->stop();
        impl.metricsServer.reset();
    }
    impl.server.stop();
    if (impl.maintenance.joinable())
        impl.maintenance.join();
    impl.mails.stop();
    std::lock_guard lock(impl.poolMutex);
    impl.idle.clear();
    impl.open = 0;
}

void HttpEndpoint::setLogging(bool enabled)
{
    m_impl->logging = enabled;
}

void HttpEndpoint::setLogFormat(LogFormat format)
{
    m_impl->logFormat = int(format);
}

void HttpEndpoint::setLogLevel(LogLevel level)
{
    m_impl->logLevel = int(level);
}

bool HttpEndpoint::reloadTls(const TlsFiles &tls, std::string &error)
{
    return m_impl->server.reloadTls(HttpTls{tls.certificate, tls.privateKey}, error);
}

void HttpEndpoint::setLimits(const HttpLimits &limits)
{
    m_impl->server.setLimits(limits);
}

void HttpEndpoint::setCallTimeLimit(std::chrono::milliseconds limit)
{
    m_impl->callTimeLimit = limit;
}

int HttpEndpoint::databaseConnectionCount() const
{
    std::lock_guard lock(m_impl->poolMutex);
    return int(m_impl->open);
}

void HttpEndpoint::setMaintenanceInterval(std::chrono::milliseconds interval)
{
    m_impl->maintenanceInterval = interval;
}

int HttpEndpoint::connectionCount() const
{
    return m_impl->server.connectionCount();
}

bool HttpEndpoint::startMetrics(const std::string &bindAddress, int port)
{
    Impl &impl = *m_impl;
    if (impl.metricsServer || !impl.server.isRunning())
        return false;
    HttpLimits limits;
    limits.workers = 1;
    limits.maxConnections = 64;
    limits.maxConnectionsPerAddress = 16;
    auto server = std::make_unique<HttpServer>(limits);
    Impl *p = &impl;
    server->setHandler([p](const HttpRequest &req, HttpResponse &res) {
        if (p->serveHealth(req, res))
            return;
        if (req.path != "/metrics") {
            answerError(res, 404, "EHTTPError", defaultMessage(404));
            return;
        }
        if (req.method != "GET" && req.method != "HEAD") {
            answerError(res, 405, "EHTTPError", defaultMessage(405));
            return;
        }
        MetricsText out;
        p->writeMetrics(out);
        res.contentType = "text/plain; version=0.0.4; charset=utf-8";
        res.body = out.take();
    });
    server->setErrorWriter([](HttpResponse &res) {
        answerError(res, res.status, errorClass(res.status), defaultMessage(res.status));
    });
    if (!server->start(bindAddress, port))
        return false;
    impl.metricsServer = std::move(server);
    return true;
}

int HttpEndpoint::metricsPort() const
{
    return m_impl->metricsServer ? m_impl->metricsServer->port() : 0;
}

std::string HttpEndpoint::metricsText()
{
    MetricsText out;
    m_impl->writeMetrics(out);
    return out.take();
}

void HttpEndpoint::addMetricsSource(std::function<void(MetricsText &)> source)
{
    m_impl->metricsSources.push_back(std::move(source));
}

void HttpEndpoint::addStaticFile(const std::string &urlPath, const std::string &filePath)
{
    m_impl->staticFiles[urlPath] = filePath;
}

void HttpEndpoint::addPathHandler(const std::string &prefix, PathHandler handler)
{
    m_impl->pathHandlers.emplace_back(prefix, std::move(handler));
}

} // namespace kervo::appserver
