/*
 * Keeps the administration console's own accounts and sessions in yoneticiler and
 * yonetim_oturumlari. Administrators are added, listed, re-passworded and switched on or off from
 * here, the last two through the shared account functions with the kAdministrators store.
 * signInAdministrator checks the shared failure count, a password hash and the active flag;
 * openAdminSession then stores the digest of a cookie token with a plain form token, and
 * adminSessionOf reads both back while the session lasts. Roles are stored as ASCII keys and read
 * back through parseRole, which falls back to the content role.
 */
#include "console/administrators.h"

#include "calls/accounts.h"
#include "calls/servertime.h"
#include "methods/area_system.h"
#include "storage/database.h"
#include "storage/secrets.h"

#include <cstdio>

namespace kervo::appserver {

namespace {

// The stored form of a role is ASCII ("yonetici", "icerik"); roleName gives the Turkish-lettered
// display form, and parseRole accepts both.
const char *roleKey(AdminRole role)
{
    return role == AdminRole::Full ? "yonetici" : "icerik";
}

// Finds an administrator by trimmed name, names comparing as written; an unknown name throws an
// AdminError that carries the name for the console.
int findAdministrator(Database &db, const QString &name)
{
    Statement st = db.prepare("SELECT SIRANO FROM yoneticiler WHERE ADI = ?");
    st.bind(1, name.trimmed());
    if (!st.step())
        throw AdminError(
            QStringLiteral("Yönetici bulunamadı: %1").arg(name.trimmed()).toStdString());
    return st.int32(0);
}

// Deletes every console session of the administrator with that number, leaving its client sessions
// alone.
void endSessionsOf(Database &db, int number)
{
    Statement st = db.prepare("DELETE FROM yonetim_oturumlari WHERE YONETICINO = ?");
    st.bind(1, number);
    st.run();
}

// The count of wrong passwords keeps apart from the client's computers by this prefix.
QString failureKey(const QString &name)
{
    // The name is trimmed and lower-cased, so " Ali" and "ali" share one count; the "yönetim:"
    // prefix keeps it apart from the keys of client computers.
    return QStringLiteral("yönetim:") + name.trimmed().toLower();
}

// The table name and the two functions that setStoredPassword and setStoredActive receive with it
// for administrators.
const AccountStore kAdministrators = {"yoneticiler", findAdministrator, endSessionsOf};

} // namespace

QString roleName(AdminRole role)
{
    return role == AdminRole::Full ? QStringLiteral("yönetici") : QStringLiteral("içerik");
}

// Accepts the stored ASCII key and the display form, after trimming; any other text, an empty one
// included, gives nothing.
std::optional<AdminRole> parseRole(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("yonetici") || t == QStringLiteral("yönetici"))
        return AdminRole::Full;
    if (t == QLatin1String("icerik") || t == QStringLiteral("içerik"))
        return AdminRole::Content;
    return std::nullopt;
}

int addAdministrator(Database &db, const QString &name, AdminRole role, const QString &passwordHash,
                     const QString &now)
{
    const QString n = name.trimmed();
    // The trimmed name must have 1 to 60 characters: "   " is refused as empty.
    if (n.isEmpty() || n.size() > 60)
        throw AdminError("Yönetici adı 1 ile 60 karakter arasında olmalı.");
    if (passwordHash.isEmpty())
        throw AdminError("Şifre boş olamaz.");
    // The name must not be taken yet, compared as trimmed and exactly as written.
    Statement taken = db.prepare("SELECT 1 FROM yoneticiler WHERE ADI = ?");
    taken.bind(1, n);
    if (taken.step())
        throw AdminError(QStringLiteral("Bu ad zaten var: %1").arg(n).toStdString());
    Statement ins =
        db.prepareInsert("INSERT INTO yoneticiler (ADI, SIFREOZETI, ROL, AKTIF, EKLENME)"
                         " VALUES (?, ?, ?, 1, ?)",
                         "SIRANO");
    // The new administrator starts active, with the stored key of its role and the caller's
    // timestamp as EKLENME.
    ins.bind(1, n).bind(2, passwordHash).bind(3, roleKey(role)).bind(4, now);
    return int(ins.runInsert());
}

void setAdministratorPassword(Database &db, const QString &name, const QString &passwordHash)
{
    // Goes through the shared account code with the administrators' store, which is what ties the
    // change to this table and to its console sessions.
    setStoredPassword(db, kAdministrators, name, passwordHash);
}

void setAdministratorActive(Database &db, const QString &name, bool active)
{
    setStoredActive(db, kAdministrators, name, active);
}

QString listAdministrators(Database &db)
{
    Statement st =
        db.prepare("SELECT SIRANO, ADI, ROL, AKTIF, EKLENME FROM yoneticiler ORDER BY SIRANO");
    QString out;
    while (st.step()) {
        // A stored role that parseRole does not know is listed as the content role, the one with
        // fewer rights.
        const AdminRole role = parseRole(st.qstring(2)).value_or(AdminRole::Content);
        out += QStringLiteral("#%1  %2  %3  %4  %5\n")
                   .arg(st.int32(0))
                   .arg(st.qstring(1), roleName(role),
                        st.int32(3) ? QStringLiteral("aktif") : QStringLiteral("pasif"),
                        st.qstring(4));
    }
    return out;
}

