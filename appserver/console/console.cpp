/*
 * Serves the administration console: AdminConsole::handle builds an Exchange for each request,
 * sends the two static files, reads the posted form, resolves the session cookie, handles sign-in
 * and sign-out itself, and then picks a Route by path and by whether the request posts. Routes are
 * guarded by role (Need) and, for posts, by the session's form token. A GET route writes a page; a
 * POST route runs an action, in one transaction unless it opens its own, and redirects to the page
 * it returns, carrying an ok or error notice in a short-lived cookie. Lists page and sort on the
 * server through listing, tableHead and pager, and imports run as a check that stores the upload,
 * followed by an apply bound to the same session.
 */
#include "console/console.h"

#include "calls/accounts.h"
#include "calls/audit.h"
#include "calls/outbox.h"
#include "calls/servertime.h"
#include "calls/serverutil.h"
#include "console/administrators.h"
#include "console/consoleassets.h"
#include "console/consolehtml.h"
#include "erp/exporter.h"
#include "erp/importer.h"
#include "erp/importlog.h"
#include "erp/tablereader.h"
#include "erp/webhook.h"
#include "mail/outgoingmail.h"
#include "mail/smtpsender.h"
#include "publishing/publishing.h"
#include "storage/database.h"
#include "storage/postgresstorage.h"
#include "storage/schema.h"
#include "storage/secrets.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

#include <functional>
#include <map>
#include <variant>
#include <vector>

namespace kervo::appserver {

using namespace console;

namespace {

// Holds the cookie token whose digest adminSessionOf looks up; set without Max-Age at sign-in, so
// it lasts as long as the browser session.
constexpr const char *kSessionCookie = "kervo_yonetim";
// Holds the sign-in form's one-hour token, which signIn compares with the form's csrf field before
// any password is checked.
constexpr const char *kSignInCookie = "kervo_giris";
// Holds "ok|" or "hata|" plus the text, percent-encoded; it lives 60 seconds and is cleared after
// a GET has shown it once.
constexpr const char *kNoticeCookie = "kervo_mesaj";

// Who may reach a page or an action.
enum class Need { Nobody, Content, Full };

// A change refused for the administrator's input; its text goes back to the page.
using Refusal = AdminError;

// The MUSTERITIPI values offered in forms, in the order shown; 1 and 2 are the salesperson kinds
// that actionAccept and actionUserAdd ask a salesperson for instead of a customer code.
const std::vector<std::pair<int, QString>> &accountKinds()
{
    static const std::vector<std::pair<int, QString>> kinds = {
        {0, QStringLiteral("0 · Bayi")},
        {3, QStringLiteral("3 · Bayi (stok durumu görmez)")},
        {4, QStringLiteral("4 · Bayi (kampanya görmez)")},
        {1, QStringLiteral("1 · Satıcı")},
        {2, QStringLiteral("2 · Satıcı (fiyat değiştirir)")},
    };
    return kinds;
}

// Gives the caption of a known kind, or the bare number for any other stored value.
QString kindText(int kind)
{
    for (const auto &[k, text] : accountKinds())
        if (k == kind)
            return text;
    return QString::number(kind);
}

using Bound = std::variant<qint64, QString>;

// Binds each value in order from position first, qint64 as an integer and anything else as text;
// callers bind LIMIT and OFFSET at the positions that follow.
void bindAll(Statement &st, const std::vector<Bound> &values, int first = 1)
{
    int i = first;
    for (const Bound &v : values) {
        if (const auto *n = std::get_if<qint64>(&v))
            st.bind(i++, std::int64_t(*n));
        else
            st.bind(i++, std::get<QString>(v));
    }
}

// A list column: its key in the address (?s=), caption, the SQL it sorts by, whether numbers.
struct Column
{
    // The value of the sort parameter that selects this column.
    QString key;
    QString caption;
    // The ORDER BY expression; empty makes the column unsortable, so listing never chooses it and
    // tableHead writes it without a link.
    QString sql;
    // Numeric columns get the class "sayi" in their header.
    bool numeric = false;
};

// One request to the console.
class Exchange
{
public:
    // The query string is parsed once here; the form is filled later, and only for posts.
    Exchange(const HttpRequest &request, HttpResponse &response, Database &database,
             const ConsoleOptions &options)
        : req(request)
        , res(response)
        , db(database)
        , opt(options)
        , query(Fields::ofQuery(request.target))
    {
        // The part of the path after AdminConsole::kPrefix, which routes() entries and redirects
        // use; the path must begin with the prefix.
        path = QString::fromStdString(request.path.substr(std::strlen(AdminConsole::kPrefix)));
    }

    const HttpRequest &req;
    HttpResponse &res;
    Database &db;
    const ConsoleOptions &opt;
    QString path;
    Fields query;
    Fields form;
    // Empty until handle finds a valid session cookie, or signIn opens a new session.
    std::optional<AdminSession> session;
    // An action answered the request itself (a download) instead of going back to a page.
    bool answered = false;

    QString adminName() const { return session ? session->administrator.name : QString(); }
    // False without a session; otherwise only the Full role passes.
    bool full() const { return session && session->administrator.role == AdminRole::Full; }

    // --- answers
    void cookie(const char *name, const std::string &value, int maxAge = -1)
    {
        // Every console cookie is limited to the console's path, hidden from scripts and withheld
        // from other sites' requests.
        std::string c =
            std::string(name) + '=' + value + "; Path=/yonetim/; HttpOnly; SameSite=Strict";
        // A negative maxAge leaves the cookie for the browser session; 0 deletes it at once.
        if (maxAge >= 0)
            c += "; Max-Age=" + std::to_string(maxAge);
        // The Secure flag is added when the console's options ask for it.
        if (opt.secureCookies)
            c += "; Secure";
        res.headers.emplace_back("Set-Cookie", c);
    }
    // Answers 303, so the browser follows a post's answer with a GET of the target page.
    void redirect(const QString &to)
    {
        res.status = 303;
        res.contentType = "text/plain; charset=utf-8";
        res.setHeader("Location", (QString::fromLatin1(AdminConsole::kPrefix) + to).toStdString());
        res.body = "Yönlendiriliyor";
    }
    void notice(bool ok, const QString &text)
    {
        // The text is cut to 600 characters and percent-encoded, so separators and Turkish letters
        // survive as a cookie value; page reads it back on the next request.
        cookie(kNoticeCookie,
               QUrl::toPercentEncoding((ok ? QStringLiteral("ok|") : QStringLiteral("hata|")) +
                                       text.left(600))
                   .toStdString(),
               60);
    }
    void plain(int status, const QString &text)
    {
        res.status = status;
        res.contentType = "text/plain; charset=utf-8";
        res.body = text.toStdString();
    }
    void refusePage(int status, const QString &text)
    {
        res.status = status;
        res.contentType = "text/html; charset=utf-8";
        // The message is escaped and framed as a full page, with the navigation when a session
        // exists.
        res.body = page(QStringLiteral("Erişim yok"), QStringLiteral("<p class=\"mesaj hata\">") +
                                                          esc(text) + QStringLiteral("</p>"))
                       .toStdString();
    }
    void html(const QString &title, const QString &body)
    {
        res.status = 200;
        res.contentType = "text/html; charset=utf-8";
        res.body = page(title, body).toStdString();
    }

    // --- page parts
    QString formOpen(const QString &action, bool files = false, const QString &confirm = {},
                     const QString &cls = QStringLiteral("satir")) const
    {
        // Every posted form points under the console prefix and carries the session's form token
        // as a hidden csrf field; without a session the field is empty and handle refuses the
        // post.
        QString f = QStringLiteral("<form class=\"%1\" method=\"post\" action=\"%2%3\"")
                        .arg(cls, QString::fromLatin1(AdminConsole::kPrefix), esc(action));
        if (files)
            f += QStringLiteral(" enctype=\"multipart/form-data\"");
        // A confirmation question goes in data-onay, escaped.
        if (!confirm.isEmpty())
            f += QStringLiteral(" data-onay=\"%1\"").arg(esc(confirm));
        f += QStringLiteral("><input type=\"hidden\" name=\"csrf\" value=\"%1\">")
                 .arg(session ? QString::fromStdString(session->formToken) : QString());
        return f;
    }
    QString page(const QString &title, const QString &body) const
    {
        QString out = QStringLiteral(
                          "<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<title>%1 · KERVO Yönetim</title>"
                          "<link rel=\"stylesheet\" href=\"/yonetim/statik/konsol.css\">"
                          "<script src=\"/yonetim/statik/konsol.js\" defer></script></head><body>"
                          "<a class=\"atla\" href=\"#icerik\">İçeriğe geç</a>")
                          .arg(esc(title));
        // Visitors without a session get no header, navigation or sign-out form.
        if (session) {
            out += QStringLiteral("<header><span class=\"marka\">KERVO Yönetim</span>"
                                  "<nav aria-label=\"Sayfalar\">");
            struct Link
            {
                const char *to;
                const char *caption;
                bool full;
            };
            static const Link links[] = {
                {"", "Genel Bakış", false},
                {"istekler", "Hesap İstekleri", true},
                {"kullanicilar", "Kullanıcılar", true},
                {"icerik", "İçerik", false},
                {"duyurular", "Duyurular", false},
                {"belgeler", "Belgeler", false},
                {"stoklar", "Yeni ve Kampanyalı", false},
                {"posta", "Posta", true},
                {"denetim", "Denetim", true},
                {"siparisler", "Siparişler", true},
                {"aktarimlar", "Aktarımlar", true},
            };
            // The first segment of the path marks the current link: "kullanicilar/x" marks
            // "kullanicilar", and the single order page "siparis" marks "siparisler".
            const QString section = path.section(QLatin1Char('/'), 0, 0);
            for (const Link &l : links) {
                // Links a content administrator may not follow are left out; handle still checks
                // Need on every request.
                if (l.full && !full())
                    continue;
                const QString to = QString::fromLatin1(l.to);
                const bool current = section == to || (to == QLatin1String("siparisler") &&
                                                       section == QLatin1String("siparis"));
                out += QStringLiteral("<a href=\"/yonetim/%1\"%2>%3</a>")
                           .arg(to, current ? QStringLiteral(" aria-current=\"page\"") : QString(),
                                QString::fromUtf8(l.caption));
            }
            // The sign-out is a posted form carrying the form token, never a plain link.
            out +=
                QStringLiteral("</nav>") + formOpen(QStringLiteral("cikis")) +
                QStringLiteral("<span>%1 (%2)</span><button class=\"ikincil\">Çıkış</button>"
                               "</form></header>")
                    .arg(esc(session->administrator.name), roleName(session->administrator.role));
        }
        out += QStringLiteral("<main id=\"icerik\" tabindex=\"-1\"><h1>%1</h1>").arg(esc(title));
        // The notice comes from the request's cookie, which the previous answer's redirect set;
        // only text starting "ok|" shows as success, and the part after the first '|' is escaped.
        const std::string n = console::cookie(req, kNoticeCookie);
        if (!n.empty()) {
            const QString text = QUrl::fromPercentEncoding(QByteArray::fromStdString(n));
            const bool ok = text.startsWith(QLatin1String("ok|"));
            out += QStringLiteral("<p class=\"mesaj %1\" role=\"status\">%2</p>")
                       .arg(ok ? QStringLiteral("ok") : QStringLiteral("hata"),
                            esc(text.section(QLatin1Char('|'), 1)));
        }
        out += body + QStringLiteral("</main></body></html>");
        return out;
    }

