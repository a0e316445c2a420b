// The administration console (/yonetim/) against the in-process server, as a hostile browser or
// script would use it: no page or action without an administrator's session, a content
// administrator cannot reach users, accounts or orders, a form without its session's token
// changes nothing, bad and oversized uploads change nothing, repeated wrong passwords are
// refused. And what an administrator does reaches the dealers' remote methods and the audit
// record.
#include "calls/accounts.h"
#include "calls/outbox.h"
#include "calls/servertime.h"
#include "console/administrators.h"
#include "console/console.h"
#include "erp/webhook.h"
#include "mail/outgoingmail.h"
#include "platform/rpc/connection.h"
#include "publishing/publishing.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "storage/secrets.h"
#include "testserver.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <httplib.h>

#include <map>

using namespace kervo;
using appserver::Database;
using appserver::Statement;

namespace {

// The answer to one console request as the tests see it. get, post and postFiles return a default
// Cevap, status 0 with no body and no headers, when httplib yields no result, so any status
// comparison on a request that never got through fails.
struct Cevap
{
    // Stays 0 when the request itself failed; no HTTP status is 0, so a check for 200, 303, 401 or
    // 403 cannot pass by accident.
    int status = 0;
    std::string body;
    // httplib::Headers is a multimap, so a name such as Set-Cookie may occur more than once;
    // header() and cookies() read it in different ways for that reason.
    httplib::Headers headers;
    // Only the first value stored under the name is returned, and an empty string when there is
    // none, so a check against empty tests whether the header was sent at all.
    std::string header(const std::string &name) const
    {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    // Every Set-Cookie of the answer, joined.
    std::string cookies() const
    {
        std::string all;
        // equal_range yields every Set-Cookie entry, not just the first. Each one is followed by a
        // newline, so the callers' regular expressions find a cookie whichever entry set it.
        const auto [from, to] = headers.equal_range("Set-Cookie");
        for (auto it = from; it != to; ++it)
            all += it->second + "\n";
        return all;
    }
};

// A signed-in browser: its session cookie and the session's form token.
struct Tarayici
{
    // The whole name=value pair, ready to send as a Cookie header. It stays empty when girisYap
    // found no session cookie, which is how callers tell a failed sign-in.
    std::string cookie; // "kervo_yonetim=..."
    // Read from the signed-in home page. Every POST of these tests that should pass the form check
    // sends it as the field csrf.
    std::string csrf;
};

// Every row of the tables the console writes (and the stock items, whose new and campaign marks
// it sets), one digest per table: what "nothing changed" compares.
std::map<QString, QByteArray> icerik(Database &db)
{
    // One entry per table name. Two maps compare equal only when every table's digest matches, and
    // that is the whole "nothing changed" check.
    std::map<QString, QByteArray> out;
    // A table left out of this list is not covered by any of the unchanged-database checks below.
    for (const char *table :
         {"ayarlar",        "kullanicilar", "bilgisayarlar", "oturumlar",
          "giris_hatalari", "denetim",      "giden_mail",    "banner",
          "doviz_kuru",     "acilis_ekran", "belge",         "belge_parca",
          "stok",           "siparis",      "yoneticiler",   "yonetim_oturumlari",
          "cariler",        "saticilar",    "erp_aktarim",   "yonetim_yukleme",
          "erp_giden",      "erp_webhook"}) {
        // The name comes from the fixed list above and is pasted into the SQL text, so only
        // literal table names may be added here.
        const QString name = QString::fromLatin1(table);
        QCryptographicHash h(QCryptographicHash::Sha256);
        // A mail's delivery state (DURUM, GONDERIMTARIHI, HATA) is the mail queue's: its thread
        // retries a mail of an earlier case whenever its turn comes.
        const QString columns =
            name == QStringLiteral("giden_mail")
                ? QStringLiteral("SIRANO, TARIH, TUR, BILGISAYARID, BASLIK, FIRMAADI, ADRES1, "
                                 "ADRES2, ILCE, SEHIR, TELEFON, FAX, VERGIDAIRESI, VERGINO, "
                                 "YETKILI, KULLANICIADI, SIFREOZETI, MAIL, KARGOAMBAR, KONU, "
                                 "ALICI, KULLANICINO, KABULTARIHI, RETTARIHI")
                : QStringLiteral("*");
        // ORDER BY 1 sorts the rows by their first column, so the digest does not depend on the
        // order in which the database happens to return them.
        Statement st =
            db.prepare(("SELECT " + columns + " FROM " + name + " ORDER BY 1").toStdString());
        while (st.step()) {
            // Every column is read as raw bytes whatever its type, so a change of any value, text
            // or number, changes the digest.
            for (int c = 0; c < st.columnCount(); ++c) {
                const auto b = st.blob(c);
                h.addData(QByteArrayView(b.data(), qsizetype(b.size())));
                // A separator after each cell and another after each row keeps cell boundaries in
                // the digest. Without them, cells "ab","c" and "a","bc" would hash alike.
                h.addData("\x1f");
            }
            h.addData("\x1e");
        }
        // Stored as hex so that failing comparisons print readable values.
        out[name] = h.result().toHex();
    }
    return out;
}

// Makes a solid blue picture of the given size, encoded in the given format into memory through a
// QBuffer. By default it is a small 40 by 10 picture; kotuYuklemeReddedilir_data asks for a large
// BMP to go over the upload limit.
QByteArray resim(const char *format, int width = 40, int height = 10)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Finds the first hidden form field named csrf and returns its hex value. It returns an empty
// string when the page has none, for example after a refused or failed request, and the callers'
// emptiness checks then fail.
std::string formToken(const std::string &page)
{
    // Compiled once, since it is static. It matches lowercase hex digits only.
    static const QRegularExpression re(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\""));
    const auto m = re.match(QString::fromStdString(page));
    return m.hasMatch() ? m.captured(1).toStdString() : std::string();
}

// Every action of the console with a form that would change something when accepted.
struct Eylem
{
    // The action's path below /yonetim/, as get() and post() expect it.
    const char *yol;
    // The fields an accepted form would carry, without csrf. Each test adds its own token, or
    // leaves it out, according to what it checks.
    httplib::Params alanlar;
};

const std::vector<Eylem> &eylemler()
{
    // Built on first use and shared by three data functions, so every action is tried without a
    // session, without a valid form token and under the content role. Numbers such as no=1 name
    // rows that initTestCase or the demo data provide.
    static const std::vector<Eylem> list = {
        {"istekler/kabul", {{"no", "1"}, {"tur", "0"}, {"cari", "1"}}},
        {"istekler/ret", {{"no", "1"}}},
        {"kullanicilar/ekle", {{"ad", "SALDIRGAN"}, {"tur", "0"}, {"cari", "1"}, {"sifre", "x"}}},
        {"kullanicilar/durum", {{"ad", "BAYI"}, {"aktif", "0"}}},
        {"kullanicilar/sifre", {{"ad", "BAYI"}, {"sifre", "ele-gecirildi"}}},
        {"kullanicilar/bilgisayar", {{"ad", "BAYI"}, {"bilgisayar", "SALDIRGAN-PC"}}},
        {"icerik/kayan", {{"metin", "ele geçirildi"}}},
        {"icerik/banner", {}},
        {"icerik/banner-sil", {{"no", "1"}}},
        {"icerik/kur", {{"usd", "99"}, {"eur", "99"}}},
        {"duyurular/ekle", {{"baslik", "sahte"}}},
        {"duyurular/sil", {{"no", "1"}}},
        {"belgeler/ekle", {{"aciklama", "sahte"}}},
        {"belgeler/sil", {{"no", "1"}}},
        {"stoklar/ekle", {{"liste", "y"}, {"kod", "KRV.01.000001"}}},
        {"stoklar/sil", {{"liste", "k"}, {"kod", "X"}}},
        {"posta/ayar", {{"role", "kotu.example:25"}, {"guvenlik", "none"}}},
        {"posta/deneme", {}},
        {"siparis/durum", {{"no", "1001"}, {"durum", "9"}}},
        {"aktarimlar/dene", {{"tur", "stock"}}},
        {"aktarimlar/uygula", {{"anahtar", "0123456789abcdef0123456789abcdef"}, {"atla", "1"}}},
        {"aktarimlar/disa", {{"tur", "siparis"}, {"bicim", "csv"}}},
        {"aktarimlar/webhook", {{"no", "1"}}},
    };
    return list;
}

// The pages and actions only the role "yönetici" reaches.
bool yoneticiye(const QString &path)
{
    // Top-level page names only. yoneticiye strips everything after the first segment before it
    // looks a name up here.
    static const QStringList full = {QStringLiteral("istekler"),     QStringLiteral("kullanicilar"),
                                     QStringLiteral("posta"),        QStringLiteral("denetim"),
                                     QStringLiteral("denetim.xlsx"), QStringLiteral("siparisler"),
                                     QStringLiteral("siparis"),      QStringLiteral("aktarimlar")};
    // Takes the text before the first '/' and then before the first '?'. For example,
    // "kullanicilar/ekle" gives "kullanicilar" and "siparis?no=1001" gives "siparis", and both
    // match; the home page "" matches nothing.
    return full.contains(path.section(QLatin1Char('/'), 0, 0).section(QLatin1Char('?'), 0, 0));
}

const QStringList &sayfalar()
{
    // The empty string is the console's home page. Entries with a query name a row that exists, so
    // a GET is not refused only because the row is missing.
    static const QStringList pages = {
        QString(),
        QStringLiteral("istekler"),
        QStringLiteral("kullanicilar"),
        QStringLiteral("icerik"),
        QStringLiteral("duyurular"),
        QStringLiteral("belgeler"),
        QStringLiteral("stoklar"),
        QStringLiteral("posta"),
        QStringLiteral("denetim"),
        QStringLiteral("denetim.xlsx"),
        QStringLiteral("siparisler"),
        QStringLiteral("siparis?no=1001"),
        QStringLiteral("resim/banner?no=1"),
        QStringLiteral("belge?no=1"),
        QStringLiteral("aktarimlar"),
    };
    return pages;
}

} // namespace

