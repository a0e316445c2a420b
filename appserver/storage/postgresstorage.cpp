#include "storage/postgresstorage.h"

#include "storage/calldeadline.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kervo::appserver {

namespace {

// Type numbers of the PostgreSQL types the server reads (pg_type.oid).
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

// Every writing transaction takes this lock first, so that writers run one at a time across all
// the instances on one database, as they do on SQLite ("KERVO" in ASCII).
constexpr const char *kWriteLock = "BEGIN; SELECT pg_advisory_xact_lock(1262834255)";

// Prepared statements kept per connection; beyond this the SQL text is sent with each run
// (searches with a varying number of words make many texts).
constexpr size_t kMostPrepared = 400;

std::string errorText(PGconn *conn, const PGresult *res)
{
    std::string msg = res ? PQresultErrorMessage(res) : "";
    if (msg.empty() && conn)
        msg = PQerrorMessage(conn);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
        msg.pop_back();
    if (res) {
        if (const char *state = PQresultErrorField(res, PG_DIAG_SQLSTATE))
            msg += std::string(" [") + state + "]";
    }
    return msg.empty() ? "bilinmeyen hata" : msg;
}

bool succeeded(const PGresult *res)
{
    const ExecStatusType s = PQresultStatus(res);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// A statement the server ended on request (query_canceled).
bool wasCancelled(const PGresult *res)
{
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    return state && std::string_view(state) == "57014";
}

// The text a LIKE pattern finds as it is: the backslash (LIKE's escape), % and _ escaped.
QString likeLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

class PostgresDialect : public SqlDialect
{
public:
    std::string_view columnType(Type type) const override
    {
        switch (type) {
        case Type::Key:
        case Type::KeyNeverReused:
            // Numbered by the trigger of generatedKey(); a sequence never hands a number out
            // twice, so both kinds are the same here.
            return "INTEGER PRIMARY KEY";
        case Type::Bytes:
            return "BYTEA";
        }
        return {};
    }
    std::string_view textCollation() const override { return " COLLATE \"C\""; }
    std::vector<std::string> generatedKey(std::string_view table,
                                          std::string_view column) const override
    {
        const std::string t(table), c(column);
        const std::string seq = t + "_" + c + "_sira";
        const std::string fn = t + "_anahtar";
        return {
            "CREATE SEQUENCE IF NOT EXISTS " + seq,
            "CREATE OR REPLACE FUNCTION " + fn +
                "() RETURNS trigger LANGUAGE plpgsql AS $f$\n"
                "BEGIN\n"
                "  IF NEW." +
                c + " IS NULL THEN\n    NEW." + c + " := nextval('" + seq +
                "');\n"
                "  ELSIF NEW." +
                c +
                " >= (SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM " +
                seq + ") THEN\n    PERFORM setval('" + seq + "', NEW." + c +
                ");\n"
                "  END IF;\n"
                "  RETURN NEW;\n"
                "END $f$",
            "CREATE OR REPLACE TRIGGER " + fn + " BEFORE INSERT ON " + t +
                " FOR EACH ROW EXECUTE FUNCTION " + fn + "()",
        };
    }
    std::vector<std::string> compatibilityFunctions() const override
    {
        return {
            "CREATE OR REPLACE FUNCTION instr(text, text) RETURNS integer LANGUAGE sql IMMUTABLE"
            " AS $$SELECT strpos($1, $2)$$",
            "CREATE OR REPLACE FUNCTION round(double precision, integer) RETURNS double precision"
            " LANGUAGE sql IMMUTABLE AS $$SELECT round($1::numeric, $2)::double precision$$",
            "CREATE OR REPLACE FUNCTION group_concat_adim(text, text, text) RETURNS text"
            " LANGUAGE sql IMMUTABLE AS $$SELECT CASE WHEN $2 IS NULL THEN $1"
            " WHEN $1 IS NULL THEN $2 ELSE $1 || $3 || $2 END$$",
            "CREATE OR REPLACE FUNCTION group_concat_adim(text, text) RETURNS text"
            " LANGUAGE sql IMMUTABLE AS $$SELECT group_concat_adim($1, $2, ',')$$",
            "CREATE OR REPLACE AGGREGATE group_concat(text, text)"
            " (SFUNC = group_concat_adim, STYPE = text)",
            "CREATE OR REPLACE AGGREGATE group_concat(text)"
            " (SFUNC = group_concat_adim, STYPE = text)",
            // ... and of values of any other type, as their text.
            "CREATE OR REPLACE FUNCTION group_concat_adim(text, anynonarray, text) RETURNS text"
            " LANGUAGE sql IMMUTABLE AS $$SELECT group_concat_adim($1, $2::text, $3)$$",
            "CREATE OR REPLACE FUNCTION group_concat_adim(text, anynonarray) RETURNS text"
            " LANGUAGE sql IMMUTABLE AS $$SELECT group_concat_adim($1, $2::text, ',')$$",
            "CREATE OR REPLACE AGGREGATE group_concat(anynonarray, text)"
            " (SFUNC = group_concat_adim, STYPE = text)",
            "CREATE OR REPLACE AGGREGATE group_concat(anynonarray)"
            " (SFUNC = group_concat_adim, STYPE = text)",
            // SQLite's scalar max(a, b) and min(a, b): NULL when either is.
            "CREATE OR REPLACE FUNCTION max(double precision, double precision) RETURNS double"
            " precision LANGUAGE sql IMMUTABLE AS $$SELECT CASE WHEN $1 >= $2 THEN $1 ELSE $2 "
            "END$$",
            "CREATE OR REPLACE FUNCTION min(double precision, double precision) RETURNS double"
            " precision LANGUAGE sql IMMUTABLE AS $$SELECT CASE WHEN $1 <= $2 THEN $1 ELSE $2 "
            "END$$",
        };
    }
    std::string groupConcat(std::string_view expression, std::string_view separator) const override
    {
        return "string_agg(CAST(" + std::string(expression) + " AS TEXT), " +
               std::string(separator) + ")";
    }
    std::string_view createView() const override { return "CREATE OR REPLACE VIEW"; }
    std::string_view tableExists() const override
    {
        return "SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema()"
               " AND table_name = lower(CAST(? AS TEXT))";
    }
    std::string_view columnExists() const override
    {
        return "SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema()"
               " AND table_name = lower(CAST(? AS TEXT)) AND column_name = lower(CAST(? AS TEXT))";
    }
    std::string_view pageCacheSetting() const override { return {}; }
    std::string_view beginWrite() const override { return kWriteLock; }
    std::string_view lockRows() const override { return " FOR UPDATE"; }
    GeneratedKeys generatedKeys() const override { return GeneratedKeys::Returning; }
    std::string contains(std::string_view column) const override
    {
        return "strpos(" + std::string(column) + ", CAST(? AS TEXT)) > 0";
    }
    std::vector<std::string> createStockSearchIndex() const override
    {
        // pg_trgm is a trusted extension: the owner of the database may create it.
        return {"CREATE EXTENSION IF NOT EXISTS pg_trgm", kCreateIndex};
    }
    std::vector<std::string> suspendStockSearchIndex() const override
    {
        // Building the index once over all rows is far faster than growing it row by row.
        return {"DROP INDEX IF EXISTS stok_ara"};
    }
    std::vector<std::string> resumeStockSearchIndex() const override { return {kCreateIndex}; }
    std::vector<std::string> createStockVersionTriggers() const override
    {
        // Once per statement, not per row: an import's batch raises it once.
        return {"CREATE OR REPLACE FUNCTION stok_surum_artir() RETURNS trigger LANGUAGE plpgsql"
                " AS $$BEGIN UPDATE stok_surum SET SURUM = SURUM + 1 WHERE NO = 1;"
                " RETURN NULL; END$$",
                "CREATE OR REPLACE TRIGGER stok_surum_artir AFTER INSERT OR UPDATE OR DELETE OR"
                " TRUNCATE ON stok FOR EACH STATEMENT EXECUTE FUNCTION stok_surum_artir()"};
    }
    Search stockSearch(const QStringList &words) const override
    {
        // Each word as a LIKE '%word%' condition: the trigram index answers those of three or
        // more characters, the shorter ones are checked on the rows it finds (on every row when
        // all are short), as on SQLite.
        Search search;
        for (const QString &w : words) {
            search.conditions += " AND s.ARAMA LIKE ?";
            search.values << u'%' + likeLiteral(w) + u'%';
        }
        return search;
    }

private:
    static constexpr const char *kCreateIndex =
        "CREATE INDEX IF NOT EXISTS stok_ara ON stok USING gin (ARAMA gin_trgm_ops)";
};

class PostgresDatabase;

class PostgresStatement : public StatementBackend
{
public:
    PostgresStatement(PostgresDatabase &db, std::string_view sql);
    ~PostgresStatement() override { clear(); }

    void bindInt64(int index, std::int64_t value) override
    {
        set(index, std::to_string(value), false);
    }
    void bindDouble(int index, double value) override
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", value);
        set(index, buf, false);
    }
    void bindText(int index, std::string_view utf8) override
    {
        set(index, std::string(utf8), false);
    }
    void bindBlob(int index, std::string_view bytes) override
    {
        set(index, std::string(bytes), true);
    }
    void bindNull(int index) override
    {
        Param &p = param(index);
        p.value.reset();
        p.binary = false;
    }

    bool step() override;
    void reset() override
    {
        clear();
        for (Param &p : m_params)
            p = Param();
    }

    int columnCount() const override { return m_result ? PQnfields(m_result) : 0; }
    ValueType columnType(int column) const override
    {
        if (!onRow() || PQgetisnull(m_result, m_row, column))
            return ValueType::Null;
        switch (PQftype(m_result, column)) {
        case kBoolOid:
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kOidOid:
            return ValueType::Integer;
        case kFloat4Oid:
        case kFloat8Oid:
        case kNumericOid:
            return ValueType::Real;
        case kByteaOid:
            return ValueType::Blob;
        default:
            return ValueType::Text;
        }
    }
    std::int64_t int64(int column) const override
    {
        const char *v = value(column);
        if (!v)
            return 0;
        if (PQftype(m_result, column) == kBoolOid)
            return *v == 't' ? 1 : 0;
        char *end = nullptr;
        const long long n = std::strtoll(v, &end, 10);
        if (*end == '.' || *end == 'e' || *end == 'E')
            return std::int64_t(std::strtod(v, nullptr)); // as SQLite: towards zero
        return n;
    }
    double real(int column) const override
    {
        const char *v = value(column);
        if (!v)
            return 0;
        if (PQftype(m_result, column) == kBoolOid)
            return *v == 't' ? 1 : 0;
        return std::strtod(v, nullptr);
    }
    std::string_view text(int column) const override
    {
        if (onRow() && PQftype(m_result, column) == kByteaOid)
            return blob(column);
        const char *v = value(column);
        return v ? std::string_view(v, size_t(PQgetlength(m_result, m_row, column)))
                 : std::string_view();
    }
    std::string_view blob(int column) const override
    {
        const char *v = value(column);
        if (!v)
            return {};
        if (PQftype(m_result, column) != kByteaOid)
            return std::string_view(v, size_t(PQgetlength(m_result, m_row, column)));
        auto &cached = m_bytes[column];
        if (!cached.valid) {
            size_t length = 0;
            unsigned char *raw =
                PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &length);
            cached.data.assign(reinterpret_cast<const char *>(raw), length);
            PQfreemem(raw);
            cached.valid = true;
        }
        return cached.data;
    }
    const char *columnName(int column) const override
    {
        // PostgreSQL folds unquoted names to lower case; the schema writes them in upper case.
        if (m_names.empty() && m_result) {
            for (int i = 0; i < PQnfields(m_result); ++i) {
                std::string n = PQfname(m_result, i);
                for (char &c : n)
                    if (c >= 'a' && c <= 'z')
                        c = char(c - 'a' + 'A');
                m_names.push_back(std::move(n));
            }
        }
        return column < int(m_names.size()) ? m_names[size_t(column)].c_str() : "";
    }

private:
    struct Param
    {
        std::optional<std::string> value;
        bool binary = false;
    };
    struct Bytes
    {
        bool valid = false;
        std::string data;
    };

