// The administration console (/yonetim/) against the in-process server, as a hostile browser or
// script would use it: no page or action without an administrator's session, a content
// administrator cannot reach users, accounts or orders, a form without its session's token
// changes nothing, bad and oversized uploads change nothing, repeated wrong passwords are
// refused. And what an administrator does reaches the dealers' remote methods and the audit
// record.
#include "calls/accounts.h"
#include "console/administrators.h"
#include "console/console.h"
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

struct Cevap
{
    int status = 0;
    std::string body;
    httplib::Headers headers;
    std::string header(const std::string &name) const
    {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    // Every Set-Cookie of the answer, joined.
    std::string cookies() const
    {
        std::string all;
        const auto [from, to] = headers.equal_range("Set-Cookie");
        for (auto it = from; it != to; ++it)
            all += it->second + "\n";
        return all;
    }
};

// A signed-in browser: its session cookie and the session's form token.
struct Tarayici
{
    std::string cookie; // "kervo_yonetim=..."
    std::string csrf;
};

// Every row of the tables the console writes (and the stock items, whose new and campaign marks
// it sets), one digest per table: what "nothing changed" compares.
std::map<QString, QByteArray> icerik(Database &db)
{
    std::map<QString, QByteArray> out;
    for (const char *table :
         {"ayarlar", "kullanicilar", "bilgisayarlar", "oturumlar", "giris_hatalari", "denetim",
          "giden_mail", "banner", "doviz_kuru", "acilis_ekran", "belge", "belge_parca", "stok",
          "siparis", "yoneticiler", "yonetim_oturumlari"}) {
        const QString name = QString::fromLatin1(table);
        QCryptographicHash h(QCryptographicHash::Sha256);
        Statement st = db.prepare(("SELECT * FROM " + name + " ORDER BY 1").toStdString());
        while (st.step()) {
            for (int c = 0; c < st.columnCount(); ++c) {
                const auto b = st.blob(c);
                h.addData(QByteArrayView(b.data(), qsizetype(b.size())));
                h.addData("\x1f");
            }
            h.addData("\x1e");
        }
        out[name] = h.result().toHex();
    }
    return out;
}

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

std::string formToken(const std::string &page)
{
    static const QRegularExpression re(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\""));
    const auto m = re.match(QString::fromStdString(page));
    return m.hasMatch() ? m.captured(1).toStdString() : std::string();
}

// Every action of the console with a form that would change something when accepted.
struct Eylem
{
    const char *yol;
    httplib::Params alanlar;
};

const std::vector<Eylem> &eylemler()
{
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
    };
    return list;
}

// The pages and actions only the role "yönetici" reaches.
bool yoneticiye(const QString &path)
{
    static const QStringList full = {QStringLiteral("istekler"),     QStringLiteral("kullanicilar"),
                                     QStringLiteral("posta"),        QStringLiteral("denetim"),
                                     QStringLiteral("denetim.xlsx"), QStringLiteral("siparisler"),
                                     QStringLiteral("siparis")};
    return full.contains(path.section(QLatin1Char('/'), 0, 0).section(QLatin1Char('?'), 0, 0));
}

const QStringList &sayfalar()
{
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
    };
    return pages;
}

} // namespace

class TestKonsol : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void oturumsuzHicbirSeyAcilmaz_data();
    void oturumsuzHicbirSeyAcilmaz();
    void formAnahtariOlmadanDegisiklikYok_data();
    void formAnahtariOlmadanDegisiklikYok();
    void icerikRoluKullaniciYonetemez_data();
    void icerikRoluKullaniciYonetemez();
    void kotuYuklemeReddedilir_data();
    void kotuYuklemeReddedilir();
    void girisKorunur();
    void yapilanlarIstemciyeVeDenetimeUlasir();
    void listelerSunucudaSayfalanirVeSiralanir();

private:
    Cevap get(const std::string &path, const std::string &cookie = {});
    Cevap post(const std::string &path, const httplib::Params &fields,
               const std::string &cookie = {});
    Cevap postFiles(const std::string &path, const httplib::MultipartFormDataItems &items,
                    const std::string &cookie);
    Tarayici girisYap(const QString &name, const QString &password, Cevap *answer = nullptr);

    std::unique_ptr<TestServer> m_server;
    Tarayici m_yonetici;
    Tarayici m_icerikci;
};