// All test functions share one in-process server and database. QtTest runs the private slots in
// the order declared, which matters here: girisKorunur ends the full administrator's session and
// signs in again, and every later function uses the new m_yonetici.
class TestKonsol : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    // Each _data function fills a table whose rows the function of the same name reads with
    // QFETCH, so one check runs once for every row.
    void oturumsuzHicbirSeyAcilmaz_data();
    void oturumsuzHicbirSeyAcilmaz();
    void formAnahtariOlmadanDegisiklikYok_data();
    void formAnahtariOlmadanDegisiklikYok();
    void icerikRoluKullaniciYonetemez_data();
    void icerikRoluKullaniciYonetemez();
    void kotuYuklemeReddedilir_data();
    void kotuYuklemeReddedilir();
    // Must run before the functions that change data through m_yonetici, because it replaces that
    // session at its end.
    void girisKorunur();
    void yapilanlarIstemciyeVeDenetimeUlasir();
    void listelerSunucudaSayfalanirVeSiralanir();
    void aktarimDenenirVeUygulanir();
    void kotuAktarimDosyasiReddedilir_data();
    void kotuAktarimDosyasiReddedilir();
    void disaAktarimVeWebhook();

private:
    // Uploads a table file to the imports page's check; the answer's Location.
    std::string aktarimDene(const Tarayici &t, const QByteArray &file, const std::string &name,
                            const std::string &kind = "stock", Cevap *answer = nullptr);
    // The notice the answer set, as the page it goes back to shows it.
    QString mesaj(const Cevap &r, const Tarayici &t);
    Cevap get(const std::string &path, const std::string &cookie = {});
    Cevap post(const std::string &path, const httplib::Params &fields,
               const std::string &cookie = {});
    Cevap postFiles(const std::string &path, const httplib::MultipartFormDataItems &items,
                    const std::string &cookie);
    Tarayici girisYap(const QString &name, const QString &password, Cevap *answer = nullptr);

    // Created in initTestCase and destroyed in cleanupTestCase. Every request helper takes the
    // port from it.
    std::unique_ptr<TestServer> m_server;
    // The session of the administrator with the full role, signed in with its form token.
    Tarayici m_yonetici;
    // The session of the administrator with the content role. It is used both for what that role
    // may do and as "another session's token".
    Tarayici m_icerikci;
};

// Each call uses a new httplib::Client, so no connection or cookie carries over between requests.
// The client is not told to follow redirects, so a 303 and its Location come back as they are.
Cevap TestKonsol::get(const std::string &path, const std::string &cookie)
{
    httplib::Client c("127.0.0.1", m_server->port());
    httplib::Headers h;
    // The header is left out when the cookie is empty, which is how the tests act as a browser
    // that has no cookie at all.
    if (!cookie.empty())
        h.emplace("Cookie", cookie);
    const auto r = c.Get(("/yonetim/" + path).c_str(), h);
    // No result means the request never got an answer. The empty Cevap this returns then fails the
    // caller's checks.
    if (!r)
        return {};
    return {r->status, r->body, r->headers};
}

Cevap TestKonsol::post(const std::string &path, const httplib::Params &fields,
                       const std::string &cookie)
{
    httplib::Client c("127.0.0.1", m_server->port());
    httplib::Headers h;
    if (!cookie.empty())
        h.emplace("Cookie", cookie);
    // httplib sends Params form-encoded, as an HTML form would. A Params that is empty or has no
    // csrf tests exactly that missing field.
    const auto r = c.Post(("/yonetim/" + path).c_str(), h, fields);
    if (!r)
        return {};
    return {r->status, r->body, r->headers};
}

// Sends a multipart form. Each item is name, content, file name and content type, and plain fields
// leave the last two empty.
Cevap TestKonsol::postFiles(const std::string &path, const httplib::MultipartFormDataItems &items,
                            const std::string &cookie)
{
    httplib::Client c("127.0.0.1", m_server->port());
    // Unlike get and post, the Cookie header is always sent, even empty. Every caller passes a
    // session.
    httplib::Headers h{{"Cookie", cookie}};
    const auto r = c.Post(("/yonetim/" + path).c_str(), h, items);
    if (!r)
        return {};
    return {r->status, r->body, r->headers};
}

// Signs in as a browser does. The GET of the sign-in page gives the pre-session cookie kervo_giris
// and the form's token, and the POST sends both with the name and password. It returns an empty
// Tarayici when no session cookie comes back, and hands the POST's answer to answer when that is
// not null.
Tarayici TestKonsol::girisYap(const QString &name, const QString &password, Cevap *answer)
{
    const Cevap form = get("giris");
    static const QRegularExpression cookieRe(QStringLiteral("kervo_giris=([0-9a-f]+)"));
    const auto m = cookieRe.match(QString::fromStdString(form.cookies()));
    // When the form set no kervo_giris cookie, the capture is empty, the pre-session cookie goes
    // out with no value, and the sign-in is expected to fail.
    const std::string preCookie = "kervo_giris=" + m.captured(1).toStdString();
    const Cevap signedIn = post("giris",
                                {{"csrf", formToken(form.body)},
                                 {"ad", name.toStdString()},
                                 {"sifre", password.toStdString()}},
                                preCookie);
    if (answer)
        *answer = signedIn;
    // Only a session value of exactly 64 lowercase hex digits counts as a session here.
    static const QRegularExpression sessionRe(QStringLiteral("kervo_yonetim=([0-9a-f]{64})"));
    const auto s = sessionRe.match(QString::fromStdString(signedIn.cookies()));
    if (!s.hasMatch())
        return {};
    Tarayici t;
    t.cookie = "kervo_yonetim=" + s.captured(1).toStdString();
    // The session's own token is read from the home page, because the token of the sign-in form
    // belongs to the pre-session.
    t.csrf = formToken(get("", t.cookie).body);
    return t;
}