    Param &param(int index)
    {
        if (index < 1 || index > int(m_params.size()))
            throw DatabaseError("bind: parametre numarası " + std::to_string(index) + " yok (" +
                                std::to_string(m_params.size()) + " parametre)");
        return m_params[size_t(index - 1)];
    }
    void set(int index, std::string value, bool binary)
    {
        Param &p = param(index);
        p.value = std::move(value);
        p.binary = binary;
    }
    bool onRow() const { return m_result && m_row >= 0 && m_row < PQntuples(m_result); }
    const char *value(int column) const
    {
        if (!onRow() || column < 0 || column >= PQnfields(m_result) ||
            PQgetisnull(m_result, m_row, column))
            return nullptr;
        return PQgetvalue(m_result, m_row, column);
    }
    void clear()
    {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
        m_names.clear();
        m_bytes.clear();
    }

    PostgresDatabase &m_db;
    std::string m_sql;  // with $n placeholders
    std::string m_name; // of the prepared statement; empty: sent with each run
    std::vector<Param> m_params;
    PGresult *m_result = nullptr;
    int m_row = -1;
    mutable std::vector<std::string> m_names;
    mutable std::unordered_map<int, Bytes> m_bytes;
};

class PostgresDatabase : public DatabaseBackend
{
public:
    explicit PostgresDatabase(const std::string &uri)
        : m_conn(PQconnectdb(uri.c_str()))
    {
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
            std::string msg = m_conn ? PQerrorMessage(m_conn) : "bellek yetmedi";
            while (!msg.empty() && msg.back() == '\n')
                msg.pop_back();
            if (m_conn)
                PQfinish(m_conn);
            m_conn = nullptr;
            throw DatabaseError("PostgreSQL bağlantısı kurulamadı (" + redacted(uri) + "): " + msg);
        }
        // "relation ... already exists, skipping" and the like are no news to the server.
        PQsetNoticeProcessor(
            m_conn, [](void *, const char *) {}, nullptr);
        exec("SET client_encoding TO 'UTF8'");
    }
    ~PostgresDatabase() override
    {
        if (m_conn)
            PQfinish(m_conn);
    }

    const SqlDialect &dialect() const override { return postgresDialect(); }
    void exec(std::string_view sql) override
    {
        // A COMMIT runs to its end: cancelled, it could report a failure for changes that are
        // stored all the same.
        const bool commit = sql == "COMMIT";
        PGresult *res = awaitResult(PQsendQuery(m_conn, std::string(sql).c_str()), !commit);
        const bool ok = succeeded(res);
        if (ok)
            noteChanges(res);
        const std::string msg = ok ? std::string() : errorText(m_conn, res);
        PQclear(res);
        if (!ok)
            throw DatabaseError(msg + " (" + std::string(sql.substr(0, 80)) + ")");
    }
    std::unique_ptr<StatementBackend> prepare(std::string_view sql) override
    {
        return std::make_unique<PostgresStatement>(*this, sql);
    }
    std::int64_t lastInsertKey() const override
    {
        PGresult *res = PQexec(m_conn, "SELECT lastval()");
        std::int64_t key = 0;
        if (PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1)
            key = std::strtoll(PQgetvalue(res, 0, 0), nullptr, 10);
        PQclear(res);
        return key;
    }
    int changes() const override { return m_changes; }
    void rollback() noexcept override
    {
        PGresult *res = PQexec(m_conn, "ROLLBACK");
        PQclear(res);
    }
    bool usable() noexcept override
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            return false;
        // A call that failed inside a transaction of its own must not leave it open.
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            rollback();
        return PQtransactionStatus(m_conn) == PQTRANS_IDLE;
    }

    PGconn *conn() const { return m_conn; }

    // The answer to what a PQsend* call (its return value sent) put on the wire: the last result
    // of its statements, or the first that failed. The wait watches the call's time limit and the
    // server's stop (CallDeadline): when either comes the server is asked to cancel the running
    // statement and CallTimeExceeded is thrown once the connection is quiet again, so that it can
    // serve the next call.
    PGresult *awaitResult(int sent, bool cancellable = true)
    {
        if (!sent)
            return nullptr; // errorText reads the connection's message
        bool cancelled = false;
        while (PQisBusy(m_conn)) {
            if (cancellable && !cancelled && CallDeadline::timeUp()) {
                cancelled = true;
                if (PGcancel *cancel = PQgetCancel(m_conn)) {
                    char buffer[256];
                    PQcancel(cancel, buffer, sizeof buffer);
                    PQfreeCancel(cancel);
                }
            }
            pollfd fd{PQsocket(m_conn), POLLIN, 0};
            if (fd.fd < 0)
                break;
            ::poll(&fd, 1, 50);
            if (!PQconsumeInput(m_conn))
                break;
        }
        PGresult *answer = nullptr;
        while (PGresult *res = PQgetResult(m_conn)) {
            if (answer && !succeeded(answer)) {
                PQclear(res); // the first failure is the answer
                continue;
            }
            if (answer)
                PQclear(answer);
            answer = res;
        }
        // A statement that ended well before the cancel reached it keeps its answer (its
        // changes are made). A cancel that reaches the server after its statement ended finds
        // it waiting for the next command, where PostgreSQL drops it: it cannot end the next
        // statement.
        if (wasCancelled(answer) || (cancelled && !succeeded(answer))) {
            PQclear(answer);
            throw CallTimeExceeded();
        }
        return answer;
    }
    void noteChanges(PGresult *res)
    {
        const char *n = PQcmdTuples(res);
        if (n && *n)
            m_changes = std::atoi(n);
    }
    // The name of the statement prepared for sql on this connection (prepared now when new);
    // empty when the connection keeps no more statements.
    std::string preparedName(const std::string &sql)
    {
        if (const auto it = m_prepared.find(sql); it != m_prepared.end())
            return it->second;
        if (m_prepared.size() >= kMostPrepared)
            return {};
        std::string name = "k" + std::to_string(m_prepared.size() + 1);
        PGresult *res = awaitResult(PQsendPrepare(m_conn, name.c_str(), sql.c_str(), 0, nullptr));
        const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        const std::string msg = ok ? std::string() : errorText(m_conn, res);
        PQclear(res);
        if (!ok)
            throw DatabaseError("prepare " + sql.substr(0, 80) + ": " + msg);
        m_prepared.emplace(sql, name);
        return name;
    }

