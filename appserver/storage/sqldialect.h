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
// parameters, which the PostgreSQL backend renumbers outside string literals and comments).
//
// What a statement must keep to, so that it runs on both:
// - parameters are "?" and go in untyped: bind the type of the column they meet; where nothing
//   gives them a type (a bare "SELECT ?", a function of several signatures) write
//   CAST(? AS TEXT) / CAST(? AS INTEGER);
// - a new row's key from Database::prepareInsert(...).runInsert(), never last_insert_rowid() or
//   rowid; rows may bring their own key (the numbering goes on after it);
// - read-modify-write inside Database::transaction (writers run one at a time on both), rows that
//   are read to be changed or taken with lockRows() appended to the SELECT;
// - no INSERT OR IGNORE / OR REPLACE (use ON CONFLICT (key) DO NOTHING / DO UPDATE), no
//   double-quoted strings ('text' only), no integers as conditions ("WHERE AKTIF = 1", not
//   "WHERE AKTIF"), every subquery in FROM with an alias, every selected column in GROUP BY or
//   an aggregate, no LIMIT -1;
// - no SQLite date functions (date(), strftime(), julianday()): moments are ISO text made in C++
//   (nowIso, isoMoment) and compared as text; no ifnull/iif/printf/total(): COALESCE, CASE;
// - LIKE is case-sensitive on PostgreSQL: search the folded ARAMA columns (searchFold), or use
//   contains() for a plain substring;
// - instr(text, text), round(double, n), group_concat(text[, separator]) and the scalar max(a, b)
//   and min(a, b) of numbers run on both (made on PostgreSQL by compatibilityFunctions());
//   groupConcat() takes an expression of any type;
// - result columns by position (writeTable's ColumnSpec), not by name: PostgreSQL answers names in
//   lower case; texts compare and sort byte by byte on both (the "C" collation on PostgreSQL).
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
    // Appended to the type of every text column (VARCHAR(n), TEXT), so that texts compare and
    // sort byte by byte as on SQLite; empty where they do already.
    virtual std::string_view textCollation() const = 0;
    // Statements that follow the creation of a table whose key column the database numbers
    // ({KEY}, {KEY_NEVER_REUSED}): what numbers it (a row that brings its own key moves the
    // numbering past it).
    virtual std::vector<std::string> generatedKey(std::string_view table,
                                                  std::string_view column) const = 0;
    // Functions created with the schema so that the SQL of the other product runs unchanged
    // where it can: on PostgreSQL instr(text, text), round(double precision, integer), the
    // aggregate group_concat(text[, separator]) and the scalar max and min of two numbers.
    virtual std::vector<std::string> compatibilityFunctions() const = 0;
    // The beginning of a statement that creates a view unless it exists, up to its name.
    virtual std::string_view createView() const = 0;
    // A query with one parameter, a table name, that answers a row when that table exists.
    virtual std::string_view tableExists() const = 0;
    // A query with two parameters, a table and a column name, that answers a row when that table
    // has that column.
    virtual std::string_view columnExists() const = 0;

    // The setting of the connection's page cache size ("PRAGMA cache_size" on SQLite, which a
    // large load raises for its duration); empty where the server manages its own memory.
    virtual std::string_view pageCacheSetting() const = 0;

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

    // --- expressions
    // The values of expression in a group joined into one text with separator (an SQL string
    // literal, e.g. "', '"); the expression may be of any type.
    virtual std::string groupConcat(std::string_view expression,
                                    std::string_view separator) const = 0;

    // --- substring search
    // The condition that the text column contains the text bound to the condition's "?".
    virtual std::string contains(std::string_view column) const = 0;
    // The index over stok.ARAMA that finds any part of a text: the statements that create it with
    // the schema, that stop keeping it current before many stock rows are loaded at once, and that
    // bring it up to date and keep it current again afterwards.
    virtual std::vector<std::string> createStockSearchIndex() const = 0;
    virtual std::vector<std::string> suspendStockSearchIndex() const = 0;
    virtual std::vector<std::string> resumeStockSearchIndex() const = 0;
    // What raises stok_surum.SURUM with every write to stok, in the writer's own transaction
    // (triggers: no writer, in this process or another, can forget it); made with the schema.
    // A bulk load stops it with the search index and raises the version once when it resumes.
    virtual std::vector<std::string> createStockVersionTriggers() const = 0;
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