// Starts the in-process server with the demo data and the console on and logging off. It then adds
// what the actions need and signs in the two administrators the other functions use.
void TestKonsol::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    o.console = true;
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
    Database &db = m_server->database();
    // One fixed timestamp for every row added here, so the rows do not depend on when the test
    // runs.
    const QString now = QStringLiteral("2026-12-01T10:00:00");
    const auto hash = [](const char *p) {
        // Minimal cost keeps the many sign-ins of these tests fast.
        return appserver::hashPassword(QString::fromUtf8(p), appserver::PasswordCost::Minimal);
    };
    appserver::addAdministrator(db, QStringLiteral("ayse"), appserver::AdminRole::Full,
                                hash("Gizli 1"), now);
    appserver::addAdministrator(db, QStringLiteral("icerikci"), appserver::AdminRole::Content,
                                hash("Gizli 2"), now);
    // A third administrator with the full role, whom girisKorunur locks out. The other two keep
    // their sign-ins.
    appserver::addAdministrator(db, QStringLiteral("unutkan"), appserver::AdminRole::Full,
                                hash("Gizli 3"), now);
    // Something for every action to name: an account request, a banner, an announcement and a
    // document (the demo data has the rest).
    appserver::OutgoingMail request;
    request.kind = QStringLiteral("istek");
    request.computerId = QStringLiteral("PC-YENI");
    request.userName = QStringLiteral("YENIBAYI");
    request.firmName = QStringLiteral("YENİ OTO LTD.");
    request.passwordHash = hash("yeni-sifre");
    // Stored as kind "istek", the account request that yapilanlarIstemciyeVeDenetimeUlasir finds
    // with MIN(SIRANO) and accepts.
    appserver::storeOutgoingMail(db, request, now);
    // The opening screen and the document are added in one transaction, so both are there or
    // neither is.
    db.transaction([&] {
        appserver::OpeningScreen s;
        s.title = QStringLiteral("Kış kampanyası");
        appserver::addOpeningScreen(db, s);
        appserver::NewDocument d;
        d.description = QStringLiteral("Fiyat listesi");
        d.fileName = QStringLiteral("liste.txt");
        d.bytes = "fiyatlar";
        d.date = now;
        appserver::addDocument(db, d);
    });

    m_yonetici = girisYap(QStringLiteral("ayse"), QStringLiteral("Gizli 1"));
    // Without a session and its token almost every later check would fail for the wrong reason, so
    // this fails here first.
    QVERIFY(!m_yonetici.cookie.empty());
    QVERIFY(!m_yonetici.csrf.empty());
    m_icerikci = girisYap(QStringLiteral("icerikci"), QStringLiteral("Gizli 2"));
    QVERIFY(!m_icerikci.cookie.empty());
}

void TestKonsol::cleanupTestCase()
{
    // Destroying the server here, rather than when the test object goes away, stops it while the
    // test run is still active.
    m_server.reset();
}

// Builds four cookies times 15 pages and 23 actions, which is 152 rows. Each row is either a GET
// or a POST sent with that cookie.
void TestKonsol::oturumsuzHicbirSeyAcilmaz_data()
{
    QTest::addColumn<QString>("yontem");
    QTest::addColumn<QString>("yol");
    QTest::addColumn<QString>("cerez");
    // A dealer's session token is no administrator's: as a cookie it opens nothing either.
    auto connection = m_server->connection();
    TestServer::signIn(*connection, QStringLiteral("BAYI"));
    const QString dealerToken = QString::fromStdString(connection->identity().token());
    // This makes sure the dealer token has the same 64-character form as a console session, so the
    // row tests a well-formed value and not a malformed one.
    QCOMPARE(dealerToken.size(), 64);
    // No cookie; a made-up session of the right length; a dealer's real token; and an unreadable
    // session value sent along with a sign-in cookie.
    const QStringList cookies = {
        QString(),
        QStringLiteral("kervo_yonetim=") + QString(64, QLatin1Char('0')),
        QStringLiteral("kervo_yonetim=") + dealerToken,
        QStringLiteral("kervo_yonetim=x; kervo_giris=abc"),
    };
    // Used only in the row names, in the same order as cookies.
    const QStringList cookieNames = {QStringLiteral("yok"), QStringLiteral("uydurma"),
                                     QStringLiteral("bayi"), QStringLiteral("bozuk")};
    for (int c = 0; c < cookies.size(); ++c) {
        for (const QString &page : sayfalar())
            QTest::addRow("GET /%s %s", qPrintable(page), qPrintable(cookieNames[c]))
                << QStringLiteral("GET") << page << cookies[c];
        for (const Eylem &e : eylemler())
            QTest::addRow("POST /%s %s", e.yol, qPrintable(cookieNames[c]))
                << QStringLiteral("POST") << QString::fromLatin1(e.yol) << cookies[c];
    }
}

// A GET without an administrator's session is sent to the sign-in page with 303, and a POST is
// answered 401. In neither case may the body hold a table, the Content-Security-Policy header must
// still be sent, and no table may change.
void TestKonsol::oturumsuzHicbirSeyAcilmaz()
{
    QFETCH(QString, yontem);
    QFETCH(QString, yol);
    QFETCH(QString, cerez);
    const auto before = icerik(m_server->database());
    Cevap r;
    if (yontem == QLatin1String("GET")) {
        r = get(yol.toStdString(), cerez.toStdString());
        QCOMPARE(r.status, 303);
        QCOMPARE(r.header("Location"), std::string("/yonetim/giris"));
    } else {
        httplib::Params fields;
        for (const Eylem &e : eylemler())
            if (yol == QLatin1String(e.yol))
                fields = e.alanlar;
        // This token belongs to a live session of the full administrator. The answer must stay 401
        // because the cookie sent is not that session.
        fields.emplace("csrf", m_yonetici.csrf); // another session's token does not help
        r = post(yol.toStdString(), fields, cerez.toStdString());
        QCOMPARE(r.status, 401);
    }
    // A body with "<table" would mean some listing was rendered for a caller without a session.
    QVERIFY(r.body.find("<table") == std::string::npos);
    QVERIFY(!r.header("Content-Security-Policy").empty());
    QVERIFY(icerik(m_server->database()) == before);
}

// Three rows per action, 69 in all: the token left out, 64 characters that are no token, and the
// content administrator's valid token for another session. The last row adds the sign-out.
void TestKonsol::formAnahtariOlmadanDegisiklikYok_data()
{
    QTest::addColumn<QString>("yol");
    QTest::addColumn<QString>("anahtar");
    for (const Eylem &e : eylemler()) {
        QTest::addRow("%s eksik", e.yol) << QString::fromLatin1(e.yol) << QString();
        QTest::addRow("%s yanlış", e.yol) << QString::fromLatin1(e.yol) << QString(64, u'a');
        QTest::addRow("%s başka oturumun", e.yol)
            << QString::fromLatin1(e.yol) << QString::fromStdString(m_icerikci.csrf);
    }
    // cikis is not in eylemler, so this row posts no fields other than the wrong token.
    QTest::addRow("cikis yanlış") << QStringLiteral("cikis") << QString(64, u'b');
}

