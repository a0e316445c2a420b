/*
 * Runs the server's SQL on SQLite or PostgreSQL through a backend chosen from the location string.
 * Statement wraps a backend statement and adds INSERT key retrieval: prepareInsert either relies
 * on the connection's last-insert key or appends RETURNING and reads the key from the first row.
 * Database counts transaction nesting in m_depth. The outermost level opens the dialect's write
 * transaction and commits; deeper levels use numbered savepoints, and abandonTransaction rolls
 * back to the level it is given.
 */
#include "storage/database.h"

#include "storage/postgresstorage.h"
#include "storage/sqlitestorage.h"

namespace kervo::appserver {

Statement::Statement(std::unique_ptr<StatementBackend> backend, DatabaseBackend &database,
                     bool answersKey)
    : m_backend(std::move(backend))
    , m_database(&database)
    , m_answersKey(answersKey)
{
}

Statement &Statement::bind(int index, const QString &text)
{
    const QByteArray b = text.toUtf8();
    return bind(index, std::string_view(b.constData(), size_t(b.size())));
}

void Statement::run()
{
    // Steps until no row is left, so any rows the statement returns are discarded.
    while (step()) {
    }
}

std::int64_t Statement::runInsert()
{
    // With the LastInsert dialect the statement runs first, then the connection is asked for the
    // key of its last INSERT.
    if (!m_answersKey) {
        run();
        return m_database->lastInsertKey();
    }
    if (!step())
        throw DatabaseError("INSERT yeni satırın anahtarını vermedi");
    // Column 0 of the first row is the RETURNING key; it is read before run() steps through to the
    // end.
    const std::int64_t key = int64(0);
    run();
    return key;
}

QString Statement::qstring(int column) const
{
    const auto t = text(column);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

Database::Database(const std::string &location)
    : m_backend(isPostgresLocation(location) ? openPostgresDatabase(location)
                                             : openSqliteDatabase(location))
    , m_path(location)
{
}

Database::~Database() = default;

Statement Database::prepareInsert(std::string_view sql, std::string_view keyColumn)
{
    // Dialects without RETURNING keep the SQL as it is; the others get " RETURNING keyColumn"
    // appended and mark the statement to read the key from its first row.
    if (dialect().generatedKeys() == SqlDialect::GeneratedKeys::LastInsert)
        return Statement(m_backend->prepare(sql), *m_backend);
    std::string returning(sql);
    returning += " RETURNING ";
    returning += keyColumn;
    return Statement(m_backend->prepare(returning), *m_backend, true);
}

namespace {

// Level 1 gives "kervo_1"; level 0 never uses a savepoint.
std::string savepointName(int level)
{
    return "kervo_" + std::to_string(level);
}

} // namespace

int Database::beginTransaction()
{
    const int level = m_depth;
    // An outer transaction() at depth 0 runs beginWrite and gets 0; a nested one sees depth 1,
    // creates savepoint kervo_1 and gets 1.
    if (level == 0)
        exec(dialect().beginWrite());
    else
        exec("SAVEPOINT " + savepointName(level));
    m_depth = level + 1;
    return level;
}

void Database::endTransaction(int level)
{
    // The depth is set back before the statement runs, so the counter is already correct when
    // transaction() abandons this level after a failing COMMIT or RELEASE.
    m_depth = level;
    exec(level == 0 ? std::string("COMMIT") : "RELEASE SAVEPOINT " + savepointName(level));
}

void Database::abandonTransaction(int level) noexcept
{
    m_depth = level;
    if (level == 0) {
        // The outermost level is undone by the backend's own rollback, which is declared noexcept.
        m_backend->rollback();
        return;
    }
    try {
        const std::string name = savepointName(level);
        // Rolling back to a savepoint keeps it open, so it is released as well, leaving the outer
        // transaction as it was before the nested one.
        exec("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name);
    } catch (...) {
        // The connection failed: the outer transaction fails with it and is rolled back there.
    }
}

std::optional<std::int64_t> Database::scalarInt(std::string_view sql)
{
    Statement st = prepare(sql);
    // No row and a NULL in the first column both give nothing.
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    return st.int64(0);
}

} // namespace kervo::appserver
