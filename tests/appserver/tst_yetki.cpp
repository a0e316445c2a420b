// Hostile requests against the application server, raw HTTP as anyone reaching the port could
// send them: without a session, with a wrong or ended one, and with a valid session asking for
// what is another customer's. Each is refused (401 or 403) and changes nothing in the database.
// Also: the sign-in hands out nothing secret, the cost is not sent to dealers, every method has
// an access rule that fits its parameters, and a client's session outlives a server restart.
#include "calls/accessrule.h"
#include "calls/servertime.h"
#include "calls/session.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "testserver.h"
#include "wire/methodcatalogue.h"
#include "wire/sonucbilgisi.h"

#include <QCryptographicHash>
#include <QTest>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>

using namespace kervo;
using appserver::Database;
using appserver::Statement;
using json = nlohmann::ordered_json;

namespace {

// The parts of one HTTP answer that the tests check. A default-built value is returned when no
// response arrives at all, so status 0 marks a failed request rather than a server answer.
struct Yanit
{
    int status = 0;
    std::string sinif;  // "class" of an error body
    std::string oturum; // X-Kervo-Session
    // The body parsed without exceptions. A body that is not JSON becomes a discarded value, which
    // is not an object, so sinif then stays empty.
    json govde;
};

// Every row of every table, as one digest per table: what "nothing changed" compares.
std::map<QString, QByteArray> icerik(Database &db)
{
    std::map<QString, QByteArray> out;
    QStringList tablolar;
    // Table names come from the schema list rather than from a fixed list, so a table added to the
    // schema is covered by the "nothing changed" check without touching this test.
    for (const appserver::SchemaTable &t : appserver::schemaTables())
        tablolar << QString::fromStdString(t.name);
    for (const QString &t : tablolar) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        // Sorting by the first column keeps the digest from depending on the order in which the
        // engine happens to return rows, as far as that column decides.
        Statement st = db.prepare(("SELECT * FROM " + t + " ORDER BY 1").toStdString());
        while (st.step()) {
            for (int c = 0; c < st.columnCount(); ++c) {
                // The column type goes into the hash next to the bytes, so two values with the
                // same bytes but different types give different digests.
                h.addData(QByteArray::number(int(st.columnType(c))));
                const auto b = st.blob(c);
                h.addData(QByteArrayView(b.data(), qsizetype(b.size())));
                // A unit separator after each value and a record separator after each row keep
                // shifted boundaries from colliding. For example, the values "ab","c" and "a","bc"
                // would otherwise feed the same bytes into the hash.
                h.addData("\x1f");
            }
            h.addData("\x1e");
        }
        // The hex digest is keyed by table name, so a failing comparison in reddedilir can report
        // which table changed.
        out[t] = h.result().toHex();
    }
    return out;
}

} // namespace

// QtTest runs the private slots in the order they are declared, with initTestCase first and
// cleanupTestCase last. sunucuYenidenBaslar restarts the server and deletes every session row, so
// it sits after every slot that uses the tokens collected in m_yetki.
class TestYetki : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void reddedilir_data();
    void reddedilir();
    void giristeSirYok();
    void maliyetYalnizcaGorebilene();
    void saticiVerisiYalnizcaSaticiya_data();
    void saticiVerisiYalnizcaSaticiya();
    void kurallarKatalogaUyar();
    void sunucuYenidenBaslar();

private:
    // Sends one call exactly as an outside client would, with the given Authorization header
    // verbatim. An empty header string means no header at all.
    Yanit istek(const std::string &method, const json &params, const std::string &authorization);
    // The parameters of a row: placeholders for numbers of customer 2's rows and for session
    // records filled in.
    json parametreler(const QString &metin);
    // Dereferences the result of scalarInt directly, so it is meant only for queries that yield a
    // value.
    qint64 sayi(const char *sql) { return *m_server->database().scalarInt(sql); }

    // Created in initTestCase and destroyed in cleanupTestCase. Every test talks to this one
    // server and its database.
    std::unique_ptr<TestServer> m_server;
    // Keys are the user names of real sessions plus Turkish labels for invalid credentials. The
    // value for "yok" is empty, so istek sends no Authorization header for those rows.
    std::map<QString, std::string> m_yetki; // Authorization header per row kind
};