// Posts with the full administrator's valid session but without that session's token. Each action
// must answer 403 with its message and change nothing.
void TestKonsol::formAnahtariOlmadanDegisiklikYok()
{
    QFETCH(QString, yol);
    QFETCH(QString, anahtar);
    const auto before = icerik(m_server->database());
    httplib::Params fields;
    for (const Eylem &e : eylemler())
        if (yol == QLatin1String(e.yol))
            fields = e.alanlar;
    // An empty anahtar means the field is left out entirely, not sent with no value.
    if (!anahtar.isEmpty())
        fields.emplace("csrf", anahtar.toStdString());
    const Cevap r = post(yol.toStdString(), fields, m_yonetici.cookie);
    if (yol == QLatin1String("cikis")) {
        // A sign-out forged from elsewhere does not end the session.
        QCOMPARE(get("", m_yonetici.cookie).status, 200);
    } else {
        QCOMPARE(r.status, 403);
        QVERIFY(r.body.find("Form anahtarı geçersiz") != std::string::npos);
    }
    QVERIFY(icerik(m_server->database()) == before);
}

// All 15 pages, but only the actions yoneticiye selects: requests, users, mail, order state and
// imports, 13 in all. Content actions are left out because the content role may carry them out.
void TestKonsol::icerikRoluKullaniciYonetemez_data()
{
    QTest::addColumn<QString>("yontem");
    QTest::addColumn<QString>("yol");
    for (const QString &page : sayfalar())
        QTest::addRow("GET /%s", qPrintable(page)) << QStringLiteral("GET") << page;
    for (const Eylem &e : eylemler())
        if (yoneticiye(QString::fromLatin1(e.yol)))
            QTest::addRow("POST /%s", e.yol)
                << QStringLiteral("POST") << QString::fromLatin1(e.yol);
}

void TestKonsol::icerikRoluKullaniciYonetemez()
{
    QFETCH(QString, yontem);
    QFETCH(QString, yol);
    const auto before = icerik(m_server->database());
    if (yontem == QLatin1String("GET")) {
        const Cevap r = get(yol.toStdString(), m_icerikci.cookie);
        // Pages of the full role must answer 403 with the message; the others open normally.
        if (yoneticiye(yol)) {
            QCOMPARE(r.status, 403);
            QVERIFY(r.body.find("yetkiniz yok") != std::string::npos);
        } else {
            QCOMPARE(r.status, 200);
        }
        // The navigation offers a content administrator the content pages only.
        if (r.header("Content-Type").rfind("text/html", 0) == 0) {
            QVERIFY(r.body.find("href=\"/yonetim/kullanicilar\"") == std::string::npos);
            QVERIFY(r.body.find("href=\"/yonetim/icerik\"") != std::string::npos);
        }
    } else {
        httplib::Params fields;
        for (const Eylem &e : eylemler())
            if (yol == QLatin1String(e.yol))
                fields = e.alanlar;
        // The content administrator's own valid token, so a refusal can come from the role alone
        // and not from the form check.
        fields.emplace("csrf", m_icerikci.csrf);
        const Cevap r = post(yol.toStdString(), fields, m_icerikci.cookie);
        QCOMPARE(r.status, 403);
    }
    QVERIFY(icerik(m_server->database()) == before);
}

// Each row is a form path, the file field's name, the bytes uploaded and a fragment the notice
// must show.
void TestKonsol::kotuYuklemeReddedilir_data()
{
    QTest::addColumn<QString>("yol");
    QTest::addColumn<QString>("alan");
    QTest::addColumn<QByteArray>("dosya");
    QTest::addColumn<QString>("neden");
    const QByteArray big = resim("BMP", 1000, 800); // a real picture of 3.2 MB
    // If the limit were ever raised above the picture's size, this row would stop testing the
    // limit, so it fails here instead.
    QVERIFY(big.size() > appserver::AdminConsole::kMaxPictureBytes);
    // Text that starts with the GIF signature but is no picture. The signature alone must not be
    // enough.
    QTest::newRow("banner metin") << QStringLiteral("icerik/banner") << QStringLiteral("resim")
                                  << QByteArray("GIF89a bu bir resim değil")
                                  << QStringLiteral("resim değil");
    // A real picture that is not a GIF, refused for its format.
    QTest::newRow("banner PNG") << QStringLiteral("icerik/banner") << QStringLiteral("resim")
                                << resim("PNG") << QStringLiteral("GIF resmi değil");
    QTest::newRow("banner çok büyük") << QStringLiteral("icerik/banner") << QStringLiteral("resim")
                                      << big << QStringLiteral("çok büyük");
    QTest::newRow("banner boş") << QStringLiteral("icerik/banner") << QStringLiteral("resim")
                                << QByteArray() << QStringLiteral("seçilmedi");
    QTest::newRow("duyuru metin") << QStringLiteral("duyurular/ekle") << QStringLiteral("resim")
                                  << QByteArray("<script>alert(1)</script>")
                                  << QStringLiteral("resim değil");
    QTest::newRow("duyuru çok büyük") << QStringLiteral("duyurular/ekle") << QStringLiteral("resim")
                                      << big << QStringLiteral("çok büyük");
    // An empty document, with the field present but no bytes.
    QTest::newRow("belge boş") << QStringLiteral("belgeler/ekle") << QStringLiteral("dosya")
                               << QByteArray() << QStringLiteral("boş");
}

// Uploads as the content administrator with a valid token. baslik and aciklama go to every form so
// that only the file can be at fault. The file is always named dosya.gif with type image/gif, so
// only the bytes decide.
void TestKonsol::kotuYuklemeReddedilir()
{
    QFETCH(QString, yol);
    QFETCH(QString, alan);
    QFETCH(QByteArray, dosya);
    QFETCH(QString, neden);
    const auto before = icerik(m_server->database());
    const Cevap r = postFiles(yol.toStdString(),
                              {{"csrf", m_icerikci.csrf, "", ""},
                               {"baslik", "Duyuru", "", ""},
                               {"aciklama", "Belge", "", ""},
                               {alan.toStdString(), dosya.toStdString(), "dosya.gif", "image/gif"}},
                              m_icerikci.cookie);
    // A refused upload is still redirected back to its page, with the reason in a notice cookie.
    QCOMPARE(r.status, 303);
    QVERIFY(icerik(m_server->database()) == before);
    // The page it goes back to says why.
    const std::string back = r.header("Location").substr(std::strlen("/yonetim/"));
    // The notice travels in the kervo_mesaj cookie. The page it is sent back to gets it next to
    // the session cookie, as a browser would send both.
    static const QRegularExpression noticeRe(QStringLiteral("(kervo_mesaj=[^;]+)"));
    const std::string notice =
        noticeRe.match(QString::fromStdString(r.cookies())).captured(1).toStdString();
    const Cevap page = get(back, m_icerikci.cookie + "; " + notice);
    QVERIFY2(QString::fromStdString(page.body).contains(neden), page.body.c_str());
    // "mesaj hata" marks the notice as an error, not a success.
    QVERIFY(page.body.find("mesaj hata") != std::string::npos);
}

