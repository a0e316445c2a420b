#pragma once

#include "serverutil.h"

#include <optional>

namespace kervo::appserver {

class CallArgs;
class Database;

// The session of a call: the session record (TSonucBilgisi) the method receives as parameter
// ordinal, resolved against the user records (resolveSession). Nothing when the parameter is null,
// names no active user or carries the wrong password.
std::optional<SessionContext> sessionOf(const CallArgs &args, int ordinal, Database &db);

// The same for methods that answer only a valid session: throws MethodError (EOturumGecersiz)
// otherwise.
SessionContext requireSession(const CallArgs &args, int ordinal, Database &db);

} // namespace kervo::appserver
