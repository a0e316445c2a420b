#include "storage/sqlitestorage.h"

#include "storage/calldeadline.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace kervo::appserver {

namespace {

[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    if (db && (sqlite3_errcode(db) == SQLITE_INTERRUPT ||
               (sqlite3_errcode(db) == SQLITE_BUSY && CallDeadline::timeUp())))
        throw CallTimeExceeded();
    throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// FTS5 string literal: the text in double quotes, inner quotes doubled.
QString quotedPhrase(const QString &word)
{
    QString q = word;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// The trigram tokenizer indexes sequences of three characters: shorter words cannot be looked
// up in it.
constexpr qsizetype kShortestIndexedWord = 3;

// The FTS5 query that finds the rows containing every word long enough for the index, each as a
// quoted phrase; empty when no word is that long.
QString trigramQuery(const QStringList &words)
{
    QStringList phrases;
    for (const QString &w : words)
        if (w.size() >= kShortestIndexedWord)
            phrases << quotedPhrase(w);
    return phrases.join(QStringLiteral(" AND "));
}

// What keeps stok_ara current as stock rows are written.
const char *const kStockSearchTriggers[] = {
    R"(CREATE TRIGGER IF NOT EXISTS stok_ara_ekle AFTER INSERT ON stok BEGIN
        INSERT INTO stok_ara(rowid, ARAMA) VALUES (new.STOKNO, new.ARAMA);
    END)",
    R"(CREATE TRIGGER IF NOT EXISTS stok_ara_sil AFTER DELETE ON stok BEGIN
        INSERT INTO stok_ara(stok_ara, rowid, ARAMA) VALUES ('delete', old.STOKNO, old.ARAMA);
    END)",
    R"(CREATE TRIGGER IF NOT EXISTS stok_ara_degistir AFTER UPDATE OF STOKNO, ARAMA ON stok BEGIN
        INSERT INTO stok_ara(stok_ara, rowid, ARAMA) VALUES ('delete', old.STOKNO, old.ARAMA);
        INSERT INTO stok_ara(rowid, ARAMA) VALUES (new.STOKNO, new.ARAMA);
    END)",
};

// What raises the stock's version (stok_surum) with every row written to stok.
const char *const kStockVersionTriggers[] = {
    R"(CREATE TRIGGER IF NOT EXISTS stok_surum_ekle AFTER INSERT ON stok BEGIN
        UPDATE stok_surum SET SURUM = SURUM + 1 WHERE NO = 1;
    END)",
    R"(CREATE TRIGGER IF NOT EXISTS stok_surum_sil AFTER DELETE ON stok BEGIN
        UPDATE stok_surum SET SURUM = SURUM + 1 WHERE NO = 1;
    END)",
    R"(CREATE TRIGGER IF NOT EXISTS stok_surum_degistir AFTER UPDATE ON stok BEGIN
        UPDATE stok_surum SET SURUM = SURUM + 1 WHERE NO = 1;
    END)",
};