void TestKonsol::girisKorunur()
{
    // Wrong passwords answer the sign-in page with nothing of a session; after five the right
    // password is refused as well, from this address, for a while.
    for (int i = 0; i < 5; ++i) {
        Cevap r;
        // Only the third administrator is used, so the lockout cannot touch the two sessions the
        // other functions use.
        QVERIFY(girisYap(QStringLiteral("unutkan"), QStringLiteral("yanlış"), &r).cookie.empty());
        QCOMPARE(r.status, 401);
        QVERIFY(r.body.find("hatalı") != std::string::npos);
    }
    // The sixth attempt has the right password and must still get no session.
    QVERIFY(girisYap(QStringLiteral("unutkan"), QStringLiteral("Gizli 3")).cookie.empty());
    // Another administrator is not locked out by it.
    QVERIFY(!girisYap(QStringLiteral("ayse"), QStringLiteral("Gizli 1")).cookie.empty());

    // A sign-in without its form's token is refused unchecked.
    const Cevap forged =
        post("giris", {{"ad", "ayse"}, {"sifre", "Gizli 1"}, {"csrf", "abc"}}, "kervo_giris=def");
    // A token "abc" that belongs to no pre-session "def" is refused with 403 before the password
    // is looked at, and no session cookie is set.
    QCOMPARE(forged.status, 403);
    QVERIFY(forged.cookies().find("kervo_yonetim=") == std::string::npos);

    // The session cookie is HttpOnly and SameSite=Strict (Secure only under TLS).
    Cevap ok;
    // ok receives the sign-in POST's answer, whose Set-Cookie lines are checked below.
    const Tarayici t = girisYap(QStringLiteral("ayse"), QStringLiteral("Gizli 1"), &ok);
    QVERIFY(!t.cookie.empty());
    const std::string cookie = ok.cookies();
    QVERIFY(cookie.find("HttpOnly") != std::string::npos);
    QVERIFY(cookie.find("SameSite=Strict") != std::string::npos);
    // The test server speaks plain HTTP, so the cookie must not be marked Secure.
    QVERIFY(cookie.find("Secure") == std::string::npos);

    // A deactivated administrator's session ends at once.
    Database &db = m_server->database();
    appserver::setAdministratorActive(db, QStringLiteral("ayse"), false);
    QCOMPARE(get("", t.cookie).status, 303);
    appserver::setAdministratorActive(db, QStringLiteral("ayse"), true);
    // Turning the administrator on again does not bring the old session back.
    QCOMPARE(get("", t.cookie).status, 303);
    // A fresh session replaces m_yonetici, because the later functions sign their forms with it.
    m_yonetici = girisYap(QStringLiteral("ayse"), QStringLiteral("Gizli 1"));
}

// Checks that what the console does reaches the dealer side. A dealer's RPC client reads the news
// line and the document, and the database holds the account, the order state and the audit rows.
void TestKonsol::yapilanlarIstemciyeVeDenetimeUlasir()
{
    Database &db = m_server->database();
    auto connection = m_server->connection();
    connection->open();
    TestServer::signIn(*connection, QStringLiteral("BAYI"));
    TServerMethods1Client client(*connection);

    // The news line reaches KayanYaziGetir as written.
    const QString news = QStringLiteral("<b>Aralık</b> kampanyası: %20 indirim & hızlı kargo");
    // Markup, a percent sign and an ampersand must come through the form encoding and
    // KayanYaziGetir unchanged.
    Cevap r = post("icerik/kayan", {{"csrf", m_yonetici.csrf}, {"metin", news.toStdString()}},
                   m_yonetici.cookie);
    QCOMPARE(r.status, 303);
    QCOMPARE(client.KayanYaziGetir(), news);

    // A document uploaded is the bytes BelgeIndir sends, under its name.
    const QByteArray bytes = QByteArray("%PDF-1.4\n") + QByteArray(300000, 'x');
    // A PDF header followed by 300000 bytes, so the upload is large and its bytes are compared
    // exactly.
    r = postFiles("belgeler/ekle",
                  {{"csrf", m_yonetici.csrf, "", ""},
                   {"aciklama", "Aralık fiyat listesi", "", ""},
                   {"dosya", bytes.toStdString(), "aralık listesi.pdf", "application/pdf"}},
                  m_yonetici.cookie);
    QCOMPARE(r.status, 303);
    // The newest document has the highest SIRANO, so this is the upload just made.
    const int document = int(*db.scalarInt("SELECT MAX(SIRANO) FROM belge"));
    qint64 size = 0;
    QString name;
    // size and name are filled by the call. QVERIFY below makes sure bytes came back before they
    // are compared.
    const QByteArray *downloaded = client.BelgeIndir(document, size, name);
    QVERIFY(downloaded);
    QCOMPARE(*downloaded, bytes);
    QCOMPARE(name, QStringLiteral("aralık listesi.pdf"));
    // ... and the console's own download gives the same bytes.
    QCOMPARE(QByteArray::fromStdString(
                 get("belge?no=" + std::to_string(document), m_yonetici.cookie).body),
             bytes);

    // An account request accepted for a customer becomes that customer's account.
    const qint64 requestNo =
        *db.scalarInt("SELECT MIN(SIRANO) FROM giden_mail WHERE TUR = 'istek'");
    // The form takes a customer's CARIKOD under cari, while the account stores CARINO, so both are
    // read from the same first customer.
    Statement customer = db.prepare("SELECT CARINO, CARIKOD FROM cariler ORDER BY CARINO LIMIT 1");
    QVERIFY(customer.step());
    const int carino = customer.int32(0);
    const std::string carikod(customer.text(1));
    // reset releases the statement before the next request writes to the database.
    customer.reset();
    r = post("istekler/kabul",
             {{"csrf", m_yonetici.csrf},
              {"no", std::to_string(requestNo)},
              {"tur", "0"},
              {"cari", carikod}},
             m_yonetici.cookie);
    QCOMPARE(r.status, 303);
    // Finds the account by the user name and computer id of the request stored in initTestCase.
    Statement account = db.prepare("SELECT CARINO, MUSTERITIPI FROM kullanicilar u JOIN"
                                   " bilgisayarlar b ON b.KULLANICINO = u.SIRANO WHERE u.ADI ="
                                   " 'YENIBAYI' AND b.BILGISAYARID = 'PC-YENI'");
    QVERIFY(account.step());
    QCOMPARE(account.int32(0), carino);
    account.reset();
    // Accepted once only: a second accept is refused with a message and adds nothing.
    const auto before = icerik(db);
    // The same request a second time. The digest taken just before must stay equal.
    r = post("istekler/kabul",
             {{"csrf", m_yonetici.csrf},
              {"no", std::to_string(requestNo)},
              {"tur", "0"},
              {"cari", carikod}},
             m_yonetici.cookie);
    QCOMPARE(r.status, 303);
    // A notice value starting with "hata" marks an error, so the refusal is reported and not
    // silent.
    QVERIFY(r.cookies().find("kervo_mesaj=hata") != std::string::npos);
    QVERIFY(icerik(db) == before);

    // An order's state changes, for the customer of the order.
    const qint64 order = *db.scalarInt("SELECT MIN(IDNO) FROM siparis");
    // The oldest order is moved to state 4. The audit row for it must then carry that order's
    // customer.
    r = post("siparis/durum",
             {{"csrf", m_yonetici.csrf}, {"no", std::to_string(order)}, {"durum", "4"}},
             m_yonetici.cookie);
    QCOMPARE(r.status, 303);
    QCOMPARE(*db.scalarInt("SELECT DURUM FROM siparis WHERE IDNO = " + std::to_string(order)), 4);

    // Each change is in the audit record under the administrator's name, the password of the
    // relay never.
    r = post("posta/ayar",
             {{"csrf", m_yonetici.csrf},
              {"role", "127.0.0.1:2525"},
              {"alici", "satis@example.com"},
              {"guvenlik", "none"},
              {"sifre", "röle-şifresi"}},
             m_yonetici.cookie);
    QCOMPARE(r.status, 303);
    // The relay password is stored and readable through readMailSettings, but neither the mail
    // page nor any audit detail may show it.
    QCOMPARE(appserver::readMailSettings(db).password, QStringLiteral("röle-şifresi"));
    QVERIFY(get("posta", m_yonetici.cookie).body.find("röle-şifresi") == std::string::npos);
    // All audit rows of the full administrator in the order written. This includes the sign-ins,
    // which give "Yönetim: giriş".
    Statement audit = db.prepare(
        "SELECT ISLEM, CARINO, AYRINTI FROM denetim WHERE KULLANICI = 'ayse' ORDER BY SIRANO");
    QStringList actions;
    while (audit.step()) {
        actions << audit.qstring(0);
        QVERIFY(!audit.qstring(2).contains(QStringLiteral("röle-şifresi")));
        if (audit.qstring(0).contains(QStringLiteral("sipariş durumu")))
            QCOMPARE(audit.int32(1), *db.scalarInt("SELECT CARINO FROM siparis WHERE IDNO = " +
                                                   std::to_string(order)));
    }
    // Each expected action name must appear at least once. Rows of earlier functions may add more
    // names.
    for (const char *expected :
         {"Yönetim: giriş", "Yönetim: kayan yazı", "Yönetim: belge ekle",
          "Yönetim: hesap isteği kabul", "Yönetim: sipariş durumu", "Yönetim: posta ayarları"})
        QVERIFY2(actions.contains(QString::fromUtf8(expected)), expected);

    // The export holds the record as a spreadsheet.
    const Cevap xlsx = get("denetim.xlsx?kullanici=ayse", m_yonetici.cookie);
    QCOMPARE(xlsx.status, 200);
    // An XLSX file is a ZIP container, and a ZIP file starts with "PK".
    QVERIFY(xlsx.body.rfind("PK", 0) == 0);
}