Cevap TestKonsol::get(const std::string &path, const std::string &cookie)
{
    httplib::Client c("127.0.0.1", m_server->port());
    httplib::Headers h;
    if (!cookie.empty())
        h.emplace("Cookie", cookie);
    const auto r = c.Get(("/yonetim/" + path).c_str(), h);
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
    const auto r = c.Post(("/yonetim/" + path).c_str(), h, fields);
    if (!r)
        return {};
    return {r->status, r->body, r->headers};
}

Cevap TestKonsol::postFiles(const std::string &path, const httplib::MultipartFormDataItems &items,
                            const std::string &cookie)
{
    httplib::Client c("127.0.0.1", m_server->port());
    httplib::Headers h{{"Cookie", cookie}};
    const auto r = c.Post(("/yonetim/" + path).c_str(), h, items);
    if (!r)
        return {};
    return {r->status, r->body, r->headers};
}

Tarayici TestKonsol::girisYap(const QString &name, const QString &password, Cevap *answer)
{
    const Cevap form = get("giris");
    static const QRegularExpression cookieRe(QStringLiteral("kervo_giris=([0-9a-f]+)"));
    const auto m = cookieRe.match(QString::fromStdString(form.cookies()));
    const std::string preCookie = "kervo_giris=" + m.captured(1).toStdString();
    const Cevap signedIn = post("giris",
                                {{"csrf", formToken(form.body)},
                                 {"ad", name.toStdString()},
                                 {"sifre", password.toStdString()}},
                                preCookie);
    if (answer)
        *answer = signedIn;
    static const QRegularExpression sessionRe(QStringLiteral("kervo_yonetim=([0-9a-f]{64})"));
    const auto s = sessionRe.match(QString::fromStdString(signedIn.cookies()));
    if (!s.hasMatch())
        return {};
    Tarayici t;
    t.cookie = "kervo_yonetim=" + s.captured(1).toStdString();
    t.csrf = formToken(get("", t.cookie).body);
    return t;
}

void TestKonsol::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    o.console = true;
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
    Database &db = m_server->database();
    const QString now = QStringLiteral("2026-12-01T10:00:00");
    const auto hash = [](const char *p) {
        return appserver::hashPassword(QString::fromUtf8(p), appserver::PasswordCost::Minimal);
    };
    appserver::addAdministrator(db, QStringLiteral("ayse"), appserver::AdminRole::Full,
                                hash("Gizli 1"), now);
    appserver::addAdministrator(db, QStringLiteral("icerikci"), appserver::AdminRole::Content,
                                hash("Gizli 2"), now);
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
    appserver::storeOutgoingMail(db, request, now);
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
    QVERIFY(!m_yonetici.cookie.empty());
    QVERIFY(!m_yonetici.csrf.empty());
    m_icerikci = girisYap(QStringLiteral("icerikci"), QStringLiteral("Gizli 2"));
    QVERIFY(!m_icerikci.cookie.empty());
}

void TestKonsol::cleanupTestCase()
{
    m_server.reset();
}

void TestKonsol::oturumsuzHicbirSeyAcilmaz_data()
{
    QTest::addColumn<QString>("yontem");
    QTest::addColumn<QString>("yol");
    QTest::addColumn<QString>("cerez");
    // A dealer's session token is no administrator's: as a cookie it opens nothing either.
    auto connection = m_server->connection();
    TestServer::signIn(*connection, QStringLiteral("BAYI"));
    const QString dealerToken = QString::fromStdString(connection->identity().token());
    QCOMPARE(dealerToken.size(), 64);
    const QStringList cookies = {
        QString(),
        QStringLiteral("kervo_yonetim=") + QString(64, QLatin1Char('0')),
        QStringLiteral("kervo_yonetim=") + dealerToken,
        QStringLiteral("kervo_yonetim=x; kervo_giris=abc"),
    };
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
        fields.emplace("csrf", m_yonetici.csrf); // another session's token does not help
        r = post(yol.toStdString(), fields, cerez.toStdString());
        QCOMPARE(r.status, 401);
    }
    QVERIFY(r.body.find("<table") == std::string::npos);
    QVERIFY(!r.header("Content-Security-Policy").empty());
    QVERIFY(icerik(m_server->database()) == before);
}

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
    QTest::addRow("cikis yanlış") << QStringLiteral("cikis") << QString(64, u'b');
}