    // --- lists that page and sort on the server
    struct Listing
    {
        // ORDER BY text taken from the chosen Column's sql and never from the request, so only the
        // listed expressions reach the query.
        QString order; // ORDER BY ...
        QString key;
        // Shared by sorted lists and by lists paged without sorting.
        bool desc = false;
        int page = 1;
        int offset = 0;
    };
    // Reads the sort key "<prefix>s", the direction "<prefix>y" and the page "<prefix>p"; the
    // prefix lets two lists on one page keep separate parameters.
    Listing listing(const std::vector<Column> &columns, const QString &defaultKey, bool defaultDesc,
                    const QString &prefix = QString()) const
    {
        Listing l;
        l.key = query.value(prefix + QStringLiteral("s"));
        const Column *col = nullptr;
        // Only a column that has an ORDER BY expression may be chosen.
        for (const Column &c : columns)
            if (c.key == l.key && !c.sql.isEmpty())
                col = &c;
        // An unknown or unsortable key falls back to defaultKey and its default direction,
        // ignoring any "y"; defaultKey must name a sortable column, or col stays null.
        if (!col) {
            l.key = defaultKey;
            for (const Column &c : columns)
                if (c.key == defaultKey)
                    col = &c;
            l.desc = defaultDesc;
        } else {
            // "d" sorts descending; anything else ascending.
            l.desc = query.value(prefix + QStringLiteral("y")) == QLatin1String("d");
        }
        l.order = col->sql + (l.desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        // The page is clamped to 1 through 1,000,000; a missing or non-numeric value reads as 0
        // and becomes 1.
        l.page = std::max(1, std::min(1000000, query.value(prefix + QStringLiteral("p")).toInt()));
        // Example: page 3 skips 2 * kPageRows rows.
        l.offset = (l.page - 1) * AdminConsole::kPageRows;
        return l;
    }
    // Opens the table, with each sortable header as a link that sorts by it and starts again at
    // the first page.
    QString tableHead(const std::vector<Column> &columns, const Listing &l,
                      const QString &prefix = QString()) const
    {
        QString out = QStringLiteral("<table><thead><tr>");
        for (const Column &c : columns) {
            const QString cls = c.numeric ? QStringLiteral(" class=\"sayi\"") : QString();
            // Columns with no ORDER BY expression get a plain header.
            if (c.sql.isEmpty()) {
                out += QStringLiteral("<th%1>%2</th>").arg(cls, esc(c.caption));
                continue;
            }
            const bool sorted = c.key == l.key;
            Fields q = query;
            // The page parameter is emptied, so a new sort starts at page 1.
            q.set(prefix + QStringLiteral("p"), QString());
            // Clicking the column already sorted ascending asks for descending; any other click
            // asks for ascending.
            q.set(prefix + QStringLiteral("y"),
                  sorted && !l.desc ? QStringLiteral("d") : QString());
            const QString href = path + u'?' + q.queryWith(prefix + QStringLiteral("s"), c.key);
            out += QStringLiteral("<th%1 aria-sort=\"%2\"><a href=\"/yonetim/%3\">%4%5</a></th>")
                       .arg(cls,
                            sorted ? (l.desc ? QStringLiteral("descending")
                                             : QStringLiteral("ascending"))
                                   : QStringLiteral("none"),
                            esc(href), esc(c.caption),
                            sorted ? (l.desc ? QStringLiteral(" ▼") : QStringLiteral(" ▲"))
                                   : QString());
        }
        return out + QStringLiteral("</tr></thead><tbody>");
    }
    // Closes the table tableHead opened and adds the page links.
    QString pager(const Listing &l, qint64 total, const QString &prefix = QString()) const
    {
        // Rounds up, with at least one page: 0 rows give 1 page, 2 * kPageRows + 1 rows give 3.
        const qint64 pages =
            std::max<qint64>(1, (total + AdminConsole::kPageRows - 1) / AdminConsole::kPageRows);
        QString out = QStringLiteral("</tbody></table><div class=\"sayfalar\">");
        // A link keeps every other query parameter and changes only "<prefix>p".
        const auto link = [&](int page, const QString &caption) {
            return QStringLiteral("<a href=\"/yonetim/%1\">%2</a>")
                .arg(esc(path + u'?' +
                         query.queryWith(prefix + QStringLiteral("p"), QString::number(page))),
                     caption);
        };
        // The previous and next links appear only when that page exists.
        if (l.page > 1)
            out += link(l.page - 1, QStringLiteral("‹ Önceki"));
        out += QStringLiteral("<span>Sayfa %1 / %2 · %3 kayıt</span>")
                   .arg(integer(l.page), integer(pages), integer(total));
        if (l.page < pages)
            out += link(l.page + 1, QStringLiteral("Sonraki ›"));
        return out + QStringLiteral("</div>");
    }

    // --- the audit record of a change made now
    void audit(qint32 customer, const QString &action, const QString &details)
    {
        // Records the change under the signed-in administrator's name with the current time;
        // inside an action's transaction it commits or fails together with the change.
        recordAdministration(db, adminName(), customer, action, details, nowIso());
    }

    // Returns the first column of the first row, or 0 when the query yields no row.
    qint64 count(const QString &sql, const std::vector<Bound> &values = {})
    {
        Statement st = db.prepare(sql.toStdString());
        bindAll(st, values);
        return st.step() ? st.int64(0) : 0;
    }
};

// The text goes in as HTML; callers escape whatever came from the database or the user.
QString td(const QString &text, const char *cls = nullptr)
{
    return cls ? QStringLiteral("<td class=\"%1\">%2</td>").arg(QLatin1String(cls), text)
               : QStringLiteral("<td>") + text + QStringLiteral("</td>");
}

// Value and caption are escaped here.
QString option(const QString &value, const QString &caption, bool selected)
{
    return QStringLiteral("<option value=\"%1\"%2>%3</option>")
        .arg(esc(value), selected ? QStringLiteral(" selected") : QString(), esc(caption));
}

// A customer number from what the administrator wrote: a customer code, else a number.
qint32 customerOf(Database &db, const QString &text)
{
    // Blank text means no customer (0) and raises no error.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // A customer code is tried first, so a code that looks like a number beats a CARINO of the
    // same digits.
    Statement st = db.prepare("SELECT CARINO FROM cariler WHERE CARIKOD = ?");
    st.bind(1, t);
    if (st.step())
        return st.int32(0);
    bool ok = false;
    const qint32 n = t.toInt(&ok);
    // Failing that, the text is taken as a CARINO, but only when such a customer exists.
    if (ok) {
        Statement byNumber = db.prepare("SELECT CARINO FROM cariler WHERE CARINO = ?");
        byNumber.bind(1, n);
        if (byNumber.step())
            return n;
    }
    // Text that is neither a code nor an existing number is refused with the text quoted.
    throw Refusal(QStringLiteral("Cari bulunamadı: %1").arg(t).toStdString());
}

// The trimmed field must be a whole number from min to max inclusive; an empty or non-numeric
// field is refused with the caption and range.
int intField(const Fields &f, const QString &name, int min, int max, const QString &caption)
{
    bool ok = false;
    const int v = f.value(name).trimmed().toInt(&ok);
    if (!ok || v < min || v > max)
        throw Refusal(QStringLiteral("%1 %2 ile %3 arasında bir sayı olmalı.")
                          .arg(caption)
                          .arg(min)
                          .arg(max)
                          .toStdString());
    return v;
}

// Trims the field and refuses it when empty or longer than most characters (200 unless given).
QString requiredText(const Fields &f, const QString &name, const QString &caption, int most = 200)
{
    const QString v = f.value(name).trimmed();
    if (v.isEmpty())
        throw Refusal(QStringLiteral("%1 boş olamaz.").arg(caption).toStdString());
    if (v.size() > most)
        throw Refusal(
            QStringLiteral("%1 en çok %2 karakter olabilir.").arg(caption).arg(most).toStdString());
    return v;
}

// A picture sent with a form: refused when missing, too large or no picture at all.
QByteArray pictureUpload(const Fields &f, const QString &name, bool required)
{
    // A missing file part and an empty file count alike: refused when required, otherwise the
    // empty array.
    const Upload *u = f.file(name);
    if (!u || u->bytes.isEmpty()) {
        if (required)
            throw Refusal("Resim dosyası seçilmedi.");
        return {};
    }
    if (u->bytes.size() > AdminConsole::kMaxPictureBytes)
        throw Refusal(QStringLiteral("Resim çok büyük: %1 (en çok %2).")
                          .arg(byteSize(u->bytes.size()), byteSize(AdminConsole::kMaxPictureBytes))
                          .toStdString());
    // The bytes must decode as an image Qt can read, whatever the file claims to be.
    QImage probe;
    if (!probe.loadFromData(u->bytes))
        throw Refusal(QStringLiteral("Dosya bir resim değil: %1").arg(u->fileName).toStdString());
    return u->bytes;
}

// --- pages

void signInPage(Exchange &x, const QString &failure = {})
{
    // A fresh 16-byte form token goes both into a one-hour cookie and into the form's hidden
    // field; signIn accepts the post only when the two match.
    const std::string formToken = randomHex(16);
    x.cookie(kSignInCookie, formToken, 3600);
    QString body = QStringLiteral("<section class=\"giris\">");
    if (!failure.isEmpty())
        body += QStringLiteral("<p class=\"mesaj hata\" role=\"alert\">%1</p>").arg(esc(failure));
    // The name typed before a failed attempt is written back escaped; the password never is.
    body +=
        QStringLiteral("<form method=\"post\" action=\"/yonetim/giris\">"
                       "<input type=\"hidden\" name=\"csrf\" value=\"%1\">"
                       "<label>Yönetici adı<input name=\"ad\" autocomplete=\"username\" required "
                       "autofocus value=\"%2\"></label>"
                       "<label>Şifre<input name=\"sifre\" type=\"password\" "
                       "autocomplete=\"current-password\" required></label>"
                       "<button>Giriş</button></form></section>")
            .arg(QString::fromStdString(formToken), esc(x.form.value(QStringLiteral("ad"))));
    x.html(QStringLiteral("Yönetim Girişi"), body);
    // html sets 200, so a failed attempt is changed to 401 afterwards.
    if (!failure.isEmpty())
        x.res.status = 401;
}

// Declared ahead: overviewPage shows the last import with them, and they are defined next to the
// imports page.
QString importKindText(const QString &kind);
QString countsText(const erp::ImportReport &r);

void overviewPage(Exchange &x)
{
    // The dates use the server's clock; "today" is its calendar day.
    const QDate today = serverNow().date();
    const QString day = today.toString(Qt::ISODate);
    // Qt numbers Monday 1 through Sunday 7, so adding 1 - dayOfWeek gives the week's Monday: on a
    // Wednesday (3) that is 2 days back, and on a Monday 0 days.
    const QString monday = today.addDays(1 - today.dayOfWeek()).toString(Qt::ISODate);
    // Counts orders and sums KDVDAHIL times KURTL, the figure the card labels TL, from a date on;
    // ISO texts compare in time order, so every moment of that day and after matches.
    const auto orders = [&](const QString &from, qint64 &n, double &sum) {
        Statement st = x.db.prepare(
            "SELECT COUNT(*), COALESCE(SUM(KDVDAHIL * KURTL), 0) FROM siparis WHERE TARIH >= ?");
        st.bind(1, from);
        st.step();
        n = st.int64(0);
        sum = st.real(1);
    };
    qint64 todayN = 0, weekN = 0;
    double todaySum = 0, weekSum = 0;
    orders(day, todayN, todaySum);
    orders(monday, weekN, weekSum);
    // An open request has neither an acceptance nor a refusal date.
    const qint64 requests = x.count(QStringLiteral(
        "SELECT COUNT(*) FROM giden_mail WHERE TUR = 'istek' AND KABULTARIHI = '' AND "
        "RETTARIHI = ''"));
    const qint64 waiting =
        x.count(QStringLiteral("SELECT COUNT(*) FROM giden_mail WHERE DURUM = 'bekliyor'"));
    const qint64 failed =
        x.count(QStringLiteral("SELECT COUNT(*) FROM giden_mail WHERE DURUM = 'hata'"));
    const QString now = nowIso();
    // Sessions still open: BITIS later than now, compared as ISO text.
    const qint64 sessions =
        x.count(QStringLiteral("SELECT COUNT(*) FROM oturumlar WHERE BITIS > ?"), {now});
    const qint64 adminSessions =
        x.count(QStringLiteral("SELECT COUNT(*) FROM yonetim_oturumlari WHERE BITIS > ?"), {now});
    const auto card = [](const QString &title, const QString &value, const QString &sub) {
        return QStringLiteral("<div class=\"kart\"><div>%1</div><div class=\"deger\">%2</div>"
                              "<div class=\"alt\">%3</div></div>")
            .arg(esc(title), esc(value), esc(sub));
    };
    // The database kind is judged from the storage location; the card also shows that location.
    const bool postgres = isPostgresLocation(x.db.path());
    QString body = QStringLiteral("<div class=\"kartlar\">");
    body += card(QStringLiteral("Bugünkü siparişler"), integer(todayN),
                 number(todaySum) + QStringLiteral(" TL (KDV dahil)"));
    body += card(QStringLiteral("Bu haftaki siparişler"), integer(weekN),
                 number(weekSum) + QStringLiteral(" TL, ") + moment(monday) +
                     QStringLiteral(" Pazartesiden beri"));
    body += card(QStringLiteral("Açık hesap istekleri"), integer(requests),
                 QStringLiteral("kabul ya da ret bekliyor"));
    body += card(QStringLiteral("Bekleyen / hatalı mailler"),
                 integer(waiting) + QStringLiteral(" / ") + integer(failed),
                 QStringLiteral("giden mail kuyruğu"));
    body += card(QStringLiteral("Açık oturumlar"), integer(sessions),
                 QStringLiteral("istemci; yönetim: ") + integer(adminSessions));
    // The last import, from the same record as the imports page.
    const auto last = erp::recentImports(x.db, 1);
    if (last.empty())
        body += card(QStringLiteral("Son aktarım"), QStringLiteral("—"),
                     QStringLiteral("henüz içe aktarım yok"));
    else
        body += card(QStringLiteral("Son aktarım"),
                     last.front().stored ? QStringLiteral("Tamam") : QStringLiteral("Hata"),
                     QStringLiteral("%1 · %2 · %3: %4")
                         .arg(moment(last.front().date), last.front().fileName,
                              last.front().kind.isEmpty() ? QStringLiteral("bilinmeyen tür")
                                                          : importKindText(last.front().kind),
                              countsText(last.front().counts)));
    body += card(QStringLiteral("Sunucu"), QStringLiteral("Sürüm ") + integer(releaseNumber(x.db)),
                 QStringLiteral("istemcilere bildirilen sürüm"));
    body += card(QStringLiteral("Veritabanı"),
                 postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"),
                 QString::fromStdString(x.db.path()));
    body += QStringLiteral("</div>");
    x.html(QStringLiteral("Genel Bakış"), body);
}

void requestsPage(Exchange &x)
{
    // "durum=tumu" shows every request; otherwise only pending ones.
    const bool all = x.query.value(QStringLiteral("durum")) == QLatin1String("tumu");
    const std::vector<Column> cols = {
        {QStringLiteral("no"), QStringLiteral("No"), QStringLiteral("m.SIRANO"), true},
        {QStringLiteral("tarih"), QStringLiteral("Tarih"), QStringLiteral("m.TARIH")},
        {QStringLiteral("istek"), QStringLiteral("İstek"), {}},
        {QStringLiteral("firma"), QStringLiteral("Firma"), QStringLiteral("m.FIRMAADI")},
        {QStringLiteral("yetkili"), QStringLiteral("Yetkili / telefon / mail"), {}},
        {QStringLiteral("bilgisayar"), QStringLiteral("Bilgisayar"),
         QStringLiteral("m.BILGISAYARID")},
        {QStringLiteral("sonuc"), QStringLiteral("Durum / işlem"), {}},
    };
    // Defaults to the newest request first.
    const auto l = x.listing(cols, QStringLiteral("no"), true);
    const QString where =
        QStringLiteral(" WHERE m.TUR = 'istek'") +
        (all ? QString() : QStringLiteral(" AND m.KABULTARIHI = '' AND m.RETTARIHI = ''"));
    const qint64 total = x.count(QStringLiteral("SELECT COUNT(*) FROM giden_mail m") + where);
    Statement st = x.db.prepare(
        (QStringLiteral(
             "SELECT m.SIRANO, m.TARIH, CASE WHEN m.KULLANICINO IS NULL THEN 0 ELSE 1 END,"
             " COALESCE(u.ADI, ''), m.KULLANICIADI, m.FIRMAADI, m.YETKILI, m.TELEFON, m.MAIL,"
             " m.BILGISAYARID, m.KABULTARIHI, m.RETTARIHI, m.SEHIR"
             " FROM giden_mail m LEFT JOIN kullanicilar u ON u.SIRANO = m.KULLANICINO") +
         where + QStringLiteral(" ORDER BY ") + l.order + QStringLiteral(" LIMIT ? OFFSET ?"))
            .toStdString());
    // LIMIT and OFFSET are the only placeholders; the filter is fixed text.
    st.bind(1, AdminConsole::kPageRows).bind(2, l.offset);
    QString salespeople;
    {
        // The salesperson choices for accepting a salesperson's request, with an empty first
        // choice selected.
        Statement s = x.db.prepare("SELECT SATICINO, ADI FROM saticilar ORDER BY ADI");
        salespeople = option(QString(), QStringLiteral("(satıcı)"), true);
        while (s.step())
            salespeople += option(QString::number(s.int32(0)), s.qstring(1), false);
    }
    QString kinds;
    for (const auto &[k, text] : accountKinds())
        kinds += option(QString::number(k), text, k == 0);
    QString body =
        QStringLiteral("<p class=\"filtre\"><a href=\"/yonetim/istekler\">Bekleyenler</a>"
                       " · <a href=\"/yonetim/istekler?durum=tumu\">Tümü</a></p>");
    body += x.tableHead(cols, l);
    while (st.step()) {
        const qint64 no = st.int64(0);
        // A request tied to an existing user (KULLANICINO set) asks for a new password; the
        // account-type, customer and salesperson fields are shown only for a request for a new
        // account.
        const bool newPassword = st.int32(2) != 0;
        QString state;
        // An acceptance date wins over a refusal date; a request with neither gets the accept and
        // refuse forms.
        if (!st.qstring(10).isEmpty()) {
            state = QStringLiteral("Kabul edildi ") + esc(moment(st.qstring(10)));
        } else if (!st.qstring(11).isEmpty()) {
            state = QStringLiteral("Reddedildi ") + esc(moment(st.qstring(11)));
        } else {
            state = x.formOpen(QStringLiteral("istekler/kabul")) +
                    QStringLiteral("<input type=\"hidden\" name=\"no\" value=\"%1\">").arg(no);
            if (!newPassword) {
                state += QStringLiteral(
                             "<label>Tür <select name=\"tur\" aria-label=\"Hesap türü\">%1</select>"
                             "</label><input name=\"cari\" size=\"10\" placeholder=\"Cari kodu\" "
                             "aria-label=\"Cari kodu (bayi)\"><select name=\"satici\" "
                             "aria-label=\"Satıcı\">%2</select>")
                             .arg(kinds, salespeople);
            }
            state += QStringLiteral("<button>Kabul et</button></form> ") +
                     x.formOpen(QStringLiteral("istekler/ret"), false,
                                QStringLiteral("İstek %1 reddedilsin mi?").arg(no)) +
                     QStringLiteral("<input type=\"hidden\" name=\"no\" value=\"%1\">"
                                    "<button class=\"tehlike\">Reddet</button></form>")
                         .arg(no);
        }
        // Column 3 is the existing user's name, 4 the requested name, and 12 the city shown under
        // the company.
        body += QStringLiteral("<tr>") + td(QString::number(no), "sayi") +
                td(esc(moment(st.qstring(1)))) +
                td(newPassword ? QStringLiteral("Yeni şifre: ") + esc(st.qstring(3))
                               : QStringLiteral("Yeni hesap: ") + esc(st.qstring(4))) +
                td(esc(st.qstring(5)) + QStringLiteral("<br><span class=\"sessiz\">") +
                   esc(st.qstring(12)) + QStringLiteral("</span>")) +
                td(esc(st.qstring(6)) + QStringLiteral("<br><span class=\"sessiz\">") +
                   esc(st.qstring(7)) + QStringLiteral(" ") + esc(st.qstring(8)) +
                   QStringLiteral("</span>")) +
                td(esc(st.qstring(9)), "kod") + td(state) + QStringLiteral("</tr>");
    }
    body += x.pager(l, total);
    x.html(QStringLiteral("Hesap İstekleri"), body);
}

void usersPage(Exchange &x)
{
    // The search text is trimmed; an empty one lists every user.
    const QString search = x.query.value(QStringLiteral("ara")).trimmed();
    const std::vector<Column> cols = {
        {QStringLiteral("no"), QStringLiteral("No"), QStringLiteral("u.SIRANO"), true},
        {QStringLiteral("ad"), QStringLiteral("Kullanıcı"), QStringLiteral("u.ADI")},
        {QStringLiteral("tur"), QStringLiteral("Tür"), QStringLiteral("u.MUSTERITIPI")},
        {QStringLiteral("durum"), QStringLiteral("Durum"), QStringLiteral("u.AKTIF")},
        {QStringLiteral("cari"), QStringLiteral("Cari / satıcı"), QStringLiteral("c.CARIKOD")},
        {QStringLiteral("mail"), QStringLiteral("Mail"), QStringLiteral("u.KULLANICIMAIL")},
        {QStringLiteral("bilgisayar"), QStringLiteral("Bilgisayarlar"), {}},
        {QStringLiteral("islem"), QStringLiteral("İşlem"), {}},
    };
    const auto l = x.listing(cols, QStringLiteral("ad"), false);
    // The first placeholder holds the search itself, so an empty search makes the whole condition
    // true.
    const QString where = QStringLiteral(
        " WHERE (? = '' OR u.ADI LIKE ? OR c.CARIKOD LIKE ? OR c.ARAMA LIKE ? OR s.ADI LIKE ?)");
    const QString like = QLatin1Char('%') + search + QLatin1Char('%');
    // User names and customer codes match the search upper-cased with Qt's own rule, customer
    // names match the folded form stored in ARAMA, and salesperson names match the text as typed.
    const QString upper = QLatin1Char('%') + search.toUpper() + QLatin1Char('%');
    const QString folded = QLatin1Char('%') + searchFold(search) + QLatin1Char('%');
    // The order must follow the placeholders: search, upper (ADI), upper (CARIKOD), folded
    // (ARAMA), like (salesperson ADI).
    const std::vector<Bound> binds = {search, upper, upper, folded, like};
    const QString from =
        QStringLiteral(" FROM kullanicilar u LEFT JOIN cariler c ON c.CARINO = u.CARINO"
                       " LEFT JOIN saticilar s ON s.SATICINO = u.SATICINO");
    const qint64 total = x.count(QStringLiteral("SELECT COUNT(*)") + from + where, binds);
    // Each user's registered computers are joined into one comma-separated cell with the
    // database's own group-concat.
    Statement st = x.db.prepare(
        (QStringLiteral("SELECT u.SIRANO, u.ADI, u.MUSTERITIPI, u.AKTIF, COALESCE(c.CARIKOD, ''),"
                        " COALESCE(c.CARIADI, ''), COALESCE(s.ADI, ''), u.KULLANICIMAIL,"
                        " COALESCE((SELECT ") +
         QString::fromStdString(x.db.dialect().groupConcat("b.BILGISAYARID", "', '")) +
         QStringLiteral(" FROM bilgisayarlar b WHERE b.KULLANICINO = u.SIRANO), '')") + from +
         where + QStringLiteral(" ORDER BY ") + l.order + QStringLiteral(" LIMIT ? OFFSET ?"))
            .toStdString());
    bindAll(st, binds);
    // The five filter values take positions 1 to 5, so LIMIT and OFFSET are 6 and 7.
    st.bind(6, AdminConsole::kPageRows).bind(7, l.offset);

    QString kinds;
    for (const auto &[k, text] : accountKinds())
        kinds += option(QString::number(k), text, k == 0);
    QString salespeople = option(QString(), QStringLiteral("(yok)"), true);
    {
        Statement s = x.db.prepare("SELECT SATICINO, ADI FROM saticilar ORDER BY ADI");
        while (s.step())
            salespeople += option(QString::number(s.int32(0)), s.qstring(1), false);
    }
    QString body =
        QStringLiteral("<details><summary>Yeni kullanıcı ekle</summary><section>") +
        x.formOpen(QStringLiteral("kullanicilar/ekle"), false, {}, QStringLiteral("kutu")) +
        QStringLiteral("<label>Kullanıcı adı<input name=\"ad\" required maxlength=\"60\"></label>"
                       "<label>Tür<select name=\"tur\">%1</select></label>"
                       "<label>Cari kodu (bayi)<input name=\"cari\"></label>"
                       "<label>Satıcı<select name=\"satici\">%2</select></label>"
                       "<label>Mail<input name=\"mail\" type=\"email\"></label>"
                       "<label>Bilgisayar kimliği<input name=\"bilgisayar\"></label>"
                       "<label>Şifre<input name=\"sifre\" type=\"password\" required "
                       "autocomplete=\"new-password\"></label><button>Ekle</button></form>"
                       "</section></details>")
            .arg(kinds, salespeople);
    body += QStringLiteral("<form class=\"filtre\" method=\"get\" action=\"/yonetim/kullanicilar\">"
                           "<label>Ara (ad, cari kodu ya da adı)<input name=\"ara\" value=\"%1\">"
                           "</label><button>Ara</button></form>")
                .arg(esc(search));
    body += x.tableHead(cols, l);
    while (st.step()) {
        const QString name = st.qstring(1);
        const bool active = st.int32(3) != 0;
        // The escaped user name goes into each of the row's three forms.
        const QString hidden =
            QStringLiteral("<input type=\"hidden\" name=\"ad\" value=\"%1\">").arg(esc(name));
        // Asks for confirmation only when closing an account; the hidden "aktif" carries the
        // opposite of the current state.
        QString actions =
            x.formOpen(QStringLiteral("kullanicilar/durum"), false,
                       active ? QStringLiteral("%1 hesabı kapatılsın mı?").arg(name) : QString()) +
            hidden +
            QStringLiteral("<input type=\"hidden\" name=\"aktif\" value=\"%1\"><button "
                           "class=\"%2\">%3</button></form> ")
                .arg(active ? QStringLiteral("0") : QStringLiteral("1"),
                     active ? QStringLiteral("tehlike") : QStringLiteral("ikincil"),
                     active ? QStringLiteral("Kapat") : QStringLiteral("Aç"));
        actions += x.formOpen(QStringLiteral("kullanicilar/sifre")) + hidden +
                   QStringLiteral("<input name=\"sifre\" type=\"password\" size=\"8\" "
                                  "aria-label=\"Yeni şifre: %1\" placeholder=\"Yeni şifre\" "
                                  "autocomplete=\"new-password\" required><button "
                                  "class=\"ikincil\">Şifre</button></form> ")
                       .arg(esc(name));
        actions += x.formOpen(QStringLiteral("kullanicilar/bilgisayar")) + hidden +
                   QStringLiteral("<input name=\"bilgisayar\" size=\"10\" aria-label=\"Bilgisayar "
                                  "kimliği: %1\" placeholder=\"Bilgisayar\" required><button "
                                  "class=\"ikincil\">Kaydet</button></form>")
                       .arg(esc(name));
        // A dealer shows its customer code and name; an account with no customer shows its
        // salesperson's name.
        const QString owner = st.qstring(4).isEmpty()
                                  ? esc(st.qstring(6))
                                  : esc(st.qstring(4)) +
                                        QStringLiteral("<br><span class=\"sessiz\">") +
                                        esc(st.qstring(5)) + QStringLiteral("</span>");
        body += QStringLiteral("<tr>") + td(QString::number(st.int32(0)), "sayi") +
                td(esc(name), "kod") + td(esc(kindText(st.int32(2)))) +
                td(active ? QStringLiteral("Aktif") : QStringLiteral("<b>Pasif</b>")) + td(owner) +
                td(esc(st.qstring(7))) + td(esc(st.qstring(8)), "kod") + td(actions) +
                QStringLiteral("</tr>");
    }
    body += x.pager(l, total);
    x.html(QStringLiteral("Kullanıcılar"), body);
}

void contentPage(Exchange &x)
{
    const QString news = newsLine(x.db);
    // The news line is escaped into the textarea and into the sandboxed preview frame's srcdoc,
    // where its simple HTML renders without scripts.
    QString body =
        QStringLiteral("<section><h2>Kayan yazı</h2>") +
        x.formOpen(QStringLiteral("icerik/kayan"), false, {}, QStringLiteral("kutu")) +
        QStringLiteral("<label style=\"grid-column: 1 / -1\">Metin (basit HTML: &lt;b&gt;, "
                       "&lt;i&gt;, &lt;font color&gt;)<textarea id=\"kayan-metin\" "
                       "name=\"metin\" rows=\"3\" maxlength=\"2000\">%1</textarea>"
                       "</label><div style=\"grid-column: 1 / -1\">Önizleme"
                       "<iframe id=\"kayan-onizleme\" class=\"onizleme\" sandbox "
                       "title=\"Kayan yazının önizlemesi\" srcdoc=\"%1\"></iframe></div>"
                       "<button>Yayınla</button></form></section>")
            .arg(esc(news));

    body += QStringLiteral("<section><h2>Banner</h2><table><thead><tr><th class=\"sayi\">No</th>"
                           "<th>Resim</th><th class=\"sayi\">Boyut</th><th>Durum</th><th>İşlem"
                           "</th></tr></thead><tbody>");
    // Only the 20 newest banners are listed, with their image size computed by the database.
    Statement banners = x.db.prepare(
        "SELECT SIRANO, length(RESIM), AKTIF FROM banner ORDER BY SIRANO DESC LIMIT 20");
    // In this newest-first order, the first active banner is labelled as the one shown and later
    // active ones as just active.
    bool shown = false;
    while (banners.step()) {
        const int no = banners.int32(0);
        const bool active = banners.int32(2) != 0;
        QString state =
            active ? (shown ? QStringLiteral("Aktif") : QStringLiteral("<b>Gösterilen</b>"))
                   : QStringLiteral("Pasif");
        shown = shown || active;
        body += QStringLiteral("<tr>") + td(QString::number(no), "sayi") +
                td(QStringLiteral("<img class=\"kucuk\" src=\"/yonetim/resim/banner?no=%1\" "
                                  "alt=\"Banner %1\">")
                       .arg(no)) +
                td(byteSize(banners.int64(1)), "sayi") + td(state) +
                td(x.formOpen(QStringLiteral("icerik/banner-sil"), false,
                              QStringLiteral("Banner %1 silinsin mi?").arg(no)) +
                   QStringLiteral("<input type=\"hidden\" name=\"no\" value=\"%1\"><button "
                                  "class=\"tehlike\">Sil</button></form>")
                       .arg(no)) +
                QStringLiteral("</tr>");
    }
    body += QStringLiteral("</tbody></table>") +
            x.formOpen(QStringLiteral("icerik/banner"), true, {}, QStringLiteral("kutu")) +
            QStringLiteral("<label>Yeni banner (GIF, en çok %1)<input type=\"file\" name=\"resim\" "
                           "accept=\"image/gif\" required></label><button>Yükle</button></form>"
                           "</section>")
                .arg(byteSize(AdminConsole::kMaxPictureBytes));

    // The rate form is prefilled with stored USD and EUR values, left empty for a missing or
    // non-positive rate, with today's date.
    double usd = 0, eur = 0;
    QString date = serverNow().date().toString(Qt::ISODate);
    QString rates;
    Statement r = x.db.prepare("SELECT KUR, DEGER, TARIH FROM doviz_kuru ORDER BY KUR");
    while (r.step()) {
        rates += QStringLiteral("<tr><td>%1</td><td class=\"sayi\">%2</td><td>%3</td></tr>")
                     .arg(esc(r.qstring(0)), number(r.real(1), 4), esc(moment(r.qstring(2))));
        if (r.qstring(0) == QLatin1String("USD"))
            usd = r.real(1);
        if (r.qstring(0) == QLatin1String("EUR"))
            eur = r.real(1);
    }
    body +=
        QStringLiteral("<section><h2>Kurlar</h2><table><thead><tr><th>Döviz</th><th "
                       "class=\"sayi\">TL karşılığı</th><th>Tarih</th></tr></thead><tbody>") +
        rates + QStringLiteral("</tbody></table>") +
        x.formOpen(QStringLiteral("icerik/kur"), false, {}, QStringLiteral("kutu")) +
        QStringLiteral("<label>USD<input name=\"usd\" inputmode=\"decimal\" value=\"%1\" "
                       "required></label><label>EUR<input name=\"eur\" inputmode=\"decimal\" "
                       "value=\"%2\" required></label><label>Tarih<input name=\"tarih\" "
                       "type=\"date\" value=\"%3\"></label><button>Kaydet</button></form>"
                       "</section>")
            .arg(usd > 0 ? number(usd, 4) : QString(), eur > 0 ? number(eur, 4) : QString(), date);
    x.html(QStringLiteral("İçerik"), body);
}

void announcementsPage(Exchange &x)
{
    QString body = QStringLiteral(
        "<p class=\"sessiz\">Duyurular sekmesi ve açılış reklamları. Arama metni "
        "#KAMPANYA# (kampanya sekmesi), #YENİ# (yeni stoklar) ya da bir stok araması.</p>"
        "<table><thead><tr><th class=\"sayi\">No</th><th class=\"sayi\">Sıra</th><th>Başlık</th>"
        "<th>Arama</th><th>Resim</th><th>İşlem</th></tr></thead><tbody>");
    // Only active announcements, in their display order and then by number; the last column only
    // tells whether a picture exists.
    Statement st =
        x.db.prepare("SELECT SIRANO, SIRA, BASLIK, ARAMA, CASE WHEN RESIM IS NULL THEN 0 ELSE 1 END"
                     " FROM acilis_ekran WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
    while (st.step()) {
        const int no = st.int32(0);
        body += QStringLiteral("<tr>") + td(QString::number(no), "sayi") +
                td(integer(st.int32(1)), "sayi") + td(esc(st.qstring(2))) +
                td(esc(st.qstring(3)), "kod") +
                td(st.int32(4) ? QStringLiteral("<img class=\"kucuk\" "
                                                "src=\"/yonetim/resim/duyuru?no=%1\" alt=\"Duyuru "
                                                "%1 resmi\">")
                                     .arg(no)
                               : QStringLiteral("—")) +
                td(x.formOpen(QStringLiteral("duyurular/sil"), false,
                              QStringLiteral("Duyuru %1 silinsin mi?").arg(no)) +
                   QStringLiteral("<input type=\"hidden\" name=\"no\" value=\"%1\"><button "
                                  "class=\"tehlike\">Sil</button></form>")
                       .arg(no)) +
                QStringLiteral("</tr>");
    }
    body += QStringLiteral("</tbody></table><section><h2>Yeni duyuru</h2>") +
            x.formOpen(QStringLiteral("duyurular/ekle"), true, {}, QStringLiteral("kutu")) +
            QStringLiteral("<label>Başlık<input name=\"baslik\" maxlength=\"200\" required></label>"
                           "<label>Arama metni<input name=\"arama\" maxlength=\"200\"></label>"
                           "<label>Sıra<input name=\"sira\" type=\"number\" min=\"0\" value=\"0\">"
                           "</label><label>Resim (en çok %1)<input type=\"file\" name=\"resim\" "
                           "accept=\"image/*\"></label><button>Ekle</button></form></section>")
                .arg(byteSize(AdminConsole::kMaxPictureBytes));
    x.html(QStringLiteral("Duyurular ve Açılış Reklamları"), body);
}

void documentsPage(Exchange &x)
{
    QString body = QStringLiteral(
        "<table><thead><tr><th class=\"sayi\">No</th><th class=\"sayi\">Sıra</th><th>Açıklama</th>"
        "<th>Dosya adı</th><th class=\"sayi\">Boyut</th><th>Tarih</th><th>İşlem</th></tr></thead>"
        "<tbody>");
    // kDocumentSize is an SQL expression for the stored file's size, spliced into the query.
    Statement st =
        x.db.prepare(std::string("SELECT SIRANO, SIRA, ACIKLAMA, ADI, ") + kDocumentSize +
                     ", TARIH FROM belge WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
    while (st.step()) {
        const int no = st.int32(0);
        body += QStringLiteral("<tr>") + td(QString::number(no), "sayi") +
                td(integer(st.int32(1)), "sayi") + td(esc(st.qstring(2))) +
                td(QStringLiteral("<a href=\"/yonetim/belge?no=%1\">%2</a>")
                       .arg(no)
                       .arg(esc(st.qstring(3)))) +
                td(byteSize(st.int64(4)), "sayi") + td(esc(moment(st.qstring(5)))) +
                td(x.formOpen(QStringLiteral("belgeler/sil"), false,
                              QStringLiteral("Belge %1 silinsin mi?").arg(no)) +
                   QStringLiteral("<input type=\"hidden\" name=\"no\" value=\"%1\"><button "
                                  "class=\"tehlike\">Sil</button></form>")
                       .arg(no)) +
                QStringLiteral("</tr>");
    }
    body += QStringLiteral("</tbody></table><section><h2>Yeni belge</h2>") +
            x.formOpen(QStringLiteral("belgeler/ekle"), true, {}, QStringLiteral("kutu")) +
            QStringLiteral("<label>Açıklama<input name=\"aciklama\" maxlength=\"200\" required>"
                           "</label><label>Kaydedilecek ad (boşsa dosyanın adı)<input name=\"ad\" "
                           "maxlength=\"200\"></label><label>Sıra<input name=\"sira\" "
                           "type=\"number\" min=\"0\" value=\"0\"></label><label>Dosya (en çok 7 "
                           "MB)<input type=\"file\" name=\"dosya\" required></label>"
                           "<button>Yükle</button></form></section>");
    x.html(QStringLiteral("Belgeler"), body);
}

void itemsPage(Exchange &x)
{
    QString body;
    // Two lists on one page, the new items under prefix "y" and the campaign items under "k", so
    // sorting or paging one leaves the other where it is.
    for (const bool campaign : {false, true}) {
        const QString prefix = campaign ? QStringLiteral("k") : QStringLiteral("y");
        const std::vector<Column> cols = {
            {QStringLiteral("kod"), QStringLiteral("Stok kodu"), QStringLiteral("KOD")},
            {QStringLiteral("ad"), QStringLiteral("Adı"), QStringLiteral("ADI")},
            {QStringLiteral("fiyat"), QStringLiteral("Liste fiyatı"), QStringLiteral("LISTEFIYATI"),
             true},
            {QStringLiteral("kfiyat"), campaign ? QStringLiteral("Kampanya fiyatı") : QString(),
             campaign ? QStringLiteral("KAMPANYAFIYATI") : QString(), true},
            {QStringLiteral("islem"), QStringLiteral("İşlem"), {}},
        };
        std::vector<Column> shownCols;
        for (const Column &c : cols)
            if (!c.caption.isEmpty())
                shownCols.push_back(c);
        const auto l = x.listing(shownCols, QStringLiteral("kod"), false, prefix);
        const QString where =
            campaign ? QStringLiteral(" WHERE KAMPANYALI = 1") : QStringLiteral(" WHERE YENI = 1");
        const qint64 total = x.count(QStringLiteral("SELECT COUNT(*) FROM stok") + where);
        Statement st = x.db.prepare(
            (QStringLiteral("SELECT KOD, ADI, LISTEFIYATI, KAMPANYAFIYATI, KUR FROM stok") + where +
             QStringLiteral(" ORDER BY ") + l.order + QStringLiteral(" LIMIT ? OFFSET ?"))
                .toStdString());
        st.bind(1, AdminConsole::kPageRows).bind(2, l.offset);
        // The hidden "liste" value tells actionItem which list to change.
        body += QStringLiteral("<section><h2>%1</h2>")
                    .arg(campaign ? QStringLiteral("Kampanyalı stoklar")
                                  : QStringLiteral("Yeni stoklar")) +
                x.formOpen(QStringLiteral("stoklar/ekle"), false, {}, QStringLiteral("kutu")) +
                QStringLiteral("<input type=\"hidden\" name=\"liste\" value=\"%1\"><label>Stok "
                               "kodu<input name=\"kod\" required maxlength=\"40\"></label>")
                    .arg(prefix);
        if (campaign)
            body += QStringLiteral("<label>Kampanya fiyatı (KDV hariç, stok dövizi)<input "
                                   "name=\"fiyat\" inputmode=\"decimal\" required></label>");
        body += QStringLiteral("<button>Ekle</button></form>") + x.tableHead(shownCols, l, prefix);
        while (st.step()) {
            const QString code = st.qstring(0);
            const QString currency = st.qstring(4);
            body += QStringLiteral("<tr>") + td(esc(code), "kod") + td(esc(st.qstring(1))) +
                    td(number(st.real(2)) + u' ' + esc(currency), "sayi");
            if (campaign)
                body += td(number(st.real(3)) + u' ' + esc(currency), "sayi");
            body += td(x.formOpen(QStringLiteral("stoklar/sil"), false,
                                  QStringLiteral("%1 listeden çıkarılsın mı?").arg(code)) +
                       QStringLiteral("<input type=\"hidden\" name=\"liste\" value=\"%1\"><input "
                                      "type=\"hidden\" name=\"kod\" value=\"%2\"><button "
                                      "class=\"tehlike\">Çıkar</button></form>")
                           .arg(prefix, esc(code))) +
                    QStringLiteral("</tr>");
        }
        body += x.pager(l, total, prefix) + QStringLiteral("</section>");
    }
    x.html(QStringLiteral("Yeni ve Kampanyalı Stoklar"), body);
}

void mailPage(Exchange &x)
{
    const MailSettings s = readMailSettings(x.db);
    QString security;
    // Security "none" is selected when nothing is stored yet.
    for (const auto &[v, caption] : {std::pair{"none", "none (şifresiz, sunucunun ağındaki röle)"},
                                     std::pair{"starttls", "starttls (genellikle 587)"},
                                     std::pair{"tls", "tls (genellikle 465)"}})
        security += option(QString::fromLatin1(v), QString::fromUtf8(caption),
                           (s.security.isEmpty() ? QStringLiteral("none") : s.security) ==
                               QLatin1String(v));
    QString body =
        QStringLiteral("<section><h2>SMTP rölesi</h2>") +
        x.formOpen(QStringLiteral("posta/ayar"), false, {}, QStringLiteral("kutu")) +
        QStringLiteral(
            "<label>Röle (sunucu[:port])<input name=\"role\" value=\"%1\"></label>"
            "<label>Alıcı<input name=\"alici\" type=\"email\" value=\"%2\"></label>"
            "<label>Gönderen<input name=\"gonderen\" type=\"email\" value=\"%3\"></label>"
            "<label>Güvenlik<select name=\"guvenlik\">%4</select></label>"
            "<label>Kullanıcı<input name=\"kullanici\" value=\"%5\" autocomplete=\"off\"></label>"
            "<label>Şifre (%6; boş bırakılırsa değişmez)<input name=\"sifre\" type=\"password\" "
            "autocomplete=\"new-password\"></label>"
            "<label><span><input type=\"checkbox\" name=\"sifresil\" value=\"1\"> Kayıtlı şifreyi "
            "sil</span></label><button>Kaydet</button></form>")
            .arg(esc(s.relay), esc(s.recipient), esc(s.sender), security, esc(s.user),
                 s.password.isEmpty() ? QStringLiteral("kayıtlı değil")
                                      : QStringLiteral("kayıtlı"));
    body += x.formOpen(QStringLiteral("posta/deneme")) +
            QStringLiteral("<button class=\"ikincil\">Deneme maili gönder</button></form>"
                           "</section>");
    const std::vector<Column> cols = {
        {QStringLiteral("no"), QStringLiteral("No"), QStringLiteral("SIRANO"), true},
        {QStringLiteral("tarih"), QStringLiteral("Tarih"), QStringLiteral("TARIH")},
        {QStringLiteral("tur"), QStringLiteral("Tür"), QStringLiteral("TUR")},
        {QStringLiteral("firma"), QStringLiteral("Firma / konu"), QStringLiteral("FIRMAADI")},
        {QStringLiteral("alici"), QStringLiteral("Alıcı"), QStringLiteral("ALICI")},
        {QStringLiteral("durum"), QStringLiteral("Durum"), QStringLiteral("DURUM")},
        {QStringLiteral("gonderim"), QStringLiteral("Gönderim"), QStringLiteral("GONDERIMTARIHI")},
        {QStringLiteral("hata"), QStringLiteral("Hata"), {}},
    };
    // The mail queue, newest first by default.
    const auto l = x.listing(cols, QStringLiteral("no"), true);
    const qint64 total = x.count(QStringLiteral("SELECT COUNT(*) FROM giden_mail"));
    Statement st =
        x.db.prepare((QStringLiteral("SELECT SIRANO, TARIH, TUR, FIRMAADI, BASLIK, ALICI, DURUM, "
                                     "GONDERIMTARIHI, HATA FROM giden_mail ORDER BY ") +
                      l.order + QStringLiteral(" LIMIT ? OFFSET ?"))
                         .toStdString());
    st.bind(1, AdminConsole::kPageRows).bind(2, l.offset);
    body += QStringLiteral("<h2>Kuyruk</h2>") + x.tableHead(cols, l);
    while (st.step()) {
        const QString state = st.qstring(6);
        // Any stored state other than "gonderildi" or "hata" shows as waiting.
        const QString stateText = state == QLatin1String("gonderildi")
                                      ? QStringLiteral("Gönderildi")
                                  : state == QLatin1String("hata") ? QStringLiteral("<b>Hata</b>")
                                                                   : QStringLiteral("Bekliyor");
        body += QStringLiteral("<tr>") + td(QString::number(st.int64(0)), "sayi") +
                td(esc(moment(st.qstring(1)))) +
                td(st.qstring(2) == QLatin1String("istek") ? QStringLiteral("Hesap isteği")
                                                           : QStringLiteral("Mesaj")) +
                td(esc(st.qstring(3)) + QStringLiteral("<br><span class=\"sessiz\">") +
                   esc(st.qstring(4)) + QStringLiteral("</span>")) +
                td(esc(st.qstring(5))) + td(stateText) + td(esc(moment(st.qstring(7)))) +
                td(esc(st.qstring(8))) + QStringLiteral("</tr>");
    }
    body += x.pager(l, total);
    x.html(QStringLiteral("Posta"), body);
}

// The audit filter of the page and the export: a WHERE clause and its values.
QString auditFilter(Exchange &x, std::vector<Bound> &binds)
{
    QString where = QStringLiteral(" WHERE 1 = 1");
    const QString customer = x.query.value(QStringLiteral("cari")).trimmed();
    // The customer text is tried as a code and as a number; text that is no number binds -1 for
    // the number.
    if (!customer.isEmpty()) {
        where += QStringLiteral(" AND (c.CARIKOD = ? OR d.CARINO = ?)");
        bool ok = false;
        const qint64 n = customer.toLongLong(&ok);
        binds.push_back(customer);
        binds.push_back(ok ? n : qint64(-1));
    }
    const QString user = x.query.value(QStringLiteral("kullanici")).trimmed();
    if (!user.isEmpty()) {
        where += QStringLiteral(" AND d.KULLANICI = ?");
        binds.push_back(user);
    }
    const QDate from = QDate::fromString(x.query.value(QStringLiteral("bas")), Qt::ISODate);
    if (from.isValid()) {
        where += QStringLiteral(" AND d.TARIH >= ?");
        binds.push_back(from.toString(Qt::ISODate));
    }
    const QDate to = QDate::fromString(x.query.value(QStringLiteral("bit")), Qt::ISODate);
    // The end date is inclusive: a Bitiş of day D keeps records before the start of D + 1. Dates
    // that do not parse are ignored.
    if (to.isValid()) {
        where += QStringLiteral(" AND d.TARIH < ?");
        binds.push_back(to.addDays(1).toString(Qt::ISODate));
    }
    return where;
}

void auditPage(Exchange &x)
{
    const std::vector<Column> cols = {
        {QStringLiteral("no"), QStringLiteral("No"), QStringLiteral("d.SIRANO"), true},
        {QStringLiteral("tarih"), QStringLiteral("Tarih"), QStringLiteral("d.TARIH")},
        {QStringLiteral("kullanici"), QStringLiteral("Kim"), QStringLiteral("d.KULLANICI")},
        {QStringLiteral("cari"), QStringLiteral("Cari"), QStringLiteral("c.CARIKOD")},
        {QStringLiteral("islem"), QStringLiteral("İşlem"), QStringLiteral("d.ISLEM")},
        {QStringLiteral("ayrinti"), QStringLiteral("Ayrıntı"), {}},
    };
    const auto l = x.listing(cols, QStringLiteral("no"), true);
    std::vector<Bound> binds;
    const QString from =
        QStringLiteral(" FROM denetim d LEFT JOIN cariler c ON c.CARINO = d.CARINO");
    const QString where = auditFilter(x, binds);
    const qint64 total = x.count(QStringLiteral("SELECT COUNT(*)") + from + where, binds);
    Statement st = x.db.prepare((QStringLiteral("SELECT d.SIRANO, d.TARIH, d.KULLANICI, d.CARINO,"
                                                " COALESCE(c.CARIKOD, ''), d.ISLEM, d.AYRINTI") +
                                 from + where + QStringLiteral(" ORDER BY ") + l.order +
                                 QStringLiteral(" LIMIT ? OFFSET ?"))
                                    .toStdString());
    bindAll(st, binds);
    // LIMIT and OFFSET follow the filter's values: with a customer and a user filter there are
    // three values, so they take positions 4 and 5.
    st.bind(int(binds.size()) + 1, AdminConsole::kPageRows).bind(int(binds.size()) + 2, l.offset);
    QString body =
        QStringLiteral(
            "<form class=\"filtre\" method=\"get\" action=\"/yonetim/denetim\">"
            "<label>Cari (kod ya da no)<input name=\"cari\" value=\"%1\"></label>"
            "<label>Kullanıcı<input name=\"kullanici\" value=\"%2\"></label>"
            "<label>Başlangıç<input name=\"bas\" type=\"date\" value=\"%3\"></label>"
            "<label>Bitiş<input name=\"bit\" type=\"date\" value=\"%4\"></label>"
            "<button>Süz</button> <a href=\"/yonetim/denetim.xlsx?%5\">Excel'e aktar (.xlsx)</a>"
            "</form>")
            .arg(esc(x.query.value(QStringLiteral("cari"))),
                 esc(x.query.value(QStringLiteral("kullanici"))),
                 esc(x.query.value(QStringLiteral("bas"))),
                 esc(x.query.value(QStringLiteral("bit"))),
                 esc(x.query.queryWith(QStringLiteral("p"), QString())));
    body += x.tableHead(cols, l);
    while (st.step()) {
        body += QStringLiteral("<tr>") + td(QString::number(st.int64(0)), "sayi") +
                td(esc(moment(st.qstring(1)))) + td(esc(st.qstring(2))) +
                td(st.int32(3) ? esc(st.qstring(4)) + QStringLiteral(" (%1)").arg(st.int32(3))
                               : QString()) +
                td(esc(st.qstring(5))) + td(esc(st.qstring(6))) + QStringLiteral("</tr>");
    }
    body += x.pager(l, total);
    x.html(QStringLiteral("Denetim Kaydı"), body);
}

void auditExport(Exchange &x)
{
    std::vector<Bound> binds;
    const QString where = auditFilter(x, binds);
    // The export takes every matching row up to 200,000, in number order, regardless of the page's
    // sort.
    Statement st = x.db.prepare(
        (QStringLiteral("SELECT d.SIRANO, d.TARIH, d.KULLANICI, d.CARINO, COALESCE(c.CARIKOD, ''),"
                        " d.ISLEM, d.AYRINTI FROM denetim d LEFT JOIN cariler c ON c.CARINO ="
                        " d.CARINO") +
         where + QStringLiteral(" ORDER BY d.SIRANO LIMIT 200000"))
            .toStdString());
    bindAll(st, binds);
    // The temporary file only supplies a unique name; it is closed so libxlsxwriter can write that
    // path, and it is deleted when this function returns.
    QTemporaryFile file;
    if (!file.open())
        throw std::runtime_error("geçici dosya açılamadı");
    file.close();
    const QByteArray name = file.fileName().toLocal8Bit();
    lxw_workbook *book = workbook_new(name.constData());
    if (!book)
        throw std::runtime_error("xlsx oluşturulamadı");
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Denetim");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *when = workbook_add_format(book);
    format_set_num_format(when, "dd.mm.yyyy hh:mm");
    const char *heads[] = {"No", "Tarih", "Kim", "Cari No", "Cari Kodu", "İşlem", "Ayrıntı"};
    const double widths[] = {8, 17, 16, 9, 14, 30, 80};
    // Writes the seven bold headers and the column widths in one pass.
    for (lxw_col_t c = 0; c < 7; ++c) {
        worksheet_write_string(sheet, 0, c, heads[c], bold);
        worksheet_set_column(sheet, c, c, widths[c], nullptr);
    }
    lxw_row_t row = 1;
    while (st.step()) {
        worksheet_write_number(sheet, row, 0, double(st.int64(0)), nullptr);
        // A stored moment that parses is written as an Excel date with the "dd.mm.yyyy hh:mm"
        // format; anything else is written as text.
        const QDateTime t = QDateTime::fromString(st.qstring(1), Qt::ISODate);
        if (t.isValid()) {
            lxw_datetime dt{t.date().year(), t.date().month(),  t.date().day(),
                            t.time().hour(), t.time().minute(), double(t.time().second())};
            worksheet_write_datetime(sheet, row, 1, &dt, when);
        } else {
            worksheet_write_string(sheet, row, 1, st.qstring(1).toUtf8().constData(), nullptr);
        }
        worksheet_write_string(sheet, row, 2, st.qstring(2).toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, row, 3, st.int32(3), nullptr);
        worksheet_write_string(sheet, row, 4, st.qstring(4).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, 5, st.qstring(5).toUtf8().constData(), nullptr);
        // The details are cut to 32,000 characters, under Excel's limit on a cell's text.
        worksheet_write_string(sheet, row, 6, st.qstring(6).left(32000).toUtf8().constData(),
                               nullptr);
        ++row;
    }
    // The filter spans the header and every written row; with no rows it covers the header alone.
    worksheet_autofilter(sheet, 0, 0, row - 1, 6);
    // Freezes the header row.
    worksheet_freeze_panes(sheet, 1, 0);
    // The workbook is written only on close, so a close failure means no file.
    if (workbook_close(book) != LXW_NO_ERROR)
        throw std::runtime_error("xlsx yazılamadı");
    QFile out(file.fileName());
    if (!out.open(QIODevice::ReadOnly))
        throw std::runtime_error("xlsx okunamadı");
    x.res.status = 200;
    x.res.contentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    x.res.setHeader("Content-Disposition", "attachment; filename=\"denetim.xlsx\"");
    x.res.body = out.readAll().toStdString();
}

// withAll adds an empty "(tümü)" choice, selected when selected is 0.
QString stateOptions(Database &db, int selected, bool withAll)
{
    QString out = withAll ? option(QString(), QStringLiteral("(tümü)"), selected == 0) : QString();
    Statement st = db.prepare("SELECT DURUMNO, ADI FROM siparis_durum ORDER BY DURUMNO");
    while (st.step())
        out += option(QString::number(st.int32(0)), st.qstring(1), st.int32(0) == selected);
    return out;
}

void ordersPage(Exchange &x)
{
    const std::vector<Column> cols = {
        {QStringLiteral("no"), QStringLiteral("Sipariş"), QStringLiteral("s.IDNO"), true},
        {QStringLiteral("tarih"), QStringLiteral("Tarih"), QStringLiteral("s.TARIH")},
        {QStringLiteral("cari"), QStringLiteral("Cari kodu"), QStringLiteral("c.CARIKOD")},
        {QStringLiteral("ad"), QStringLiteral("Cari adı"), QStringLiteral("c.CARIADI")},
        {QStringLiteral("durum"), QStringLiteral("Durum"), QStringLiteral("s.DURUM")},
        {QStringLiteral("tutar"), QStringLiteral("KDV dahil"), QStringLiteral("s.KDVDAHIL"), true},
    };
    const auto l = x.listing(cols, QStringLiteral("no"), true);
    QString where = QStringLiteral(" WHERE 1 = 1");
    std::vector<Bound> binds;
    const QString customer = x.query.value(QStringLiteral("cari")).trimmed();
    // A customer is matched by exact code or by folded name text in ARAMA.
    if (!customer.isEmpty()) {
        where += QStringLiteral(" AND (c.CARIKOD = ? OR c.ARAMA LIKE ?)");
        binds.push_back(customer);
        binds.push_back(QLatin1Char('%') + searchFold(customer) + QLatin1Char('%'));
    }
    const QDate from = QDate::fromString(x.query.value(QStringLiteral("bas")), Qt::ISODate);
    if (from.isValid()) {
        where += QStringLiteral(" AND s.TARIH >= ?");
        binds.push_back(from.toString(Qt::ISODate));
    }
    const QDate to = QDate::fromString(x.query.value(QStringLiteral("bit")), Qt::ISODate);
    // The end date is inclusive, as in the audit filter.
    if (to.isValid()) {
        where += QStringLiteral(" AND s.TARIH < ?");
        binds.push_back(to.addDays(1).toString(Qt::ISODate));
    }
    // A missing or non-numeric state reads as 0, which filters nothing.
    const int state = x.query.value(QStringLiteral("durum")).toInt();
    if (state > 0) {
        where += QStringLiteral(" AND s.DURUM = ?");
        binds.push_back(qint64(state));
    }
    // An inner join with cariler: an order whose customer row is missing is not listed; an unknown
    // state name shows empty.
    const QString join = QStringLiteral(" FROM siparis s JOIN cariler c ON c.CARINO = s.CARINO"
                                        " LEFT JOIN siparis_durum d ON d.DURUMNO = s.DURUM");
    const qint64 total = x.count(QStringLiteral("SELECT COUNT(*)") + join + where, binds);
    Statement st = x.db.prepare((QStringLiteral("SELECT s.IDNO, s.TARIH, c.CARIKOD, c.CARIADI,"
                                                " COALESCE(d.ADI, ''), s.KDVDAHIL, s.KUR") +
                                 join + where + QStringLiteral(" ORDER BY ") + l.order +
                                 QStringLiteral(" LIMIT ? OFFSET ?"))
                                    .toStdString());
    bindAll(st, binds);
    st.bind(int(binds.size()) + 1, AdminConsole::kPageRows).bind(int(binds.size()) + 2, l.offset);
    QString body =
        QStringLiteral("<form class=\"filtre\" method=\"get\" "
                       "action=\"/yonetim/siparisler\">"
                       "<label>Cari (kod ya da ad)<input name=\"cari\" value=\"%1\">"
                       "</label><label>Başlangıç<input name=\"bas\" type=\"date\" "
                       "value=\"%2\"></label><label>Bitiş<input name=\"bit\" "
                       "type=\"date\" value=\"%3\"></label><label>Durum<select "
                       "name=\"durum\">%4</select></label><button>Ara</button></form>")
            .arg(esc(customer), esc(x.query.value(QStringLiteral("bas"))),
                 esc(x.query.value(QStringLiteral("bit"))), stateOptions(x.db, state, true));
    body += x.tableHead(cols, l);
    while (st.step()) {
        body += QStringLiteral("<tr>") +
                td(QStringLiteral("<a href=\"/yonetim/siparis?no=%1\">%2</a>")
                       .arg(st.int64(0))
                       .arg(QString::number(st.int64(0))),
                   "sayi") +
                td(esc(moment(st.qstring(1)))) + td(esc(st.qstring(2)), "kod") +
                td(esc(st.qstring(3))) + td(esc(st.qstring(4))) +
                td(number(st.real(5)) + u' ' + esc(st.qstring(6)), "sayi") +
                QStringLiteral("</tr>");
    }
    body += x.pager(l, total);
    x.html(QStringLiteral("Siparişler"), body);
}

void orderPage(Exchange &x)
{
    // A missing or non-numeric number reads as 0 and goes on to the not-found page.
    const qint64 no = x.query.value(QStringLiteral("no")).toLongLong();
    Statement head = x.db.prepare(
        "SELECT s.IDNO, s.TARIH, c.CARIKOD, c.CARIADI, s.DURUM, s.VERENINNOTU, s.ALANNOTU,"
        " s.TUTAR, s.INDIRIMTUTAR, s.NETTUTAR, s.VERGI, s.KDVDAHIL, s.KUR"
        " FROM siparis s JOIN cariler c ON c.CARINO = s.CARINO WHERE s.IDNO = ?");
    head.bind(1, std::int64_t(no));
    if (!head.step()) {
        x.res.status = 404;
        x.res.contentType = "text/html; charset=utf-8";
        x.res.body = x.page(QStringLiteral("Sipariş bulunamadı"),
                            QStringLiteral("<p><a href=\"/yonetim/siparisler\">Siparişler</a></p>"))
                         .toStdString();
        return;
    }
    const QString currency = head.qstring(12);
    // QString::arg with several strings takes at most nine, so the tenth placeholder, the dealer's
    // note, is filled by a separate arg.
    QString body =
        QStringLiteral("<section><p><b>%1</b> %2 · %3</p><p>Tutar %4 · İndirim %5 · Net %6 · KDV "
                       "%7 · <b>Genel toplam %8 %9</b></p><p class=\"sessiz\">Bayinin notu: %10"
                       "</p>")
            .arg(esc(head.qstring(2)), esc(head.qstring(3)), esc(moment(head.qstring(1))),
                 number(head.real(7)), number(head.real(8)), number(head.real(9)),
                 number(head.real(10)), number(head.real(11)), esc(currency))
            .arg(esc(head.qstring(5)));
    body += x.formOpen(QStringLiteral("siparis/durum")) +
            QStringLiteral("<input type=\"hidden\" name=\"no\" value=\"%1\"><label>Durum "
                           "<select name=\"durum\">%2</select></label><button>Durumu "
                           "değiştir</button></form></section>")
                .arg(no)
                .arg(stateOptions(x.db, head.int32(4), false));
    // The head query's read is closed before the lines are queried.
    head.reset();
    Statement lines = x.db.prepare(
        "SELECT BARKOD, STOKADI, MIKTAR, BIRIMFIYAT, INDIRIMORANI1, NETTUTAR, KDV, KDVLITUTAR,"
        " TESLIMEDILEN, KALAN, KUR FROM siparis_satir WHERE IDNO = ? ORDER BY SIRANO");
    lines.bind(1, std::int64_t(no));
    body += QStringLiteral(
        "<h2>Satırlar</h2><table><thead><tr><th>Barkod</th><th>Stok adı</th><th "
        "class=\"sayi\">Miktar</th><th class=\"sayi\">Birim fiyat</th><th class=\"sayi\">İndirim "
        "%</th><th class=\"sayi\">Net tutar</th><th class=\"sayi\">KDV %</th><th "
        "class=\"sayi\">KDV dahil</th><th class=\"sayi\">Teslim edilen</th><th "
        "class=\"sayi\">Kalan</th></tr></thead><tbody>");
    // Quantities and VAT rates are shown without decimals; amounts are shown with the line's
    // currency.
    while (lines.step()) {
        const QString cur = u' ' + esc(lines.qstring(10));
        body += QStringLiteral("<tr>") + td(esc(lines.qstring(0)), "kod") +
                td(esc(lines.qstring(1))) + td(number(lines.real(2), 0), "sayi") +
                td(number(lines.real(3)) + cur, "sayi") + td(number(lines.real(4)), "sayi") +
                td(number(lines.real(5)) + cur, "sayi") + td(number(lines.real(6), 0), "sayi") +
                td(number(lines.real(7)) + cur, "sayi") + td(number(lines.real(8), 0), "sayi") +
                td(number(lines.real(9), 0), "sayi") + QStringLiteral("</tr>");
    }
    body += QStringLiteral("</tbody></table>");
    x.html(QStringLiteral("Sipariş %1").arg(QString::number(no)), body);
}

// Answers the stored picture of the "no" record; a missing record or a NULL picture gives 404.
void pictureAnswer(Exchange &x, const char *sql)
{
    Statement st = x.db.prepare(sql);
    st.bind(1, x.query.value(QStringLiteral("no")).toInt());
    if (!st.step() || st.isNull(0)) {
        x.plain(404, QStringLiteral("Resim yok"));
        return;
    }
    const std::string_view bytes = st.blob(0);
    // The type comes from the file's first bytes: the GIF, PNG and JPEG signatures, otherwise a
    // generic binary type, which nosniff keeps the browser from guessing past.
    const QByteArray head = QByteArray(bytes.data(), qsizetype(std::min<size_t>(bytes.size(), 8)));
    x.res.status = 200;
    x.res.contentType = head.startsWith("GIF8")           ? "image/gif"
                        : head.startsWith("\x89PNG")      ? "image/png"
                        : head.startsWith("\xff\xd8\xff") ? "image/jpeg"
                                                          : "application/octet-stream";
    x.res.body = std::string(bytes);
}

void documentAnswer(Exchange &x)
{
    const int no = x.query.value(QStringLiteral("no")).toInt();
    Statement st = x.db.prepare("SELECT ADI FROM belge WHERE SIRANO = ?");
    st.bind(1, no);
    if (!st.step()) {
        x.plain(404, QStringLiteral("Belge yok"));
        return;
    }
    // The name is reduced by plainFileName before it goes into a header.
    const QString name = plainFileName(st.qstring(0));
    st.reset();
    const QByteArray bytes = documentBytes(x.db, no);
    x.res.status = 200;
    x.res.contentType = "application/octet-stream";
    // An ASCII fallback name "belge", plus the real name as UTF-8 percent-encoded filename*, the
    // form browsers use for non-ASCII names.
    x.res.setHeader("Content-Disposition", "attachment; filename=\"belge\"; filename*=UTF-8''" +
                                               QUrl::toPercentEncoding(name).toStdString());
    x.res.body = bytes.toStdString();
}

// --- actions: each answers the page to go back to; a Refusal goes back with its text.

using Action = std::function<QString(Exchange &)>;

// Accepts an account request. Without "tur", which the page leaves out for new-password requests,
// the details keep their defaults (kind 0, no customer, no salesperson).
QString actionAccept(Exchange &x)
{
    const qint64 no = intField(x.form, QStringLiteral("no"), 1, 999999999, QStringLiteral("İstek"));
    NewAccount details;
    details.kind = x.form.value(QStringLiteral("tur")).toInt();
    const bool salesperson = details.kind == 1 || details.kind == 2;
    if (x.form.has(QStringLiteral("tur"))) {
        // A salesperson kind reads only the salesperson; any other kind needs a customer, and an
        // unknown code is refused before anything is written.
        if (salesperson)
            details.salesperson = x.form.value(QStringLiteral("satici")).toInt();
        else
            details.customer = customerOf(x.db, x.form.value(QStringLiteral("cari")));
    }
    const int user = acceptAccountRequest(x.db, no, details, nowIso());
    x.audit(details.customer, QStringLiteral("hesap isteği kabul"),
            QStringLiteral("istek %1, kullanıcı %2, tür %3").arg(no).arg(user).arg(details.kind));
    x.notice(true,
             QStringLiteral("İstek %1 kabul edildi (kullanıcı kayıt no %2).").arg(no).arg(user));
    return QStringLiteral("istekler");
}

QString actionRefuse(Exchange &x)
{
    const qint64 no = intField(x.form, QStringLiteral("no"), 1, 999999999, QStringLiteral("İstek"));
    refuseAccountRequest(x.db, no, nowIso());
    x.audit(0, QStringLiteral("hesap isteği ret"), QStringLiteral("istek %1").arg(no));
    x.notice(true, QStringLiteral("İstek %1 reddedildi.").arg(no));
    return QStringLiteral("istekler");
}

// The password is not trimmed: it must have 1 to 200 characters, spaces included, and only its
// hash leaves this function.
QString newPassword(const Fields &f)
{
    const QString p = f.value(QStringLiteral("sifre"));
    if (p.isEmpty())
        throw Refusal("Şifre boş olamaz.");
    if (p.size() > 200)
        throw Refusal("Şifre en çok 200 karakter olabilir.");
    return hashPassword(p);
}

QString actionUserAdd(Exchange &x)
{
    NewAccount a;
    // Name up to 60 characters; an empty customer text gives customer 0.
    a.name = requiredText(x.form, QStringLiteral("ad"), QStringLiteral("Kullanıcı adı"), 60);
    a.kind = x.form.value(QStringLiteral("tur")).toInt();
    if (a.kind == 1 || a.kind == 2)
        a.salesperson = x.form.value(QStringLiteral("satici")).toInt();
    else
        a.customer = customerOf(x.db, x.form.value(QStringLiteral("cari")));
    // Mail and computer ID are trimmed and cut to 100 and 200 characters instead of being refused.
    a.mail = x.form.value(QStringLiteral("mail")).trimmed().left(100);
    a.computerId = x.form.value(QStringLiteral("bilgisayar")).trimmed().left(200);
    const int number = addAccount(x.db, a, newPassword(x.form), nowIso());
    // The audit keeps name, number and kind, never the password.
    x.audit(a.customer, QStringLiteral("kullanıcı ekle"),
            QStringLiteral("%1 (kayıt no %2, tür %3)").arg(a.name).arg(number).arg(a.kind));
    x.notice(true, QStringLiteral("%1 hesabı eklendi.").arg(a.name));
    return QStringLiteral("kullanicilar");
}

QString actionUserState(Exchange &x)
{
    const QString name =
        requiredText(x.form, QStringLiteral("ad"), QStringLiteral("Kullanıcı"), 60);
    // Only "1" opens the account; any other value closes it.
    const bool active = x.form.value(QStringLiteral("aktif")) == QLatin1String("1");
    setAccountActive(x.db, name, active);
    x.audit(0, active ? QStringLiteral("kullanıcı aç") : QStringLiteral("kullanıcı kapat"), name);
    x.notice(true, QStringLiteral("%1 hesabı %2.")
                       .arg(name, active ? QStringLiteral("açıldı") : QStringLiteral("kapatıldı")));
    // Goes back to the user list filtered by that name, percent-encoded for the address.
    return QStringLiteral("kullanicilar?ara=") + QUrl::toPercentEncoding(name);
}

QString actionUserPassword(Exchange &x)
{
    const QString name =
        requiredText(x.form, QStringLiteral("ad"), QStringLiteral("Kullanıcı"), 60);
    setAccountPassword(x.db, name, newPassword(x.form));
    x.audit(0, QStringLiteral("kullanıcı şifresi"), name);
    x.notice(true, QStringLiteral("%1 hesabının şifresi değiştirildi.").arg(name));
    return QStringLiteral("kullanicilar?ara=") + QUrl::toPercentEncoding(name);
}

QString actionUserComputer(Exchange &x)
{
    const QString name =
        requiredText(x.form, QStringLiteral("ad"), QStringLiteral("Kullanıcı"), 60);
    const QString computer =
        requiredText(x.form, QStringLiteral("bilgisayar"), QStringLiteral("Bilgisayar kimliği"));
    registerComputer(x.db, computer, name, nowIso());
    x.audit(0, QStringLiteral("bilgisayar kaydı"), name + QStringLiteral(": ") + computer);
    x.notice(true, QStringLiteral("Bilgisayar %1, %2 kullanıcısına bağlandı.").arg(computer, name));
    return QStringLiteral("kullanicilar?ara=") + QUrl::toPercentEncoding(name);
}

QString actionNews(Exchange &x)
{
    // The text is stored as typed, simple HTML included; only its length is checked.
    const QString text = x.form.value(QStringLiteral("metin"));
    if (text.size() > 2000)
        throw Refusal("Kayan yazı en çok 2000 karakter olabilir.");
    setNewsLine(x.db, text);
    x.audit(0, QStringLiteral("kayan yazı"), text);
    x.notice(true, QStringLiteral("Kayan yazı yayınlandı."));
    return QStringLiteral("icerik");
}

QString actionBanner(Exchange &x)
{
    // The banner must be a picture Qt reads, within the size limit.
    const QByteArray gif = pictureUpload(x.form, QStringLiteral("resim"), true);
    const int no = addBanner(x.db, gif);
    x.audit(0, QStringLiteral("banner ekle"),
            QStringLiteral("banner %1, %2").arg(no).arg(byteSize(gif.size())));
    x.notice(true, QStringLiteral("Banner %1 eklendi.").arg(no));
    return QStringLiteral("icerik");
}

QString actionBannerRemove(Exchange &x)
{
    const int no = intField(x.form, QStringLiteral("no"), 1, 999999999, QStringLiteral("Banner"));
    removeBanner(x.db, no);
    x.audit(0, QStringLiteral("banner sil"), QStringLiteral("banner %1").arg(no));
    x.notice(true, QStringLiteral("Banner %1 silindi.").arg(no));
    return QStringLiteral("icerik");
}

QString actionRates(Exchange &x)
{
    // parseRate gives nothing for text it cannot take as a positive rate; either rate failing
    // refuses both.
    const auto usd = parseRate(x.form.value(QStringLiteral("usd")).trimmed());
    const auto eur = parseRate(x.form.value(QStringLiteral("eur")).trimmed());
    if (!usd || !eur)
        throw Refusal("Kur sıfırdan büyük bir sayı olmalı (18,65).");
    // An empty date means today; any other date must be ISO "YYYY-MM-DD".
    QString date = x.form.value(QStringLiteral("tarih")).trimmed();
    if (date.isEmpty())
        date = serverNow().date().toString(Qt::ISODate);
    else if (!QDate::fromString(date, Qt::ISODate).isValid())
        throw Refusal("Tarih YYYY-AA-GG olmalı.");
    setRates(x.db, *usd, *eur, date);
    x.audit(0, QStringLiteral("kurlar"),
            QStringLiteral("USD %1, EUR %2, %3").arg(number(*usd, 4), number(*eur, 4), date));
    x.notice(true, QStringLiteral("Kurlar kaydedildi."));
    return QStringLiteral("icerik");
}

QString actionAnnouncement(Exchange &x)
{
    OpeningScreen s;
    s.title = requiredText(x.form, QStringLiteral("baslik"), QStringLiteral("Başlık"));
    s.search = x.form.value(QStringLiteral("arama")).trimmed().left(200);
    // An empty order means 0; otherwise a whole number from 0 to 1,000,000.
    s.order = x.form.value(QStringLiteral("sira")).trimmed().isEmpty()
                  ? 0
                  : intField(x.form, QStringLiteral("sira"), 0, 1000000, QStringLiteral("Sıra"));
    // The picture is optional, but when given it must be a readable picture within the limit.
    s.picture = pictureUpload(x.form, QStringLiteral("resim"), false);
    const int no = addOpeningScreen(x.db, s);
    x.audit(0, QStringLiteral("duyuru ekle"), QStringLiteral("duyuru %1: %2").arg(no).arg(s.title));
    x.notice(true, QStringLiteral("Duyuru %1 eklendi.").arg(no));
    return QStringLiteral("duyurular");
}

QString actionAnnouncementRemove(Exchange &x)
{
    const int no = intField(x.form, QStringLiteral("no"), 1, 999999999, QStringLiteral("Duyuru"));
    removeOpeningScreen(x.db, no);
    x.audit(0, QStringLiteral("duyuru sil"), QStringLiteral("duyuru %1").arg(no));
    x.notice(true, QStringLiteral("Duyuru %1 silindi.").arg(no));
    return QStringLiteral("duyurular");
}

QString actionDocument(Exchange &x)
{
    const Upload *u = x.form.file(QStringLiteral("dosya"));
    if (!u || u->bytes.isEmpty())
        throw Refusal("Dosya seçilmedi ya da boş.");
    NewDocument d;
    d.description = requiredText(x.form, QStringLiteral("aciklama"), QStringLiteral("Açıklama"));
    // The stored name is the one typed, cut to 200 characters, or the uploaded file's own name
    // when left empty.
    d.fileName = x.form.value(QStringLiteral("ad")).trimmed().left(200);
    if (d.fileName.isEmpty())
        d.fileName = u->fileName;
    d.sourcePath = plainFileName(u->fileName);
    d.bytes = u->bytes;
    d.order = x.form.value(QStringLiteral("sira")).trimmed().isEmpty()
                  ? 0
                  : intField(x.form, QStringLiteral("sira"), 0, 1000000, QStringLiteral("Sıra"));
    d.date = nowIso();
    const int no = addDocument(x.db, d);
    x.audit(
        0, QStringLiteral("belge ekle"),
        QStringLiteral("belge %1: %2 (%3)").arg(no).arg(d.description, byteSize(d.bytes.size())));
    x.notice(true, QStringLiteral("Belge %1 eklendi.").arg(no));
    return QStringLiteral("belgeler");
}

QString actionDocumentRemove(Exchange &x)
{
    const int no = intField(x.form, QStringLiteral("no"), 1, 999999999, QStringLiteral("Belge"));
    removeDocument(x.db, no);
    x.audit(0, QStringLiteral("belge sil"), QStringLiteral("belge %1").arg(no));
    x.notice(true, QStringLiteral("Belge %1 silindi.").arg(no));
    return QStringLiteral("belgeler");
}

QString actionItem(Exchange &x, bool add)
{
    // "k" changes the campaign list; any other value the new list.
    const bool campaign = x.form.value(QStringLiteral("liste")) == QLatin1String("k");
    const QString code =
        requiredText(x.form, QStringLiteral("kod"), QStringLiteral("Stok kodu"), 40);
    const ItemMark mark = campaign ? ItemMark::Campaign : ItemMark::New;
    std::optional<double> price;
    // Only adding to the campaign list needs a price, which must parse as a positive number.
    if (add && campaign) {
        price = parseRate(x.form.value(QStringLiteral("fiyat")).trimmed());
        if (!price)
            throw Refusal("Kampanya fiyatı sıfırdan büyük bir sayı olmalı.");
    }
    if (add)
        markItem(x.db, code, mark, price);
    else
        unmarkItem(x.db, code, mark);
    const QString list = campaign ? QStringLiteral("kampanyalı") : QStringLiteral("yeni");
    x.audit(0, (add ? QStringLiteral("stok ekle: ") : QStringLiteral("stok çıkar: ")) + list,
            price ? code + QStringLiteral(" ") + number(*price) : code);
    x.notice(true, QStringLiteral("%1 %2.").arg(code, add ? QStringLiteral("eklendi")
                                                          : QStringLiteral("çıkarıldı")));
    return QStringLiteral("stoklar");
}

// Takes an address with an '@' and no whitespace, angle brackets, commas or semicolons, so the
// value is one address on one line.
bool isMailAddress(const QString &v)
{
    return v.contains(QLatin1Char('@')) &&
           !v.contains(QRegularExpression(QStringLiteral("[\\s<>,;]")));
}

QString actionMailSettings(Exchange &x)
{
    // Starts from the stored settings, so a stored password survives a form that leaves the
    // password empty.
    MailSettings s = readMailSettings(x.db);
    const QString relay = x.form.value(QStringLiteral("role")).trimmed();
    // An empty relay is allowed; otherwise relayProblem's text is the refusal.
    if (!relay.isEmpty() && !relayProblem(relay).isEmpty())
        throw Refusal((QStringLiteral("Röle: ") + relayProblem(relay)).toStdString());
    const QString to = x.form.value(QStringLiteral("alici")).trimmed();
    const QString from = x.form.value(QStringLiteral("gonderen")).trimmed();
    for (const QString &v : {to, from})
        if (!v.isEmpty() && !isMailAddress(v))
            throw Refusal((QStringLiteral("Bir mail adresi olmalı: ") + v).toStdString());
    const QString security = x.form.value(QStringLiteral("guvenlik")).trimmed();
    if (!isSmtpSecurity(security))
        throw Refusal("Güvenlik none, starttls ya da tls olmalı.");
    const QString user = x.form.value(QStringLiteral("kullanici")).trimmed();
    // User names and passwords may not contain line breaks; the user name is also limited to 200
    // characters.
    if (user.contains(QLatin1Char('\n')) || user.contains(QLatin1Char('\r')) || user.size() > 200)
        throw Refusal("Kullanıcı tek satırlık bir ad olmalı.");
    const QString password = x.form.value(QStringLiteral("sifre"));
    if (password.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\r')))
        throw Refusal("Şifre tek satır olmalı.");
    s.relay = relay;
    s.recipient = to;
    s.sender = from;
    s.security = security;
    s.user = user;
    // The delete box wins over a typed password; an empty password keeps the stored one.
    const bool clear = x.form.value(QStringLiteral("sifresil")) == QLatin1String("1");
    if (clear)
        s.password.clear();
    else if (!password.isEmpty())
        s.password = password;
    writeMailSettings(x.db, s);
    // The password never goes into the record, only whether it changed.
    x.audit(0, QStringLiteral("posta ayarları"),
            QStringLiteral("röle %1, alıcı %2, gönderen %3, güvenlik %4, kullanıcı %5%6")
                .arg(relay, to, from, security, user)
                .arg(clear                ? QStringLiteral(", şifre silindi")
                     : password.isEmpty() ? QString()
                                          : QStringLiteral(", şifre değişti")));
    x.notice(true, QStringLiteral("Posta ayarları kaydedildi."));
    return QStringLiteral("posta");
}

QString actionMailTest(Exchange &x)
{
    std::string failure;
    // The result is audited, failure text included, before a failure becomes a Refusal.
    const bool sent = sendTestMail(x.db, failure);
    x.audit(0, QStringLiteral("deneme maili"),
            sent ? QStringLiteral("gönderildi") : QString::fromStdString(failure));
    if (!sent)
        throw Refusal("Deneme maili gönderilemedi: " + failure);
    x.notice(true, QStringLiteral("Deneme maili gönderildi."));
    return QStringLiteral("posta");
}

QString actionOrderState(Exchange &x)
{
    const qint64 no =
        intField(x.form, QStringLiteral("no"), 1, 2147483647, QStringLiteral("Sipariş"));
    // The new state must be 1 to 99 and exist in siparis_durum.
    const int state = intField(x.form, QStringLiteral("durum"), 1, 99, QStringLiteral("Durum"));
    Statement known = x.db.prepare("SELECT ADI FROM siparis_durum WHERE DURUMNO = ?");
    known.bind(1, state);
    if (!known.step())
        throw Refusal("Bilinmeyen sipariş durumu.");
    const QString stateName = known.qstring(0);
    Statement order = x.db.prepare("SELECT CARINO, DURUM FROM siparis WHERE IDNO = ?");
    order.bind(1, std::int64_t(no));
    if (!order.step())
        throw Refusal(QStringLiteral("Sipariş bulunamadı: %1").arg(no).toStdString());
    const qint32 customer = order.int32(0);
    const int before = order.int32(1);
    // Customer and previous state are kept for the audit, and the read is closed before the
    // update.
    order.reset();
    Statement up = x.db.prepare("UPDATE siparis SET DURUM = ? WHERE IDNO = ?");
    up.bind(1, state).bind(2, std::int64_t(no));
    up.run();
    x.audit(
        customer, QStringLiteral("sipariş durumu"),
        QStringLiteral("sipariş %1: %2 -> %3 (%4)").arg(no).arg(before).arg(state).arg(stateName));
    x.notice(true, QStringLiteral("Sipariş %1: %2.").arg(no).arg(stateName));
    // Goes back to that order's page.
    return QStringLiteral("siparis?no=%1").arg(no);
}

// --- the ERP's imports and exports (Aktarımlar)

// The largest table file (and mapping file) the imports page takes, as the documents page.
constexpr qsizetype kMaxImportBytes = 7 * 1024 * 1024;
// The mapping file is limited to 64 KiB.
constexpr qsizetype kMaxMappingBytes = 64 * 1024;
// How long a checked file waits for its "Uygula".
constexpr int kUploadMinutes = 30;

// The kinds the importer takes from one table file (the pictures kind is a folder), in its order.
QStringList tableImportKinds()
{
    // Keeps the importer's kinds, in its order, that have a table template; a kind whose
    // importTemplate throws ImportError, the picture folder's, is left out.
    QStringList kinds;
    for (const QString &k : erp::importKinds()) {
        try {
            erp::importTemplate(k);
            kinds << k;
        } catch (const erp::ImportError &) {
        }
    }
    return kinds;
}

QString importKindText(const QString &kind)
{
    static const std::map<QString, QString> names = {
        {QStringLiteral("stock"), QStringLiteral("Stok")},
        {QStringLiteral("customers"), QStringLiteral("Cariler")},
        {QStringLiteral("salespeople"), QStringLiteral("Satıcılar")},
        {QStringLiteral("rates"), QStringLiteral("Döviz kurları")},
        {QStringLiteral("order-states"), QStringLiteral("Sipariş durumları")},
        {QStringLiteral("deliveries"), QStringLiteral("Teslimatlar")},
        {QStringLiteral("pictures"), QStringLiteral("Resimler")},
    };
    const auto it = names.find(kind);
    // A kind with no caption is shown by its key.
    return it == names.end() ? kind : it->second;
}

// The choices of the upload form and how they reach the importer.
const std::vector<std::pair<QString, QString>> &separatorChoices()
{
    // The empty first value of each choice list means detect it from the file, and it is the
    // form's default.
    static const std::vector<std::pair<QString, QString>> c = {
        {QString(), QStringLiteral("Kendiliğinden")},
        {QStringLiteral(";"), QStringLiteral(";")},
        {QStringLiteral(","), QStringLiteral(",")},
        {QStringLiteral("tab"), QStringLiteral("Sekme")},
        {QStringLiteral("|"), QStringLiteral("|")},
    };
    return c;
}
const std::vector<std::pair<QString, QString>> &encodingChoices()
{
    static const std::vector<std::pair<QString, QString>> c = {
        {QString(), QStringLiteral("Kendiliğinden")},
        {QStringLiteral("utf-8"), QStringLiteral("UTF-8")},
        {QStringLiteral("windows-1254"), QStringLiteral("Windows-1254 (Türkçe)")},
    };
    return c;
}
const std::vector<std::pair<QString, QString>> &decimalChoices()
{
    static const std::vector<std::pair<QString, QString>> c = {
        {QString(), QStringLiteral("Kendiliğinden")},
        {QStringLiteral("comma"), QStringLiteral("Virgül (1.234,50)")},
        {QStringLiteral("point"), QStringLiteral("Nokta (1,234.50)")},
    };
    return c;
}

QString chosen(const Fields &f, const QString &name,
               const std::vector<std::pair<QString, QString>> &choices, const QString &caption)
{
    // Only a value from the list is taken, so the stored choices are always one of these.
    const QString v = f.value(name).trimmed();
    for (const auto &[value, text] : choices)
        if (v == value)
            return v;
    throw Refusal(QStringLiteral("Geçersiz seçim: %1").arg(caption).toStdString());
}

// The stored choices as the importer takes them.
erp::TextFormat textFormat(const QString &separator, const QString &encoding,
                           const QString &decimal)
{
    // An empty choice leaves the TextFormat field at its default, which is the importer's own
    // detection.
    erp::TextFormat t;
    if (separator == QLatin1String("tab"))
        t.separator = '\t';
    else if (separator.size() == 1)
        t.separator = separator.at(0).toLatin1();
    if (encoding == QLatin1String("utf-8"))
        t.encoding = erp::Encoding::Utf8;
    else if (encoding == QLatin1String("windows-1254"))
        t.encoding = erp::Encoding::Windows1254;
    if (decimal == QLatin1String("comma"))
        t.decimal = erp::DecimalMark::Comma;
    else if (decimal == QLatin1String("point"))
        t.decimal = erp::DecimalMark::Point;
    return t;
}

// The digest of the session's cookie token: what binds an uploaded file to the session.
QString sessionDigest(const Exchange &x)
{
    // SHA-256 of the raw session cookie; a checked upload is stored under this value, so only the
    // session that uploaded it can see or apply it.
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(console::cookie(x.req, kSessionCookie)),
                                 QCryptographicHash::Sha256)
            .toHex());
}

bool plainToken(const QString &token)
{
    // Exactly 32 lowercase hex characters, the form of randomHex(16) upload keys; a key is checked
    // against this before it is trusted.
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}$"));
    return re.match(token).hasMatch();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Failing to open or to write every byte throws std::runtime_error, not a Refusal.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("geçici dosya yazılamadı: " + path.toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An uploaded file checked for what it claims to be: a CSV text or an .xlsx workbook.
void checkTableFile(const Upload *u, const QString &name)
{
    if (!u || u->bytes.isEmpty())
        throw Refusal("Dosya seçilmedi ya da boş.");
    if (u->bytes.size() > kMaxImportBytes)
        throw Refusal(QStringLiteral("Dosya çok büyük: %1 (en çok %2).")
                          .arg(byteSize(u->bytes.size()), byteSize(kMaxImportBytes))
                          .toStdString());
    // The file's kind is judged by its name's suffix and then checked against the bytes.
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("xlsx")) {
        // An .xlsx workbook is a ZIP archive, so it must start with the ZIP local-file signature.
        if (!u->bytes.startsWith(QByteArrayLiteral("PK\x03\x04")))
            throw Refusal(
                QStringLiteral("Dosya bir XLSX çalışma kitabı değil: %1").arg(name).toStdString());
    } else if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) {
        // A CSV or text file may hold no NUL byte.
        if (u->bytes.contains('\0'))
            throw Refusal(QStringLiteral("Dosya bir CSV metni değil: %1").arg(name).toStdString());
    } else {
        throw Refusal(QStringLiteral("Yalnızca CSV ya da XLSX dosyaları içe aktarılır: %1")
                          .arg(name)
                          .toStdString());
    }
}

// A checked upload as the importer reads it: the file (under its own extension) and the mapping
// in a temporary folder.
struct StagedImport
{
    // The folder and its files are removed when the StagedImport is destroyed, so the options'
    // paths are valid only while it lives.
    QTemporaryDir dir;
    erp::ImportOptions options;
};

void stage(StagedImport &s, const QString &kind, const QString &fileName, const QByteArray &bytes,
           const QByteArray &mapping, const erp::TextFormat &format, const QString &sheet)
{
    if (!s.dir.isValid())
        throw std::runtime_error("geçici klasör açılamadı");
    // The file is always written as dosya.xlsx or dosya.csv, whatever its upload name, so the
    // importer sees only its kind.
    const bool xlsx = QFileInfo(fileName).suffix().toLower() == QLatin1String("xlsx");
    s.options.kind = kind;
    s.options.file =
        s.dir.filePath(xlsx ? QStringLiteral("dosya.xlsx") : QStringLiteral("dosya.csv"));
    writeFile(s.options.file, bytes);
    // The mapping file is written only when one was given; otherwise mappingFile stays empty.
    if (!mapping.isEmpty()) {
        s.options.mappingFile = s.dir.filePath(QStringLiteral("esleme.txt"));
        writeFile(s.options.mappingFile, mapping);
    }
    // The importer writes the rows it rejects to red.csv in the same folder.
    s.options.rejectsFile = s.dir.filePath(QStringLiteral("red.csv"));
    s.options.format = format;
    s.options.sheet = sheet;
}

erp::ImportReport runImport(Database &db, const erp::ImportOptions &options)
{
    // Import and file errors become Refusals with their text; any other exception passes through
    // unchanged.
    try {
        return erp::importFile(db, options);
    } catch (const erp::ImportError &e) {
        throw Refusal(std::string("Dosya içe aktarılamaz: ") + e.what());
    } catch (const erp::FileError &e) {
        throw Refusal(std::string("Dosya okunamadı: ") + e.what());
    }
}

QString countsText(const erp::ImportReport &r)
{
    return QStringLiteral("%1 satır: %2 yeni, %3 değişen, %4 değişmeyen, %5 reddedilen")
        .arg(integer(r.rows), integer(r.added), integer(r.changed), integer(r.unchanged),
             integer(r.rejected));
}

QString actionImportCheck(Exchange &x)
{
    const QString kind = x.form.value(QStringLiteral("tur"));
    // The kind must be one the upload form offers.
    if (!tableImportKinds().contains(kind))
        throw Refusal("Bilinmeyen aktarım türü.");
    const Upload *u = x.form.file(QStringLiteral("dosya"));
    // checkTableFile refuses a missing file, so the upload is known to exist from here on.
    const QString name = u ? plainFileName(u->fileName).left(200) : QString();
    checkTableFile(u, name);
    QByteArray mapping;
    if (const Upload *m = x.form.file(QStringLiteral("esleme")); m && !m->bytes.isEmpty()) {
        // A mapping file above 64 KiB or holding a NUL byte is refused.
        if (m->bytes.size() > kMaxMappingBytes || m->bytes.contains('\0'))
            throw Refusal(QStringLiteral("Eşleme dosyası en çok %1 bir metin olmalı.")
                              .arg(byteSize(kMaxMappingBytes))
                              .toStdString());
        mapping = m->bytes;
    }
    const QString separator =
        chosen(x.form, QStringLiteral("ayirici"), separatorChoices(), QStringLiteral("ayırıcı"));
    const QString encoding =
        chosen(x.form, QStringLiteral("kodlama"), encodingChoices(), QStringLiteral("kodlama"));
    const QString decimal = chosen(x.form, QStringLiteral("ondalik"), decimalChoices(),
                                   QStringLiteral("ondalık işareti"));
    // An empty sheet name means the first sheet.
    const QString sheet = x.form.value(QStringLiteral("sayfa")).trimmed();
    if (sheet.size() > 100)
        throw Refusal("Sayfa adı en çok 100 karakter olabilir.");
    StagedImport s;
    stage(s, kind, name, u->bytes, mapping, textFormat(separator, encoding, decimal), sheet);
    // The check runs as a dry run: counts and rejected rows, no records written.
    s.options.dryRun = true;
    // The check reads and writes nothing of the database's but this upload's row: it runs outside
    // a write transaction, so that orders go on meanwhile.
    const erp::ImportReport r = runImport(x.db, s.options);
    // The rejects are read before the staging folder goes with s at the end of this function.
    const QByteArray rejects = readFile(s.options.rejectsFile);
    // A fresh 16-byte key names this upload; the report page and "Uygula" find it with it.
    const QString token = QString::fromStdString(randomHex(16));
    const QDateTime now = serverNow();
    x.db.transaction([&] {
        // Expired uploads of every session are removed before this one is stored.
        Statement old = x.db.prepare("DELETE FROM yonetim_yukleme WHERE BITIS < ?");
        old.bind(1, isoMoment(now));
        old.run();
        Statement st = x.db.prepare(
            "INSERT INTO yonetim_yukleme (ANAHTAR, OTURUM, TUR, DOSYAADI, ICERIK, ESLEME, AYIRICI,"
            " KODLAMA, ONDALIK, SATIR, YENI, DEGISEN, DEGISMEYEN, REDDEDILEN, OKUNUS, RED, ACILIS,"
            " BITIS, SAYFA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Stores the upload's bytes, mapping, choices, counts and rejects under the key and the
        // session's digest, expiring after kUploadMinutes.
        st.bind(1, token).bind(2, sessionDigest(x)).bind(3, kind).bind(4, name);
        st.bindBlob(5, std::string_view(u->bytes.constData(), size_t(u->bytes.size())));
        st.bindBlob(6, std::string_view(mapping.constData(), size_t(mapping.size())));
        st.bind(7, separator).bind(8, encoding).bind(9, decimal);
        st.bind(10, std::int64_t(r.rows))
            .bind(11, std::int64_t(r.added))
            .bind(12, std::int64_t(r.changed))
            .bind(13, std::int64_t(r.unchanged))
            .bind(14, std::int64_t(r.rejected))
            .bind(15, r.encoding);
        st.bindBlob(16, std::string_view(rejects.constData(), size_t(rejects.size())));
        st.bind(17, isoMoment(now)).bind(18, isoMoment(now.addSecs(kUploadMinutes * 60)));
        st.bind(19, sheet);
        st.run();
        x.audit(0, QStringLiteral("aktarım denemesi"),
                QStringLiteral("%1: %2: %3").arg(kind, name, r.summary()));
    });
    // Goes to the imports page with the report of this upload.
    return QStringLiteral("aktarimlar?anahtar=") + token;
}

QString actionImportApply(Exchange &x)
{
    const QString token = x.form.value(QStringLiteral("anahtar")).trimmed();
    // Only "1" skips the rejected rows.
    const bool skipRejected = x.form.value(QStringLiteral("atla")) == QLatin1String("1");
    const QString digest = sessionDigest(x);
    QString summary;
    bool nothing = false;
    x.db.transaction([&] {
        Statement st = x.db.prepare(
            "SELECT TUR, DOSYAADI, ICERIK, ESLEME, AYIRICI, KODLAMA, ONDALIK, SAYFA FROM"
            " yonetim_yukleme"
            " WHERE ANAHTAR = ? AND OTURUM = ? AND BITIS >= ?");
        st.bind(1, token).bind(2, digest).bind(3, nowIso());
        // A key that is not a plain upload key is refused before any row is read; a key of another
        // session or an expired one finds no row.
        if (!plainToken(token) || !st.step())
            throw Refusal("Denenen dosya bulunamadı ya da süresi doldu; dosyayı yeniden yükleyip "
                          "deneyin. Hiçbir şey değiştirilmedi.");
        const QString kind = st.qstring(0);
        const QString name = st.qstring(1);
        const auto bytes = st.blob(2);
        const auto mapping = st.blob(3);
        StagedImport s;
        // The stored bytes and choices are staged again, so "Uygula" writes exactly the file that
        // was checked.
        stage(s, kind, name, QByteArray(bytes.data(), qsizetype(bytes.size())),
              QByteArray(mapping.data(), qsizetype(mapping.size())),
              textFormat(st.qstring(4), st.qstring(5), st.qstring(6)), st.qstring(7));
        st.reset();
        s.options.acceptRejects = skipRejected;
        // The upload's row is deleted before the import runs, so one key applies at most once.
        Statement used = x.db.prepare("DELETE FROM yonetim_yukleme WHERE ANAHTAR = ?");
        used.bind(1, token);
        used.run();
        const erp::ImportReport r = runImport(x.db, s.options);
        // With rejected rows and no skip, the importer writes nothing and the apply is refused
        // with the count.
        if (r.refused)
            throw Refusal(QStringLiteral("Dosyada %1 reddedilen satır var; hiçbir şey yazılmadı. "
                                         "Geçerli satırları yazmak için \"Hatalı satırları atla\" "
                                         "ile uygulayın.")
                              .arg(integer(r.rejected))
                              .toStdString());
        // The import is recorded for the imports list as coming from the console, with the
        // administrator's name and the counts.
        erp::ImportEntry e;
        e.date = nowIso();
        e.source = QString::fromUtf8(erp::kImportFromConsole);
        e.who = x.adminName();
        e.kind = kind;
        e.fileName = name;
        e.stored = r.written;
        e.counts = r;
        e.report = QStringLiteral("%1 %2 (%3)\n%4 (%5)\n")
                       .arg(e.date, name, kind, r.summary(), r.encoding);
        erp::recordImport(x.db, e);
        x.audit(0, QStringLiteral("aktarım"),
                QStringLiteral("%1: %2: %3").arg(kind, name, r.summary()));
        summary = countsText(r);
        // Kept to choose between the "no change" and "applied" notices after the transaction.
        nothing = r.nothingChanged();
    });
    x.notice(true,
             nothing
                 ? QStringLiteral("Değişiklik yok: dosya kayıtlı olanla aynı (%1).").arg(summary)
                 : QStringLiteral("Uygulandı: %1.").arg(summary));
    return QStringLiteral("aktarimlar");
}

std::string_view outboxKindOf(const QString &value)
{
    // Maps the form's "istek", "mesaj" and "siparis" to the outbox kinds; anything else is
    // refused.
    if (value == QLatin1String("istek"))
        return kOutboxRequest;
    if (value == QLatin1String("mesaj"))
        return kOutboxMessage;
    if (value == QLatin1String("siparis"))
        return kOutboxOrder;
    throw Refusal("Bilinmeyen dışa aktarım türü.");
}

QString outboxKindText(std::string_view kind)
{
    if (kind == kOutboxOrder)
        return QStringLiteral("Siparişler");
    if (kind == kOutboxRequest)
        return QStringLiteral("Hesap istekleri");
    if (kind == kOutboxMessage)
        return QStringLiteral("Şirkete mailler");
    // An unknown kind is shown as its own key.
    return QString::fromUtf8(kind.data(), qsizetype(kind.size()));
}

QString actionExport(Exchange &x)
{
    const std::string_view kind = outboxKindOf(x.form.value(QStringLiteral("tur")));
    const QString format = x.form.value(QStringLiteral("bicim"));
    erp::ExportOptions o;
    o.kind = kind;
    // "json" and "xlsx" set the format, "csv" keeps the ExportOptions default, and any other value
    // is refused.
    if (format == QLatin1String("json"))
        o.format = erp::ExportFormat::Json;
    else if (format == QLatin1String("xlsx"))
        o.format = erp::ExportFormat::Xlsx;
    else if (format != QLatin1String("csv"))
        throw Refusal("Biçim csv, json ya da xlsx olmalı.");
    // Without an export folder the file goes to the browser: written in a folder of its own
    // here, sent, and the folder removed.
    QTemporaryDir download;
    // The server's export folder when one is set; otherwise the temporary folder, which is removed
    // when this function returns.
    const bool toFolder = !x.opt.exportFolder.isEmpty();
    o.folder = toFolder ? x.opt.exportFolder : download.path();
    if (!toFolder && !download.isValid())
        throw std::runtime_error("geçici klasör açılamadı");
    // The exporter runs its own transactions: a record is marked exported only once its file is
    // written whole.
    erp::ExportReport r;
    try {
        r = erp::exportOutbox(x.db, o);
    } catch (const erp::ExportError &e) {
        throw Refusal(std::string("Dışa aktarılamadı: ") + e.what());
    }
    QStringList names;
    for (const QString &f : r.files)
        names << QFileInfo(f).fileName();
    // The export is audited in a transaction of its own, after the exporter's transactions.
    x.db.transaction([&] {
        x.audit(0, QStringLiteral("dışa aktarım"),
                QStringLiteral("%1, %2: %3 kayıt%4")
                    .arg(outboxKindText(kind), format)
                    .arg(r.records)
                    .arg(names.isEmpty()
                             ? QString()
                             : QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                                   (toFolder ? QString() : QStringLiteral(", indirildi")) +
                                   QLatin1Char(')')));
    });
    // With nothing to export, only a notice is set.
    if (r.files.isEmpty()) {
        x.notice(true, QStringLiteral("Dışa aktarılacak kayıt yok: %1.").arg(outboxKindText(kind)));
        return QStringLiteral("aktarimlar");
    }
    // When an export folder is set, or the export gave several files, the names are reported and
    // no file is sent.
    if (toFolder || r.files.size() != 1) {
        x.notice(true, QStringLiteral("%1 kayıt dışa aktarıldı: %2")
                           .arg(integer(r.records), names.join(QStringLiteral(", "))));
        return QStringLiteral("aktarimlar");
    }
    // Otherwise the single file is sent as a download under its own name; setting answered stops
    // handle's redirect.
    x.res.status = 200;
    x.res.contentType = format == QLatin1String("json") ? "application/json"
                        : format == QLatin1String("xlsx")
                            ? "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
                            : "text/csv; charset=utf-8";
    x.res.setHeader("Content-Disposition",
                    "attachment; filename=\"" + names.first().toStdString() + "\"");
    x.res.body = readFile(r.files.first()).toStdString();
    x.answered = true;
    return QString();
}

QString actionWebhookRetry(Exchange &x)
{
    const qint64 no =
        intField(x.form, QStringLiteral("no"), 1, 2147483647, QStringLiteral("Kayıt"));
    // A record with no failed delivery waiting is refused.
    if (!erp::retryWebhookNow(x.db, no, serverNow()))
        throw Refusal("Bu kaydın bekleyen hatalı bir gönderimi yok.");
    x.audit(0, QStringLiteral("webhook yeniden dene"), QStringLiteral("giden kayıt %1").arg(no));
    x.notice(true, QStringLiteral("Kayıt %1 bir sonraki gönderimde (en geç 30 saniye) yeniden "
                                  "denenecek.")
                       .arg(no));
    return QStringLiteral("aktarimlar");
}

// The checked upload of this session the page was given (?anahtar=), with its report.
void uploadReport(Exchange &x, QString &body)
{
    // No key in the address means no report.
    const QString token = x.query.value(QStringLiteral("anahtar"));
    if (token.isEmpty())
        return;
    Statement st = x.db.prepare(
        "SELECT TUR, DOSYAADI, SATIR, YENI, DEGISEN, DEGISMEYEN, REDDEDILEN, OKUNUS, RED, BITIS"
        " FROM yonetim_yukleme WHERE ANAHTAR = ? AND OTURUM = ? AND BITIS >= ?");
    // The report is shown only to the session that uploaded the file, and only until the upload
    // expires.
    st.bind(1, token).bind(2, sessionDigest(x)).bind(3, nowIso());
    if (!plainToken(token) || !st.step()) {
        body += QStringLiteral("<p class=\"mesaj hata\" role=\"status\">Denenen dosya bulunamadı "
                               "ya da süresi doldu; dosyayı yeniden yükleyin.</p>");
        return;
    }
    erp::ImportReport r;
    r.rows = st.int64(2);
    r.added = st.int64(3);
    r.changed = st.int64(4);
    r.unchanged = st.int64(5);
    r.rejected = st.int64(6);
    const auto red = st.blob(8);
    const QByteArray rejects(red.data(), qsizetype(red.size()));
    const QString kind = st.qstring(0);
    const QString name = st.qstring(1);
    const QString encoding = st.qstring(7);
    const QString until = st.qstring(9);
    st.reset();
    const auto card = [](const QString &title, qint64 value, const char *cls = "") {
        return QStringLiteral("<div class=\"kart %1\"><div>%2</div><div class=\"deger\">%3</div>"
                              "</div>")
            .arg(QLatin1String(cls), esc(title), integer(value));
    };
    body += QStringLiteral("<section id=\"deneme\" aria-labelledby=\"deneme-baslik\"><h2 "
                           "id=\"deneme-baslik\">Deneme sonucu: %1 · %2</h2>"
                           "<p class=\"sessiz\">%3 satır okundu (%4). Hiçbir şey yazılmadı; "
                           "\"Uygula\" tam bu dosyayı yazar (%5 saatine kadar).</p>")
                .arg(esc(name), esc(importKindText(kind)), integer(r.rows), esc(encoding),
                     esc(moment(until)));
    body += QStringLiteral("<div class=\"kartlar\">") + card(QStringLiteral("Yeni"), r.added) +
            card(QStringLiteral("Değişen"), r.changed) +
            card(QStringLiteral("Değişmeyen"), r.unchanged) +
            card(QStringLiteral("Reddedilen"), r.rejected, r.rejected ? "uyari" : "") +
            QStringLiteral("</div>");
    // Both the counts and the rejects are empty: the file matches what is stored.
    if (r.nothingChanged() && r.rejected == 0)
        body += QStringLiteral("<p class=\"mesaj ok\" role=\"status\">Bu dosya hiçbir şeyi "
                               "değiştirmiyor: her satırı kayıtlı olanla aynı.</p>");
    if (r.rejected > 0) {
        // The rejected rows as the importer wrote them: line, column, reason and the row's cells.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("red.csv"));
        // The stored rejects are written to a temporary file and read back as UTF-8 CSV with ';',
        // the layout of the importer's rejects file.
        writeFile(path, rejects);
        erp::TextFormat f;
        f.separator = ';';
        f.encoding = erp::Encoding::Utf8;
        auto source = erp::openCsv(path, f);
        std::vector<QString> cells;
        // The first row is the header.
        source->next(cells); // the header
        Exchange::Listing l;
        // The rejected rows page with "rp", the "r" prefix of pager, independently of the other
        // lists.
        l.page = std::max(1, std::min(1000000, x.query.value(QStringLiteral("rp")).toInt()));
        l.offset = (l.page - 1) * AdminConsole::kPageRows;
        const std::vector<Column> cols = {
            {QStringLiteral("satir"), QStringLiteral("Satır"), {}, true},
            {QStringLiteral("sutun"), QStringLiteral("Sütun"), {}},
            {QStringLiteral("neden"), QStringLiteral("Neden"), {}},
            {QStringLiteral("hucreler"), QStringLiteral("Satırın hücreleri"), {}},
        };
        body += QStringLiteral("<h3>Reddedilen satırlar</h3>") + x.tableHead(cols, l);
        qint64 n = 0;
        while (source->next(cells)) {
            // n counts rows from 1, so the row shown at index n - 1 lies between offset and offset
            // + kPageRows - 1; the loop still reads every row so that n ends as the total.
            if (n++ < l.offset || n > l.offset + AdminConsole::kPageRows)
                continue;
            // Short rows are padded to three cells, so line, column and reason always exist; any
            // further cells are the row's own cells.
            cells.resize(std::max<size_t>(cells.size(), 3));
            QStringList rest;
            for (size_t i = 3; i < cells.size(); ++i)
                rest << cells[i];
            body += QStringLiteral("<tr>") + td(esc(cells[0]), "sayi") + td(esc(cells[1]), "kod") +
                    td(esc(cells[2])) + td(esc(rest.join(QStringLiteral(" ; "))), "kod") +
                    QStringLiteral("</tr>");
        }
        body += x.pager(l, n, QStringLiteral("r"));
    }
    body +=
        x.formOpen(QStringLiteral("aktarimlar/uygula"), false,
                   QStringLiteral("%1 dosyası uygulansın mı?").arg(name), QStringLiteral("kutu")) +
        QStringLiteral("<input type=\"hidden\" name=\"anahtar\" value=\"%1\">").arg(token);
    // The box to skip rejected rows is offered only when rows were rejected.
    if (r.rejected > 0)
        body += QStringLiteral("<label><span><input type=\"checkbox\" name=\"atla\" value=\"1\"> "
                               "Hatalı satırları atla (yalnızca geçerli satırlar yazılır)</span>"
                               "</label>");
    body += QStringLiteral("<button>Uygula</button></form></section>");
}

void importsPage(Exchange &x)
{
    QString body;
    // The report of a checked upload comes first, above the upload form.
    uploadReport(x, body);

    QString kinds;
    for (const QString &k : tableImportKinds())
        kinds += option(k, importKindText(k) + QStringLiteral(" (") + k + u')', false);
    const auto select = [](const char *name, const char *caption,
                           const std::vector<std::pair<QString, QString>> &choices) {
        QString s = QStringLiteral("<label>%1<select name=\"%2\">")
                        .arg(QString::fromUtf8(caption), QLatin1String(name));
        for (const auto &[v, text] : choices)
            s += option(v, text, v.isEmpty());
        return s + QStringLiteral("</select></label>");
    };
    body += QStringLiteral("<section aria-labelledby=\"yukle-baslik\"><h2 id=\"yukle-baslik\">"
                           "Dosya içe aktar</h2><p class=\"sessiz\">Dosya önce denenir: hiçbir "
                           "şey yazılmadan yeni, değişen, değişmeyen ve reddedilen satırlar "
                           "gösterilir.</p>") +
            x.formOpen(QStringLiteral("aktarimlar/dene"), true, {}, QStringLiteral("kutu")) +
            QStringLiteral("<label>Tür<select name=\"tur\" required>%1</select></label>"
                           "<label>Dosya (CSV ya da XLSX, en çok %2)<input type=\"file\" "
                           "name=\"dosya\" accept=\".csv,.xlsx,.txt\" required></label>"
                           "<label>Eşleme dosyası (isteğe bağlı)<input type=\"file\" "
                           "name=\"esleme\" accept=\".txt\"></label>")
                .arg(kinds, byteSize(kMaxImportBytes)) +
            select("ayirici", "Ayırıcı", separatorChoices()) +
            select("kodlama", "Kodlama", encodingChoices()) +
            select("ondalik", "Ondalık işareti", decimalChoices()) +
            QStringLiteral("<label>XLSX sayfası (boşsa ilki)<input name=\"sayfa\" "
                           "maxlength=\"100\"></label>") +
            QStringLiteral("<button>Dene</button></form></section>");

    // The imports so far, the drop folder's and the console's, newest first.
    Exchange::Listing l;
    // The imports list pages with "ap", separately from the rejected rows' "rp".
    l.page = std::max(1, std::min(1000000, x.query.value(QStringLiteral("ap")).toInt()));
    l.offset = (l.page - 1) * AdminConsole::kPageRows;
    const std::vector<Column> cols = {
        {QStringLiteral("tarih"), QStringLiteral("Tarih"), {}},
        {QStringLiteral("kaynak"), QStringLiteral("Kaynak"), {}},
        {QStringLiteral("tur"), QStringLiteral("Tür"), {}},
        {QStringLiteral("dosya"), QStringLiteral("Dosya"), {}},
        {QStringLiteral("sonuc"), QStringLiteral("Sonuç"), {}},
        {QStringLiteral("yeni"), QStringLiteral("Yeni"), {}, true},
        {QStringLiteral("degisen"), QStringLiteral("Değişen"), {}, true},
        {QStringLiteral("degismeyen"), QStringLiteral("Değişmeyen"), {}, true},
        {QStringLiteral("red"), QStringLiteral("Reddedilen"), {}, true},
        {QStringLiteral("rapor"), QStringLiteral("Rapor"), {}},
    };
    body += QStringLiteral("<section aria-labelledby=\"son-baslik\"><h2 id=\"son-baslik\">Son "
                           "aktarımlar</h2>") +
            x.tableHead(cols, l);
    for (const erp::ImportEntry &e : erp::recentImports(x.db, AdminConsole::kPageRows, l.offset)) {
        const bool fromConsole = e.source == QString::fromUtf8(erp::kImportFromConsole);
        body += QStringLiteral("<tr>") + td(esc(moment(e.date))) +
                td(fromConsole ? QStringLiteral("Konsol: ") + esc(e.who)
                               : QStringLiteral("Bırakma klasörü")) +
                td(esc(e.kind.isEmpty() ? QStringLiteral("—") : importKindText(e.kind))) +
                td(esc(e.fileName), "kod") +
                td(e.stored ? QStringLiteral("Tamam") : QStringLiteral("<b>Hata</b>")) +
                td(integer(e.counts.added), "sayi") + td(integer(e.counts.changed), "sayi") +
                td(integer(e.counts.unchanged), "sayi") + td(integer(e.counts.rejected), "sayi") +
                td(QStringLiteral("<details><summary>Rapor</summary><pre>%1</pre></details>")
                       .arg(esc(e.report))) +
                QStringLiteral("</tr>");
    }
    body += x.pager(l, erp::importCount(x.db), QStringLiteral("a")) + QStringLiteral("</section>");

    // What goes back to the ERP.
    body += QStringLiteral("<section aria-labelledby=\"giden-baslik\"><h2 id=\"giden-baslik\">"
                           "ERP'ye giden</h2><table><thead><tr><th>Tür</th><th class=\"sayi\">"
                           "Bekleyen</th><th class=\"sayi\">Dışa aktarılan</th></tr></thead>"
                           "<tbody>");
    for (const std::string_view kind : {kOutboxOrder, kOutboxRequest, kOutboxMessage}) {
        const QString k = QString::fromLatin1(kind.data(), qsizetype(kind.size()));
        // Records still waiting have an empty AKTARILDI; exported ones a non-empty one.
        const qint64 waiting = x.count(
            QStringLiteral("SELECT COUNT(*) FROM erp_giden WHERE TUR = ? AND AKTARILDI = ''"), {k});
        const qint64 done = x.count(
            QStringLiteral("SELECT COUNT(*) FROM erp_giden WHERE TUR = ? AND AKTARILDI <> ''"),
            {k});
        body += QStringLiteral("<tr>") + td(esc(outboxKindText(kind))) +
                td(integer(waiting), "sayi") + td(integer(done), "sayi") + QStringLiteral("</tr>");
    }
    body += QStringLiteral("</tbody></table><h3>Son dışa aktarım dosyaları</h3><table><thead><tr>"
                           "<th>Dosya</th><th>Zaman</th><th class=\"sayi\">Kayıt</th></tr>"
                           "</thead><tbody>");
    {
        // The ten newest finished batches, each with its number of outbox records.
        Statement st = x.db.prepare(
            "SELECT p.HEDEF, p.TARIH, (SELECT COUNT(*) FROM erp_giden g WHERE g.PARTI = p.ADI)"
            " FROM erp_parti p WHERE p.BITTI = 1 ORDER BY p.TARIH DESC, p.ADI DESC LIMIT 10");
        bool any = false;
        while (st.step()) {
            any = true;
            body += QStringLiteral("<tr>") + td(esc(QFileInfo(st.qstring(0)).fileName()), "kod") +
                    td(esc(moment(st.qstring(1)))) + td(integer(st.int64(2)), "sayi") +
                    QStringLiteral("</tr>");
        }
        if (!any)
            body += QStringLiteral("<tr><td colspan=\"3\">Henüz dışa aktarım yok.</td></tr>");
    }
    body += QStringLiteral("</tbody></table>");
    // The export note depends on whether the server has an export folder.
    const bool toFolder = !x.opt.exportFolder.isEmpty();
    body += x.formOpen(QStringLiteral("aktarimlar/disa"), false,
                       QStringLiteral("Bekleyen kayıtlar dışa aktarılsın mı? Aktarılanlar bir "
                                      "daha aktarılmaz."),
                       QStringLiteral("kutu")) +
            QStringLiteral("<label>Tür<select name=\"tur\">%1%2%3</select></label>"
                           "<label>Biçim<select name=\"bicim\">%4%5%6</select></label>"
                           "<button>Şimdi dışa aktar</button><p class=\"sessiz\">%7</p></form>")
                .arg(option(QStringLiteral("siparis"), outboxKindText(kOutboxOrder), true),
                     option(QStringLiteral("istek"), outboxKindText(kOutboxRequest), false),
                     option(QStringLiteral("mesaj"), outboxKindText(kOutboxMessage), false),
                     option(QStringLiteral("csv"), QStringLiteral("CSV"), true),
                     option(QStringLiteral("json"), QStringLiteral("JSON"), false),
                     option(QStringLiteral("xlsx"), QStringLiteral("XLSX"), false),
                     toFolder ? QStringLiteral("Dosya sunucunun dışa aktarım klasörüne yazılır.")
                              : QStringLiteral("Sunucuda dışa aktarım klasörü ayarlı değil: dosya "
                                               "indirilir ve kayıtları aktarılmış sayılır; "
                                               "dosyayı saklayın."));
    body += QStringLiteral("</section>");

    // The webhook: its address (never the secret) and what waits.
    const erp::WebhookSettings hook = erp::webhookSettings(x.db);
    body += QStringLiteral("<section aria-labelledby=\"webhook-baslik\"><h2 "
                           "id=\"webhook-baslik\">Webhook</h2>");
    // Only the address is shown; the secret never reaches the page.
    if (hook.url.isEmpty()) {
        body += QStringLiteral("<p>Webhook ayarlı değil (<code>kervo-appserver webhook set</code>)."
                               "</p>");
    } else {
        // The oldest waiting deliveries, failed or not yet tried.
        const erp::WebhookCounts counts = erp::webhookCounts(x.db);
        // Lists at most kPageRows of the oldest waiting deliveries.
        const auto waiting = erp::waitingWebhooks(x.db, AdminConsole::kPageRows);
        body += QStringLiteral("<p>Adres: <span class=\"kod\">%1</span> · gizli anahtar kayıtlı, "
                               "gösterilmez · %2 bekleyen, %3 hatalı gönderim</p>")
                    .arg(esc(hook.url), integer(counts.pending), integer(counts.failed));
        body += QStringLiteral("<table><thead><tr><th>Kayıt</th><th>Sipariş zamanı</th><th "
                               "class=\"sayi\">Deneme</th><th>Sonraki deneme</th><th>Son hata"
                               "</th><th>İşlem</th></tr></thead><tbody>");
        for (const auto &w : waiting) {
            body += QStringLiteral("<tr>") + td(esc(w.key), "kod") + td(esc(moment(w.date))) +
                    td(integer(w.attempts), "sayi") +
                    td(w.next.isEmpty() ? QStringLiteral("ilk gönderim bekleniyor")
                                        : esc(moment(w.next))) +
                    td(esc(w.error)) +
                    td(w.attempts > 0
                           ? x.formOpen(QStringLiteral("aktarimlar/webhook")) +
                                 QStringLiteral("<input type=\"hidden\" name=\"no\" value=\"%1\">"
                                                "<button class=\"ikincil\">Yeniden dene</button>"
                                                "</form>")
                                     .arg(w.outbox)
                           : QString()) +
                    QStringLiteral("</tr>");
        }
        if (waiting.empty())
            body += QStringLiteral("<tr><td colspan=\"6\">Bekleyen gönderim yok.</td></tr>");
        body += QStringLiteral("</tbody></table>");
        // When more are waiting than are listed, a note gives the total.
        if (counts.pending + counts.failed > AdminConsole::kPageRows)
            body +=
                QStringLiteral("<p class=\"sessiz\">En eski %1 kayıt gösteriliyor (toplam %2)."
                               "</p>")
                    .arg(integer(AdminConsole::kPageRows), integer(counts.pending + counts.failed));
    }
    body += QStringLiteral("</section>");
    x.html(QStringLiteral("Aktarımlar"), body);
}

// One console address: its path after the prefix, the role it needs, and its GET page or its POST
// action.
struct Route
{
    const char *method;
    const char *path;
    Need need;
    std::function<void(Exchange &)> page; // GET
    Action action;                        // POST
    // The action opens its own transactions (a long read, or files written between them)
    // instead of running in one.
    bool ownTransaction = false;
};

// handle matches an entry by path and by whether it has a page (for GET and HEAD) or an action
// (for POST); a path may have one of each.
const std::vector<Route> &routes()
{
    static const std::vector<Route> r = {
        {"GET", "", Need::Content, overviewPage, {}},
        {"GET", "istekler", Need::Full, requestsPage, {}},
        {"GET", "kullanicilar", Need::Full, usersPage, {}},
        {"GET", "icerik", Need::Content, contentPage, {}},
        {"GET", "duyurular", Need::Content, announcementsPage, {}},
        {"GET", "belgeler", Need::Content, documentsPage, {}},
        {"GET", "stoklar", Need::Content, itemsPage, {}},
        {"GET", "posta", Need::Full, mailPage, {}},
        {"GET", "denetim", Need::Full, auditPage, {}},
        {"GET", "denetim.xlsx", Need::Full, auditExport, {}},
        {"GET", "siparisler", Need::Full, ordersPage, {}},
        {"GET", "siparis", Need::Full, orderPage, {}},
        {"GET",
         "resim/banner",
         Need::Content,
         [](Exchange &x) { pictureAnswer(x, "SELECT RESIM FROM banner WHERE SIRANO = ?"); },
         {}},
        {"GET",
         "resim/duyuru",
         Need::Content,
         [](Exchange &x) { pictureAnswer(x, "SELECT RESIM FROM acilis_ekran WHERE SIRANO = ?"); },
         {}},
        {"GET", "belge", Need::Content, documentAnswer, {}},
        {"POST", "istekler/kabul", Need::Full, {}, actionAccept},
        {"POST", "istekler/ret", Need::Full, {}, actionRefuse},
        {"POST", "kullanicilar/ekle", Need::Full, {}, actionUserAdd},
        {"POST", "kullanicilar/durum", Need::Full, {}, actionUserState},
        {"POST", "kullanicilar/sifre", Need::Full, {}, actionUserPassword},
        {"POST", "kullanicilar/bilgisayar", Need::Full, {}, actionUserComputer},
        {"POST", "icerik/kayan", Need::Content, {}, actionNews},
        {"POST", "icerik/banner", Need::Content, {}, actionBanner},
        {"POST", "icerik/banner-sil", Need::Content, {}, actionBannerRemove},
        {"POST", "icerik/kur", Need::Content, {}, actionRates},
        {"POST", "duyurular/ekle", Need::Content, {}, actionAnnouncement},
        {"POST", "duyurular/sil", Need::Content, {}, actionAnnouncementRemove},
        {"POST", "belgeler/ekle", Need::Content, {}, actionDocument},
        {"POST", "belgeler/sil", Need::Content, {}, actionDocumentRemove},
        {"POST",
         "stoklar/ekle",
         Need::Content,
         {},
         [](Exchange &x) { return actionItem(x, true); }},
        {"POST",
         "stoklar/sil",
         Need::Content,
         {},
         [](Exchange &x) { return actionItem(x, false); }},
        {"POST", "posta/ayar", Need::Full, {}, actionMailSettings},
        {"POST", "posta/deneme", Need::Full, {}, actionMailTest},
        {"POST", "siparis/durum", Need::Full, {}, actionOrderState},
        // the ERP's imports and exports
        {"GET", "aktarimlar", Need::Full, importsPage, {}},
        {"POST", "aktarimlar/dene", Need::Full, {}, actionImportCheck, true},
        {"POST", "aktarimlar/uygula", Need::Full, {}, actionImportApply, true},
        {"POST", "aktarimlar/disa", Need::Full, {}, actionExport, true},
        {"POST", "aktarimlar/webhook", Need::Full, {}, actionWebhookRetry},
    };
    return r;
}

void securityHeaders(HttpResponse &res)
{
    // Scripts and styles come only from the console itself, forms post only to it, and no other
    // site may frame its pages.
    res.setHeader("Content-Security-Policy",
                  "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
                  "img-src 'self'; form-action 'self'; frame-src 'self'; frame-ancestors 'none'; "
                  "base-uri 'none'");
    res.setHeader("X-Content-Type-Options", "nosniff");
    res.setHeader("X-Frame-Options", "DENY");
    res.setHeader("Referrer-Policy", "no-referrer");
    // No page is cached; the static files set their own caching in handle.
    res.setHeader("Cache-Control", "no-store");
}

void signIn(Exchange &x)
{
    // The sign-in form's csrf must match the cookie signInPage set; otherwise the form is shown
    // again with 403 and no password is checked.
    const std::string expected = console::cookie(x.req, kSignInCookie);
    if (!sameToken(x.form.value(QStringLiteral("csrf")).toStdString(), expected)) {
        signInPage(x, QStringLiteral("Form süresi dolmuş; yeniden deneyin."));
        x.res.status = 403;
        return;
    }
    // Name and password are cut to 60 and 200 characters before the check.
    const QString name = x.form.value(QStringLiteral("ad")).trimmed().left(60);
    const QString password = x.form.value(QStringLiteral("sifre")).left(200);
    const QString address = QString::fromStdString(x.req.remoteAddress);
    const QDateTime now = serverNow();
    const auto admin = signInAdministrator(x.db, name, password, address, now);
    if (!admin) {
        // A wrong name and a wrong password get the same message.
        signInPage(x, QStringLiteral("Yönetici adı ya da şifre hatalı."));
        return;
    }
    AdminSession session;
    const std::string token = openAdminSession(x.db, *admin, address, now, session);
    // The session is set before the audit so the record carries the administrator's name.
    x.session = session;
    x.db.transaction(
        [&] { x.audit(0, QStringLiteral("giriş"), QStringLiteral("adres ") + address); });
    // The session cookie has no Max-Age, so it ends with the browser session; the sign-in cookie
    // is deleted.
    x.cookie(kSessionCookie, token);
    x.cookie(kSignInCookie, "", 0);
    x.redirect(QString());
}

} // namespace

AdminConsole::AdminConsole(ConsoleOptions options)
    : m_options(options)
{
}

void AdminConsole::handle(const HttpRequest &request, HttpResponse &response, Database &db) const
{
    Exchange x(request, response, db, m_options);
    securityHeaders(response);
    // HEAD is handled as GET.
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    if (!get && !post) {
        x.plain(405, QStringLiteral("Yöntem desteklenmiyor"));
        return;
    }
    // Only the console's stylesheet and script are served from "statik/", with one hour of caching
    // instead of no-store.
    if (get && x.path.startsWith(QLatin1String("statik/"))) {
        const bool css = x.path == QLatin1String("statik/konsol.css");
        const bool js = x.path == QLatin1String("statik/konsol.js");
        if (!css && !js) {
            x.plain(404, QStringLiteral("Bulunamadı"));
            return;
        }
        response.status = 200;
        response.contentType = css ? "text/css; charset=utf-8" : "text/javascript; charset=utf-8";
        response.setHeader("Cache-Control", "max-age=3600");
        response.body = css ? kStyleSheet : kScript;
        return;
    }
    if (post) {
        // The form is read before any check, since the csrf field is in it.
        const auto form = Fields::ofBody(request);
        if (!form) {
            x.plain(400, QStringLiteral("Form okunamadı"));
            return;
        }
        x.form = *form;
    }
    const std::string token = console::cookie(request, kSessionCookie);
    // An empty cookie skips the lookup; an invalid or expired one leaves the session empty.
    if (!token.empty())
        x.session = adminSessionOf(db, token, serverNow());

    // The sign-in page needs no session; a signed-in GET goes to the overview.
    if (x.path == QLatin1String("giris")) {
        if (post)
            signIn(x);
        else if (x.session)
            x.redirect(QString());
        else
            signInPage(x);
        return;
    }
    if (x.path == QLatin1String("cikis") && post) {
        // Only a post with the session's form token ends the session, with its audit in one
        // transaction; the cookie is deleted and the browser sent to sign in either way.
        if (x.session &&
            sameToken(x.form.value(QStringLiteral("csrf")).toStdString(), x.session->formToken)) {
            db.transaction([&] {
                x.audit(0, QStringLiteral("çıkış"), QString());
                endAdminSession(db, token);
            });
        }
        x.cookie(kSessionCookie, "", 0);
        x.redirect(QStringLiteral("giris"));
        return;
    }

    const Route *route = nullptr;
    for (const Route &r : routes())
        if (x.path == QLatin1String(r.path) && (post ? r.action != nullptr : r.page != nullptr))
            route = &r;
    // An address with no route redirects visitors without a session to sign in and shows others a
    // 404 page.
    if (!route) {
        if (!x.session) {
            x.redirect(QStringLiteral("giris"));
            return;
        }
        response.status = 404;
        response.contentType = "text/html; charset=utf-8";
        response.body =
            x.page(QStringLiteral("Bulunamadı"), QStringLiteral("<p>Bu adreste bir sayfa yok.</p>"))
                .toStdString();
        return;
    }
    // Without a session a GET is redirected to sign in, and a post is refused with 401.
    if (!x.session) {
        if (get)
            x.redirect(QStringLiteral("giris"));
        else
            x.plain(401, QStringLiteral("Oturum yok ya da süresi doldu; yeniden giriş yapın."));
        return;
    }
    // A content administrator is refused Full routes with 403.
    if (route->need == Need::Full && !x.full()) {
        x.refusePage(403, QStringLiteral("Bu sayfa için yetkiniz yok (rol: %1).")
                              .arg(roleName(x.session->administrator.role)));
        return;
    }
    if (get) {
        route->page(x);
        // The notice of the last change is shown once.
        if (!console::cookie(request, kNoticeCookie).empty())
            x.cookie(kNoticeCookie, "", 0);
        return;
    }
    // Every post must carry the session's form token; otherwise nothing runs and the answer is
    // 403.
    if (!sameToken(x.form.value(QStringLiteral("csrf")).toStdString(), x.session->formToken)) {
        x.refusePage(403, QStringLiteral("Form anahtarı geçersiz; sayfayı yenileyip yeniden "
                                         "deneyin. Hiçbir şey değiştirilmedi."));
        return;
    }
    // The route's first path segment is where a refusal goes back: "kullanicilar/sifre" goes back
    // to "kullanicilar".
    const QString back = QString::fromLatin1(route->path).section(QLatin1Char('/'), 0, 0);
    try {
        QString to;
        // Routes marked ownTransaction run their own transactions; every other action runs in one.
        if (route->ownTransaction)
            to = route->action(x);
        else
            db.transaction([&] { to = route->action(x); });
        if (!x.answered)
            x.redirect(to);
    } catch (const AdminError &e) {
        // A refusal shows its text as an error notice and redirects.
        x.notice(false, QString::fromUtf8(e.what()));
        // A refused "Uygula" goes back to its upload's report (a key of the upload's own form
        // only: it is written into the answer's Location).
        const QString upload = x.form.value(QStringLiteral("anahtar"));
        // A refused order-state change goes back to that order's page, and a refused apply with a
        // plain key to its upload's report; everything else goes back to its section.
        x.redirect(back == QLatin1String("siparis")
                       ? QStringLiteral("siparis?no=") + x.form.value(QStringLiteral("no"))
                   : back == QLatin1String("aktarimlar") && plainToken(upload)
                       ? QStringLiteral("aktarimlar?anahtar=") + upload
                       : back);
    }
}

} // namespace kervo::appserver
