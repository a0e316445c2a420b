// The webhook to the ERP: each order placed after it was set is POSTed as JSON to an HTTPS
// address whose certificate is checked, signed with HMAC-SHA256 of the body under a shared secret
// ("X-Kervo-Signature: sha256=<hex>") and carrying the order's key as "Idempotency-Key". A failed
// delivery is tried again after a wait that doubles each time; what waits is kept in the database
// (erp_webhook), so a restart goes on where the last run stopped.

#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kervo::appserver {
class Database;
class PeriodicDatabaseTask;
} // namespace kervo::appserver

namespace kervo::appserver::erp {

class WebhookError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct WebhookSettings
{
    QString url;    // https://...; empty: no webhook
    QString secret; // the HMAC key
    QString caFile; // the certificate authorities to check the receiver with; empty: the system's
};

// Sets the webhook (an https address and a secret of at least 16 characters); the orders placed
// from now on are posted. An empty url turns it off. Throws WebhookError for a wrong address.
void setWebhook(Database &db, const WebhookSettings &settings);
WebhookSettings webhookSettings(Database &db);
// The settings (never the secret) and the orders that wait, with their attempts and last failure.
QString listWebhook(Database &db);

// An order the webhook has not delivered yet: its outbox number and key, when it was placed, the
// attempts so far, when the next may be made and the last failure (empty before the first).
struct WebhookWaiting
{
    qint64 outbox = 0;
    QString key;
    QString date;
    int attempts = 0;
    QString next;
    QString error;
};
// What waits, oldest first (all of it when limit is 0).
std::vector<WebhookWaiting> waitingWebhooks(Database &db, int limit = 0);
// How many wait for their first attempt, and how many failed at least once.
struct WebhookCounts
{
    qint64 pending = 0;
    qint64 failed = 0;
};
WebhookCounts webhookCounts(Database &db);
// Lets a failed delivery be tried again at the sender's next look instead of after its wait;
// false when that record has no failed delivery waiting.
bool retryWebhookNow(Database &db, qint64 outbox, const QDateTime &now);

// HMAC-SHA256 of the body under the secret, lower-case hex.
std::string webhookSignature(const std::string &secret, const std::string &body);

struct WebhookRetry
{
    std::chrono::seconds first{30};
    std::chrono::seconds longest{3600};
};

// Posts every order whose turn has come at now, oldest first; answers how many the receiver took.
int deliverDueWebhooks(Database &db, const QDateTime &now, const WebhookRetry &retry = {});

// The webhook's thread of a serving server: posts what is due on a connection of its own, looks
// again every interval (a minute) until stopped.
class WebhookSender
{
public:
    WebhookSender(std::string databaseLocation, std::chrono::milliseconds interval);
    ~WebhookSender();
    WebhookSender(const WebhookSender &) = delete;
    WebhookSender &operator=(const WebhookSender &) = delete;

private:
    std::unique_ptr<PeriodicDatabaseTask> m_task;
};

} // namespace kervo::appserver::erp