void TestKonsol::formAnahtariOlmadanDegisiklikYok()
{
    QFETCH(QString, yol);
    QFETCH(QString, anahtar);
    const auto before = icerik(m_server->database());
    httplib::Params fields;
    for (const Eylem &e : eylemler())
        if (yol == QLatin1String(e.yol))
            fields = e.alanlar;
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
        fields.emplace("csrf", m_icerikci.csrf);
        const Cevap r = post(yol.toStdString(), fields, m_icerikci.cookie);
        QCOMPARE(r.status, 403);
    }
    QVERIFY(icerik(m_server->database()) == before);
}

void TestKonsol::kotuYuklemeReddedilir_data()
{
    QTest::addColumn<QString>("yol");
    QTest::addColumn<QString>("alan");
    QTest::addColumn<QByteArray>("dosya");
    QTest::addColumn<QString>("neden");
    const QByteArray big = resim("BMP", 1000, 800); // a real picture of 3.2 MB
    QVERIFY(big.size() > appserver::AdminConsole::kMaxPictureBytes);
    QTest::newRow("banner metin") << QStringLiteral("icerik/banner") << QStringLiteral("resim")
                                  << QByteArray("GIF89a bu bir resim değil")
                                  << QStringLiteral("resim değil");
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
    QTest::newRow("belge boş") << QStringLiteral("belgeler/ekle") << QStringLiteral("dosya")
                               << QByteArray() << QStringLiteral("boş");
}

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
    QCOMPARE(r.status, 303);
    QVERIFY(icerik(m_server->database()) == before);
    // The page it goes back to says why.
    const std::string back = r.header("Location").substr(std::strlen("/yonetim/"));
    static const QRegularExpression noticeRe(QStringLiteral("(kervo_mesaj=[^;]+)"));
    const std::string notice =
        noticeRe.match(QString::fromStdString(r.cookies())).captured(1).toStdString();
    const Cevap page = get(back, m_icerikci.cookie + "; " + notice);
    QVERIFY2(QString::fromStdString(page.body).contains(neden), page.body.c_str());
    QVERIFY(page.body.find("mesaj hata") != std::string::npos);
}

void TestKonsol::girisKorunur()
{
    // Wrong passwords answer the sign-in page with nothing of a session; after five the right
    // password is refused as well, from this address, for a while.
    for (int i = 0; i < 5; ++i) {
        Cevap r;
        QVERIFY(girisYap(QStringLiteral("unutkan"), QStringLiteral("yanlış"), &r).cookie.empty());
        QCOMPARE(r.status, 401);
        QVERIFY(r.body.find("hatalı") != std::string::npos);
    }
    QVERIFY(girisYap(QStringLiteral("unutkan"), QStringLiteral("Gizli 3")).cookie.empty());
    // Another administrator is not locked out by it.
    QVERIFY(!girisYap(QStringLiteral("ayse"), QStringLiteral("Gizli 1")).cookie.empty());

    // A sign-in without its form's token is refused unchecked.
    const Cevap forged =
        post("giris", {{"ad", "ayse"}, {"sifre", "Gizli 1"}, {"csrf", "abc"}}, "kervo_giris=def");
    QCOMPARE(forged.status, 403);
    QVERIFY(forged.cookies().find("kervo_yonetim=") == std::string::npos);

    // The session cookie is HttpOnly and SameSite=Strict (Secure only under TLS).
    Cevap ok;
    const Tarayici t = girisYap(QStringLiteral("ayse"), QStringLiteral("Gizli 1"), &ok);
    QVERIFY(!t.cookie.empty());
    const std::string cookie = ok.cookies();
    QVERIFY(cookie.find("HttpOnly") != std::string::npos);
    QVERIFY(cookie.find("SameSite=Strict") != std::string::npos);
    QVERIFY(cookie.find("Secure") == std::string::npos);

    // A deactivated administrator's session ends at once.
    Database &db = m_server->database();
    appserver::setAdministratorActive(db, QStringLiteral("ayse"), false);
    QCOMPARE(get("", t.cookie).status, 303);
    appserver::setAdministratorActive(db, QStringLiteral("ayse"), true);
    QCOMPARE(get("", t.cookie).status, 303);
    m_yonetici = girisYap(QStringLiteral("ayse"), QStringLiteral("Gizli 1"));
}

