/*
 * Holds the process-wide services pointer. install swaps it atomically and returns the previous
 * one; instance aborts with a message on standard error when nothing is installed.
 */
#include "platform/system/systemservices.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace kervo {

namespace {
std::atomic<SystemServices *> g_services{nullptr};
}

SystemServices::~SystemServices() = default;

SystemServices &SystemServices::instance()
{
    SystemServices *s = g_services.load();
    if (!s) {
        std::fputs("kervo: no system services installed\n", stderr);
        std::abort();
    }
    return *s;
}

SystemServices *SystemServices::install(SystemServices *services)
{
    return g_services.exchange(services);
}

} // namespace kervo
