#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>

namespace kervo::appserver {

class Database;

// The administration console's own accounts (table yoneticiler): never a dealer's or a
// salesperson's. Passwords are kept as their memory-hard hashes (hashPassword). The functions
// that change something throw AdminError (calls/accounts.h) with a message for the administrator
// and run inside the caller's transaction when there is one.

// "içerik" may publish content (news line, banner, rates, announcements, documents, new and
// campaign items); "yönetici" may do everything, users and administrators' work included.
enum class AdminRole { Content, Full };
QString roleName(AdminRole role);
// "içerik" / "icerik", "yönetici" / "yonetici"; nothing for anything else.
std::optional<AdminRole> parseRole(const QString &text);

struct Administrator
{
    int number = 0;
    QString name;
    AdminRole role = AdminRole::Content;
};

// A new administrator with the hash of its password; returns its number. Throws for an empty or
// taken name (names compare as written) or an empty hash.
int addAdministrator(Database &db, const QString &name, AdminRole role, const QString &passwordHash,
                     const QString &now);
// A new password (its hash); the administrator's console sessions end.
void setAdministratorPassword(Database &db, const QString &name, const QString &passwordHash);
// Lets the administrator sign in again, or not; deactivating ends its console sessions.
void setAdministratorActive(Database &db, const QString &name, bool active);
// One line each: number, name, role, active or not, when added. Never a hash.
QString listAdministrators(Database &db);

// The console's sign-in: the active administrator of that name whose password it is. Repeated
// wrong passwords are slowed as the client's sign-in is (methods/area_system.h: five within 15
// minutes from one address refuse that name from that address for 15 minutes), counted per name
// and address; a refused attempt is not checked. Nothing for a wrong name or password (a wrong
// name costs as much time as a wrong password).
std::optional<Administrator> signInAdministrator(Database &db, const QString &name,
                                                 const QString &password, const QString &address,
                                                 const QDateTime &now);

// How long a console session is accepted after its sign-in.
inline constexpr int kAdminSessionHours = 8;

struct AdminSession
{
    Administrator administrator;
    std::string formToken; // what every form of the session carries back (csrf)
};
// Opens a session: answers the cookie's token (32 random bytes as hex; the database keeps its
// digest) and sets the session's form token in session.
std::string openAdminSession(Database &db, const Administrator &administrator,
                             const QString &address, const QDateTime &now, AdminSession &session);
// The session of a cookie's token while it lasts and its administrator is active.
std::optional<AdminSession> adminSessionOf(Database &db, const std::string &token,
                                           const QDateTime &now);
void endAdminSession(Database &db, const std::string &token);

} // namespace kervo::appserver
