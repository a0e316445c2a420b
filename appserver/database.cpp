/*
 * Wraps a backend's prepared statements and connections behind one interface. Database opens a
 * PostgreSQL backend when isPostgresLocation accepts the location and a SQLite backend otherwise.
 * Statement keeps a pointer to its DatabaseBackend so that runInsert can ask it for the new row's
 * key. prepareInsert chooses how that key comes back: from the backend's last insert key, or from
 * a RETURNING column that the statement yields as a row.
 */
#include "database.h"

#include "postgresstorage.h"
#include "sqlitestorage.h"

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
    // The string_view below points into b, so b has to outlive the bind call; converting to UTF-8
    // into a named local keeps it alive until bind returns.
    const QByteArray b = text.toUtf8();
    return bind(index, std::string_view(b.constData(), size_t(b.size())));
}

void Statement::run()
{
    // Steps until no row is left and ignores any rows a query yields.
    while (step()) {
    }
}

std::int64_t Statement::runInsert()
{
    // Without a RETURNING clause the backend holds the key, and it is read only after the
    // statement has fully run.
    if (!m_answersKey) {
        run();
        return m_database->lastInsertKey();
    }
    // With RETURNING, the first step yields the row that holds the key; no row means the INSERT
    // inserted nothing.
    if (!step())
        throw DatabaseError("INSERT yeni satırın anahtarını vermedi");
    // The key is read before run() steps on, because stepping again moves off this row.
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
    // On a LastInsert dialect the SQL stays as it is. Otherwise, for example "INSERT INTO t (A)
    // VALUES (?)" with key column "ID" becomes "INSERT INTO t (A) VALUES (?) RETURNING ID", and
    // the Statement is marked to answer the key itself.
    if (dialect().generatedKeys() == SqlDialect::GeneratedKeys::LastInsert)
        return Statement(m_backend->prepare(sql), *m_backend);
    std::string returning(sql);
    returning += " RETURNING ";
    returning += keyColumn;
    return Statement(m_backend->prepare(returning), *m_backend, true);
}

std::optional<std::int64_t> Database::scalarInt(std::string_view sql)
{
    Statement st = prepare(sql);
    // No row, or a NULL in the first column, both give nothing.
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    return st.int64(0);
}

} // namespace kervo::appserver
