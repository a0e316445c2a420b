#pragma once

#include "storage/database.h"

#include <memory>
#include <string>

namespace kervo::appserver {

// The SQLite backend: one file, WAL journal, foreign keys on, writers on other connections
// waiting up to ten seconds for the write lock. Throws DatabaseError when the file cannot be
// opened.
std::unique_ptr<DatabaseBackend> openSqliteDatabase(const std::string &path);

// SQLite's SQL: FTS5 with trigrams as the search index, BEGIN IMMEDIATE for writes (which holds
// the database until COMMIT, so rows need no locks of their own), the rowid as generated key.
const SqlDialect &sqliteDialect();

} // namespace kervo::appserver
