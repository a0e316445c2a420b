#pragma once

#include <QString>
#include <stdexcept>

namespace kervo::appserver {

class Database;

// An administrative command that cannot be carried out; the message is for the administrator.
class AdminError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Binds the computer to the user account of that name (what the distributor does for a new
// dealer); a computer bound before is moved to this account. The name is matched as written,
// else by its folded form (searchFold) when that names one user only. Returns the user's record
// number. Throws AdminError for an empty computer identifier or an unknown or ambiguous user.
int registerComputer(Database &db, const QString &computerId, const QString &userName,
                     const QString &registeredAt);

// Sets the release number the server reports to clients (at least 1). Throws AdminError.
void setRelease(Database &db, int release);
// Sets the distributor's name printed at the head of every report page: one line, 1 to 80
// characters after trimming. Throws AdminError.
void setCompanyName(Database &db, const QString &name);

// --- user accounts. The functions below run inside the caller's transaction when there is one
// (the demo data), else each statement on its own; the commands wrap them in one.

// A new account. Dealer kinds (MUSTERITIPI 0, 3, 4) order for one customer; salesperson kinds
// (1, 2) are one salesperson.
struct NewAccount
{
    QString name;
    int kind = 0;
    int customer = 0;    // dealers: cariler.CARINO
    int salesperson = 0; // salespeople: saticilar.SATICINO
    QString mail;
    QString computerId; // registered to the account when not empty
    bool active = true;
};

// Adds the account with the hash of its password (hashPassword); returns its record number.
// Throws AdminError for an empty or taken name, an unknown kind, a dealer without a known
// customer, a salesperson without a known salesperson, and an empty or taken computer.
int addAccount(Database &db, const NewAccount &account, const QString &passwordHash,
               const QString &now);

// The account of that name: as written, else the one whose name folds alike (searchFold).
// Throws AdminError for none or several.
int findAccount(Database &db, const QString &userName);

// Where a kind of account keeps its password hash (SIFREOZETI) and active flag (AKTIF) by its
// record number (SIRANO): the dealers' and salespeople's accounts here, the console's
// administrators (console/administrators.h) the same way.
struct AccountStore
{
    const char *table;
    // The record of a name; throws AdminError for none.
    int (*find)(Database &db, const QString &name);
    // Ends the record's sessions.
    void (*endSessions)(Database &db, int number);
};
// A new password hash for the named record, whose sessions end; deactivating one ends them too.
// Throws AdminError for an empty hash or an unknown name.
void setStoredPassword(Database &db, const AccountStore &store, const QString &name,
                       const QString &passwordHash);
void setStoredActive(Database &db, const AccountStore &store, const QString &name, bool active);

// A new password (its hash) for the account; the account's sessions end. Throws AdminError.
void setAccountPassword(Database &db, const QString &userName, const QString &passwordHash);
// Lets the account sign in again, or not; deactivating ends its sessions. Throws AdminError.
void setAccountActive(Database &db, const QString &userName, bool active);
// Every account on a line: number, name, kind, state, customer, salesperson, mail and
// computers. Never a password or its hash.
QString listAccounts(Database &db);

// --- account requests (MailGonserCari, stored in giden_mail)

// The account requests, one a line, newest last: number, time, what is asked (a new account,
// or a new password for the signed-in account that asked), the computer, the name and firm,
// and whether the request was accepted.
QString listAccountRequests(Database &db);

// Carries out request number: a new password for the account that asked becomes its password;
// a new account is added with the name, password and computer of the request and the kind,
// customer, salesperson and mail the administrator gives in details (its name and computer, when
// given, take the place of the request's). Marks the request accepted; returns the account's
// number. Throws AdminError for an unknown or accepted request and what addAccount refuses.
int acceptAccountRequest(Database &db, qint64 number, const NewAccount &details,
                         const QString &now);
// Marks request number refused (nothing is added or changed for it). Throws AdminError for an
// unknown request and one already accepted or refused.
void refuseAccountRequest(Database &db, qint64 number, const QString &now);

} // namespace kervo::appserver