void TestYetki::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    // Demo data supplies the users, customers, baskets, orders and invoices that the rows and
    // placeholders below refer to.
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
    // Sessions opened the way a client opens them: raw BuyukGetir with name and password.
    for (const char *user : {"BAYI", "SATICI1", "BAYI3", "BDMBAYI", "SATICI2", "BAYI4"}) {
        const QString name = QString::fromLatin1(user);
        // Each user signs in with Basic name:1234 and the demo computer ID for that name. The
        // server returns the new session token in the X-Kervo-Session header, which is then used
        // as a Bearer token.
        const Yanit y = istek("BuyukGetir", {appserver::demoComputerId(name).toStdString()},
                              "Basic " + QByteArray(user).append(":1234").toBase64().toStdString());
        QCOMPARE(y.status, 200);
        QVERIFY(!y.oturum.empty());
        m_yetki[name] = "Bearer " + y.oturum;
    }
    Database &db = m_server->database();
    const QDateTime simdi = appserver::serverNow();
    // The session start is placed the full session length plus one minute in the past. With an
    // 8-hour length, that is 8 × 3600 + 60 = 28 860 seconds back, so the token exists in the
    // database but is past its end.
    m_yetki[QStringLiteral("süresi dolmuş")] =
        "Bearer " + appserver::openSession(db, 1, QStringLiteral("DEMO-BAYI"),
                                           simdi.addSecs(-appserver::kSessionHours * 3600 - 60));
    // Opened just now for user 7, so in the row that uses it only the state of that account can
    // lead to a refusal, not the session's age.
    m_yetki[QStringLiteral("pasif hesap")] =
        "Bearer " + appserver::openSession(db, 7, QStringLiteral("DEMO-PASIFBAYI"), simdi);
    // 64 'a' characters, a token that openSession never issued.
    m_yetki[QStringLiteral("uydurma")] = "Bearer " + std::string(64, 'a');
    // Credentials that BuyukGetir accepts, sent to methods that require a session instead.
    m_yetki[QStringLiteral("ad ve şifre")] =
        "Basic " + QByteArray("BAYI:1234").toBase64().toStdString();
    m_yetki[QStringLiteral("yok")] = std::string();
}

void TestYetki::cleanupTestCase()
{
    // Shuts the server down and releases its port before the test process exits.
    m_server.reset();
}

Yanit TestYetki::istek(const std::string &method, const json &params,
                       const std::string &authorization)
{
    // A fresh client for every call, so no connection or cookie state carries over from one
    // request to the next.
    httplib::Client client("127.0.0.1", m_server->port());
    httplib::Headers headers;
    if (!authorization.empty())
        headers.emplace("Authorization", authorization);
    // The method's arguments are wrapped as the array under "_parameters" and posted to the
    // method's own path under TServerMethods1.
    const json body = {{"_parameters", params}};
    const auto res = client.Post("/datasnap/rest/TServerMethods1/" + method, headers, body.dump(),
                                 "application/json; charset=utf-8");
    Yanit y;
    // Without a response, status stays 0, so every status comparison fails instead of reading a
    // null result.
    if (!res)
        return y;
    y.status = res->status;
    y.oturum = res->get_header_value("X-Kervo-Session");
    y.govde = json::parse(res->body, nullptr, false);
    if (y.govde.is_object() && y.govde.contains("class"))
        y.sinif = y.govde["class"].get<std::string>();
    return y;
}

json TestYetki::parametreler(const QString &metin)
{
    QString t = metin;
    // Each placeholder becomes the lowest key of a row in that table. For example, "[@SEPET2, 0]"
    // becomes "[17, 0]" when customer 2's first basket line has SIRANO 17. @STOK takes the first
    // active stock item that is not in a campaign.
    const std::pair<const char *, const char *> yerler[] = {
        {"@SEPET2", "SELECT MIN(SIRANO) FROM sepet WHERE CARINO = 2"},
        {"@SIPARIS2", "SELECT MIN(IDNO) FROM siparis WHERE CARINO = 2"},
        {"@SATIR2", "SELECT MIN(l.SIRANO) FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
                    " WHERE o.CARINO = 2"},
        {"@FATURA2", "SELECT MIN(IDNO) FROM fatura WHERE CARINO = 2"},
        {"@TAHSILAT2", "SELECT MIN(IDNO) FROM tahsilat WHERE CARINO = 2"},
        {"@STOK", "SELECT MIN(STOKNO) FROM stok WHERE AKTIF = 1 AND KAMPANYALI = 0"},
    };
    for (const auto &[yer, sql] : yerler)
        if (t.contains(QLatin1String(yer)))
            t.replace(QLatin1String(yer), QString::number(sayi(sql)));
    // This parse throws on malformed text, which fails the running test instead of sending a
    // half-built request.
    json p = json::parse(t.toStdString());
    // {"kayit": user, "carino": n}: the session record of that user with that customer.
    for (json &v : p) {
        if (!v.is_object() || !v.contains("kayit"))
            continue;
        // Builds the session record the way a signed-in client holds it, so the server sees a
        // genuine-looking record. Whether it belongs to the caller is what the rows test.
        TSonucBilgisi r;
        const QString user = QString::fromStdString(v["kayit"].get<std::string>());
        Statement st =
            m_server->database().prepare("SELECT SIRANO FROM kullanicilar WHERE ADI = ?");
        st.bind(1, user);
        // An unknown user name gets Sirano 0 rather than failing.
        r.SetSirano(st.step() ? st.int32(0) : 0);
        r.SetADI(user);
        // The demo password, the same one used for signing in during initTestCase.
        r.SetSIFRE(QStringLiteral("1234"));
        r.SetCARINO(v["carino"].get<int>());
        // The placeholder object is replaced in place by the marshaled record, the form a client
        // sends.
        v = wire::marshal(&r);
    }
    return p;
}

