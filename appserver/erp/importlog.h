// The record of every import of an ERP file (erp_aktarim): the drop folder's and the console's,
// newest first. The console's imports page and its overview read it.

#pragma once

#include "erp/importer.h"

#include <QString>

#include <vector>

namespace kervo::appserver {
class Database;
}

namespace kervo::appserver::erp {

inline constexpr const char *kImportFromFolder = "klasör";
inline constexpr const char *kImportFromConsole = "yönetim";

struct ImportEntry
{
    qint64 number = 0;
    QString date;     // ISO, the server's time
    QString source;   // kImportFromFolder or kImportFromConsole
    QString who;      // the administrator; empty for the drop folder
    QString kind;     // as importKinds() names it; empty when the file's kind was not known
    QString fileName; // the file's own name, never a path
    bool stored = false;
    ImportReport counts;
    QString report; // the lines of the report
};

// Adds the entry (its number is given by the database); inside the caller's transaction when
// there is one.
void recordImport(Database &db, const ImportEntry &entry);
// The entries from the newest, at most limit of them after skipping offset.
std::vector<ImportEntry> recentImports(Database &db, int limit, int offset = 0);
qint64 importCount(Database &db);

} // namespace kervo::appserver::erp
