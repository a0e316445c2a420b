/*
 * Resolves a call's session record parameter into a SessionContext through resolveSession, either
 * optionally or as a requirement.
 */
#include "session.h"

#include "methodregistry.h"
#include "wire/sonucbilgisi.h"

namespace kervo::appserver {

std::optional<SessionContext> sessionOf(const CallArgs &args, std::string_view parameter,
                                        Database &db)
{
    const std::unique_ptr<TSonucBilgisi> record = args.object<TSonucBilgisi>(parameter);
    // A null or missing record gives nothing without touching the database.
    if (!record)
        return std::nullopt;
    return resolveSession(db, *record);
}

SessionContext requireSession(const CallArgs &args, std::string_view parameter, Database &db)
{
    const std::optional<SessionContext> s = sessionOf(args, parameter, db);
    if (!s)
        throw MethodError("EOturumGecersiz", "Oturum bilgisi geçersiz");
    return *s;
}

} // namespace kervo::appserver
