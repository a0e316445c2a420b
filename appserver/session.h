#pragma once

#include "serverutil.h"

#include <optional>
#include <string_view>

namespace kervo::appserver {

class CallArgs;
class Database;

// The session of a call: the session record (TSonucBilgisi) the method receives as that
// parameter, resolved against the user records (resolveSession). Nothing when the parameter is
// null, names no active user or carries the wrong password.
std::optional<SessionContext> sessionOf(const CallArgs &args, std::string_view parameter,
                                        Database &db);

// The same for methods that answer only a valid session: throws MethodError (EOturumGecersiz)
// otherwise.
SessionContext requireSession(const CallArgs &args, std::string_view parameter, Database &db);

} // namespace kervo::appserver