void TestYetki::reddedilir_data()
{
    QTest::addColumn<QString>("yetki"); // whose Authorization header
    QTest::addColumn<QString>("yontem");
    QTest::addColumn<QString>("parametreler");
    QTest::addColumn<int>("status");

    // A fixed list of strings spliced into both mail rows through %1, so that those calls carry
    // the full argument list.
    const QString bos16 = QStringLiteral(R"("B", "F", "A", "", "I", "S", "T", "", "", "", "Y", "K",
        "S", "M", "")");
    // Without a valid session: every method family, the ones the outsider used first.
    const QString yok = QStringLiteral("yok");
    // Every "yok" row expects 401. Refusal must come from the missing session before any argument
    // is looked at.
    QTest::newRow("no session: basket of customer 2") << yok << "SepetVer"
                                                      << "[2]" << 401;
    QTest::newRow("no session: orders") << yok << "OncekiSiparisler"
                                        << "[2]" << 401;
    QTest::newRow("no session: statement") << yok << "CariEkstreVer2"
                                           << "[2, 0, 2958465]" << 401;
    QTest::newRow("no session: badge counts") << yok << "BalonGetir2"
                                              << "[2, null, null, null, null, null, null]" << 401;
    QTest::newRow("no session: customer card") << yok << "MobilCariBilgisiGetir"
                                               << R"([0, "DEMO-BAYI3"])" << 401;
    QTest::newRow("no session: prices of customer 2") << yok << "StokAra"
                                                      << R"(["FREN", "2", 0])" << 401;
    QTest::newRow("no session: selection of a basket line") << yok << "SepetSecimGuncelle"
                                                            << "[@SEPET2, 0]" << 401;
    // Even a request claiming a salesperson's record and a 100 % discount gets 401 without a
    // session, so the session is checked before the record's content.
    QTest::newRow("no session: basket line at 100 % off")
        << yok << "SepetEkle"
        << R"([{"kayit": "SATICI1", "carino": 2}, 2, @STOK, "", "", 1, 18, 1, 100, 5, 0])" << 401;
    QTest::newRow("no session: order")
        << yok << "SiparisKaydet"
        << R"([{"kayit": "BAYI", "carino": 1}, 1, 2, 1, "", 1, 1])" << 401;
    QTest::newRow("no session: stock search")
        << yok << "StokAraKervo"
        << R"(["FREN", {"kayit": "BAYI", "carino": 1}])" << 401;
    QTest::newRow("no session: new items") << yok << "YenilerVer"
                                           << "[1]" << 401;
    QTest::newRow("no session: picture") << yok << "ResimVer5"
                                         << "[1, null]" << 401;
    QTest::newRow("no session: document")
        << yok << "BelgeIndir2"
        << R"([1, null, null, {"kayit": "BAYI", "carino": 1}])" << 401;
    QTest::newRow("no session: report") << yok << "RaporAlinanSiparisler"
                                        << R"([{"kayit": "BAYI", "carino": 1}, 0, 80000])" << 401;
    QTest::newRow("no session: mobile search")
        << yok << "MobilStokara"
        << R"(["FREN", {"kayit": "BAYI", "carino": 1}, 0, 10])" << 401;
    QTest::newRow("no session: announcements") << yok << "DuyuruVer"
                                               << "[]" << 401;
    // MailGonserCari is among the open methods checked in kurallarKatalogaUyar, yet for an already
    // registered computer such as DEMO-BAYI it still answers 401 without a session.
    QTest::newRow("no session: request for a registered computer")
        << yok << "MailGonserCari" << QStringLiteral(R"(["DEMO-BAYI", %1])").arg(bos16) << 401;
    QTest::newRow("no session: message")
        << yok << "MailGonserCariNormal" << QStringLiteral(R"(["PC-X", %1, "m"])").arg(bos16)
        << 401;
    QTest::newRow("no session: invoice") << yok << "FaturaGetir"
                                         << "[2, @FATURA2]" << 401;
    // The token rows ask for customer 1's basket, which BAYI may see, so the token itself is the
    // only possible reason for refusal.
    QTest::newRow("made-up token") << "uydurma"
                                   << "SepetVer"
                                   << "[1]" << 401;
    QTest::newRow("expired token") << "süresi dolmuş"
                                   << "SepetVer"
                                   << "[1]" << 401;
    QTest::newRow("token of an inactive account") << "pasif hesap"
                                                  << "SepetVer"
                                                  << "[1]" << 401;
    QTest::newRow("name and password instead of a token") << "ad ve şifre"
                                                          << "SepetVer"
                                                          << "[1]" << 401;

    // A dealer's session (BAYI, customer 1) reaching for customer 2.
    const QString bayi = QStringLiteral("BAYI");
    // From here on the session is valid, so refusals are 403 with class EKervoYetki, and the
    // target is always data outside what the account reaches.
    QTest::newRow("dealer: basket of customer 2") << bayi << "SepetVer"
                                                  << "[2]" << 403;
    QTest::newRow("dealer: mobile basket") << bayi << "SepetMobilVer"
                                           << "[2]" << 403;
    QTest::newRow("dealer: orders") << bayi << "OncekiSiparisler"
                                    << "[2]" << 403;
    QTest::newRow("dealer: orders (other name)") << bayi << "Oncekiler"
                                                 << "[2]" << 403;
    QTest::newRow("dealer: statement") << bayi << "CariEkstreVer2"
                                       << "[2, 0, 2958465]" << 403;
    QTest::newRow("dealer: opening balance") << bayi << "CariEkstreVer2Baslik"
                                             << "[2, 0]" << 403;
    QTest::newRow("dealer: new items priced for 2") << bayi << "YenilerVer"
                                                    << "[2]" << 403;
    QTest::newRow("dealer: campaign items priced for 2") << bayi << "KampanyaliVer"
                                                         << "[2, 0]" << 403;
    // An account of kind 4 (BAYI4, customer 3) has no campaign list, not even its own.
    const QString bayi4 = QStringLiteral("BAYI4");
    // Both the real kind 4 and a claimed kind 0 are refused, so the kind passed as a parameter
    // does not widen the account's access.
    QTest::newRow("kind 4: campaign tab's list") << bayi4 << "KervoKampanyaliVer"
                                                 << "[3, 4]" << 403;
    QTest::newRow("kind 4: campaign list, told kind 0") << bayi4 << "KervoKampanyaliVer"
                                                        << "[3, 0]" << 403;
    QTest::newRow("kind 4: campaign items") << bayi4 << "KampanyaliVer"
                                            << "[3, 0]" << 403;
    QTest::newRow("kind 4: campaign items (mobile)") << bayi4 << "KampanyaliVermMobil"
                                                     << "[3, 0]" << 403;
    QTest::newRow("dealer: badge counts") << bayi << "BalonGetir2"
                                          << "[2, null, null, null, null, null, null]" << 403;
    QTest::newRow("dealer: prices of customer 2") << bayi << "StokAra"
                                                  << R"(["FREN", "2", 0])" << 403;
    QTest::newRow("dealer: another account's customer card") << bayi << "MobilCariBilgisiGetir"
                                                             << R"([0, "DEMO-BAYI3"])" << 403;
    QTest::newRow("dealer: selection of customer 2's line") << bayi << "SepetSecimGuncelle"
                                                            << "[@SEPET2, 0]" << 403;
    // The session record is BAYI's own and valid. Only the basket line key points at customer 2.
    QTest::newRow("dealer: deleting customer 2's line")
        << bayi << "SepetSatirSil"
        << R"([{"kayit": "BAYI", "carino": 1}, @SEPET2, ""])" << 403;
    QTest::newRow("dealer: changing customer 2's line")
        << bayi << "SepetGuncelle"
        << R"([{"kayit": "BAYI", "carino": 1}, 1, 0, "", "", 5, 18, 1, 0, 1, @SEPET2])" << 403;
    QTest::newRow("dealer: adding to customer 2's basket")
        << bayi << "SepetEkle"
        << R"([{"kayit": "BAYI", "carino": 1}, 2, @STOK, "", "", 1, 18, 1, 0, 1, 0])" << 403;
    QTest::newRow("dealer: ordering for customer 2")
        << bayi << "SiparisKaydet"
        << R"([{"kayit": "BAYI", "carino": 1}, 2, 2, 1, "", 1, 1])" << 403;
    // Differs from a valid order only in the sixth value, 6 instead of BAYI's user number 1, which
    // this row's title reads as the user the order is placed for.
    QTest::newRow("dealer: ordering in another user's name")
        << bayi << "SiparisKaydet"
        << R"([{"kayit": "BAYI", "carino": 1}, 1, 2, 1, "", 6, 1])" << 403;
    // The embedded record names SATICI1 while the session belongs to BAYI.
    QTest::newRow("dealer: another user's session record")
        << bayi << "StokAraKervo"
        << R"(["FREN", {"kayit": "SATICI1", "carino": 0}])" << 403;
    QTest::newRow("dealer: emptying another user's basket")
        << bayi << "SepetHepsiniSil"
        << R"([{"kayit": "BAYI3", "carino": 2}])" << 403;
    QTest::newRow("dealer: another user's report")
        << bayi << "RaporAlinanSiparisler"
        << R"([{"kayit": "BAYI3", "carino": 2}, 0, 80000])" << 403;
    QTest::newRow("dealer: order of customer 2") << bayi << "SiparisAyrintisi"
                                                 << "[1, @SIPARIS2]" << 403;
    QTest::newRow("dealer: order footer of customer 2") << bayi << "SiparisAytintisiDip"
                                                        << "[0, @SIPARIS2]" << 403;
    QTest::newRow("dealer: invoice of customer 2") << bayi << "FaturaGetir"
                                                   << "[1, @FATURA2]" << 403;
    QTest::newRow("dealer: invoice totals of customer 2") << bayi << "FaturaAltGetir"
                                                          << "[@FATURA2]" << 403;
    QTest::newRow("dealer: collection of customer 2") << bayi << "Tahsilat"
                                                      << "[@TAHSILAT2]" << 403;
    QTest::newRow("dealer: open balances of customer 2") << bayi << "BakiyelerVer"
                                                         << "[2]" << 403;
    // Both line keys point at customer 2's first order line.
    QTest::newRow("dealer: deleting customer 2's open balance")
        << bayi << "BakiyeDuzenle"
        << R"([{"kayit": "BAYI", "carino": 1}, 0, @SATIR2, @SATIR2, 1, 1, ""])" << 403;
    QTest::newRow("dealer: all orders of an item for customer 2") << bayi << "TumSiparislerVer"
                                                                  << "[2, 1]" << 403;
    QTest::newRow("dealer: account state of customer 2") << bayi << "CariDurumVer"
                                                         << "[2]" << 403;
    // All keys are 0 and the record is BAYI's own. The refusal comes from a dealer asking for a
    // price change.
    QTest::newRow("dealer: price change on a balance")
        << bayi << "BakiyeFiyatDegistir"
        << R"([{"kayit": "BAYI", "carino": 1}, 0, 0, 0, 1, 1, "", 1, 100])" << 403;

    // A salesperson's session (SATICI1, kind 1: customers 1, 2, 5, ...) reaching past his own.
    const QString satici = QStringLiteral("SATICI1");
    // Customer 3 is outside SATICI1's customers, so both the record and the argument reach past
    // his own, while the session is valid.
    QTest::newRow("salesperson: another salesperson's customer in the record, 100 % off")
        << satici << "SepetEkle"
        << R"([{"kayit": "SATICI1", "carino": 3}, 3, @STOK, "", "", 1, 18, 1, 100, 5, 0])" << 403;
    QTest::newRow("salesperson: ordering for another salesperson's customer")
        << satici << "SiparisKaydet"
        << R"([{"kayit": "SATICI1", "carino": 3}, 3, 2, 1, "", 5, 1])" << 403;
    QTest::newRow("salesperson: basket of another salesperson's customer") << satici << "SepetVer"
                                                                           << "[3]" << 403;
    // The same call as the no-session row, but customer 2 is SATICI1's own. The refusal can only
    // come from the price change he has no right to.
    QTest::newRow("salesperson: price change without the right")
        << satici << "SepetEkle"
        << R"([{"kayit": "SATICI1", "carino": 2}, 2, @STOK, "", "", 1, 18, 1, 100, 5, 0])" << 403;
    QTest::newRow("salesperson: balance price change without the right")
        << satici << "BakiyeFiyatDegistir"
        << R"([{"kayit": "SATICI1", "carino": 2}, 0, @SATIR2, @SATIR2, 1, 1, "", 1, 100])" << 403;
    // This call carries no session record. The other user has to be read from its plain arguments.
    QTest::newRow("salesperson: another user's report")
        << satici << "RaporGetir"
        << R"([1, 1, 6, 2, "", 0, 80000, null])" << 403;
}