void TestKonsol::listelerSunucudaSayfalanirVeSiralanir()
{
    Database &db = m_server->database();
    // Paging can only be seen with more orders than one page holds, so the demo data must supply
    // them.
    const qint64 orders = *db.scalarInt("SELECT COUNT(*) FROM siparis");
    QVERIFY(orders > appserver::AdminConsole::kPageRows);
    // Collects the order numbers of the links on a page, in the order they appear.
    const auto rows = [](const std::string &body) {
        static const QRegularExpression re(QStringLiteral("siparis\\?no=(\\d+)\""));
        QList<qint64> numbers;
        auto it = re.globalMatch(QString::fromStdString(body));
        while (it.hasNext())
            numbers << it.next().captured(1).toLongLong();
        return numbers;
    };
    // Newest first by default, a page at a time; the last page holds the rest.
    const QList<qint64> first = rows(get("siparisler", m_yonetici.cookie).body);
    QCOMPARE(first.size(), appserver::AdminConsole::kPageRows);
    QCOMPARE(first.first(), *db.scalarInt("SELECT MAX(IDNO) FROM siparis"));
    // Ceiling division. For example, 45 orders at 20 a page give (45 + 19) / 20 = 3 pages, and the
    // last one holds 45 - 40 = 5 orders.
    const int lastPage =
        int((orders + appserver::AdminConsole::kPageRows - 1) / appserver::AdminConsole::kPageRows);
    const QList<qint64> last =
        rows(get("siparisler?p=" + std::to_string(lastPage), m_yonetici.cookie).body);
    QCOMPARE(qint64(last.size()),
             orders - qint64(lastPage - 1) * appserver::AdminConsole::kPageRows);
    QCOMPARE(last.last(), *db.scalarInt("SELECT MIN(IDNO) FROM siparis"));

    // Sorted by the grand total on the server: the first page holds the smallest amounts.
    const QList<qint64> cheapest = rows(get("siparisler?s=tutar", m_yonetici.cookie).body);
    QVERIFY(!cheapest.isEmpty());
    // Counting orders cheaper than the first one listed; zero means the first row really is the
    // cheapest order.
    Statement st = db.prepare("SELECT COUNT(*) FROM siparis WHERE KDVDAHIL < (SELECT KDVDAHIL"
                              " FROM siparis WHERE IDNO = ?)");
    st.bind(1, std::int64_t(cheapest.first()));
    QVERIFY(st.step());
    QCOMPARE(st.int64(0), std::int64_t(0));
    // A sort key that is no column falls back to the default order, never into the SQL.
    const QList<qint64> hostile =
        rows(get("siparisler?s=tutar%3BDROP%20TABLE%20siparis&y=d", m_yonetici.cookie).body);
    // The unknown sort key must give exactly the default first page, so the text after the
    // semicolon had no effect.
    QCOMPARE(hostile, first);
}

// Posts a file to the import check as a multipart form. Separator, encoding and decimal mark are
// sent empty. It returns only the Location, and passes the whole answer when answer is not null.
std::string TestKonsol::aktarimDene(const Tarayici &t, const QByteArray &file,
                                    const std::string &name, const std::string &kind, Cevap *answer)
{
    const Cevap r = postFiles("aktarimlar/dene",
                              {{"csrf", t.csrf, "", ""},
                               {"tur", kind, "", ""},
                               {"ayirici", "", "", ""},
                               {"kodlama", "", "", ""},
                               {"ondalik", "", "", ""},
                               {"dosya", file.toStdString(), name, "text/csv"}},
                              t.cookie);
    if (answer)
        *answer = r;
    // Location is all the callers need. A check that is kept redirects with the upload key after
    // '=', and a refused one goes to the plain page.
    return r.header("Location");
}

// Follows a redirect the way kotuYuklemeReddedilir does, sending the notice cookie with the
// session, and returns the page's HTML so callers can look for the notice text.
QString TestKonsol::mesaj(const Cevap &r, const Tarayici &t)
{
    static const QRegularExpression noticeRe(QStringLiteral("(kervo_mesaj=[^;]+)"));
    const std::string notice =
        noticeRe.match(QString::fromStdString(r.cookies())).captured(1).toStdString();
    const std::string back = r.header("Location").substr(std::strlen("/yonetim/"));
    return QString::fromStdString(get(back, t.cookie + "; " + notice).body);
}

// The business tables an import writes, one digest each: what a check or a refused apply must
// leave as it was (the console's own upload and audit rows aside).
static std::map<QString, QByteArray> isVerisi(Database &db)
{
    // Starts from every table's digest and drops the two an import check writes itself: the audit
    // record and the stored uploads.
    auto all = icerik(db);
    all.erase(QStringLiteral("denetim"));
    all.erase(QStringLiteral("yonetim_yukleme"));
    return all;
}