void TestKonsol::yapilanlarIstemciyeVeDenetimeUlasir()
{
    Database &db = m_server->database();
    auto connection = m_server->connection();
    connection->open();
    TestServer::signIn(*connection, QStringLiteral("BAYI"));
    TServerMethods1Client client(*connection);

    // The news line reaches KayanYaziGetir as written.
    const QString news = QStringLiteral("<b>Aralık</b> kampanyası: %20 indirim & hızlı kargo");
    Cevap r = post("icerik/kayan", {{"csrf", m_yonetici.csrf}, {"metin", news.toStdString()}},
                   m_yonetici.cookie);
    QCOMPARE(r.status, 303);
    QCOMPARE(client.KayanYaziGetir(), news);

    // A document uploaded is the bytes BelgeIndir sends, under its name.
    const QByteArray bytes = QByteArray("%PDF-1.4\n") + QByteArray(300000, 'x');
    r = postFiles("belgeler/ekle",
                  {{"csrf", m_yonetici.csrf, "", ""},
                   {"aciklama", "Aralık fiyat listesi", "", ""},
                   {"dosya", bytes.toStdString(), "aralık listesi.pdf", "application/pdf"}},
                  m_yonetici.cookie);
    QCOMPARE(r.status, 303);
    const int document = int(*db.scalarInt("SELECT MAX(SIRANO) FROM belge"));
    qint64 size = 0;
    QString name;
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
    Statement customer = db.prepare("SELECT CARINO, CARIKOD FROM cariler ORDER BY CARINO LIMIT 1");
    QVERIFY(customer.step());
    const int carino = customer.int32(0);
    const std::string carikod(customer.text(1));
    customer.reset();
    r = post("istekler/kabul",
             {{"csrf", m_yonetici.csrf},
              {"no", std::to_string(requestNo)},
              {"tur", "0"},
              {"cari", carikod}},
             m_yonetici.cookie);
    QCOMPARE(r.status, 303);
    Statement account = db.prepare("SELECT CARINO, MUSTERITIPI FROM kullanicilar u JOIN"
                                   " bilgisayarlar b ON b.KULLANICINO = u.SIRANO WHERE u.ADI ="
                                   " 'YENIBAYI' AND b.BILGISAYARID = 'PC-YENI'");
    QVERIFY(account.step());
    QCOMPARE(account.int32(0), carino);
    account.reset();
    // Accepted once only: a second accept is refused with a message and adds nothing.
    const auto before = icerik(db);
    r = post("istekler/kabul",
             {{"csrf", m_yonetici.csrf},
              {"no", std::to_string(requestNo)},
              {"tur", "0"},
              {"cari", carikod}},
             m_yonetici.cookie);
    QCOMPARE(r.status, 303);
    QVERIFY(r.cookies().find("kervo_mesaj=hata") != std::string::npos);
    QVERIFY(icerik(db) == before);

    // An order's state changes, for the customer of the order.
    const qint64 order = *db.scalarInt("SELECT MIN(IDNO) FROM siparis");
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
    QCOMPARE(appserver::readMailSettings(db).password, QStringLiteral("röle-şifresi"));
    QVERIFY(get("posta", m_yonetici.cookie).body.find("röle-şifresi") == std::string::npos);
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
    for (const char *expected :
         {"Yönetim: giriş", "Yönetim: kayan yazı", "Yönetim: belge ekle",
          "Yönetim: hesap isteği kabul", "Yönetim: sipariş durumu", "Yönetim: posta ayarları"})
        QVERIFY2(actions.contains(QString::fromUtf8(expected)), expected);

    // The export holds the record as a spreadsheet.
    const Cevap xlsx = get("denetim.xlsx?kullanici=ayse", m_yonetici.cookie);
    QCOMPARE(xlsx.status, 200);
    QVERIFY(xlsx.body.rfind("PK", 0) == 0);
}

void TestKonsol::listelerSunucudaSayfalanirVeSiralanir()
{
    Database &db = m_server->database();
    const qint64 orders = *db.scalarInt("SELECT COUNT(*) FROM siparis");
    QVERIFY(orders > appserver::AdminConsole::kPageRows);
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
    Statement st = db.prepare("SELECT COUNT(*) FROM siparis WHERE KDVDAHIL < (SELECT KDVDAHIL"
                              " FROM siparis WHERE IDNO = ?)");
    st.bind(1, std::int64_t(cheapest.first()));
    QVERIFY(st.step());
    QCOMPARE(st.int64(0), std::int64_t(0));
    // A sort key that is no column falls back to the default order, never into the SQL.
    const QList<qint64> hostile =
        rows(get("siparisler?s=tutar%3BDROP%20TABLE%20siparis&y=d", m_yonetici.cookie).body);
    QCOMPARE(hostile, first);
}

QTEST_GUILESS_MAIN(TestKonsol)
#include "tst_konsol.moc"
