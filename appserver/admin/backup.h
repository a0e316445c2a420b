// Backup and restore of an SQLite server: the database and its documents in one archive.

#pragma once

#include <stdexcept>
#include <string>

namespace kervo::appserver {

class BackupError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct BackupSummary
{
    long long databaseBytes = 0;
    int documents = 0;
    int schemaVersion = 0;
};

// Writes a consistent copy of the SQLite database at databasePath, which a server may be
// writing to meanwhile (SQLite's online backup API: the copy is the database as one moment saw
// it), and the files of its documents folder that its documents name, into one archive (tar:
// yedek.txt, kervo.sqlite, belgeler/NAME...). The archive appears whole or not at all. Throws
// BackupError (a PostgreSQL location is refused with the pg_dump hint).
BackupSummary backupDatabase(const std::string &databasePath, const std::string &archivePath);

// Puts an archive of backupDatabase back as the SQLite database at databasePath, with its
// documents in that database's documents folder, after checking it: the copy passes SQLite's
// integrity_check and holds this server's schema at a version this server knows (an older one
// is upgraded at the next start). An existing database is replaced only with replace (the server
// must be stopped). Throws BackupError; then nothing at databasePath has changed.
BackupSummary restoreDatabase(const std::string &archivePath, const std::string &databasePath,
                              bool replace);

} // namespace kervo::appserver
