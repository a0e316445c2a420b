/*
 * Posts each order placed after the webhook was turned on to the configured HTTPS address with
 * libcurl, and keeps each outbox record's delivery state in erp_webhook, keyed by the outbox
 * number SIRANO. The settings live in four setting keys. When setWebhook turns the webhook on, it
 * stores the highest outbox number of that moment, and every query below skips records up to it.
 * deliverDueWebhooks picks the due records, builds each body with outboxRecordJson, signs and
 * posts it, and upserts the outcome through recordAttempt. waitingWebhooks, webhookCounts and
 * listWebhook read the same join, and retryWebhookNow only moves a record's next-attempt time;
 * WebhookSender repeats deliverDueWebhooks on a timer.
 */
#include "erp/webhook.h"

#include "calls/outbox.h"
#include "calls/servertime.h"
#include "erp/exporter.h"
#include "storage/database.h"
#include "storage/periodictask.h"
#include "storage/schema.h"

#include <QUrl>

#include <curl/curl.h>

#include <csignal>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace kervo::appserver::erp {

namespace {

// Setting names passed to readSetting and writeSetting. Every query reads kFrom through
// toLongLong, so a missing or empty value counts as 0 and no outbox record is skipped.
constexpr std::string_view kUrl = "erp_webhook_url";
constexpr std::string_view kSecret = "erp_webhook_secret";
constexpr std::string_view kCaFile = "erp_webhook_ca";
// The outbox records up to this number were there before the webhook was set: not posted.
constexpr std::string_view kFrom = "erp_webhook_from";

// Makes the process-wide SIGPIPE and libcurl setup run once, even when several threads post at the
// same time.
std::once_flag g_curlReady;

size_t discard(char *, size_t size, size_t count, void *)
{
    // Returning the full byte count tells libcurl the answer body was taken; returning less would
    // make it abort the transfer.
    return size * count;
}

// Posts the body; the status of the answer, or 0 with the reason when there was none.
long post(const WebhookSettings &s, const std::string &body, const QString &key, std::string &error)
{
    // With CURLOPT_NOSIGNAL libcurl leaves signals alone, and OpenSSL writes to the socket
    // without MSG_NOSIGNAL: a peer that closes mid-conversation must fail the transfer, not end
    // the process (the command line's "mail test" or an import as much as the server).
    std::call_once(g_curlReady, [] {
        std::signal(SIGPIPE, SIG_IGN);
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
    // A failed handle gives status 0 with a reason, which the caller records as a failure and
    // schedules for a later attempt.
    CURL *c = curl_easy_init();
    if (!c) {
        error = "istemci hazırlanamadı";
        return 0;
    }
    const std::string url = s.url.toStdString();
    const std::string ca = s.caFile.toStdString();
    // The signature covers the exact bytes posted, so the body must not change after this line.
    // setWebhook demands a secret of at least 16 characters whenever a URL is set.
    const std::string signature =
        "X-Kervo-Signature: sha256=" + webhookSignature(s.secret.toStdString(), body);
    const std::string idempotency = "Idempotency-Key: " + key.toStdString();
    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json; charset=utf-8");
    headers = curl_slist_append(headers, signature.c_str());
    headers = curl_slist_append(headers, idempotency.c_str());
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Only https is allowed, so any other scheme in the stored address fails the transfer instead
    // of sending the body in plain text.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // The transfer is capped at 30 seconds in total, so an unresponsive receiver holds up the loop
    // over due records by at most that long per record.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // A CA file replaces the default bundle, and CAPATH is cleared so that the system directory is
    // not consulted as well.
    if (!ca.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(c, CURLOPT_CAPATH, static_cast<const char *>(nullptr));
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    // libcurl uses this pointer as it is, without copying it; body is a parameter, so it outlives
    // curl_easy_perform.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    // A transport failure leaves status at 0 and fills error. A completed exchange returns
    // whatever HTTP code the receiver sent, including 4xx or 5xx, and leaves error untouched.
    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    if (rc == CURLE_OK)
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    else
        error = detail[0] ? detail : curl_easy_strerror(rc);
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    return status;
}

void recordAttempt(Database &db, qint64 outbox, bool delivered, int attempts, const QString &next,
                   const QString &error, const QString &now)
{
    // Upsert on SIRANO: the first attempt inserts a row, later ones overwrite it. A delivered row
    // gets the time in GONDERILDI; an undelivered one gets an empty string, which is what the
    // queries test for.
    Statement st = db.prepare(
        "INSERT INTO erp_webhook (SIRANO, DENEME, SONRAKI, HATA, GONDERILDI) VALUES (?, ?, ?, ?, ?)"
        " ON CONFLICT (SIRANO) DO UPDATE SET DENEME = excluded.DENEME,"
        " SONRAKI = excluded.SONRAKI, HATA = excluded.HATA, GONDERILDI = excluded.GONDERILDI");
    st.bind(1, std::int64_t(outbox)).bind(2, attempts).bind(3, next).bind(4, error);
    st.bind(5, delivered ? now : QString());
    st.run();
}

} // namespace

std::string webhookSignature(const std::string &secret, const std::string &body)
{
    // SHA-256 fills 32 of the buffer's bytes. Each byte becomes two hex digits, high half first;
    // for example 0xA3 becomes "a3", giving 64 characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), int(secret.size()),
         reinterpret_cast<const unsigned char *>(body.data()), body.size(), digest, &length);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

void setWebhook(Database &db, const WebhookSettings &s)
{
    // The checks apply only when a URL is given. An empty URL turns the webhook off and clears the
    // stored secret.
    if (!s.url.isEmpty()) {
        const QUrl url(s.url, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
            throw WebhookError("adres https://SUNUCU/... biçiminde olmalı: " + s.url.toStdString());
        if (s.secret.size() < 16)
            throw WebhookError("gizli anahtar en az 16 karakter olmalı");
    }
    db.transaction([&] {
        // wasOff is read before the URL is overwritten, so the marker is written only when the
        // webhook goes from off to on. If the highest outbox number is 41 at that moment, kFrom
        // becomes "41" and records from 42 on are posted. Changing the address while on keeps the
        // marker. Turning the webhook off and on again moves the marker to the current highest
        // number.
        const bool wasOff = readSetting(db, kUrl).value_or(QString()).isEmpty();
        writeSetting(db, kUrl, s.url);
        writeSetting(db, kSecret, s.url.isEmpty() ? QString() : s.secret);
        writeSetting(db, kCaFile, s.caFile);
        if (wasOff && !s.url.isEmpty())
            writeSetting(
                db, kFrom,
                QString::number(
                    db.scalarInt("SELECT COALESCE(MAX(SIRANO), 0) FROM erp_giden").value_or(0)));
    });
}

WebhookSettings webhookSettings(Database &db)
{
    // Missing settings come back as empty strings, and an empty url means the webhook is off.
    return {readSetting(db, kUrl).value_or(QString()), readSetting(db, kSecret).value_or(QString()),
            readSetting(db, kCaFile).value_or(QString())};
}

std::vector<WebhookWaiting> waitingWebhooks(Database &db, int limit)
{
    // An order with no erp_webhook row yet shows 0 attempts and an empty next time and error.
    // LIMIT is appended only for a positive limit, as decimal text.
    Statement st = db.prepare(
        std::string("SELECT g.SIRANO, g.ANAHTAR, g.TARIH, COALESCE(w.DENEME, 0),"
                    " COALESCE(w.SONRAKI, ''), COALESCE(w.HATA, '') FROM erp_giden g"
                    " LEFT JOIN erp_webhook w ON w.SIRANO = g.SIRANO"
                    " WHERE g.TUR = 'siparis' AND g.SIRANO > ? AND COALESCE(w.GONDERILDI, '') = ''"
                    " ORDER BY g.SIRANO") +
        (limit > 0 ? " LIMIT " + std::to_string(limit) : std::string()));
    st.bind(1, std::int64_t(readSetting(db, kFrom).value_or(QString()).toLongLong()));
    std::vector<WebhookWaiting> out;
    while (st.step()) {
        WebhookWaiting w;
        w.outbox = st.int64(0);
        w.key = st.qstring(1);
        w.date = st.qstring(2);
        w.attempts = int(st.int64(3));
        w.next = st.qstring(4);
        w.error = st.qstring(5);
        out.push_back(std::move(w));
    }
    return out;
}

WebhookCounts webhookCounts(Database &db)
{
    // An undelivered order counts as pending while it has no row or 0 attempts, and as failed once
    // it has at least one. COALESCE turns the NULL that SUM gives over no rows into 0.
    Statement st =
        db.prepare("SELECT COALESCE(SUM(CASE WHEN COALESCE(w.DENEME, 0) = 0 THEN 1 ELSE 0 END), 0),"
                   " COALESCE(SUM(CASE WHEN COALESCE(w.DENEME, 0) > 0 THEN 1 ELSE 0 END), 0)"
                   " FROM erp_giden g LEFT JOIN erp_webhook w ON w.SIRANO = g.SIRANO"
                   " WHERE g.TUR = 'siparis' AND g.SIRANO > ? AND COALESCE(w.GONDERILDI, '') = ''");
    st.bind(1, std::int64_t(readSetting(db, kFrom).value_or(QString()).toLongLong()));
    WebhookCounts c;
    if (st.step()) {
        c.pending = st.int64(0);
        c.failed = st.int64(1);
    }
    return c;
}

bool retryWebhookNow(Database &db, qint64 outbox, const QDateTime &now)
{
    // Only an undelivered row with at least one attempt is touched. An order never tried has no
    // row, so changes() stays 0 and the function answers false.
    Statement st = db.prepare("UPDATE erp_webhook SET SONRAKI = ? WHERE SIRANO = ?"
                              " AND GONDERILDI = '' AND DENEME > 0");
    st.bind(1, isoMoment(now)).bind(2, std::int64_t(outbox));
    st.run();
    return db.changes() > 0;
}

QString listWebhook(Database &db)
{
    const WebhookSettings s = webhookSettings(db);
    if (s.url.isEmpty())
        return QStringLiteral("Webhook ayarlı değil.\n");
    // The secret is only reported as stored, never printed.
    QString out = QStringLiteral("Adres: %1\nGizli anahtar: kayıtlı\n").arg(s.url);
    if (!s.caFile.isEmpty())
        out += QStringLiteral("CA dosyası: %1\n").arg(s.caFile);
    const auto waiting = waitingWebhooks(db);
    for (const WebhookWaiting &w : waiting)
        out += QStringLiteral("%1  sipariş %2  deneme %3%4%5\n")
                   .arg(w.key, w.date)
                   .arg(w.attempts)
                   .arg(w.next.isEmpty() ? QString() : QStringLiteral("  sonraki %1").arg(w.next))
                   .arg(w.error.isEmpty() ? QString() : QStringLiteral("  hata: %1").arg(w.error));
    out += !waiting.empty() ? QStringLiteral("%1 sipariş bekliyor.\n").arg(waiting.size())
                            : QStringLiteral("Bekleyen sipariş yok.\n");
    return out;
}

int deliverDueWebhooks(Database &db, const QDateTime &now, const WebhookRetry &retry)
{
    const WebhookSettings s = webhookSettings(db);
    // With the webhook off, nothing is selected or posted.
    if (s.url.isEmpty())
        return 0;
    const QString nowText = isoMoment(now);
    struct Due
    {
        qint64 outbox, order;
        int attempts;
    };
    // The due records are collected and the select statement is closed before any post, so its
    // reader is not open while recordAttempt writes.
    std::vector<Due> due;
    {
        // A record is due when it has no erp_webhook row yet, or when it is undelivered and its
        // next time, compared as text, is not after now.
        Statement st =
            db.prepare("SELECT g.SIRANO, g.KAYITNO, COALESCE(w.DENEME, 0) FROM erp_giden g"
                       " LEFT JOIN erp_webhook w ON w.SIRANO = g.SIRANO"
                       " WHERE g.TUR = 'siparis' AND g.SIRANO > ?"
                       " AND (w.SIRANO IS NULL OR (w.GONDERILDI = '' AND w.SONRAKI <= ?))"
                       " ORDER BY g.SIRANO");
        st.bind(1, std::int64_t(readSetting(db, kFrom).value_or(QString()).toLongLong()));
        st.bind(2, nowText);
        while (st.step())
            due.push_back({st.int64(0), st.int64(1), int(st.int64(2))});
    }
    int delivered = 0;
    for (const Due &d : due) {
        std::string error;
        long status = 0;
        // Building the body or posting may throw. The message becomes the recorded failure, and
        // the loop goes on with the next record.
        try {
            const QByteArray body = outboxRecordJson(db, kOutboxOrder, d.order);
            status = post(s, body.toStdString(), outboxKey(kOutboxOrder, d.order), error);
        } catch (const std::exception &e) {
            error = e.what();
        }
        if (status >= 200 && status < 300) {
            recordAttempt(db, d.outbox, true, d.attempts + 1, QString(), QString(), nowText);
            ++delivered;
            continue;
        }
        // A received non-2xx answer is recorded as "HTTP <code>", while a transport failure keeps
        // libcurl's text.
        if (status)
            error = "HTTP " + std::to_string(status);
        // d.attempts counts earlier tries, so the wait doubles from first and is capped at
        // longest. With the defaults of 30 and 3600 seconds it runs 30, 60, 120, ..., 1920, then
        // 3600 from the eighth failure on. The shift stops at 20 so it cannot overflow.
        const long long wait = std::min<long long>(
            retry.longest.count(), (long long)retry.first.count() << std::min(d.attempts, 20));
        recordAttempt(db, d.outbox, false, d.attempts + 1, isoMoment(now.addSecs(wait)),
                      QString::fromStdString(error), nowText);
    }
    return delivered;
}

// Each run calls deliverDueWebhooks with the server's clock and the default retry, ignoring the
// count it returns.
WebhookSender::WebhookSender(std::string location, std::chrono::milliseconds interval)
    : m_task(std::make_unique<PeriodicDatabaseTask>(
          "webhook", std::move(location), interval,
          [](Database &db) { deliverDueWebhooks(db, serverNow()); }))
{
}

// Defined here, where PeriodicDatabaseTask is a complete type, so that the unique_ptr can destroy
// it.
WebhookSender::~WebhookSender() = default;

} // namespace kervo::appserver::erp