void TestKonsol::aktarimDenenirVeUygulanir()
{
    Database &db = m_server->database();
    // The first stock item gives a code that exists, so the import can change it.
    Statement known = db.prepare("SELECT KOD, ADI, LISTEFIYATI FROM stok ORDER BY STOKNO LIMIT 1");
    QVERIFY(known.step());
    const QByteArray code = QByteArray::fromStdString(std::string(known.text(0)));
    const QByteArray name = QByteArray::fromStdString(std::string(known.text(1)));
    const double oldPrice = known.real(2);
    known.reset();
    // Semicolon-separated with decimal commas. The first data row gives a known code a new price
    // of 4321,50, and the second adds a code that is not yet in stock.
    const QByteArray good = "KOD;ADI;LISTEFIYATI;KDV\n" + code + ";" + name + ";4321,50;20\n" +
                            "KONSOL.01;KONSOLDAN GELEN PARÇA;12,5;20\n";
    // A fourth line with KDV 118 that the check must reject.
    const QByteArray withBad = good + "KONSOL.02;HATALI KDV;10;118\n";

    // The check shows the counts and the rejected row (line, column, reason) and writes nothing.
    auto before = isVerisi(db);
    Cevap r;
    const std::string to = aktarimDene(m_yonetici, withBad, "stok.csv", "stock", &r);
    QCOMPARE(r.status, 303);
    // A check that is kept sends the browser to the report with its upload key; anything else
    // lands on the plain page.
    QVERIFY2(to.rfind("/yonetim/aktarimlar?anahtar=", 0) == 0, to.c_str());
    const std::string token = to.substr(to.find('=') + 1);
    // The key after '=' must have 32 characters.
    QCOMPARE(token.size(), size_t(32));
    QVERIFY(isVerisi(db) == before);
    // substr(9) drops "/yonetim/", which is nine characters long, because get() adds it again.
    const QString report = QString::fromStdString(get(to.substr(9), m_yonetici.cookie).body);
    QVERIFY2(report.contains(QStringLiteral("Reddedilen satırlar")), qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("<td class=\"sayi\">4</td><td class=\"kod\">KDV</td>")));
    QVERIFY(report.contains(QStringLiteral("KONSOL.02 ; HATALI KDV")));
    QVERIFY(report.contains(QStringLiteral("name=\"atla\"")));
    QVERIFY(report.contains(QStringLiteral("value=\"") + QString::fromStdString(token)));

    // Applied without skipping the rejected rows: refused whole, back to the report.
    const auto apply = [&](const Tarayici &t, const std::string &key, bool skip) {
        httplib::Params f{{"csrf", t.csrf}, {"anahtar", key}};
        if (skip)
            f.emplace("atla", "1");
        return post("aktarimlar/uygula", f, t.cookie);
    };
    r = apply(m_yonetici, token, false);
    QCOMPARE(r.status, 303);
    // When refused, the browser goes back to the same report with the same key.
    QCOMPARE(r.header("Location"), to);
    QVERIFY(mesaj(r, m_yonetici).contains(QStringLiteral("1 reddedilen satır var")));
    QVERIFY(isVerisi(db) == before);

    // Another session of the same administrator cannot apply it, nor anyone an expired upload.
    const Tarayici other = girisYap(QStringLiteral("ayse"), QStringLiteral("Gizli 1"));
    QVERIFY(!other.cookie.empty());
    before = isVerisi(db); // its session
    // This key belongs to the upload of m_yonetici's session, so the other session must not find
    // it.
    r = apply(other, token, true);
    QCOMPARE(r.status, 303);
    QVERIFY(mesaj(r, other).contains(QStringLiteral("bulunamadı ya da süresi doldu")));
    QVERIFY(isVerisi(db) == before);
    const std::string expired = aktarimDene(m_yonetici, good, "stok2.csv");
    const std::string expiredToken = expired.substr(expired.find('=') + 1);
    // The upload is made to expire by moving its BITIS into the past in the database. The key
    // pasted into the SQL is the hex value from the server's Location.
    db.exec("UPDATE yonetim_yukleme SET BITIS = '2020-01-01T00:00:00' WHERE ANAHTAR = '" +
            expiredToken + "'");
    r = apply(m_yonetici, expiredToken, true);
    QVERIFY(mesaj(r, m_yonetici).contains(QStringLiteral("bulunamadı ya da süresi doldu")));
    QVERIFY(isVerisi(db) == before);

    // Skipping the rejected rows stores the good ones, exactly the bytes checked, once.
    r = apply(m_yonetici, token, true);
    QCOMPARE(r.status, 303);
    // A successful apply goes to the plain page, without the key.
    QCOMPARE(r.header("Location"), std::string("/yonetim/aktarimlar"));
    QVERIFY(mesaj(r, m_yonetici).contains(QStringLiteral("Uygulandı: 3 satır: 1 yeni, 1 değişen")));
    Statement price = db.prepare("SELECT LISTEFIYATI FROM stok WHERE KOD = ?");
    // The code is bound with its explicit length, so its bytes are compared exactly.
    price.bind(1, std::string_view(code.constData(), size_t(code.size())));
    QVERIFY(price.step());
    QCOMPARE(price.real(0), 4321.5);
    QVERIFY(oldPrice != 4321.5);
    price.reset();
    // Only the good new code is stored; the rejected one is not.
    QCOMPARE(*db.scalarInt("SELECT COUNT(*) FROM stok WHERE KOD IN ('KONSOL.01', 'KONSOL.02')"),
             std::int64_t(1));
    // The same key applied again is not found, so an upload can be applied only once.
    r = apply(m_yonetici, token, true);
    QVERIFY(mesaj(r, m_yonetici).contains(QStringLiteral("bulunamadı")));

    // The import is in the record the page and the overview read, and in the audit record.
    Statement entry = db.prepare("SELECT KAYNAK, KIM, TUR, DOSYA, SONUC, YENI, DEGISEN, REDDEDILEN"
                                 " FROM erp_aktarim ORDER BY SIRANO DESC LIMIT 1");
    QVERIFY(entry.step());
    QCOMPARE(entry.qstring(0) + u'|' + entry.qstring(1) + u'|' + entry.qstring(2) + u'|' +
                 entry.qstring(3) + u'|' + entry.qstring(4),
             QStringLiteral("yönetim|ayse|stock|stok.csv|tamam"));
    // Packs the three counts into one number. new 1, changed 1 and rejected 1 give 1*100 + 1*10 +
    // 1 = 111, which holds as long as each count is below 10.
    QCOMPARE(entry.int64(5) * 100 + entry.int64(6) * 10 + entry.int64(7), std::int64_t(111));
    entry.reset();
    QVERIFY(QString::fromStdString(get("aktarimlar", m_yonetici.cookie).body)
                .contains(QStringLiteral("Konsol: ayse")));
    QVERIFY(QString::fromStdString(get("", m_yonetici.cookie).body)
                .contains(QStringLiteral("stok.csv · Stok: 3 satır: 1 yeni, 1 değişen")));
    // Exactly one audit row for this apply, so the refused and expired attempts before it left
    // none.
    QCOMPARE(*db.scalarInt("SELECT COUNT(*) FROM denetim WHERE KULLANICI = 'ayse' AND ISLEM ="
                           " 'Yönetim: aktarım' AND AYRINTI LIKE 'stock: stok.csv: 3 satır%'"),
             std::int64_t(1));

    // The same file again changes nothing, and says so before and after.
    const std::string again = aktarimDene(m_yonetici, good, "stok.csv");
    // The check of an identical file must already say that it changes nothing.
    QVERIFY(QString::fromStdString(get(again.substr(9), m_yonetici.cookie).body)
                .contains(QStringLiteral("hiçbir şeyi değiştirmiyor")));
    const auto applied = isVerisi(db);
    r = apply(m_yonetici, again.substr(again.find('=') + 1), false);
    QVERIFY(mesaj(r, m_yonetici).contains(QStringLiteral("Değişiklik yok")));
    auto after = isVerisi(db);
    // Applying still logs an import row, so erp_aktarim is left out of the comparison. All other
    // business tables must stay as they were.
    after.erase(QStringLiteral("erp_aktarim"));
    auto expected = applied;
    expected.erase(QStringLiteral("erp_aktarim"));
    QVERIFY(after == expected);
}

