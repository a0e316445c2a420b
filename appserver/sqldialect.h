#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace kervo::appserver {

// Where the SQL of the database products the server runs on differs; each storage backend
// describes its product with one of these. Everything else in the server's statements is SQL that
// SQLite and PostgreSQL share (ON CONFLICT ... DO UPDATE, COALESCE, substr, partial indexes, "?"
// parameters, which a backend for "$1" placeholders renumbers outside string literals).
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    // --- column types of the schema (schema.cpp names them as {KEY}, {KEY_NEVER_REUSED} and
    // {BYTES})
    enum class Type {
        Key,            // a key the database numbers when an INSERT leaves it out
        KeyNeverReused, // the same, never handing out the number of a deleted row again
        Bytes,          // binary data (pictures, documents)
    };
    virtual std::string_view columnType(Type type) const = 0;
    // The beginning of a statement that creates a view unless it exists, up to its name.
    virtual std::string_view createView() const = 0;
    // A query with one parameter, a table name, that answers a row when that table exists.
    virtual std::string_view tableExists() const = 0;
    // A query with two parameters, a table and a column name, that answers a row when that table
    // has that column.
    virtual std::string_view columnExists() const = 0;

    // --- transactions and locks
    // Starts a transaction that is going to write.
    virtual std::string_view beginWrite() const = 0;
    // Appended to a SELECT, locks the rows it reads until the transaction ends, so that no other
    // transaction changes or takes them meanwhile (PostgreSQL " FOR UPDATE"). Empty where a
    // write transaction holds the whole database already (SQLite).
    virtual std::string_view lockRows() const = 0;

    // --- keys the database generates
    enum class GeneratedKeys {
        LastInsert, // the connection reports the key of the row its last INSERT made
        Returning,  // the INSERT answers it: "... RETURNING key"
    };
    virtual GeneratedKeys generatedKeys() const = 0;

    // --- substring search
    // The condition that the text column contains the text bound to the condition's "?".
    virtual std::string contains(std::string_view column) const = 0;
    // The index over stok.ARAMA that finds any part of a text: the statements that create it with
    // the schema, that stop keeping it current before many stock rows are loaded at once, and that
    // bring it up to date and keep it current again afterwards.
    virtual std::vector<std::string> createStockSearchIndex() const = 0;
    virtual std::vector<std::string> suspendStockSearchIndex() const = 0;
    virtual std::vector<std::string> resumeStockSearchIndex() const = 0;
    // How the stock rows (alias s) whose ARAMA contains every word are found: a join that goes
    // after "FROM stok s", conditions that go after the WHERE clause's own (each starts with
    // " AND "), and the values to bind to the join's and then the conditions' placeholders.
    struct Search
    {
        std::string join;
        std::string conditions;
        QStringList values;
    };
    virtual Search stockSearch(const QStringList &words) const = 0;
};

} // namespace kervo::appserver
