#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace kervo::appserver {

class Database;

// The rows of one table in the source and, after the copy, in the target.
struct CopiedTable
{
    std::string name;
    std::int64_t sourceRows = 0;
    std::int64_t targetRows = 0;
};

// Copies every table of the server's schema from one database to another (an SQLite file to a
// PostgreSQL database, or back): the target gets the schema, then every row of every table with
// its own key, in one transaction, and the row counts of both are compared. The target must hold
// no data of its own (nothing but the settings and order stages the schema writes), so that a
// copy never mixes two databases; the key numbering of the target goes on after the copied keys.
// Throws AdminError (admin.h) for a target with data or counts that differ (nothing is kept
// then), DatabaseError for a failing database.
std::vector<CopiedTable> copyDatabase(Database &from, Database &to);

} // namespace kervo::appserver
