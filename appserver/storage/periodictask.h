// A background task of the serving server that works on the database at a fixed interval (the
// ERP's drop folder, the webhook's deliveries): one thread, one connection of its own, opened
// again at the next turn after a failure.

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace kervo::appserver {

class Database;

class PeriodicDatabaseTask
{
public:
    // Runs task at once and then every interval until destroyed. What the task throws is written
    // to the standard error under name ("import-dir: ...") and the connection is dropped.
    PeriodicDatabaseTask(std::string name, std::string databaseLocation,
                         std::chrono::milliseconds interval, std::function<void(Database &)> task);
    // Stops the thread: waits for a turn under way to end, never for the interval.
    ~PeriodicDatabaseTask();
    PeriodicDatabaseTask(const PeriodicDatabaseTask &) = delete;
    PeriodicDatabaseTask &operator=(const PeriodicDatabaseTask &) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kervo::appserver
