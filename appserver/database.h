#pragma once

#include <sqlite3.h>

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace kervo::appserver {

// A failed database operation; the message is SQLite's.
class DatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A prepared statement: bind by 1-based index, step through rows, read columns by 0-based index.
class Statement
{
public:
    Statement(sqlite3 *db, std::string_view sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, std::int64_t value);
    Statement &bind(int index, int value) { return bind(index, std::int64_t(value)); }
    // qint64 is long long while std::int64_t is long here: take both without ambiguity.
    template<class T, std::enable_if_t<std::is_same_v<T, long long>
                                           && !std::is_same_v<long long, std::int64_t>,
                                       int> = 0>
    Statement &bind(int index, T value)
    {
        return bind(index, std::int64_t(value));
    }
    Statement &bind(int index, double value);
    Statement &bind(int index, std::string_view utf8);
    Statement &bind(int index, const QString &text);
    Statement &bind(int index, const char *utf8) { return bind(index, std::string_view(utf8)); }
    Statement &bindBlob(int index, std::string_view bytes);
    Statement &bindNull(int index);

    // Next row: true while there is one.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    int int32(int column) const { return int(int64(column)); }
    double real(int column) const;
    std::string_view text(int column) const;   // valid until the next step
    QString qstring(int column) const;
    std::string_view blob(int column) const;   // valid until the next step
    int columnSqlType(int column) const;        // SQLITE_INTEGER, ...
    const char *columnName(int column) const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// One SQLite connection: WAL journal, foreign keys on, a busy timeout so that writers on other
// threads wait instead of failing. One per thread.
class Database
{
public:
    explicit Database(const std::string &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    sqlite3 *handle() const { return m_db; }
    const std::string &path() const { return m_path; }
    void exec(std::string_view sql);
    Statement prepare(std::string_view sql) { return Statement(m_db, sql); }
    std::int64_t lastInsertId() const;
    int changes() const;
    // A single value of a query, or nothing when it returns no row.
    std::optional<std::int64_t> scalarInt(std::string_view sql);

    // Runs fn inside one write transaction (BEGIN IMMEDIATE); rolls back when fn throws.
    template<class F>
    auto transaction(F &&fn) -> decltype(fn())
    {
        exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                exec("COMMIT");
            } else {
                auto result = fn();
                exec("COMMIT");
                return result;
            }
        } catch (...) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

private:
    sqlite3 *m_db = nullptr;
    std::string m_path;
};

} // namespace kervo::appserver
