/*
 * Issues and checks the session tokens of client calls and builds the session a method works with.
 * openSession stores only the digest of a new random token with its expiry, callerOfToken and
 * TokenLookup turn a presented token back into the account's Caller, and endSessions deletes an
 * account's rows. TokenLookup remembers its answers per token and drops them once the process-wide
 * count of ended sessions moves on. sessionOfCaller, sessionOf and requireSession always start
 * from that Caller; a record's CARINO only counts as a salesperson's choice, checked against
 * cariler.
 */
#include "calls/session.h"

#include "calls/methodregistry.h"
#include "calls/servertime.h"
#include "storage/database.h"
#include "storage/secrets.h"
#include "wire/sonucbilgisi.h"

#include <QScopeGuard>

#include <atomic>

namespace kervo::appserver {

namespace {

// Counts the endSessions of this process: a TokenLookup forgets what it knew when it changed.
std::atomic<quint64> g_sessionsEnded{0};

// Cap on the tokens one TokenLookup remembers; reaching it empties the whole map at once rather
// than evicting a single entry.
constexpr size_t kMostKnownTokens = 4096;

} // namespace

std::string openSession(Database &db, qint32 userNo, const QString &computerId,
                        const QDateTime &now)
{
    // The hex text of 32 random bytes is what the client gets; only digestHex of it is bound
    // below, so a stored row alone does not give back a usable token.
    const std::string token = randomHex(32);
    // Expired sessions of every account are removed first, comparing the stored ISO text with now
    // as text: a row whose BITIS equals now is already gone.
    Statement expired = db.prepare("DELETE FROM oturumlar WHERE BITIS <= ?");
    expired.bind(1, isoMoment(now));
    expired.run();
    Statement st = db.prepare("INSERT INTO oturumlar (TOKENOZETI, KULLANICINO, BILGISAYARID,"
                              " ACILIS, BITIS) VALUES (?, ?, ?, ?, ?)");
    st.bind(1, digestHex(token)).bind(2, userNo).bind(3, computerId).bind(4, isoMoment(now));
    // Expiry is now plus kSessionHours hours: a session opened at 08:00:00 is accepted until just
    // before 20:00:00.
    st.bind(5, isoMoment(now.addSecs(qint64(kSessionHours) * 3600)));
    st.run();
    return token;
}

std::optional<Caller> callerOfToken(Database &db, std::string_view token, const QDateTime &now)
{
    return TokenLookup(db).callerOf(token, now);
}

TokenLookup::TokenLookup(Database &db)
    : m_query(db.prepare("SELECT u.SIRANO, u.ADI, u.MUSTERITIPI, COALESCE(u.CARINO, 0),"
                         " COALESCE(u.SATICINO, 0), o.BITIS, o.BILGISAYARID"
                         " FROM oturumlar o JOIN kullanicilar u ON u.SIRANO = o.KULLANICINO"
                         " WHERE o.TOKENOZETI = ? AND o.BITIS > ? AND u.AKTIF = 1"))
{
}

std::optional<Caller> TokenLookup::callerOf(std::string_view token, const QDateTime &now)
{
    // An empty token, or one longer than 256 characters, is refused without reading the database.
    if (token.empty() || token.size() > 256)
        return std::nullopt;
    const qint64 second = now.toSecsSinceEpoch();
    const quint64 generation = g_sessionsEnded.load(std::memory_order_acquire);
    const std::string key(token);
    // A remembered answer is reused only in the same generation, before its expiry, within
    // kRecheckSeconds of its read and not before it. Example: read at second 100, a call at 101
    // reuses it; at 102, 102 - 100 = 2 is not below 2, so it is read again. A clock set back below
    // 100 also forces a read.
    if (const auto it = m_known.find(key); it != m_known.end()) {
        const Known &k = it->second;
        if (k.generation == generation && second < k.expires &&
            second - k.checked < kRecheckSeconds && second >= k.checked)
            return k.caller;
        // A stale entry goes before the read, so a token the database now refuses leaves nothing
        // remembered.
        m_known.erase(it);
    }

    Statement &st = m_query;
    // The prepared statement is reused across calls, so its earlier bindings and cursor are
    // cleared before the new ones are bound.
    st.reset();
    st.bind(1, digestHex(token)).bind(2, isoMoment(now));
    const bool found = st.step();
    // The guard comes after step so that every return below, the refusal included, resets the
    // statement.
    const auto done = qScopeGuard([&st] { st.reset(); }); // no read left open between calls
    if (!found)
        return std::nullopt;
    Known k;
    Caller &c = k.caller;
    c.userNo = st.int32(0);
    c.userName = st.qstring(1);
    c.kind = st.int32(2);
    // A salesperson's account has no customer of its own, and a dealer's account no salesperson:
    // whichever does not apply is forced to 0, whatever the row holds.
    c.customer = c.isSalesperson() ? 0 : st.int32(3);
    c.salesperson = c.isSalesperson() ? st.int32(4) : 0;
    c.computerId = st.qstring(6);
    // The session's stored expiry in epoch seconds, so a remembered answer stops at that exact
    // second even inside the recheck window.
    k.expires = QDateTime::fromString(st.qstring(5), Qt::ISODate).toSecsSinceEpoch();
    k.checked = second;
    k.generation = generation;
    // When the map is full it is cleared before the insert, so it never holds more than
    // kMostKnownTokens entries.
    if (m_known.size() >= kMostKnownTokens)
        m_known.clear();
    m_known.emplace(key, k);
    return c;
}

void endSessions(Database &db, qint32 userNo)
{
    Statement st = db.prepare("DELETE FROM oturumlar WHERE KULLANICINO = ?");
    st.bind(1, userNo);
    st.run();
    // Release pairs with the acquire in callerOf: every TokenLookup of this process sees the new
    // count on its next call and drops what it remembered, so the deleted sessions are refused at
    // once.
    g_sessionsEnded.fetch_add(1, std::memory_order_release);
}

SessionContext sessionOfCaller(Database &db, const Caller &caller, qint32 chosenCustomer)
{
    SessionContext s;
    s.userNo = caller.userNo;
    s.userName = caller.userName;
    s.musteriTipi = caller.kind;
    s.saticiNo = caller.salesperson;
    // A dealer always works for the account's own customer; a salesperson for the number the
    // record sent, which the query below still has to confirm.
    s.carino = caller.isSalesperson() ? chosenCustomer : caller.customer;
    Statement cust = db.prepare("SELECT CARIKOD, INDIRIM, SATICINO, INDIRIM2, INDIRIM3, FIYATTURU"
                                " FROM cariler WHERE CARINO = ?");
    cust.bind(1, s.carino);
    // A dealer needs only the customer row; a salesperson also needs its SATICINO set and equal to
    // the caller's salesperson, so choosing another salesperson's customer is not reachable.
    const bool reachable =
        cust.step() &&
        (!caller.isSalesperson() || (!cust.isNull(2) && cust.int32(2) == caller.salesperson));
    if (reachable) {
        s.carikod = cust.qstring(0);
        s.customerDiscount = CustomerDiscount(cust.real(1), cust.real(3), cust.real(4));
        // Priced at cost when maliyetliCari accepts the customer code or FIYATTURU is
        // kFiyatTuruMaliyet (1).
        s.bdm = maliyetliCari(s.carikod) || cust.int64(5) == kFiyatTuruMaliyet;
    } else {
        // When no row matches or the customer belongs to someone else, the session goes on with
        // customer 0 and the default discounts and pricing.
        s.carino = 0;
    }
    return s;
}

std::optional<SessionContext> sessionOf(const CallArgs &args, std::string_view parameter,
                                        Database &db)
{
    const std::unique_ptr<TSonucBilgisi> record = args.object<TSonucBilgisi>(parameter);
    // No session when the parameter carries no record or the call has no signed-in caller.
    if (!record || !args.caller().signedIn())
        return std::nullopt;
    return sessionOfCaller(db, args.caller(), record->CARINO());
}

SessionContext requireSession(const CallArgs &args, std::string_view parameter, Database &db)
{
    const std::optional<SessionContext> s = sessionOf(args, parameter, db);
    // A missing session is reported to the client as the EOturumGecersiz method error.
    if (!s)
        throw MethodError("EOturumGecersiz", "Oturum bilgisi geçersiz");
    return *s;
}

} // namespace kervo::appserver
