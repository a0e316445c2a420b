/*
 * Runs a task on a thread of its own, turn after turn. Each turn opens a Database on location when
 * none is held and runs the task on it; an exception is written to standard error under name and
 * drops the connection, so the next turn opens a new one. Between turns the thread waits interval,
 * and the destructor's stop flag cuts that wait short.
 */
#include "storage/periodictask.h"

#include "storage/database.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

namespace kervo::appserver {

struct PeriodicDatabaseTask::Impl
{
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

PeriodicDatabaseTask::PeriodicDatabaseTask(std::string name, std::string location,
                                           std::chrono::milliseconds interval,
                                           std::function<void(Database &)> task)
    : m_impl(std::make_unique<Impl>())
{
    // The raw Impl pointer stays valid because the destructor joins the thread before m_impl is
    // freed.
    m_impl->thread =
        std::thread([impl = m_impl.get(), name = std::move(name), location = std::move(location),
                     interval, task = std::move(task)] {
            std::unique_ptr<Database> db;
            std::unique_lock lock(impl->mutex);
            while (!impl->stopping) {
                // The mutex guards only the flag and the wait, never a running task.
                lock.unlock();
                try {
                    if (!db)
                        db = std::make_unique<Database>(location);
                    task(*db);
                } catch (const std::exception &e) {
                    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
                    db.reset();
                }
                lock.lock();
                // The predicate catches a stop set before the wait began, and spurious wakeups.
                impl->wake.wait_for(lock, interval, [impl] { return impl->stopping; });
            }
        });
}

PeriodicDatabaseTask::~PeriodicDatabaseTask()
{
    {
        std::lock_guard lock(m_impl->mutex);
        // Set under the mutex so the notify cannot fall between the thread's check and its wait.
        m_impl->stopping = true;
    }
    m_impl->wake.notify_all();
    m_impl->thread.join();
}

} // namespace kervo::appserver
