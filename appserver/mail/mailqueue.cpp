/*
 * Admits, sends and books stored mails. mailAdmissionProblem checks database counts before a new
 * mail is stored, and storedMailSender turns sendStoredMail into a MailOutcome. MailQueue runs a
 * thread that repeatedly picks the oldest due mail, calls the sender and records the outcome in
 * giden_mail_deneme. Every queue in the process shares one mutex, condition variable and
 * generation counter, so notify() wakes each running thread, and each thread looks again at most
 * five seconds after its last pass. stop(), which the destructor also calls, joins the thread
 * before the Impl it reads is freed.
 */
#include "mail/mailqueue.h"

#include "calls/servertime.h"
#include "mail/outgoingmail.h"
#include "mail/smtpsender.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace kervo::appserver {

namespace {

// Every running queue waits on this; notify() bumps the generation.
std::mutex g_mutex;
std::condition_variable g_wake;
// This counter is only ever incremented. A thread compares it with the value it read before its
// last pass, so a notify() that arrives while mails are being sent still causes another pass and
// is not lost.
quint64 g_generation = 0;

// Counts giden_mail rows of any state whose TARIH is at or after since and whose column equals
// value. The column name is pasted into the SQL text, and the callers here pass fixed names. No
// result row counts as 0.
int countSince(Database &db, const char *column, const QString &value, const QString &since)
{
    Statement st = db.prepare(std::string("SELECT COUNT(*) FROM giden_mail WHERE TARIH >= ? AND ") +
                              column + " = ?");
    st.bind(1, since);
    st.bind(2, value);
    return st.step() ? st.int32(0) : 0;
}

} // namespace

QString mailAdmissionProblem(Database &db, qint32 userNo, const QString &computerId,
                             const MailQueueLimits &limits)
{
    const std::optional<std::int64_t> waiting =
        db.scalarInt("SELECT COUNT(*) FROM giden_mail WHERE DURUM = 'bekliyor'");
    // The checks run in this order: total backlog, then the account, then the computer. The first
    // limit reached decides the text. An empty count result counts as 0.
    if (waiting.value_or(0) >= limits.maxWaiting)
        return QStringLiteral("Gönderilmeyi bekleyen çok fazla ileti var; lütfen daha sonra "
                              "yeniden deneyin.");
    // The window starts 3600 seconds before server time. Mails of every state inside it count,
    // sent ones included.
    const QString hourAgo = isoMoment(serverNow().addSecs(-3600));
    // A userNo of 0 skips the account check.
    if (userNo != 0 &&
        countSince(db, "KULLANICINO", QString::number(userNo), hourAgo) >= limits.perAccountPerHour)
        return QStringLiteral("Bu hesaptan bir saatte gönderilebilecek ileti sayısı doldu; "
                              "lütfen daha sonra yeniden deneyin.");
    // A blank computer id skips the computer check. The id is trimmed before it is compared.
    if (!computerId.trimmed().isEmpty() &&
        countSince(db, "BILGISAYARID", computerId.trimmed(), hourAgo) >= limits.perComputerPerHour)
        return QStringLiteral("Bu bilgisayardan bir saatte gönderilebilecek ileti sayısı doldu; "
                              "lütfen daha sonra yeniden deneyin.");
    return {};
}

MailSender storedMailSender()
{
    return [](Database &db, qint64 mailNo, std::string &error) {
        // The relay is checked before any attempt, so a missing relay gives NotNow and leaves the
        // attempt count untouched.
        if (readSetting(db, kSettingSmtpRelay).value_or(QString()).trimmed().isEmpty())
            return MailOutcome::NotNow;
        if (sendStoredMail(db, mailNo))
            return MailOutcome::Sent;
        // sendStoredMail has already written its reason into HATA. It is read back here for the
        // queue's log, with a fixed text if the row is gone.
        Statement st = db.prepare("SELECT HATA FROM giden_mail WHERE SIRANO = ?");
        st.bind(1, mailNo);
        error = st.step() ? std::string(st.text(0)) : std::string("gönderilemedi");
        return MailOutcome::Failed;
    };
}

struct MailQueue::Impl
{
    std::string path;
    MailSender sender;
    MailQueueLimits limits;
    std::thread thread;
    std::atomic<bool> stopping{false};

    // The next mail due now: its number and attempts so far; 0 for none.
    qint64 nextDue(Database &db, int &attempts)
    {
        // A mail is due when it is 'bekliyor', or when it is 'hata' and has an attempt row. Its
        // attempts must also be below maxAttempts, and its SONRAKI time, if set, must have passed.
        // The lowest SIRANO wins. A 'hata' mail without an attempt row is never picked.
        Statement st =
            db.prepare("SELECT g.SIRANO, COALESCE(d.DENEME, 0) FROM giden_mail g"
                       " LEFT JOIN giden_mail_deneme d ON d.SIRANO = g.SIRANO"
                       " WHERE g.DURUM IN ('bekliyor', 'hata') AND COALESCE(d.DENEME, 0) < ?"
                       "   AND (g.DURUM = 'bekliyor' OR d.SIRANO IS NOT NULL)"
                       "   AND (d.SONRAKI IS NULL OR d.SONRAKI <= ?)"
                       " ORDER BY g.SIRANO LIMIT 1");
        st.bind(1, limits.maxAttempts);
        st.bind(2, nowIso());
        if (!st.step())
            return 0;
        attempts = st.int32(1);
        return st.int64(0);
    }