void TestYetki::reddedilir()
{
    QFETCH(QString, yetki);
    QFETCH(QString, yontem);
    QFETCH(QString, parametreler);
    QFETCH(int, status);
    // Placeholders are resolved before the snapshot, so the lookups they run are not part of the
    // request being judged.
    const json params = this->parametreler(parametreler);
    const auto once = icerik(m_server->database());
    const Yanit y = istek(yontem.toStdString(), params, m_yetki.at(yetki));
    QCOMPARE(y.status, status);
    // Each status has its own error class: 401 must be EKervoOturum and 403 must be EKervoYetki,
    // so a refusal for the wrong reason fails the row.
    QCOMPARE(y.sinif, std::string(status == 401 ? "EKervoOturum" : "EKervoYetki"));
    // A refused call must not hand out a session token.
    QVERIFY(y.oturum.empty());
    const auto sonra = icerik(m_server->database());
    // Every table is compared on its own, and the table's name is the failure message.
    for (const auto &[tablo, ozet] : once)
        QVERIFY2(sonra.at(tablo) == ozet, qPrintable(tablo));
}

// Asking for a computer's account without its name and password, or with wrong ones, answers a
// record with nothing in it but that the computer is registered.
void TestYetki::giristeSirYok()
{
    // Three cases: no header, SATICI1 with a wrong password, and BAYI's valid credentials used for
    // SATICI1's computer.
    for (const std::string &yetki :
         {std::string(), "Basic " + QByteArray("SATICI1:0000").toBase64().toStdString(),
          "Basic " + QByteArray("BAYI:1234").toBase64().toStdString()}) {
        const Yanit y = istek("BuyukGetir", {"DEMO-SATICI1"}, yetki);
        QCOMPARE(y.status, 200);
        // None of the three may open a session.
        QVERIFY(y.oturum.empty());
        const auto r = wire::unmarshalAs<TSonucBilgisi>(y.govde["result"][0]);
        QVERIFY(r);
        TSonucBilgisi beklenen;
        beklenen.SetVarmi(true);
        beklenen.SetVersion(19);
        beklenen.SetBILGISAYARID(QStringLiteral("DEMO-SATICI1"));
        // Comparing the full serialized forms catches any extra field the server fills in, not
        // just the ones set on beklenen.
        QCOMPARE(wire::marshal(r.get()).dump(), wire::marshal(&beklenen).dump());
    }
}

