/*
 * Reads both environment variables on every call, so a test can aim at any stop point without a
 * rebuild. When they are unset or name another place, the call returns at once.
 */
#include "erp/stoppoint.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kervo::appserver::erp {

void stopPoint(const char *name)
{
    const char *at = std::getenv("KERVO_STOP_AT");
    if (!at || std::strcmp(at, name) != 0)
        return;
    const char *mode = std::getenv("KERVO_STOP_MODE");
    if (mode && std::strcmp(mode, "pause") == 0) {
        std::printf("STOP %s\n", name);
        std::fflush(stdout);
        char line[64];
        if (!std::fgets(line, sizeof line, stdin))
            return;
        return;
    }
    // SIGKILL can't be caught and ends the process at once, so buffered output is flushed first or
    // it would be lost.
    std::fflush(stdout);
    std::raise(SIGKILL);
}

} // namespace kervo::appserver::erp
