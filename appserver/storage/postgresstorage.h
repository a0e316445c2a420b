#pragma once

#include "storage/database.h"

#include <memory>
#include <string>
#include <string_view>

namespace kervo::appserver {

// Whether a database location names a PostgreSQL database ("postgresql://user@host:port/name"
// or "postgres://..."); any other location is an SQLite file.
bool isPostgresLocation(std::string_view location);

// The PostgreSQL backend (libpq): one connection per backend, UTF-8, statements prepared once per
// connection and kept by their SQL text. Throws DatabaseError when the server cannot be reached
// or refuses the connection.
std::unique_ptr<DatabaseBackend> openPostgresDatabase(const std::string &uri);

// PostgreSQL's SQL: a trigram GIN index (pg_trgm) over stok.ARAMA with LIKE as the search, keys
// numbered by a sequence per table (also when a row brings its own key, the sequence moves past
// it), BYTEA for bytes, text columns in the "C" collation (so that texts sort byte by byte as on
// SQLite), write transactions one at a time across every instance (a transaction-level advisory
// lock, as SQLite's BEGIN IMMEDIATE) with FOR UPDATE on the rows a transaction reads to change.
const SqlDialect &postgresDialect();

// The SQL text with its "?" placeholders numbered "$1", "$2", ... in order; a "?" inside a
// string literal, a quoted identifier or a comment stays as it is. count, when given, receives
// the number of placeholders.
std::string numberedPlaceholders(std::string_view sql, int *count = nullptr);

} // namespace kervo::appserver