class SqliteDialect : public SqlDialect
{
public:
    std::string_view columnType(Type type) const override
    {
        switch (type) {
        case Type::Key:
            return "INTEGER PRIMARY KEY";
        case Type::KeyNeverReused:
            return "INTEGER PRIMARY KEY AUTOINCREMENT";
        case Type::Bytes:
            return "BLOB";
        }
        return {};
    }
    std::string_view textCollation() const override { return {}; }
    std::vector<std::string> generatedKey(std::string_view, std::string_view) const override
    {
        return {}; // the rowid
    }
    std::vector<std::string> compatibilityFunctions() const override { return {}; }
    std::string groupConcat(std::string_view expression, std::string_view separator) const override
    {
        return "group_concat(" + std::string(expression) + ", " + std::string(separator) + ")";
    }
    std::string_view createView() const override { return "CREATE VIEW IF NOT EXISTS"; }
    std::string_view tableExists() const override
    {
        return "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?";
    }
    std::string_view columnExists() const override
    {
        return "SELECT 1 FROM pragma_table_info(?) WHERE name = ?";
    }
    std::string_view pageCacheSetting() const override { return "PRAGMA cache_size"; }
    std::string_view beginWrite() const override { return "BEGIN IMMEDIATE"; }
    std::string_view lockRows() const override { return {}; }
    GeneratedKeys generatedKeys() const override { return GeneratedKeys::LastInsert; }
    std::string contains(std::string_view column) const override
    {
        return "instr(" + std::string(column) + ", ?) > 0";
    }
    std::vector<std::string> createStockSearchIndex() const override
    {
        // A trigram index finds any text of three or more characters without scanning the table
        // (MATCH, or LIKE '%...%' on stok_ara.ARAMA). It stores no text of its own; the triggers
        // keep it in step with stok.
        std::vector<std::string> sql = {
            R"(CREATE VIRTUAL TABLE IF NOT EXISTS stok_ara USING fts5(
        ARAMA, content='stok', content_rowid='STOKNO', tokenize='trigram'))"};
        sql.insert(sql.end(), std::begin(kStockSearchTriggers), std::end(kStockSearchTriggers));
        return sql;
    }
    std::vector<std::string> suspendStockSearchIndex() const override
    {
        // Each statement would flush the index on its own; one rebuild afterwards is far faster.
        // So would the version's triggers raise the version once per row.
        return {"DROP TRIGGER IF EXISTS stok_ara_ekle",
                "DROP TRIGGER IF EXISTS stok_ara_sil",
                "DROP TRIGGER IF EXISTS stok_ara_degistir",
                "DROP TRIGGER IF EXISTS stok_surum_ekle",
                "DROP TRIGGER IF EXISTS stok_surum_sil",
                "DROP TRIGGER IF EXISTS stok_surum_degistir"};
    }
    std::vector<std::string> resumeStockSearchIndex() const override
    {
        std::vector<std::string> sql = {"INSERT INTO stok_ara(stok_ara) VALUES ('rebuild')",
                                        "UPDATE stok_surum SET SURUM = SURUM + 1 WHERE NO = 1"};
        sql.insert(sql.end(), std::begin(kStockSearchTriggers), std::end(kStockSearchTriggers));
        sql.insert(sql.end(), std::begin(kStockVersionTriggers), std::end(kStockVersionTriggers));
        return sql;
    }
    std::vector<std::string> createStockVersionTriggers() const override
    {
        return {std::begin(kStockVersionTriggers), std::end(kStockVersionTriggers)};
    }
    Search stockSearch(const QStringList &words) const override
    {
        // The trigram index finds the candidates; words too short for it are checked on them.
        // Only when every word is short does the search read the whole table.
        Search search;
        const QString match = trigramQuery(words);
        if (!match.isEmpty()) {
            search.join = " JOIN (SELECT rowid AS r FROM stok_ara WHERE stok_ara MATCH ?) h"
                          " ON h.r = s.STOKNO";
            search.values << match;
        }
        for (const QString &w : words) {
            if (w.size() < kShortestIndexedWord || match.isEmpty()) {
                search.conditions += " AND " + contains("s.ARAMA");
                search.values << w;
            }
        }
        return search;
    }
};

