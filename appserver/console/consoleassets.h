#pragma once

namespace kervo::appserver::console {

// The console's style sheet and script, shipped inside the program (served under
// /yonetim/statik/); nothing is loaded from anywhere else.
extern const char *const kStyleSheet;
extern const char *const kScript;

} // namespace kervo::appserver::console
