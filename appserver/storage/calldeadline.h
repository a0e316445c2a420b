#pragma once

#include "storage/database.h"

#include <atomic>
#include <chrono>

namespace kervo::appserver {

// The time one remote call may take, kept per thread: the endpoint opens it before the handler
// and closes it after; the database checks it while a statement runs (SQLite's progress handler)
// and ends the statement with CallTimeExceeded when the time is up or the server is stopping.
class CallDeadline
{
public:
    // Opens the current thread's limit: budget from now; stopping (may be null) ends it early
    // when it turns true.
    CallDeadline(std::chrono::milliseconds budget, const std::atomic<bool> *stopping);
    ~CallDeadline();
    CallDeadline(const CallDeadline &) = delete;
    CallDeadline &operator=(const CallDeadline &) = delete;

    // True when the current thread's call has no time left (false outside a call).
    static bool timeUp();
};

// A statement ended because its call ran out of time (or the server stops).
class CallTimeExceeded : public DatabaseError
{
public:
    CallTimeExceeded()
        : DatabaseError("çağrının süresi doldu")
    {
    }
};

} // namespace kervo::appserver