private:
    // The location without its password, for messages.
    static std::string redacted(const std::string &uri)
    {
        const size_t scheme = uri.find("://");
        const size_t at = uri.find('@');
        if (scheme == std::string::npos || at == std::string::npos)
            return uri;
        const size_t colon = uri.find(':', scheme + 3);
        if (colon == std::string::npos || colon > at)
            return uri;
        return uri.substr(0, colon) + ":***" + uri.substr(at);
    }

    PGconn *m_conn = nullptr;
    int m_changes = 0;
    std::unordered_map<std::string, std::string> m_prepared;
};

PostgresStatement::PostgresStatement(PostgresDatabase &db, std::string_view sql)
    : m_db(db)
{
    int count = 0;
    m_sql = numberedPlaceholders(sql, &count);
    m_params.resize(size_t(count));
    m_name = db.preparedName(m_sql);
}

bool PostgresStatement::step()
{
    if (m_result) {
        ++m_row;
        m_names.clear();
        m_bytes.clear();
        return m_row < PQntuples(m_result);
    }
    std::vector<const char *> values(m_params.size());
    std::vector<int> lengths(m_params.size()), formats(m_params.size());
    for (size_t i = 0; i < m_params.size(); ++i) {
        const Param &p = m_params[i];
        values[i] = p.value ? p.value->c_str() : nullptr;
        lengths[i] = p.value ? int(p.value->size()) : 0;
        formats[i] = p.binary ? 1 : 0;
    }
    PGconn *conn = m_db.conn();
    const int n = int(m_params.size());
    PGresult *res = m_db.awaitResult(
        m_name.empty() ? PQsendQueryParams(conn, m_sql.c_str(), n, nullptr, values.data(),
                                           lengths.data(), formats.data(), 0)
                       : PQsendQueryPrepared(conn, m_name.c_str(), n, values.data(), lengths.data(),
                                             formats.data(), 0));
    if (!succeeded(res)) {
        const std::string msg = errorText(conn, res);
        PQclear(res);
        throw DatabaseError("step: " + msg + " (" + m_sql.substr(0, 80) + ")");
    }
    m_db.noteChanges(res);
    m_result = res;
    m_row = 0;
    return m_row < PQntuples(m_result);
}

} // namespace

bool isPostgresLocation(std::string_view location)
{
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<DatabaseBackend> openPostgresDatabase(const std::string &uri)
{
    return std::make_unique<PostgresDatabase>(uri);
}

const SqlDialect &postgresDialect()
{
    static const PostgresDialect dialect;
    return dialect;
}

std::string numberedPlaceholders(std::string_view sql, int *count)
{
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A literal or quoted identifier; a doubled quote inside stays inside.
            const size_t end = sql.find(c, i + 1);
            const size_t stop = end == std::string_view::npos ? sql.size() : end + 1;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const size_t end = sql.find('\n', i);
            const size_t stop = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            const size_t stop = end == std::string_view::npos ? sql.size() : end + 2;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(++n);
        } else {
            out += c;
        }
    }
    if (count)
        *count = n;
    return out;
}

} // namespace kervo::appserver