class SqliteStatement : public StatementBackend
{
public:
    SqliteStatement(sqlite3 *db, std::string_view sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            fail(db, "prepare " + std::string(sql.substr(0, 60)));
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    void bindInt64(int index, std::int64_t value) override
    {
        check(sqlite3_bind_int64(m_stmt, index, value));
    }
    void bindDouble(int index, double value) override
    {
        check(sqlite3_bind_double(m_stmt, index, value));
    }
    void bindText(int index, std::string_view utf8) override
    {
        check(sqlite3_bind_text(m_stmt, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT));
    }
    void bindBlob(int index, std::string_view bytes) override
    {
        check(sqlite3_bind_blob(m_stmt, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT));
    }
    void bindNull(int index) override { sqlite3_bind_null(m_stmt, index); }

    bool step() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(m_db, "step");
    }
    void reset() override
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    int columnCount() const override { return sqlite3_column_count(m_stmt); }
    ValueType columnType(int column) const override
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return ValueType::Integer;
        case SQLITE_FLOAT:
            return ValueType::Real;
        case SQLITE_TEXT:
            return ValueType::Text;
        case SQLITE_BLOB:
            return ValueType::Blob;
        default:
            return ValueType::Null;
        }
    }
    std::int64_t int64(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    double real(int column) const override { return sqlite3_column_double(m_stmt, column); }
    std::string_view text(int column) const override
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        if (!p)
            return {};
        return std::string_view(p, size_t(sqlite3_column_bytes(m_stmt, column)));
    }
    std::string_view blob(int column) const override
    {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        if (!p)
            return {};
        return std::string_view(p, size_t(sqlite3_column_bytes(m_stmt, column)));
    }
    const char *columnName(int column) const override
    {
        return sqlite3_column_name(m_stmt, column);
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            fail(m_db, "bind");
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

class SqliteDatabase : public DatabaseBackend
{
public:
    explicit SqliteDatabase(const std::string &path)
    {
        // A new database file is the server account's alone: it holds password hashes, session
        // digests, the customers' accounts and the mail relay's password. SQLite gives its log
        // files the same permissions.
        if (!path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        }
        if (sqlite3_open_v2(path.c_str(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DatabaseError("open " + path + ": " + msg);
        }
        // Writers on other threads are waited for up to ten seconds, and no longer than the
        // call may take.
        sqlite3_busy_handler(
            m_db,
            [](void *, int count) {
                if (count >= 5000 || CallDeadline::timeUp())
                    return 0;
                sqlite3_sleep(2);
                return 1;
            },
            nullptr);
        // A statement stops when its call has run out of time (or the server stops): checked
        // every few thousand steps of the virtual machine, far below a millisecond apart.
        sqlite3_progress_handler(
            m_db, 4000, [](void *) { return CallDeadline::timeUp() ? 1 : 0; }, nullptr);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA foreign_keys=ON");
        exec("PRAGMA synchronous=NORMAL");
        // The write-ahead log is cut back to this after each checkpoint that empties it.
        exec("PRAGMA journal_size_limit=16777216");
    }
    ~SqliteDatabase() override { sqlite3_close_v2(m_db); }

    const SqlDialect &dialect() const override { return sqliteDialect(); }
    void exec(std::string_view sql) override
    {
        char *err = nullptr;
        const std::string s(sql);
        if (sqlite3_exec(m_db, s.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            if (sqlite3_errcode(m_db) == SQLITE_INTERRUPT ||
                (sqlite3_errcode(m_db) == SQLITE_BUSY && CallDeadline::timeUp())) {
                sqlite3_free(err);
                throw CallTimeExceeded();
            }
            const std::string msg = err ? err : "error";
            sqlite3_free(err);
            throw DatabaseError(msg + " (" + s.substr(0, 80) + ")");
        }
    }
    std::unique_ptr<StatementBackend> prepare(std::string_view sql) override
    {
        return std::make_unique<SqliteStatement>(m_db, sql);
    }
    std::int64_t lastInsertKey() const override { return sqlite3_last_insert_rowid(m_db); }
    int changes() const override { return sqlite3_changes(m_db); }
    void rollback() noexcept override { sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

std::unique_ptr<DatabaseBackend> openSqliteDatabase(const std::string &path)
{
    return std::make_unique<SqliteDatabase>(path);
}

const SqlDialect &sqliteDialect()
{
    static const SqliteDialect dialect;
    return dialect;
}

} // namespace kervo::appserver
