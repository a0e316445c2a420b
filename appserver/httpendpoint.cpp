/*
 * Serves remote method calls over HTTP or HTTPS with cpp-httplib. A POST to
 * /datasnap/rest/<class>/<method> carries a JSON object whose "_parameters" array is checked
 * against the registered method definition, then the caller's session and access rule. The handler
 * then runs and its outputs return as a JSON "result" array. The constructor configures the server
 * and routes; Impl::handle validates in a fixed order, and Impl::call runs the handler, audits
 * changes and builds the answer. Each worker thread opens its own database connection on first
 * use, and stop() joins the listener before discarding them.
 */
#include "httpendpoint.h"

#include "access.h"
#include "audit.h"
#include "database.h"
#include "methodregistry.h"
#include "servertime.h"
#include "session.h"

#include <httplib.h>

#include <sys/socket.h>

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace kervo::appserver {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *kJsonType = "application/json; charset=utf-8";
// Each keep-alive connection holds a worker while it is open (up to the keep-alive timeout).
constexpr size_t kThreads = 32;
// Bracket depth beyond which a body is refused with 400 before it is parsed.
constexpr int kMaxJsonDepth = 64;

// Start of the request the current worker thread serves, for the log line.
thread_local Clock::time_point t_requestStart;
// Set by the pre-routing hook and cleared by the logger, so a request that never passed
// pre-routing logs -1 ms rather than a stale start time.
thread_local bool t_requestTimed = false;

std::string dumpJson(const nlohmann::ordered_json &j)
{
    // The replace handler writes invalid UTF-8 in strings as replacement characters instead of
    // throwing from dump.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void answerError(httplib::Response &res, int status, const std::string &className,
                 const std::string &message)
{
    // Every refusal has the same shape: {"error": message, "class": className}.
    res.status = status;
    res.set_content(dumpJson({{"error", message}, {"class", className}}), kJsonType);
}

// nlohmann's parser copes with any depth, but destroying and walking absurdly deep values
// recurses; a request never needs more than a few levels.
bool depthWithin(const std::string &body, int limit)
{
    // Counts open brackets outside strings: {"a":[1]} reaches depth 2, while "[[[" inside a string
    // counts nothing.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (inString) {
            // A backslash skips the character after it, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

bool isInt32(const nlohmann::ordered_json &v)
{
    // Unsigned values are checked apart from signed ones, so an unsigned 2147483648 is refused. A
    // floating value such as 1.0 is neither kind and is refused too.
    if (v.is_number_unsigned())
        return v.get<quint64>() <= quint64(std::numeric_limits<qint32>::max());
    if (v.is_number_integer()) {
        const qint64 n = v.get<qint64>();
        return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
    }
    return false;
}

// Checks one in-parameter against its declared kind; empty answer when it fits.
std::string kindProblem(const ParamDef &p, const nlohmann::ordered_json &v)
{
    switch (p.kind) {
    case ParamKind::Int32:
        return isInt32(v) ? std::string() : "32 bitlik tamsayı bekleniyordu";
    case ParamKind::Int64:
        return v.is_number_integer() ? std::string() : "tamsayı bekleniyordu";
    case ParamKind::Double:
        return v.is_number() ? std::string() : "sayı bekleniyordu";
    case ParamKind::Boolean:
        return v.is_boolean() ? std::string() : "true/false bekleniyordu";
    case ParamKind::String:
        return v.is_string() ? std::string() : "metin bekleniyordu";
    case ParamKind::Object:
    case ParamKind::ObjectList: {
        // A null object is accepted. Any other value must unmarshal, and when the parameter names
        // a class, the object's class must match. A WireError's text becomes the message.
        if (v.is_null())
            return {};
        try {
            const std::unique_ptr<TransferObject> o = wire::unmarshal(v);
            if (p.className && *p.className && std::string(o->className()) != p.className)
                return std::string(p.className) + " nesnesi bekleniyordu, gelen " + o->typeName();
            return {};
        } catch (const WireError &e) {
            return e.what();
        }
    }
    case ParamKind::JsonArray:
        return v.is_array() ? std::string() : "dizi bekleniyordu";
    case ParamKind::Callback:
    case ParamKind::Table:
    case ParamKind::Stream:
    case ParamKind::None:
        // These kinds cannot travel in a JSON parameter array, so any value given for them is
        // refused.
        return "bu tür parametre taşınmıyor";
    }
    return "bilinmeyen tür";
}

bool hasCallback(const MethodDef &def)
{
    // A method with any callback parameter is answered 501 in handle before its body is looked at.
    return std::any_of(def.params.begin(), def.params.end(),
                       [](const ParamDef &p) { return p.kind == ParamKind::Callback; });
}

// The name and password of an "Authorization: Basic" header (UTF-8, split at the first colon);
// nothing for another scheme or a malformed value.
std::optional<Credentials> basicCredentials(const std::string &header)
{
    constexpr std::string_view kScheme = "Basic ";
    // The scheme is compared case-insensitively and must be followed by at least one character.
    if (header.size() <= kScheme.size() ||
        !std::equal(kScheme.begin(), kScheme.end(), header.begin(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return std::nullopt;
    // A base64 error aborts decoding and leaves no colon, so no credentials. The split is at the
    // first colon only: "user:pa:ss" gives user and pa:ss.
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
    // A computer counts as registered when any row holds its id; the id is trimmed before the
    // lookup.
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
    case 414:
        return "Adres çok uzun / URI too long";
    // Any other status gets a plain "HTTP <status>" message.
    default:
        return "HTTP " + std::to_string(status);
    }
}

} // namespace

struct HttpEndpoint::Impl
{
    std::string databasePath;
    const MethodRegistry &registry;
    // An SSLServer is built when TLS files are given, a plain Server otherwise; isValid reports
    // whether it could be built.
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    int port = 0;
    // Set by setLogging and read by the logger on worker threads, hence atomic; relaxed loads
    // suffice for an on/off switch.
    std::atomic<bool> logging{true};

    // Each worker's database connection, with the session token query prepared on it.
    struct Connection
    {
        std::unique_ptr<Database> db;
        std::unique_ptr<TokenLookup> tokens;
    };
    std::mutex dbMutex;
    // Keyed by worker thread id. Each entry is used only by its own thread, so dbMutex guards the
    // map, not the connections.
    std::unordered_map<std::thread::id, Connection> databases;

    Impl(std::string path, const MethodRegistry &r, const std::optional<TlsFiles> &tls)
        : databasePath(std::move(path))
        , registry(r)
        , server(tls ? std::make_unique<httplib::SSLServer>(tls->certificate.c_str(),
                                                            tls->privateKey.c_str())
                     : std::make_unique<httplib::Server>())
    {
    }

    Connection &connection()
    {
        const std::thread::id self = std::this_thread::get_id();
        std::unique_lock lock(dbMutex);
        auto it = databases.find(self);
        if (it != databases.end())
            return it->second;
        // Only this thread inserts under its own id, so after the lock is taken again, emplace
        // cannot find an entry already there.
        lock.unlock();
        // Opening may take a moment (and may throw); other threads need not wait for it.
        Connection c;
        c.db = std::make_unique<Database>(databasePath);
        lock.lock();
        return databases.emplace(self, std::move(c)).first->second;
    }
    Database &database() { return *connection().db; }
    TokenLookup &tokens()
    {
        Connection &c = connection();
        // The token query is prepared lazily, on the first request of this thread that needs a
        // session lookup.
        if (!c.tokens)
            c.tokens = std::make_unique<TokenLookup>(*c.db);
        return *c.tokens;
    }

    void handle(const httplib::Request &req, httplib::Response &res);
    void call(const MethodDef &def, const MethodHandler &handler, const AccessRule &rule,
              const nlohmann::ordered_json &params, const CallContext &context, qint32 customer,
              httplib::Response &res);
};

void HttpEndpoint::Impl::handle(const httplib::Request &req, httplib::Response &res)
{
    // Groups 1 and 2 of the POST route's pattern, which are the class and method segments of the
    // path.
    const std::string className = req.matches[1];
    const std::string methodName = req.matches[2];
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

    // Checks run in a fixed order: class and method exist, no callbacks, depth, a JSON object with
    // "_parameters", the parameter count, then each parameter's kind. The first failure answers
    // and returns.
    if (!depthWithin(req.body, kMaxJsonDepth)) {
        answerError(res, 400, "EJSONException", "İstek gövdesi çok derin / body nested too deeply");
        return;
    }
    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        answerError(res, 400, "EJSONException",
                    "İstek gövdesi geçerli bir JSON nesnesi değil / body is not a JSON object");
        return;
    }
    const auto paramsIt = body.find("_parameters");
    if (paramsIt == body.end() || !paramsIt->is_array()) {
        answerError(res, 400, "EJSONException",
                    "\"_parameters\" dizisi yok / missing \"_parameters\" array");
        return;
    }
    const nlohmann::ordered_json &params = *paramsIt;
    if (params.size() != def->params.size()) {
        answerError(res, 400, "EDSParameterCount",
                    methodName + " " + std::to_string(def->params.size()) +
                        " parametre bekliyor, " + std::to_string(params.size()) +
                        " geldi / wrong number of parameters");
        return;
    }
    for (size_t i = 0; i < def->params.size(); ++i) {
        const ParamDef &p = def->params[i];
        const nlohmann::ordered_json &v = params[i];
        std::string problem;
        // Out-parameters carry nothing in, so they must be sent as null placeholders.
        if (p.out)
            problem = v.is_null() ? std::string() : "çıkış parametresi null olmalı";
        else
            problem = kindProblem(p, v);
        if (!problem.empty()) {
            answerError(res, 400, "EDSParameterKind",
                        "Parametre " + std::to_string(i) + " (" + p.name + ", " +
                            paramKindName(p.kind) + "): " + problem);
            return;
        }
    }
    // Who calls, once for the request. Checked after the body, so that a malformed request is a
    // 400 whatever the server offers, and before the handler, so that a caller without a session
    // learns nothing of what this server answers.
    const AccessRule *rule = registry.access(methodName);
    if (!rule) {
        answerError(res, 403, "EKervoYetki", "Yöntemin erişim kuralı yok / no access rule");
        return;
    }
    const std::string authorization = req.get_header_value("Authorization");
    CallContext context;
    context.credentials = basicCredentials(authorization);
    // Open methods skip the session check entirely; credentials from a Basic header are passed on
    // either way.
    if (rule->entry != Entry::Open) {
        if (const std::string token = bearerToken(authorization); !token.empty()) {
            // A token that does not resolve to a caller at the server's current time leaves the
            // context signed out.
            if (auto caller = tokens().callerOf(token, serverNow()))
                context.caller = std::move(*caller);
        }
        // A NewComputer rule lets a caller without a session through only when the computer id in
        // the rule's first parameter is not yet registered. A registered computer needs a session
        // like any other.
        const bool newComputer =
            rule->entry == Entry::NewComputer && !rule->params.empty() &&
            !computerRegistered(database(), CallArgs(*def, params).string(rule->params[0].param));
        if (!context.caller.signedIn() && !newComputer) {
            answerError(res, 401, "EKervoOturum",
                        "Oturum yok ya da süresi doldu; yeniden giriş yapın / no valid session");
            return;
        }
    }
    // What the call names is checked before the handler is looked for as well: a method this
    // server does not answer yet is refused like any other.
    qint32 customer = 0;
    try {
        // checkAccess returns the customer the call concerns, which is passed on to the audit
        // record; AccessDenied carries its own class name for the 403.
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
    call(*def, *handler, *rule, params, context, customer, res);
}

void HttpEndpoint::Impl::call(const MethodDef &def, const MethodHandler &handler,
                              const AccessRule &rule, const nlohmann::ordered_json &params,
                              const CallContext &context, qint32 customer, httplib::Response &res)
{
    // Exceptions from the handler map to error answers: AccessDenied gives 403, MethodError gives
    // 500 with its own class, and anything else gives 500 "Exception".
    CallResult result;
    try {
        CallArgs args(def, params, context);
        Database &db = database();
        handler(args, result, db);
        // A change is recorded only for audited methods, only when the caller is a salesperson or
        // the rule also audits dealers, and only if the result shows something changed.
        if (rule.audited && (context.caller.isSalesperson() || rule.auditedForDealers) &&
            changedSomething(def, result)) {
            try {
                recordChange(db, context.caller, customer, def, params, result, nowIso());
            } catch (const std::exception &e) {
                // The change is made; that its record is missing must not go unnoticed.
                std::fprintf(stderr, "kervo-appserver: %s kaydedilemedi: %s\n", def.name, e.what());
            }
        }
    } catch (const AccessDenied &e) {
        answerError(res, 403, e.className(), e.what());
        return;
    } catch (const MethodError &e) {
        answerError(res, 500, e.className(), e.what());
        return;
    } catch (const std::exception &e) {
        answerError(res, 500, "Exception", e.what());
        return;
    } catch (...) {
        answerError(res, 500, "Exception", "Bilinmeyen hata / unknown error");
        return;
    }

    try {
        // The answer is {"result":[outs..., value]}. A method with two outputs whose handler
        // filled only the first and returned 5 gives {"result":[x,null,5]}.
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
            // A stream result goes out as the raw body. The JSON result array, with null in the
            // stream's place, travels in the X-Result header instead.
            if (result.stream) {
                element("null");
                out.append("]}");
                res.status = 200;
                res.set_header("X-Result", out);
                res.set_content(std::move(*result.stream), "application/octet-stream");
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
        // A session token set by the handler is sent in X-Kervo-Session beside the JSON body.
        if (!result.sessionToken.empty())
            res.set_header("X-Kervo-Session", result.sessionToken);
        res.set_content(std::move(out), kJsonType);
    } catch (const std::exception &e) {
        answerError(res, 500, "Exception", e.what());
    }
}

HttpEndpoint::HttpEndpoint(std::string databasePath, const MethodRegistry &registry,
                           const std::optional<TlsFiles> &tls)
    : m_impl(std::make_unique<Impl>(std::move(databasePath), registry, tls))
{
    Impl *impl = m_impl.get();
    httplib::Server &svr = *impl->server;
    // httplib calls this factory to build its worker pool of kThreads threads.
    svr.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    svr.set_tcp_nodelay(true);
    // httplib's default is SO_REUSEPORT, which lets a second server share the port silently
    // (the kernel splits the connections between them); a taken port must fail to bind.
    svr.set_socket_options([](socket_t sock) {
        // Only SO_REUSEADDR is set, which still lets the server rebind its port right after a
        // restart.
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // The request count per connection is set very high, so a connection ends by its idle timeout
    // rather than by a count.
    svr.set_keep_alive_max_count(1000000);
    // An idle keep-alive connection holds its worker, and stop() waits for it, until this
    // timeout; clients reconnect on their own after it, which costs far less than waiting.
    svr.set_keep_alive_timeout(2);
    svr.set_payload_max_length(kMaxBodyBytes);
    // Read and write timeouts of 30 seconds apply to each socket operation.
    svr.set_read_timeout(30, 0);
    svr.set_write_timeout(30, 0);

    svr.set_pre_routing_handler([](const httplib::Request &, httplib::Response &) {
        t_requestStart = Clock::now();
        t_requestTimed = true;
        // Unhandled lets routing go on to the registered routes. This hook only stamps the start
        // time on the worker thread that later runs the logger.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Only POST on this pattern reaches handle; other requests get httplib's own error status and
    // the error handler's JSON body.
    svr.Post(R"(/datasnap/rest/([^/]+)/([^/]+))",
             [impl](const httplib::Request &req, httplib::Response &res) {
                 try {
                     impl->handle(req, res);
                 } catch (const std::exception &e) {
                     answerError(res, 500, "Exception", e.what());
                 } catch (...) {
                     answerError(res, 500, "Exception", "Bilinmeyen hata / unknown error");
                 }
             });
    svr.set_error_handler(
        httplib::Server::Handler([](const httplib::Request &, httplib::Response &res) {
            // Only answers left without a body are filled in, so the JSON errors written by handle
            // are kept.
            if (res.body.empty())
                answerError(res, res.status, res.status == 413 ? "EPayloadTooLarge" : "EHTTPError",
                            defaultMessage(res.status));
        }));
    svr.set_exception_handler(
        [](const httplib::Request &, httplib::Response &res, std::exception_ptr ep) {
            std::string what = "Bilinmeyen hata / unknown error";
            try {
                // The exception is rethrown only to read its message; an unknown type keeps the
                // default text.
                if (ep)
                    std::rethrow_exception(ep);
            } catch (const std::exception &e) {
                what = e.what();
            } catch (...) {
            }
            answerError(res, 500, "Exception", what);
        });
    svr.set_logger([impl](const httplib::Request &req, const httplib::Response &res) {
        if (!impl->logging.load(std::memory_order_relaxed))
            return;
        double ms = -1.0;
        if (t_requestTimed)
            ms = std::chrono::duration<double, std::milli>(Clock::now() - t_requestStart).count();
        t_requestTimed = false;
        // The logged name is the last path segment, which is the method for calls; a path ending
        // in "/" logs the whole path.
        const size_t slash = req.path.find_last_of('/');
        const std::string method =
            slash == std::string::npos ? req.path : req.path.substr(slash + 1);
        std::fprintf(stderr, "kervo-appserver: %s %d %.2f ms\n",
                     method.empty() ? req.path.c_str() : method.c_str(), res.status, ms);
    });
}

HttpEndpoint::~HttpEndpoint()
{
    stop();
}

bool HttpEndpoint::isValid() const
{
    return m_impl->server->is_valid();
}

bool HttpEndpoint::start(const std::string &bindAddress, int port)
{
    Impl &impl = *m_impl;
    // A second start is refused while the listener thread exists, and so is an invalid server.
    if (impl.listener.joinable() || !isValid())
        return false;
    int bound = 0;
    // bind_to_any_port returns the chosen port or a non-positive value; for a fixed port, failure
    // maps to -1.
    if (port == 0)
        bound = impl.server->bind_to_any_port(bindAddress);
    else
        bound = impl.server->bind_to_port(bindAddress, port) ? port : -1;
    if (bound <= 0)
        return false;
    impl.port = bound;
    // The thread holds impl by reference. This holds because Impl lives as long as m_impl and the
    // destructor's stop() joins the thread first.
    impl.listener = std::thread([&impl] { impl.server->listen_after_bind(); });
    // The socket listens already; waiting for the accept loop makes stop() right after start()
    // safe.
    for (int i = 0; i < 2000 && !impl.server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

int HttpEndpoint::port() const
{
    return m_impl->port;
}

bool HttpEndpoint::isRunning() const
{
    // joinable alone is not enough, because the thread object stays joinable until stop() even
    // after the accept loop has ended.
    return m_impl->listener.joinable() && m_impl->server->is_running();
}

void HttpEndpoint::stop()
{
    Impl &impl = *m_impl;
    if (!impl.listener.joinable())
        return;
    // The accept loop ends first and the listener is joined, and only then are the per-thread
    // databases closed, so no request still uses one.
    impl.server->stop();
    impl.listener.join();
    std::lock_guard lock(impl.dbMutex);
    impl.databases.clear();
}

void HttpEndpoint::setLogging(bool enabled)
{
    m_impl->logging = enabled;
}

void HttpEndpoint::addStaticFile(const std::string &urlPath, const std::string &filePath)
{
    std::string pattern;
    // Regex metacharacters are escaped so the URL path matches literally: "/app.zip" becomes
    // "/app\.zip".
    for (char c : urlPath) {
        if (std::strchr(".^$|()[]{}*+?\\", c))
            pattern += '\\';
        pattern += c;
    }
    m_impl->server->Get(pattern, [filePath](const httplib::Request &, httplib::Response &res) {
        // The file is opened again on each request. The shared_ptr keeps it open for the provider,
        // which runs after this handler returns.
        auto file = std::make_shared<std::ifstream>(filePath, std::ios::binary);
        if (!*file) {
            res.status = 404;
            return;
        }
        // The size is taken once, by seeking to the end, and becomes the answer's declared length.
        file->seekg(0, std::ios::end);
        const auto size = size_t(file->tellg());
        file->seekg(0);
        res.set_content_provider(size, "application/octet-stream",
                                 [file](size_t offset, size_t length, httplib::DataSink &sink) {
                                     char buffer[64 * 1024];
                                     // Each call reads at most 64 KiB at the given offset.
                                     // Returning false when nothing was read, or when the sink
                                     // refuses, ends the transfer.
                                     file->seekg(std::streamoff(offset));
                                     file->read(buffer,
                                                std::streamsize(std::min(length, sizeof buffer)));
                                     const std::streamsize n = file->gcount();
                                     return n > 0 && sink.write(buffer, size_t(n));
                                 });
    });
}

} // namespace kervo::appserver