// The cost column travels to salespeople and cost-priced accounts only.
void TestYetki::maliyetYalnizcaGorebilene()
{
    for (const auto &[user, gorur] :
         {std::pair{QStringLiteral("BAYI"), false}, std::pair{QStringLiteral("SATICI1"), true}}) {
        // The record carries customer 0, so only the user's kind decides whether MALIYET is sent.
        const json params =
            parametreler(QStringLiteral(R"(["FREN", {"kayit": "%1", "carino": 0}])").arg(user));
        const Yanit y = istek("StokAraKervo", params, m_yetki.at(user));
        QCOMPARE(y.status, 200);
        bool var = false;
        // Once a column named MALIYET is seen, var stays true.
        for (const json &c : y.govde["result"][0]["columns"])
            var = var || c["name"] == "MALIYET";
        QCOMPARE(var, gorur);
        // At least one row is required, so a missing column cannot come from an empty result.
        QVERIFY(y.govde["result"][0]["rows"].size() > 0);
    }
}

void TestYetki::saticiVerisiYalnizcaSaticiya_data()
{
    // Every method that answers a column the client shows only to salespeople (and to accounts
    // priced at cost), asked by every kind of account for a customer it reaches (@CARI: the
    // dealer's own, a salesperson's first assigned one); the columns are sent to those who see
    // them and left out for everyone else.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<bool>("sent");
    const QStringList stok = {QStringLiteral("MALIYET"), QStringLiteral("ALINANSIPARIS"),
                              QStringLiteral("VERILENSIPARIS")};
    const QStringList satir = {QStringLiteral("ELDEKI"), QStringLiteral("ALINANSIPARIS"),
                               QStringLiteral("VERILENSIPARIS"), QStringLiteral("ILKFIYAT")};
    const QStringList notu = {QStringLiteral("SATICINOTU")};
    const struct
    {
        const char *method;
        const char *parameters;
        QStringList columns;
        bool bdmSees; // a dealer priced at cost sees them too
    } methods[] = {
        {"StokAraKervo", R"(["FREN", {"kayit": "@USER", "carino": @CARI}])", stok, true},
        {"StokAra", R"(["FREN", "@CARI", 0])", stok, true},
        {"YenilerVer", "[@CARI]", stok, true},
        {"KervoKampanyaliVer", "[@CARI, 0]", stok, true},
        {"TumSiparislerVer", "[@CARI, 0]", satir, true},
        {"BakiyelerVer", "[@CARI]", satir, true},
        {"OncekiSiparisler2", "[@CARI]", notu, false},
        {"SiparisAytintisiDip", "[0, @SIPARIS]", notu, false},
    };
    const struct
    {
        const char *user;
        bool salesperson;
        bool bdm;
    } users[] = {{"BAYI", false, false},
                 {"BAYI3", false, false},
                 {"BDMBAYI", false, true},
                 {"SATICI1", true, false},
                 {"SATICI2", true, false}};
    // The cross product gives 8 × 5 = 40 rows. "sent" is true for salespeople, and for BDMBAYI
    // only where bdmSees is set. For example, StokAra for BDMBAYI expects the columns, while
    // OncekiSiparisler2 for BDMBAYI does not.
    for (const auto &m : methods)
        for (const auto &u : users)
            QTest::addRow("%s %s", m.method, u.user)
                << QString::fromLatin1(m.method) << QString::fromLatin1(u.user)
                << QString::fromLatin1(m.parameters) << m.columns
                << (u.salesperson || (u.bdm && m.bdmSees));
}

