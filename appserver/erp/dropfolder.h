// The drop folder: files the ERP writes into a folder (stok-20261213.csv, cari-hafta.csv ...)
// are imported by the serving server in name order, each moved to done/ or failed/ with its
// report beside it. A file is taken only once it stopped changing: its size and modification
// time the same at two looks in a row (an ERP that writes under another name and renames sees
// its file taken at the second look).

#pragma once

#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace kervo::appserver {
class Database;
class PeriodicDatabaseTask;
} // namespace kervo::appserver

namespace kervo::appserver::erp {

// What the folder held at the last look: each file's size and modification time.
using FolderLook = std::map<QString, std::pair<qint64, qint64>>;

// One look at the folder: imports the files that were there unchanged at the previous look
// (kind by the name's prefix up to the first '-': see kindOfPrefix), answers how many it
// imported or failed. A file of no known kind is moved to failed/ with the reason.
int importDropFolder(Database &db, const QString &folder, FolderLook &previous);

// The serving server's thread that looks at the folder every interval.
class DropFolderWatcher
{
public:
    DropFolderWatcher(std::string databaseLocation, QString folder,
                      std::chrono::milliseconds interval);
    ~DropFolderWatcher();
    DropFolderWatcher(const DropFolderWatcher &) = delete;
    DropFolderWatcher &operator=(const DropFolderWatcher &) = delete;

private:
    std::unique_ptr<PeriodicDatabaseTask> m_task;
};

} // namespace kervo::appserver::erp
