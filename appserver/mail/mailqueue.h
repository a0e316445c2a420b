#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace kervo::appserver {

class Database;

// Mails a client asks the server to send are stored first (giden_mail, DURUM "bekliyor") and
// answered at once; one sender thread per serving endpoint hands them to the relay, one at a
// time, oldest first. A failed attempt is tried again later, each wait twice the one before;
// what is stored survives a restart and is sent after it.

// What one attempt came to.
enum class MailOutcome {
    Sent,   // handed over
    Failed, // tried and failed: tried again after a wait (error says why)
    NotNow, // nothing to send with (no relay set): the mail waits, without an attempt counted
};

// Sends one stored mail (giden_mail.SIRANO) and records its state there.
using MailSender = std::function<MailOutcome(Database &db, qint64 mailNo, std::string &error)>;

struct MailQueueLimits
{
    int maxWaiting = 500;        // mails stored and not sent yet, of everyone together
    int perAccountPerHour = 20;  // mails asked for by one signed-in account
    int perComputerPerHour = 10; // mails asked for from one computer (account requests)
    int maxAttempts = 8;         // then the mail stays "hata" for the administrator
    std::chrono::seconds firstRetry{30};
    std::chrono::seconds longestRetry{3600};
};

// Why another mail of this account (userNo; 0 for none) from this computer may not be stored
// now, as the caller reads it; empty when it may.
QString mailAdmissionProblem(Database &db, qint32 userNo, const QString &computerId,
                             const MailQueueLimits &limits = {});

// The server's own sender: the stored mail to the SMTP relay of the settings (sendStoredMail);
// NotNow while no relay is set.
MailSender storedMailSender();

// The sender thread. Its attempts are counted in a table of its own (giden_mail_deneme).
class MailQueue
{
public:
    MailQueue(std::string databasePath, MailSender sender, MailQueueLimits limits = {});
    ~MailQueue();
    MailQueue(const MailQueue &) = delete;
    MailQueue &operator=(const MailQueue &) = delete;

    // Starts the thread; it looks for due mails at once, then whenever notify() is called and at
    // least every five seconds.
    void start();
    // Ends the thread after the attempt it makes now, if any.
    void stop();

    // A mail was stored: every running queue looks now.
    static void notify();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kervo::appserver