void TestYetki::saticiVerisiYalnizcaSaticiya()
{
    QFETCH(QString, method);
    QFETCH(QString, user);
    QFETCH(QString, parameters);
    QFETCH(QStringList, columns);
    QFETCH(bool, sent);
    Database &db = m_server->database();
    // Every order of the demo carries a salesperson's note and every line a changed price, so
    // that a missing value cannot pass for a withheld one.
    db.exec("UPDATE siparis SET SATICINOTU = 'Müşteri vade farkı istemiyor.'");
    // A dealer's own CARINO. For a user whose CARINO is NULL, the lowest customer with an order
    // among those whose SATICINO matches the user's SATICINO.
    Statement who =
        db.prepare("SELECT COALESCE(u.CARINO, (SELECT MIN(c.CARINO) FROM cariler c JOIN siparis o"
                   " ON o.CARINO = c.CARINO WHERE c.SATICINO = u.SATICINO)) FROM kullanicilar u"
                   " WHERE u.ADI = ?");
    who.bind(1, user);
    QVERIFY(who.step());
    const qint32 cari = who.int32(0);
    // A zero customer would make the placeholders meaningless, so the row stops here.
    QVERIFY(cari != 0);
    Statement order = db.prepare("SELECT MIN(IDNO) FROM siparis WHERE CARINO = ?");
    order.bind(1, cari);
    // The chosen customer must have an order, because @SIPARIS is filled from it.
    QVERIFY(order.step() && !order.isNull(0));
    // @USER, @CARI and @SIPARIS are filled here. The "kayit" objects that result are then turned
    // into session records by parametreler.
    parameters.replace(QStringLiteral("@USER"), user)
        .replace(QStringLiteral("@CARI"), QString::number(cari))
        .replace(QStringLiteral("@SIPARIS"), QString::number(order.int32(0)));
    const Yanit y = istek(method.toStdString(), parametreler(parameters), m_yetki.at(user));
    QCOMPARE(y.status, 200);
    // The last element of the result array holds the data set or record being checked.
    const json &result = y.govde["result"].back();
    if (method == QLatin1String("SiparisAytintisiDip")) {
        // This method answers a record of fields rather than a table, so it is judged by whether
        // the note is non-empty.
        const std::string note = result["fields"].value("FSaticiNotu", std::string());
        QCOMPARE(!note.empty(), sent);
        return;
    }
    QStringList names;
    for (const json &c : result["columns"])
        names << QString::fromStdString(c["name"].get<std::string>());
    for (const QString &c : columns)
        QVERIFY2(names.contains(c) == sent,
                 qPrintable(c + QStringLiteral(": ") + names.join(u',')));
    // The other columns are all there, and every row has as many values as there are columns.
    QVERIFY(names.size() > columns.size());
    for (const json &row : result["rows"])
        QCOMPARE(qsizetype(row.size()), names.size());
}

