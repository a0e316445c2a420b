#pragma once

#include "calls/methodregistry.h"

#include <QString>

#include <optional>

namespace kervo::appserver {

class Database;

// The record of what salespeople change for customers: the basket (lines added, changed,
// deleted, selected), orders, open balances and prices. The endpoint records every call of a
// method whose rule is audited (accessrule.h) that a salesperson made and that changed something
// (an answer of 0 or false changed nothing); of open balances, dealers' changes too.

// Records one call: now, the caller, the customer, the method, the parameters it was sent (the
// session records left out) and its answer, and the handler's note (CallResult::auditNote).
void recordChange(Database &db, const Caller &caller, qint32 customer, const MethodDef &method,
                  const nlohmann::ordered_json &params, const CallResult &result,
                  const QString &now);

// Records a change an administrator made (the administration console, the administrators'
// commands): KULLANICINO 0 and the administrator's name, the customer concerned (0 for none),
// what was done ("Yönetim: ...") and its details.
void recordAdministration(Database &db, const QString &administrator, qint32 customer,
                          const QString &action, const QString &details, const QString &now);

// Whether a call with this answer changed anything worth recording.
bool changedSomething(const MethodDef &method, const CallResult &result);

// The records, oldest first, one a line; only those of the customer or the user when given.
QString listChanges(Database &db, std::optional<qint32> customer = std::nullopt,
                    const QString &userName = QString());

} // namespace kervo::appserver
