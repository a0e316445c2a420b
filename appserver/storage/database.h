#pragma once

#include "storage/sqldialect.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace kervo::appserver {

// A failed database operation; the message is the database's own.
class DatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The kind of value a column holds in the current row.
enum class ValueType { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };

// --- What a storage backend implements (sqlitestorage.h, postgresstorage.h). The server itself
// uses Database and Statement below.

// A prepared statement: parameters by 1-based index (the "?" of the SQL text in order), columns
// of the current row by 0-based index.
class StatementBackend
{
public:
    virtual ~StatementBackend() = default;
    virtual void bindInt64(int index, std::int64_t value) = 0;
    virtual void bindDouble(int index, double value) = 0;
    virtual void bindText(int index, std::string_view utf8) = 0;
    virtual void bindBlob(int index, std::string_view bytes) = 0;
    virtual void bindNull(int index) = 0;
    // Runs the statement on the first call, then moves on to the next row; true while there is
    // one.
    virtual bool step() = 0;
    // Ready to run again, without bindings.
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual ValueType columnType(int column) const = 0;
    virtual std::int64_t int64(int column) const = 0;
    virtual double real(int column) const = 0;
    virtual std::string_view text(int column) const = 0; // valid until the next step
    virtual std::string_view blob(int column) const = 0; // valid until the next step
    virtual const char *columnName(int column) const = 0;
};

// One connection, used by one thread at a time.
class DatabaseBackend
{
public:
    virtual ~DatabaseBackend() = default;
    virtual const SqlDialect &dialect() const = 0;
    // Runs SQL text of one or more statements that answer no rows.
    virtual void exec(std::string_view sql) = 0;
    virtual std::unique_ptr<StatementBackend> prepare(std::string_view sql) = 0;
    // The key of the row the last INSERT made (SqlDialect::GeneratedKeys::LastInsert).
    virtual std::int64_t lastInsertKey() const = 0;
    // The number of rows the last INSERT, UPDATE or DELETE changed.
    virtual int changes() const = 0;
    // Ends the open transaction without its changes.
    virtual void rollback() noexcept = 0;
    // Whether the connection can serve another call: connected, outside a transaction (an open
    // one is rolled back). A pool drops a connection that is not.
    virtual bool usable() noexcept { return true; }
};

// --- What the server uses

// A prepared statement: bind by 1-based index, step through rows, read columns by 0-based index.
class Statement
{
public:
    Statement(std::unique_ptr<StatementBackend> backend, DatabaseBackend &database,
              bool answersKey = false);
    Statement(Statement &&other) noexcept = default;

    Statement &bind(int index, std::int64_t value)
    {
        m_backend->bindInt64(index, value);
        return *this;
    }
    Statement &bind(int index, int value) { return bind(index, std::int64_t(value)); }
    // qint64 is long long while std::int64_t is long here: take both without ambiguity.
    template<class T,
             std::enable_if_t<
                 std::is_same_v<T, long long> && !std::is_same_v<long long, std::int64_t>, int> = 0>
    Statement &bind(int index, T value)
    {
        return bind(index, std::int64_t(value));
    }
    Statement &bind(int index, double value)
    {
        m_backend->bindDouble(index, value);
        return *this;
    }
    Statement &bind(int index, std::string_view utf8)
    {
        m_backend->bindText(index, utf8);
        return *this;
    }
    Statement &bind(int index, const QString &text);
    Statement &bind(int index, const char *utf8) { return bind(index, std::string_view(utf8)); }
    Statement &bindBlob(int index, std::string_view bytes)
    {
        m_backend->bindBlob(index, bytes);
        return *this;
    }
    Statement &bindNull(int index)
    {
        m_backend->bindNull(index);
        return *this;
    }

    // Next row: true while there is one.
    bool step() { return m_backend->step(); }
    // Runs a statement that returns no rows.
    void run();
    // Runs an INSERT made by Database::prepareInsert; answers the key of the new row.
    std::int64_t runInsert();
    void reset() { m_backend->reset(); }

    int columnCount() const { return m_backend->columnCount(); }
    bool isNull(int column) const { return columnType(column) == ValueType::Null; }
    std::int64_t int64(int column) const { return m_backend->int64(column); }
    int int32(int column) const { return int(int64(column)); }
    double real(int column) const { return m_backend->real(column); }
    std::string_view text(int column) const { return m_backend->text(column); }
    QString qstring(int column) const;
    std::string_view blob(int column) const { return m_backend->blob(column); }
    ValueType columnType(int column) const { return m_backend->columnType(column); }
    const char *columnName(int column) const { return m_backend->columnName(column); }

private:
    std::unique_ptr<StatementBackend> m_backend;
    DatabaseBackend *m_database;
    bool m_answersKey;
};

// One connection to the server's database; one per thread. Which database product it talks to
// is the backend's business; what differs in their SQL is in dialect().
class Database
{
public:
    // Opens the database at location: a PostgreSQL database for "postgresql://user@host:port/name"
    // (postgresstorage.h), else an SQLite file path, created when missing (WAL journal, foreign
    // keys on, a busy timeout so that writers on other threads wait instead of failing).
    explicit Database(const std::string &location);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The location it was opened with (a file path or a PostgreSQL address).
    const std::string &path() const { return m_path; }
    // See DatabaseBackend::usable.
    bool usable() noexcept { return m_backend->usable(); }
    const SqlDialect &dialect() const { return m_backend->dialect(); }
    void exec(std::string_view sql) { m_backend->exec(sql); }
    Statement prepare(std::string_view sql)
    {
        return Statement(m_backend->prepare(sql), *m_backend);
    }
    // An INSERT into a table whose key keyColumn the database generates; its runInsert() answers
    // the new row's key.
    Statement prepareInsert(std::string_view sql, std::string_view keyColumn);
    // The number of rows the last INSERT, UPDATE or DELETE changed.
    int changes() const { return m_backend->changes(); }
    // A single value of a query, or nothing when it returns no row.
    std::optional<std::int64_t> scalarInt(std::string_view sql);

    // Runs fn inside one write transaction (SqlDialect::beginWrite); rolls back when fn throws.
    // Inside a transaction already, fn runs in a savepoint of it: what fn changed is undone when
    // it throws, and stored only when the outermost transaction commits (the endpoint runs a
    // change and its audit record in one, audit.h).
    template<class F> auto transaction(F &&fn) -> decltype(fn())
    {
        const int level = beginTransaction();
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                endTransaction(level);
            } else {
                auto result = fn();
                endTransaction(level);
                return result;
            }
        } catch (...) {
            abandonTransaction(level);
            throw;
        }
    }
    // Whether a transaction() is running on this connection.
    bool inTransaction() const { return m_depth > 0; }

private:
    // The nesting level the transaction starts at (0: the outermost), after starting it.
    int beginTransaction();
    void endTransaction(int level);
    void abandonTransaction(int level) noexcept;

    std::unique_ptr<DatabaseBackend> m_backend;
    std::string m_path;
    int m_depth = 0;
};

} // namespace kervo::appserver
