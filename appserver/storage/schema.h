#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kervo::appserver {

class Database;

// Keys of the settings table (ayarlar).
inline constexpr std::string_view kSettingRelease = "release";      // release reported to clients
inline constexpr std::string_view kSettingNewsLine = "kayanyazi";   // the scrolling news line text
inline constexpr std::string_view kSettingSchemaVersion = "schema"; // version of this schema
inline constexpr std::string_view kSettingDemoSeed = "demo";        // seed of loaded demo data
inline constexpr std::string_view kSettingCompanyName = "firmaadi"; // heading of printed reports
inline constexpr int kDefaultRelease = 19;
inline constexpr int kSchemaVersion = 6; // 2: passwords kept as hashes; 3: console, ERP; 4: credit,
                                         // OE; 5: price kind, discounts; 6: stock version

// Creates every table, index, view and trigger of the server's database and the default
// settings (idempotent: existing objects and values are left as they are), and brings a database
// of an earlier schema up to this one (passwords kept in clear become their hashes), all in one
// transaction. A database of a newer schema is refused (DatabaseError) and left as it is.
void createSchema(Database &db);

// What createSchema would do to this database, one line each (the versions, new tables, each
// version's step); empty when nothing. Changes nothing; throws DatabaseError for a newer schema.
std::vector<std::string> plannedUpgrade(Database &db);

// Loading many stock items at once, inside the caller's transaction: begin stops keeping the
// stock search index current row by row (on SQLite each statement would flush it on its own), end
// brings it up to date in one pass and keeps it current again (SqlDialect's stock search index).
void beginStockBulkLoad(Database &db);
void endStockBulkLoad(Database &db);

// A table of the schema: its name, the key column the database numbers (empty when none) and
// its binary columns.
struct SchemaTable
{
    std::string name;
    std::string generatedKey;
    std::vector<std::string> bytesColumns;
};
// Every table of the schema, each after the tables it refers to.
std::vector<SchemaTable> schemaTables();

// True when the database holds this server's schema.
bool hasSchema(Database &db);

// A setting's value, or nothing when it is not set.
std::optional<QString> readSetting(Database &db, std::string_view name);
void writeSetting(Database &db, std::string_view name, const QString &value);
// The distributor's name as printed reports head their pages ("KERVO OTOMOTİV" until set).
QString companyName(Database &db);

// The release number reported to clients; kDefaultRelease when unset or not a number.
int releaseNumber(Database &db);

} // namespace kervo::appserver