// Every method of the catalogue has its rule, and what a rule reads is a parameter of the method
// of the kind it reads: a number for keys, a text for computers and customer numbers as text.
void TestYetki::kurallarKatalogaUyar()
{
    using appserver::Names;
    for (const MethodDef &def : methodCatalogue()) {
        const appserver::AccessRule *rule = appserver::accessRule(def.name);
        // A method without a rule fails here, and QVERIFY2 returns at once, so the dereference in
        // the loop below never sees a null rule.
        QVERIFY2(rule, def.name);
        for (const appserver::ParamRule &p : rule->params) {
            const ParamDef *param = nullptr;
            // A linear search by name; if names repeated, the last match would win.
            for (const ParamDef &d : def.params)
                if (std::string_view(d.name) == p.param)
                    param = &d;
            // The parameter a rule reads must exist and be an input, not an output.
            QVERIFY2(param && !param->out, qPrintable(QString::fromLatin1(def.name) + u' ' +
                                                      QString::fromLatin1(p.param)));
            // Computer IDs and customer numbers given as text must be String parameters. Every
            // other name a rule reads must be an Int32 key.
            const bool text = p.names == Names::Computer || p.names == Names::CustomerText;
            QCOMPARE(param->kind, text ? ParamKind::String : ParamKind::Int32);
        }
    }
    // The open ones are exactly those the protocol opens.
    QStringList acik;
    for (const MethodDef &def : methodCatalogue())
        if (appserver::accessRule(def.name)->entry != appserver::Entry::SignedIn)
            acik << QString::fromLatin1(def.name);
    // The comparison is ordered, so the list must follow the catalogue's order as well as match
    // its contents.
    QCOMPARE(acik, (QStringList{"EchoString", "ReverseString", "BuyukGetir", "MailGonserCari"}));
}

