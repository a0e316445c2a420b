#pragma once

#include "calls/methodregistry.h"
#include "calls/serverutil.h"
#include "storage/database.h"

#include <QDateTime>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kervo::appserver {

class CallArgs;
class Database;

// --- session tokens: what a verified sign-in hands out (X-Kervo-Session) and every later call
// presents (Authorization: Bearer). They are kept in the database, so any server on it accepts
// them, and only as their digest.

// How long a token is accepted after the sign-in that issued it. The client signs in again by
// itself when a call is refused for want of a valid token.
inline constexpr int kSessionHours = 12;

// Opens a session for the account: a new token of 32 random bytes (randombytes_buf) as hex, kept
// as its digest with its expiry. Expired sessions of every account are removed on the way.
std::string openSession(Database &db, qint32 userNo, const QString &computerId,
                        const QDateTime &now);

// The caller of a token: its account while the session lasts and the account is active; nothing
// for an unknown or expired token.
std::optional<Caller> callerOfToken(Database &db, std::string_view token, const QDateTime &now);

// How long a TokenLookup trusts what it read about a token before it reads again.
inline constexpr int kRecheckSeconds = 2;

// The same for the endpoint, which keeps one per database connection since every call but a few
// asks it: the query prepared once, and what it found remembered for kRecheckSeconds, so that a
// client's calls in a row cost one database read, not one each (a read transaction of its own
// costs about as much as a small call's whole work). A session this process ends (endSessions)
// is refused at once all the same; one that another process ends (the account commands of
// kervo-appserver) within kRecheckSeconds; an expired one at its expiry.
class TokenLookup
{
public:
    explicit TokenLookup(Database &db);
    std::optional<Caller> callerOf(std::string_view token, const QDateTime &now);

private:
    struct Known
    {
        Caller caller;
        qint64 expires = 0; // seconds since the epoch
        qint64 checked = 0;
        quint64 generation = 0;
    };
    Statement m_query;
    std::unordered_map<std::string, Known> m_known;
};

// Ends every session of the account (a new password, a closed account).
void endSessions(Database &db, qint32 userNo);

// --- the session of a call with a session record

// The session of the caller: its own account, never the record's claims. The customer in use is
// a dealer's own customer, or for a salesperson the chosen customer when it is one of his (0
// otherwise).
SessionContext sessionOfCaller(Database &db, const Caller &caller, qint32 chosenCustomer);

// The session of a call that carries a session record as that parameter: the caller's, with the
// record's CARINO as a salesperson's choice. Nothing when the parameter is null or nobody signed
// in.
std::optional<SessionContext> sessionOf(const CallArgs &args, std::string_view parameter,
                                        Database &db);

// The same for methods that answer only a valid session: throws MethodError (EOturumGecersiz)
// otherwise.
SessionContext requireSession(const CallArgs &args, std::string_view parameter, Database &db);

} // namespace kervo::appserver