std::optional<Administrator> signInAdministrator(Database &db, const QString &name,
                                                 const QString &password, const QString &address,
                                                 const QDateTime &now)
{
    const QString key = failureKey(name);
    // A refused attempt returns before the password is checked, and the refusal is written to
    // standard error with name and address.
    if (signInAttemptRefused(db, key, address, now)) {
        std::fprintf(stderr,
                     "kervo-appserver: yönetim girişi reddedildi: %s, adres %s: art arda "
                     "hatalı girişler\n",
                     name.toUtf8().constData(), address.toUtf8().constData());
        return std::nullopt;
    }
    Statement st =
        db.prepare("SELECT SIRANO, ADI, ROL, AKTIF, SIFREOZETI FROM yoneticiler WHERE ADI = ?");
    st.bind(1, name.trimmed());
    const bool known = st.step();
    // A hash is checked whatever the name, so that a wrong name takes as long as a wrong password.
    static const QString kNobody = hashPassword(QStringLiteral("-"), PasswordCost::Interactive);
    const bool matches = verifyPassword(known ? st.qstring(4) : kNobody, password);
    // A wrong name, a wrong password and an inactive account all fail alike; the active flag is
    // read only once the name is known.
    if (!known || !matches || st.int32(3) != 1) {
        std::fprintf(stderr, "kervo-appserver: hatalı yönetim girişi: %s, adres %s\n",
                     name.toUtf8().constData(), address.toUtf8().constData());
        return std::nullopt;
    }
    Administrator a{st.int32(0), st.qstring(1),
                    parseRole(st.qstring(2)).value_or(AdminRole::Content)};
    // Closes the read before the failure count is written.
    st.reset();
    // A successful sign-in clears the name and address's count of wrong passwords.
    clearSignInFailures(db, key, address);
    return a;
}

std::string openAdminSession(Database &db, const Administrator &administrator,
                             const QString &address, const QDateTime &now, AdminSession &session)
{
    // Two independent 64-character tokens: the cookie's token, stored only as its digest, and the
    // form token, stored as it is and sent back in every form.
    const std::string token = randomHex(32);
    session.administrator = administrator;
    session.formToken = randomHex(32);
    // Purging expired console sessions and inserting the new one happen in one transaction.
    db.transaction([&] {
        Statement expired = db.prepare("DELETE FROM yonetim_oturumlari WHERE BITIS <= ?");
        expired.bind(1, isoMoment(now));
        expired.run();
        Statement st = db.prepare("INSERT INTO yonetim_oturumlari (TOKENOZETI, YONETICINO,"
                                  " FORMANAHTARI, ADRES, ACILIS, BITIS) VALUES (?, ?, ?, ?, ?, ?)");
        st.bind(1, digestHex(token)).bind(2, administrator.number).bind(3, session.formToken);
        // The remote address is cut to 64 characters before it is stored.
        st.bind(4, address.left(64)).bind(5, isoMoment(now));
        // Expiry is now plus kAdminSessionHours: a sign-in at 09:00:00 lasts until just before
        // 17:00:00.
        st.bind(6, isoMoment(now.addSecs(qint64(kAdminSessionHours) * 3600)));
        st.run();
    });
    return token;
}

std::optional<AdminSession> adminSessionOf(Database &db, const std::string &token,
                                           const QDateTime &now)
{
    // Only a 64-character token, the hex length openAdminSession issues, is looked up; anything
    // else is refused without a query.
    if (token.size() != 64)
        return std::nullopt;
    Statement st =
        db.prepare("SELECT y.SIRANO, y.ADI, y.ROL, o.FORMANAHTARI"
                   " FROM yonetim_oturumlari o JOIN yoneticiler y ON y.SIRANO ="
                   " o.YONETICINO WHERE o.TOKENOZETI = ? AND o.BITIS > ? AND y.AKTIF = 1");
    st.bind(1, digestHex(token)).bind(2, isoMoment(now));
    if (!st.step())
        return std::nullopt;
    AdminSession s;
    s.administrator = {st.int32(0), st.qstring(1),
                       parseRole(st.qstring(2)).value_or(AdminRole::Content)};
    // The form token comes back with the session so that handle can compare it with the csrf field
    // of each posted form.
    s.formToken = std::string(st.text(3));
    return s;
}

void endAdminSession(Database &db, const std::string &token)
{
    Statement st = db.prepare("DELETE FROM yonetim_oturumlari WHERE TOKENOZETI = ?");
    // Deletes by the digest of the cookie's token; an unknown token deletes nothing.
    st.bind(1, digestHex(token));
    st.run();
}

} // namespace kervo::appserver
