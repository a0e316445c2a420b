/*
 * Keeps one call deadline per thread in thread-local state: the constructor opens it and the
 * destructor closes it. timeUp reads that state, so it only answers for the thread that opened the
 * deadline.
 */
#include "storage/calldeadline.h"

namespace kervo::appserver {

namespace {

using Clock = std::chrono::steady_clock;

thread_local bool t_open = false;
thread_local Clock::time_point t_deadline;
thread_local const std::atomic<bool> *t_stopping = nullptr;

} // namespace

CallDeadline::CallDeadline(std::chrono::milliseconds budget, const std::atomic<bool> *stopping)
{
    t_open = true;
    t_deadline = Clock::now() + budget;
    t_stopping = stopping;
}

CallDeadline::~CallDeadline()
{
    t_open = false;
    t_stopping = nullptr;
}

bool CallDeadline::timeUp()
{
    // Outside an open deadline a statement is never ended for time.
    if (!t_open)
        return false;
    // The stop flag is checked first, so a stopping server ends the statement even before its
    // budget runs out.
    if (t_stopping && t_stopping->load(std::memory_order_relaxed))
        return true;
    return Clock::now() >= t_deadline;
}

} // namespace kervo::appserver
