#pragma once

#include <QString>

#include <string_view>

namespace kervo::appserver {

class Database;

// The outbox of what goes to the distributor's ERP (erp_giden): an order placed, an account
// request or a mail to the company is put in it by the code that stores it, in the same
// transaction, so that nothing stored is missing from it and nothing in it was not stored. The
// export commands and the webhook take it from there (erp/).
inline constexpr std::string_view kOutboxOrder = "siparis";
inline constexpr std::string_view kOutboxRequest = "istek";
inline constexpr std::string_view kOutboxMessage = "mesaj";

// Puts the record (an order's IDNO, a mail's SIRANO) of the kind in the outbox; once only.
void putInOutbox(Database &db, std::string_view kind, qint64 number);

// The key the ERP tells one record from another by, and a webhook's idempotency key:
// "KERVO-SIPARIS-123".
QString outboxKey(std::string_view kind, qint64 number);

} // namespace kervo::appserver
