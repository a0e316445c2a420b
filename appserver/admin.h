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

} // namespace kervo::appserver