void TestKonsol::kotuAktarimDosyasiReddedilir_data()
{
    QTest::addColumn<QString>("tur");
    QTest::addColumn<QString>("ad");
    QTest::addColumn<QByteArray>("dosya");
    QTest::addColumn<QString>("neden");
    // A minimal valid stock file, used where the fault lies in the name, the kind or the size.
    const QByteArray csv = "KOD;ADI\nK1;BİR\n";
    QTest::newRow("pdf") << "stock"
                         << "fiyat.pdf" << QByteArray("%PDF-1.4\n") << "Yalnızca CSV ya da XLSX";
    QTest::newRow("uzantısız") << "stock"
                               << "stok" << csv << "Yalnızca CSV ya da XLSX";
    QTest::newRow("xlsx olmayan xlsx") << "stock"
                                       << "stok.xlsx" << csv << "XLSX çalışma kitabı değil";
    // The literal holds a NUL byte, so the size 6 is given explicitly. Without it the QByteArray
    // would end at the NUL.
    QTest::newRow("ikili csv") << "stock"
                               << "stok.csv" << QByteArray("KOD\0\x01\x02", 6) << "CSV metni değil";
    // The 7 MiB of padding is there only to make the file too big.
    QTest::newRow("çok büyük") << "stock"
                               << "stok.csv" << csv + QByteArray(7 * 1024 * 1024, 'x')
                               << "çok büyük";
    QTest::newRow("boş") << "stock"
                         << "stok.csv" << QByteArray() << "seçilmedi ya da boş";
    // A kind that looks like a path must be refused as an unknown kind.
    QTest::newRow("bilinmeyen tür") << "../../etc"
                                    << "stok.csv" << csv << "Bilinmeyen aktarım türü";
    QTest::newRow("resim klasörü türü") << "pictures"
                                        << "stok.csv" << csv << "Bilinmeyen aktarım türü";
    // A file without the KOD column cannot be matched to any stock item.
    QTest::newRow("anahtar sütunu yok")
        << "stock"
        << "stok.csv" << QByteArray("ADI\nBİR\n") << "içe aktarılamaz";
}

// Each bad file must send the browser to the plain imports page with an error notice. Nothing
// changes, the upload table included, because icerik is used here and not isVerisi.
void TestKonsol::kotuAktarimDosyasiReddedilir()
{
    QFETCH(QString, tur);
    QFETCH(QString, ad);
    QFETCH(QByteArray, dosya);
    QFETCH(QString, neden);
    const auto before = icerik(m_server->database());
    Cevap r;
    const std::string to = aktarimDene(m_yonetici, dosya, ad.toStdString(), tur.toStdString(), &r);
    QCOMPARE(r.status, 303);
    QCOMPARE(to, std::string("/yonetim/aktarimlar"));
    const QString page = mesaj(r, m_yonetici);
    QVERIFY2(page.contains(neden), qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("mesaj hata")));
    QVERIFY(icerik(m_server->database()) == before);
}

void TestKonsol::disaAktarimVeWebhook()
{
    Database &db = m_server->database();
    const qint64 order = *db.scalarInt("SELECT MIN(IDNO) FROM siparis");
    // The webhook is set first: it posts the orders placed after it.
    const QString secret = QStringLiteral("çok-gizli-webhook-anahtarı");
    appserver::erp::setWebhook(db, {QStringLiteral("https://127.0.0.1:1/kervo"), secret, {}});
    // In one transaction this clears the webhook queue and drops any outbox entry for the order.
    // It then marks every waiting entry as exported and puts only this order back, so exactly one
    // order waits.
    db.transaction([&] {
        db.exec("DELETE FROM erp_webhook");
        db.exec("DELETE FROM erp_giden WHERE TUR = 'siparis' AND KAYITNO = " +
                std::to_string(order));
        db.exec("UPDATE erp_giden SET AKTARILDI = '2026-01-01T00:00:00' WHERE AKTARILDI = ''");
        appserver::putInOutbox(db, appserver::kOutboxOrder, order);
    });
    // The outbox number of that single waiting order. The webhook row below refers to it.
    const qint64 outbox = *db.scalarInt("SELECT MAX(SIRANO) FROM erp_giden");

    // The page counts what waits; with no export folder the export is a download, and what it
    // holds counts as exported.
    QString page = QString::fromStdString(get("aktarimlar", m_yonetici.cookie).body);
    // The page must count the one waiting order.
    QVERIFY(page.contains(QStringLiteral("<td>Siparişler</td><td class=\"sayi\">1</td>")));
    Cevap r =
        post("aktarimlar/disa", {{"csrf", m_yonetici.csrf}, {"tur", "siparis"}, {"bicim", "json"}},
             m_yonetici.cookie);
    // The answer is a download, and it holds the order's outbox key.
    QCOMPARE(r.status, 200);
    QVERIFY(r.header("Content-Disposition").find("attachment") != std::string::npos);
    QVERIFY(r.body.find(appserver::outboxKey(appserver::kOutboxOrder, order).toStdString()) !=
            std::string::npos);
    // After the download nothing is left waiting, so what it held counts as exported.
    QCOMPARE(*db.scalarInt("SELECT COUNT(*) FROM erp_giden WHERE AKTARILDI = ''"), std::int64_t(0));
    r = post("aktarimlar/disa", {{"csrf", m_yonetici.csrf}, {"tur", "siparis"}, {"bicim", "json"}},
             m_yonetici.cookie);
    // With nothing waiting, the second export redirects with a notice instead of sending a file.
    QCOMPARE(r.status, 303);
    QVERIFY(mesaj(r, m_yonetici).contains(QStringLiteral("Dışa aktarılacak kayıt yok")));

    // The webhook: its address, never its secret; a failed delivery with its error, tried again
    // at once on "Yeniden dene".
    db.exec("INSERT INTO erp_webhook (SIRANO, DENEME, SONRAKI, HATA) VALUES (" +
            std::to_string(outbox) + ", 3, '2099-01-01T00:00:00', 'bağlantı reddedildi')");
    // The row just inserted stands for a delivery that failed three times and is not due again for
    // a long time.
    page = QString::fromStdString(get("aktarimlar", m_yonetici.cookie).body);
    QVERIFY(page.contains(QStringLiteral("https://127.0.0.1:1/kervo")));
    QVERIFY(!page.contains(secret));
    QVERIFY(page.contains(QStringLiteral("bağlantı reddedildi")));
    QVERIFY(page.contains(QStringLiteral("0 bekleyen, 1 hatalı gönderim")));
    QVERIFY(page.contains(QStringLiteral("Yeniden dene")));
    r = post("aktarimlar/webhook", {{"csrf", m_yonetici.csrf}, {"no", std::to_string(outbox)}},
             m_yonetici.cookie);
    QCOMPARE(r.status, 303);
    // SONRAKI is compared as ISO text, which sorts in time order. A value not later than now means
    // the retry moved the delivery to "due at once".
    Statement next = db.prepare("SELECT SONRAKI FROM erp_webhook WHERE SIRANO = ?");
    next.bind(1, std::int64_t(outbox));
    QVERIFY(next.step());
    QVERIFY2(next.qstring(0) <= appserver::nowIso(), qPrintable(next.qstring(0)));
    next.reset();
    // One that has not failed has nothing to try again.
    r = post("aktarimlar/webhook", {{"csrf", m_yonetici.csrf}, {"no", "999999"}},
             m_yonetici.cookie);
    // The number matches no failed delivery, so the notice says there is nothing to retry.
    QVERIFY(mesaj(r, m_yonetici).contains(QStringLiteral("hatalı bir gönderimi yok")));
    // An empty setting removes the webhook again, so it does not carry over to anything that runs
    // after this.
    appserver::erp::setWebhook(db, {});
}

// The test runs under QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestKonsol)
#include "tst_konsol.moc"
