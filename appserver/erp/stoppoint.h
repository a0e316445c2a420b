#pragma once

namespace kervo::appserver::erp {

// A place in the middle of an import or an export where the tests of what a crash leaves behind
// stop the process: when the environment names it (KERVO_STOP_AT=name), the process kills itself
// there (SIGKILL) or, with KERVO_STOP_MODE=pause, writes "STOP name" to standard output and waits
// for a line on standard input. Nothing happens otherwise.
void stopPoint(const char *name);

} // namespace kervo::appserver::erp