    void recordFailure(Database &db, qint64 mailNo, int attempts)
    {
        // The wait doubles with each earlier attempt and is capped at longestRetry, and the shift
        // count is held at 20 at most. With the defaults, attempts 0 gives 30 s, 3 gives 240 s,
        // and 7 gives 3840 s, which is cut to 3600 s.
        const auto wait = std::min<long long>(limits.longestRetry.count(),
                                              limits.firstRetry.count() << std::min(attempts, 20));
        // Keeps one row per mail, holding the attempt count including this one and the earliest
        // time for the next attempt.
        Statement st =
            db.prepare("INSERT INTO giden_mail_deneme (SIRANO, DENEME, SONRAKI) VALUES (?, ?, ?)"
                       " ON CONFLICT (SIRANO) DO UPDATE SET DENEME = excluded.DENEME,"
                       " SONRAKI = excluded.SONRAKI");
        st.bind(1, mailNo);
        st.bind(2, attempts + 1);
        st.bind(3, isoMoment(serverNow().addSecs(wait)));
        st.run();
    }

    // Sends what is due; false when the sender has nothing to send with.
    bool sendDue(Database &db)
    {
        // stopping is checked between mails, never during one.
        while (!stopping.load()) {
            int attempts = 0;
            const qint64 mailNo = nextDue(db, attempts);
            if (mailNo == 0)
                return true;
            std::string error;
            MailOutcome outcome = MailOutcome::Failed;
            // An exception from the sender counts as a failed attempt, with what() as its reason.
            try {
                outcome = sender(db, mailNo, error);
            } catch (const std::exception &e) {
                error = e.what();
            }
            switch (outcome) {
            case MailOutcome::Sent: {
                // A sent mail's attempt row is dropped. The queue changes no table other than the
                // attempt table.
                Statement st = db.prepare("DELETE FROM giden_mail_deneme WHERE SIRANO = ?");
                st.bind(1, mailNo);
                st.run();
                break;
            }
            case MailOutcome::Failed:
                std::fprintf(stderr, "kervo-appserver: mail %lld (deneme %d): %s\n",
                             (long long)mailNo, attempts + 1, error.c_str());
                recordFailure(db, mailNo, attempts);
                break;
            case MailOutcome::NotNow:
                // NotNow ends the pass without recording an attempt. The thread then waits for
                // notify() or the timeout.
                return false;
            }
        }
        return true;
    }

    void run()
    {
        // Each thread opens its own Database from path, and only when needed. After any exception
        // the connection is dropped and reopened on the next turn.
        std::unique_ptr<Database> db;
        quint64 seen = 0;
        while (!stopping.load()) {
            try {
                if (!db)
                    db = std::make_unique<Database>(path); // its attempt table is the schema's
                {
                    std::lock_guard lock(g_mutex);
                    // The generation is read before sending, so a notify() that arrives during
                    // sendDue makes the wait below return at once.
                    seen = g_generation;
                }
                sendDue(*db);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "kervo-appserver: mail kuyruğu: %s\n", e.what());
                db.reset();
            }
            std::unique_lock lock(g_mutex);
            // stop() sets stopping while holding g_mutex, so the predicate cannot miss it between
            // its check and the wait.
            g_wake.wait_for(lock, std::chrono::seconds(5),
                            [&] { return stopping.load() || g_generation != seen; });
        }
    }
};

MailQueue::MailQueue(std::string databasePath, MailSender sender, MailQueueLimits limits)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->path = std::move(databasePath);
    m_impl->sender = std::move(sender);
    m_impl->limits = limits;
}

MailQueue::~MailQueue()
{
    stop();
}

void MailQueue::start()
{
    // A running thread is left as it is. After stop() has joined the thread, start() can launch a
    // new one.
    if (m_impl->thread.joinable())
        return;
    m_impl->stopping = false;
    // The thread holds a raw Impl pointer. It stays valid because the destructor joins the thread
    // through stop() before m_impl is freed.
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->run(); });
}

void MailQueue::stop()
{
    if (!m_impl->thread.joinable())
        return;
    {
        std::lock_guard lock(g_mutex);
        m_impl->stopping = true;
    }
    g_wake.notify_all();
    m_impl->thread.join();
}

void MailQueue::notify()
{
    {
        std::lock_guard lock(g_mutex);
        ++g_generation;
    }
    g_wake.notify_all();
}

} // namespace kervo::appserver