// A running client survives a restart of the server: its session is kept in the database, so the
// next call goes through as it is; and when the server no longer knows the session (expired,
// or a database put back), the next call signs in again by itself.
void TestYetki::sunucuYenidenBaslar()
{
    auto c = m_server->connection();
    // Signs in as BAYI, user 1, whose sessions are the rows counted below.
    TestServer::signIn(*c, QStringLiteral("BAYI"));
    const auto sepet = [&] {
        // The screens' pattern: open, call, close.
        c->open();
        TServerMethods1Client client(*c);
        // Open, call and close around every call, so each call after a restart starts a new
        // connection with the stored identity.
        const int satir = client.SepetVer(1)->rowCount();
        c->close();
        return satir;
    };
    const char *oturumlar = "SELECT COUNT(*) FROM oturumlar WHERE KULLANICINO = 1";
    const int satir = sepet();
    // The basket call must return exactly customer 1's basket rows, proving it went through before
    // any restart.
    QCOMPARE(qint64(satir), sayi("SELECT COUNT(*) FROM sepet WHERE CARINO = 1"));
    const std::string token = c->identity().token();
    // The number of BAYI's session rows before the restart, used to show that no new session was
    // opened.
    const qint64 acik = sayi(oturumlar);

    // The database survives the restart, so the stored session stays valid.
    m_server->restart();
    QCOMPARE(sepet(), satir);
    QCOMPARE(c->identity().token(), token); // the same session
    QCOMPARE(sayi(oturumlar), acik);

    // Removes every session, so the old token is unknown to the server after the next restart.
    m_server->database().exec("DELETE FROM oturumlar");
    m_server->restart();
    QCOMPARE(sepet(), satir);
    QVERIFY(c->identity().token() != token); // signed in again, once
    // Exactly one new session row means the client signed in again once, not on every retry.
    QCOMPARE(sayi(oturumlar), qint64(1));
}

QTEST_GUILESS_MAIN(TestYetki)
#include "tst_yetki.moc"
