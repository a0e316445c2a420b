#pragma once

#include "calls/accessrule.h"
#include "calls/methodregistry.h"

#include <string>

namespace kervo::appserver {

class Database;

// Thrown when the caller may not do what the call asks: answered 403 (EKervoYetki) before
// anything changed.
class AccessDenied : public MethodError
{
public:
    explicit AccessDenied(const std::string &message)
        : MethodError("EKervoYetki", message)
    {
    }
};

// Whether the caller reaches the customer: a dealer his own, a salesperson those assigned to him.
bool reachesCustomer(Database &db, const Caller &caller, qint32 carino);

// Checks the call's session records (every TSonucBilgisi parameter: a record naming another user,
// or a salesperson's record choosing a customer not his, is refused), that every number of the
// rule's parameters names something of a customer the caller reaches (a number that names
// nothing reaches nothing and passes), and a price-changing method's caller. Throws AccessDenied.
// Answers the customer the call is for: the one its parameters name, else its session record's
// (0 for none).
qint32 checkAccess(Database &db, const CallArgs &args, const AccessRule &rule);

// A price change is allowed to a salesperson of kind 2 only: throws AccessDenied otherwise.
void requirePriceChange(const Caller &caller);

} // namespace kervo::appserver
