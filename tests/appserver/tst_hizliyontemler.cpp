// The methods of our own on a live server with the demo data, called raw as the client and as a
// hostile client would: the quick-order check of a pasted list (found, ambiguous, unknown, not
// sold), its lines into the basket in one transaction, an order again with an item no longer
// sold, equivalents, several OE numbers at once and the credit figures; and refusals (another
// customer, too many lines, malformed bodies, huge texts) that change nothing.
#include "calls/servertime.h"
#include "storage/database.h"
#include "storage/oenumber.h"
#include "storage/schema.h"
#include "testserver.h"
#include "wire/methodcatalogue.h"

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

// The answer to one call: HTTP status, the error class and the parsed body. When no response
// arrives, status stays 0 and the body stays null, so any status check fails.
struct Yanit
{
    int status = 0;
    // Empty unless the body is an object with a "class" member; reddedilir requires it to be set
    // on every refusal.
    std::string sinif;
    // Parsed with exceptions off, so a body that is not JSON becomes a discarded value rather than
    // throwing inside the test.
    json govde;
    // A table result's rows as objects by column name.
    std::vector<std::map<std::string, json>> satirlar() const
    {
        // Reads only the first element of "result" and pairs each row's cell c with the name of
        // column c. For example, columns [SATIR, SONUC] and row [1, 2] give {SATIR: 1, SONUC: 2}.
        std::vector<std::map<std::string, json>> out;
        const json &t = govde["result"][0];
        for (const json &r : t["rows"]) {
            std::map<std::string, json> m;
            for (size_t c = 0; c < t["columns"].size(); ++c)
                m[t["columns"][c]["name"].get<std::string>()] = r[c];
            out.push_back(std::move(m));
        }
        return out;
    }
};

// Every row of every table, one digest per table: what "nothing changed" compares.
std::map<std::string, QByteArray> icerik(Database &db)
{
    // Two maps from this function compare equal only when every schema table has the same rows in
    // the same column bytes. Refusals and failed transactions are checked this way.
    std::map<std::string, QByteArray> out;
    for (const appserver::SchemaTable &t : appserver::schemaTables()) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        // ORDER BY 1 makes the digest independent of the order in which the database happens to
        // return rows.
        Statement st = db.prepare("SELECT * FROM " + t.name + " ORDER BY 1");
        while (st.step()) {
            for (int c = 0; c < st.columnCount(); ++c) {
                const auto b = st.blob(c);
                h.addData(QByteArrayView(b.data(), qsizetype(b.size())));
                // A separator after each column keeps the cells "ab","c" from hashing like
                // "a","bc".
                h.addData("\x1f");
            }
            // A row marker does the same for row boundaries, so moving a cell between rows changes
            // the digest.
            h.addData("\x1e");
        }
        out[t.name] = h.result().toHex();
    }
    return out;
}

} // namespace

// One server with demo data is shared by all test functions. QtTest runs them in declaration
// order, after initTestCase has logged in the users and taken one item out of sale. The basket
// tests clear their customer's basket themselves before counting.
class TestHizliYontemler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void katalogdaBizimOlarak();
    void oeNumarasiKatlanir_data();
    void oeNumarasiKatlanir();
    void yapistirilanListe();
    void sepeteTekIslemde();
    void tekrarSiparis();
    void muadiller();
    void oeNumaralari();
    void krediDurumu();
    void reddedilir_data();
    void reddedilir();

private:
    // Posts to the named method. A non-empty govde is sent verbatim, which lets reddedilir send
    // malformed or oversized bodies; otherwise params are wrapped as "_parameters".
    Yanit istek(const std::string &method, const json &params, const std::string &kim,
                const std::string &govde = {});
    // The first column of the query's first row, as an integer.
    qint64 sayi(const std::string &sql) { return *m_server->database().scalarInt(sql); }
    // The first column of the first row as text, or an empty string when the query returns no row.
    std::string metin(const std::string &sql)
    {
        Statement st = m_server->database().prepare(sql);
        return st.step() ? std::string(st.text(0)) : std::string();
    }

    std::unique_ptr<TestServer> m_server;
    // Maps a user name to its Authorization header value. "yok" maps to an empty value, which
    // istek turns into a call with no header at all.
    std::map<std::string, std::string> m_yetki;
    // Set once in initTestCase and made inactive there. yapistirilanListe, sepeteTekIslemde and
    // tekrarSiparis all expect it to be refused.
    qint32 m_pasif = 0; // an item taken out of sale, in an order of customer 1
};

// Demo data gives the customers, orders, OE numbers and equivalents that every test queries;
// logging is off.
void TestHizliYontemler::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
    // Each user logs in through BuyukGetir with Basic credentials "user:1234" and its demo
    // computer id. The token in the X-Kervo-Session header becomes that user's Bearer header.
    for (const char *user : {"BAYI", "BAYI3", "SATICI1", "SATICI2"}) {
        httplib::Client client("127.0.0.1", m_server->port());
        const json body = {
            {"_parameters", {appserver::demoComputerId(QString::fromLatin1(user)).toStdString()}}};
        const auto res =
            client.Post("/datasnap/rest/TServerMethods1/BuyukGetir",
                        {{"Authorization",
                          "Basic " + QByteArray(user).append(":1234").toBase64().toStdString()}},
                        body.dump(), "application/json");
        QVERIFY(res && res->status == 200);
        m_yetki[user] = "Bearer " + res->get_header_value("X-Kervo-Session");
    }
    // A user with no session, used by the 401 rows of reddedilir.
    m_yetki["yok"] = std::string();
    // An item of an order of customer 1, no longer sold.
    const std::string siparis = std::to_string(
        sayi("SELECT MIN(l.IDNO) FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
             " WHERE o.CARINO = 1 GROUP BY l.IDNO HAVING COUNT(DISTINCT l.STOKNO) > 2"
             " ORDER BY 1 LIMIT 1"));
    // Picks the highest item above 30 in the lowest order of customer 1 that has more than two
    // distinct items. That order therefore also holds at least two other items. Staying above 30
    // keeps clear of the item numbers 7 to 30 that the other tests name.
    m_pasif = qint32(
        sayi("SELECT MAX(STOKNO) FROM siparis_satir WHERE IDNO = " + siparis + " AND STOKNO > 30"));
    // A failed check in initTestCase stops the whole run, since the later tests depend on this
    // item.
    QVERIFY(m_pasif > 0);
    // The change stays for the rest of the run; nothing turns the item back on.
    Statement off = m_server->database().prepare("UPDATE stok SET AKTIF = 0 WHERE STOKNO = ?");
    off.bind(1, m_pasif);
    off.run();
}

void TestHizliYontemler::cleanupTestCase()
{
    // Destroying the server before the QObject goes away ends the run with the server shut down.
    m_server.reset();
}

Yanit TestHizliYontemler::istek(const std::string &method, const json &params,
                                const std::string &kim, const std::string &govde)
{
    // A fresh client per call, so no connection state carries from one request to the next.
    httplib::Client client("127.0.0.1", m_server->port());
    httplib::Headers headers;
    // at() throws for a name that was never logged in, so every row of reddedilir must name a
    // known user.
    if (!m_yetki.at(kim).empty())
        headers.emplace("Authorization", m_yetki.at(kim));
    const std::string body = govde.empty() ? json{{"_parameters", params}}.dump() : govde;
    const auto res = client.Post("/datasnap/rest/TServerMethods1/" + method, headers, body,
                                 "application/json; charset=utf-8");
    Yanit y;
    // With no response, the empty Yanit is returned and the caller's status comparison fails.
    if (!res)
        return y;
    y.status = res->status;
    y.govde = json::parse(res->body, nullptr, false);
    if (y.govde.is_object() && y.govde.contains("class"))
        y.sinif = y.govde["class"].get<std::string>();
    return y;
}

// Ours follow the described methods, and the client calls every one.
void TestHizliYontemler::katalogdaBizimOlarak()
{
    // Names of the entries marked as ours, in catalogue order. The joined comparison below checks
    // both their count and their order.
    QStringList bizim;
    for (const MethodDef &def : methodCatalogue()) {
        if (!def.ours)
            continue;
        bizim << QLatin1String(def.name);
        QVERIFY(def.calledByClient);
        // Every one of ours is numbered after CariDurumVer in the Method enumeration.
        QVERIFY(def.number > int(Method::CariDurumVer));
    }
    QCOMPARE(bizim.join(u' '), QStringLiteral("HizliSiparisKontrol HizliSiparisEkle TekrarSiparis "
                                              "MuadilleriVer OeNoAra KrediDurumuVer"));
}

void TestHizliYontemler::oeNumarasiKatlanir_data()
{
    QTest::addColumn<QString>("yazilan");
    QTest::addColumn<QString>("katlanmis");
    QTest::newRow("blanks and dash") << "1K0 615 301-AA"
                                     << "1K0615301AA";
    QTest::newRow("small letters") << "1k0.615/301aa"
                                   << "1K0615301AA";
    QTest::newRow("Turkish dotted and dotless i") << "ıi-İI 12"
                                                  << "IIII12";
    QTest::newRow("Turkish letters") << "çğöşü ÇĞÖŞÜ"
                                     << "CGOSUCGOSU";
    QTest::newRow("other letters and signs left out, marks too") << "€ 12 ß 3 – é"
                                                                 << "123E";
    QTest::newRow("nothing") << " -./ "
                             << "";
}

void TestHizliYontemler::oeNumarasiKatlanir()
{
    QFETCH(QString, yazilan);
    QFETCH(QString, katlanmis);
    // The QString goes to foldOeNumber as UTF-8, and the folded result comes back the same way.
    QCOMPARE(QString::fromStdString(appserver::foldOeNumber(yazilan.toStdString())), katlanmis);
}

// A pasted list: a barcode, a maker's code as typed by hand, an OE number that three makers'
// items share, an unknown code, an item no longer sold and a quantity that is none. The price of
// a found line is the stock search's for this customer.
void TestHizliYontemler::yapistirilanListe()
{
    // Builds six "code<TAB>quantity" lines; SATIR numbers them from 1 in order. The expected SONUC
    // values are 1 for found, 2 for one row per candidate of an ambiguous line, 3 for unknown with
    // a null STOKNO, and 4 for refused with an ACIKLAMA text.
    const std::string barkod = metin("SELECT BARKOD FROM stok WHERE AKTIF = 1 AND STOKNO = 7");
    const std::string uretici = metin("SELECT URETICIKODU FROM stok WHERE STOKNO = 9");
    // The smallest OE number whose folded form occurs in more than one stok_oe row.
    const std::string ortak = metin("SELECT MIN(OENO) FROM stok_oe WHERE OEARAMA IN (SELECT"
                                    " OEARAMA FROM stok_oe GROUP BY OEARAMA HAVING COUNT(*) > 1)");
    const qint64 ortakSayisi =
        sayi("SELECT COUNT(*) FROM stok_oe o JOIN stok s ON s.STOKNO = o.STOKNO WHERE"
             " s.AKTIF = 1 AND o.OEARAMA = '" +
             appserver::foldOeNumber(ortak) + "'");
    QVERIFY(!barkod.empty() && !uretici.empty() && !ortak.empty());
    QVERIFY(ortakSayisi >= 2);
    const std::string pasif =
        metin("SELECT BARKOD FROM stok WHERE STOKNO = " + std::to_string(m_pasif));
    QString kucuk = QString::fromStdString(uretici).toLower();
    kucuk.remove(u' ');
    const std::string liste = barkod + "\t3\n" + kucuk.toStdString() + "\t2\n" + ortak +
                              "\t1\nYOKBOYLEKOD-123\t5\n" + pasif + "\t1\n" + barkod + "\tbeş\n";

    const Yanit y = istek("HizliSiparisKontrol", {1, liste}, "BAYI");
    QVERIFY2(y.status == 200, y.govde.dump().c_str());
    const auto rows = y.satirlar();
    // Grouped by SATIR, because an ambiguous line answers with several rows.
    std::map<int, std::vector<std::map<std::string, json>>> satir;
    for (const auto &r : rows)
        satir[r.at("SATIR").get<int>()].push_back(r);
    // Six distinct line numbers, one per pasted line, including the unknown and refused ones.
    QCOMPARE(int(satir.size()), 6);
    QCOMPARE(satir[1].size(), size_t(1));
    QCOMPARE(satir[1][0].at("SONUC").get<int>(), 1);
    QCOMPARE(satir[1][0].at("STOKNO").get<int>(), 7);
    QCOMPARE(satir[1][0].at("MIKTAR").get<double>(), 3.0);
    QCOMPARE(satir[2][0].at("SONUC").get<int>(), 1);
    QCOMPARE(satir[2][0].at("STOKNO").get<int>(), 9);
    QCOMPARE(qint64(satir[3].size()), ortakSayisi);
    for (const auto &aday : satir[3])
        QCOMPARE(aday.at("SONUC").get<int>(), 2);
    QCOMPARE(satir[4][0].at("SONUC").get<int>(), 3);
    QVERIFY(satir[4][0].at("STOKNO").is_null());
    QCOMPARE(satir[5][0].at("SONUC").get<int>(), 4);
    QCOMPARE(satir[5][0].at("ACIKLAMA").get<std::string>(), std::string("Satışta değil"));
    QCOMPARE(satir[6][0].at("SONUC").get<int>(), 4);
    QCOMPARE(satir[6][0].at("ACIKLAMA").get<std::string>(), std::string("Miktar geçersiz"));

    // The stock search's price of item 7 for the same customer.
    const Yanit arama = istek("StokAra", {barkod, "1", 0}, "BAYI");
    // The stock search for the same barcode and customer must find exactly item 7, whose prices
    // the check must match.
    QCOMPARE(arama.status, 200);
    const auto bulunan = arama.satirlar();
    QCOMPARE(bulunan.size(), size_t(1));
    QCOMPARE(satir[1][0].at("NETFIYAT").get<double>(), bulunan[0].at("NETFIYAT").get<double>());
    QCOMPARE(satir[1][0].at("KDVDAHIL").get<double>(), bulunan[0].at("KDVDAHIL").get<double>());
    QCOMPARE(satir[1][0].at("DURUM").get<int>(), bulunan[0].at("DURUM").get<int>());
    // TUTAR is three times the net price, rounded to cents. For example, a net price of 12.345
    // gives 3703.5 after multiplying by 300, which rounds to 3704 and gives 37.04.
    QCOMPARE(satir[1][0].at("TUTAR").get<double>(),
             std::round(bulunan[0].at("NETFIYAT").get<double>() * 300) / 100);
}

// Every line into the basket or none; the same item twice adds up on its one line.
void TestHizliYontemler::sepeteTekIslemde()
{
    Database &db = m_server->database();
    // Cleared first, so the counts below hold only what this call adds.
    db.exec("DELETE FROM sepet WHERE CARINO = 2");
    // Three lines: item 11 twice (2 and 3) and item 12 once. The result 3 counts the accepted
    // lines, while the basket gets two rows, with item 11 at 2 + 3 = 5.
    const Yanit y = istek("HizliSiparisEkle", {2, "11\t2\n12\t1\n11\t3\n"}, "BAYI3");
    QCOMPARE(y.status, 200);
    QCOMPARE(y.govde["result"][0].get<int>(), 3);
    QCOMPARE(sayi("SELECT COUNT(*) FROM sepet WHERE CARINO = 2"), qint64(2));
    QCOMPARE(sayi("SELECT CAST(MIKTAR AS INTEGER) FROM sepet WHERE CARINO = 2 AND STOKNO = 11"),
             qint64(5));

    // One item not sold: nothing of the list is stored.
    const auto once = icerik(db);
    // Item 13 alone would be accepted, but the list answers 0 and the digests stay equal, so item
    // 13 was not stored either.
    const Yanit red =
        istek("HizliSiparisEkle", {2, "13\t1\n" + std::to_string(m_pasif) + "\t1\n"}, "BAYI3");
    QCOMPARE(red.status, 200);
    QCOMPARE(red.govde["result"][0].get<int>(), 0);
    QVERIFY(icerik(db) == once);
    // A salesperson for one of his customers.
    const Yanit satici = istek("HizliSiparisEkle", {2, "13\t4\n"}, "SATICI1");
    QCOMPARE(satici.govde["result"][0].get<int>(), 1);
    QCOMPARE(sayi("SELECT COUNT(*) FROM sepet WHERE CARINO = 2"), qint64(3));
}

// An order with an item no longer sold: the others go into the basket at today's prices, the
// answer names the one that did not; chosen lines only when lines are named.
void TestHizliYontemler::tekrarSiparis()
{
    Database &db = m_server->database();
    // The lowest order of customer 1 that holds the inactive item; it must have at least one other
    // line.
    const qint64 idno = sayi("SELECT MIN(l.IDNO) FROM siparis_satir l JOIN siparis o ON"
                             " o.IDNO = l.IDNO WHERE o.CARINO = 1 AND l.STOKNO = " +
                             std::to_string(m_pasif));
    const qint64 satirlar =
        sayi("SELECT COUNT(*) FROM siparis_satir WHERE IDNO = " + std::to_string(idno));
    QVERIFY(satirlar >= 2);
    // An empty basket, so the distinct-item count below equals the lines this call added.
    db.exec("DELETE FROM sepet WHERE CARINO = 1");
    // An empty third parameter asks for every line of the order.
    const Yanit y = istek("TekrarSiparis", {1, idno, ""}, "BAYI");
    QCOMPARE(y.status, 200);
    const auto rows = y.satirlar();
    // One answer row per order line, whether it was added or refused.
    QCOMPARE(qint64(rows.size()), satirlar);
    int eklenen = 0;
    for (const auto &r : rows) {
        if (r.at("STOKNO").get<qint32>() == m_pasif) {
            QCOMPARE(r.at("SONUC").get<int>(), 4);
            QCOMPARE(r.at("ACIKLAMA").get<std::string>(), std::string("Artık satılmıyor"));
        } else {
            QCOMPARE(r.at("SONUC").get<int>(), 1);
            ++eklenen;
        }
    }
    // Each line answered with SONUC 1 put a distinct item into the basket.
    QCOMPARE(sayi("SELECT COUNT(DISTINCT STOKNO) FROM sepet WHERE CARINO = 1"), qint64(eklenen));
    // Today's price, not the order's: the basket line has the stock's list price.
    QCOMPARE(sayi("SELECT COUNT(*) FROM sepet b JOIN stok s ON s.STOKNO = b.STOKNO WHERE"
                  " b.CARINO = 1 AND s.KUR = 'TL' AND s.KAMPANYALI = 0 AND"
                  " ABS(b.BIRIMFIYAT - s.LISTEFIYATI) > 0.001"),
             qint64(0));

    // One chosen line.
    db.exec("DELETE FROM sepet WHERE CARINO = 1");
    // The highest line number in the same order whose item is still sold; naming only this line
    // must add exactly one basket row.
    const qint64 secilen =
        sayi("SELECT MAX(SIRANO) FROM siparis_satir WHERE IDNO = " + std::to_string(idno) +
             " AND STOKNO <> " + std::to_string(m_pasif));
    const Yanit tek = istek("TekrarSiparis", {1, idno, std::to_string(secilen)}, "BAYI");
    QCOMPARE(tek.satirlar().size(), size_t(1));
    QCOMPARE(sayi("SELECT COUNT(*) FROM sepet WHERE CARINO = 1"), qint64(1));
}

// Equivalents: those sharing an OE number and those named outright, with the customer's prices;
// the out-of-stock item has one in stock.
void TestHizliYontemler::muadiller()
{
    // ortak is a folded OE text that occurs in more than one stok_oe row. Items a and b are the
    // lowest and highest item numbers carrying it.
    const std::string ortak = metin("SELECT MIN(OEARAMA) FROM stok_oe WHERE OEARAMA IN (SELECT"
                                    " OEARAMA FROM stok_oe GROUP BY OEARAMA HAVING COUNT(*) > 1)");
    const qint64 a = sayi("SELECT MIN(STOKNO) FROM stok_oe WHERE OEARAMA = '" + ortak + "'");
    const qint64 b = sayi("SELECT MAX(STOKNO) FROM stok_oe WHERE OEARAMA = '" + ortak + "'");
    // The equivalents of a must leave a out, include b, show a positive net price for this
    // customer and carry no MALIYET column for a dealer.
    const Yanit y = istek("MuadilleriVer", {1, a}, "BAYI");
    QCOMPARE(y.status, 200);
    bool var = false;
    for (const auto &r : y.satirlar()) {
        QVERIFY(r.at("STOK_STOKNO").get<qint64>() != a);
        var = var || r.at("STOK_STOKNO").get<qint64>() == b;
        QVERIFY(r.at("NETFIYAT").get<double>() > 0);
        QVERIFY(!r.count("MALIYET")); // a dealer sees no cost
    }
    QVERIFY(var);

    // The lowest item that is out of stock (DURUM 0) and has named equivalents; at least one of
    // them must be in stock (DURUM 1).
    const qint64 yok = sayi("SELECT MIN(m.STOKNO) FROM stok_muadil m JOIN stok s ON"
                            " s.STOKNO = m.STOKNO WHERE s.DURUM = 0");
    QVERIFY(yok > 0);
    bool stokta = false;
    for (const auto &r : istek("MuadilleriVer", {1, yok}, "BAYI").satirlar())
        stokta = stokta || r.at("DURUM").get<int>() == 1;
    QVERIFY(stokta);
}

// Several OE numbers at once, written any way: every item of any of them.
void TestHizliYontemler::oeNumaralari()
{
    // The OE numbers of items 20 and 30, the second in lower case, joined by a comma. The answer
    // must hold both items and exactly as many items as there are active items with either folded
    // number.
    const std::string bir = metin("SELECT OENO FROM stok_oe WHERE STOKNO = 20 LIMIT 1");
    const std::string iki = metin("SELECT OENO FROM stok_oe WHERE STOKNO = 30 LIMIT 1");
    QString kucuk = QString::fromStdString(iki).toLower();
    const Yanit y = istek("OeNoAra", {1, bir + ", " + kucuk.toStdString()}, "BAYI");
    QCOMPARE(y.status, 200);
    std::set<qint64> bulunan;
    for (const auto &r : y.satirlar())
        bulunan.insert(r.at("STOK_STOKNO").get<qint64>());
    QVERIFY(bulunan.count(20));
    QVERIFY(bulunan.count(30));
    QCOMPARE(qint64(bulunan.size()),
             sayi("SELECT COUNT(DISTINCT o.STOKNO) FROM stok_oe o JOIN stok s ON s.STOKNO ="
                  " o.STOKNO WHERE s.AKTIF = 1 AND o.OEARAMA IN ('" +
                  appserver::foldOeNumber(bir) + "', '" + appserver::foldOeNumber(iki) + "')"));
}

// The credit figures of the dealer near its limit agree with the statement's balance and the
// open balances; overdue debts are the newest ones due before today.
void TestHizliYontemler::krediDurumu()
{
    // A single row of credit figures for customer 1.
    const Yanit y = istek("KrediDurumuVer", {1}, "BAYI");
    QCOMPARE(y.status, 200);
    const auto rows = y.satirlar();
    QCOMPARE(rows.size(), size_t(1));
    const auto &k = rows[0];
    const Yanit durum = istek("CariDurumVer", {1}, "BAYI");
    QString bakiye = QString::fromStdString(durum.govde["result"][0].get<std::string>());
    bakiye.replace(u',', u'.');
    QCOMPARE(k.at("BAKIYE").get<double>(), bakiye.toDouble());
    const double limit = k.at("KREDILIMITI").get<double>();
    QVERIFY(limit > 0);
    // The remaining limit is limit minus balance minus open orders, rounded to cents. For example,
    // 10000 − 7250.50 − 1200.25 = 1549.25.
    QCOMPARE(k.at("KALANLIMIT").get<double>(),
             std::round((limit - k.at("BAKIYE").get<double>() - k.at("ACIKSIPARIS").get<double>()) *
                        100) /
                 100);
    QVERIFY(k.at("ACIKSIPARIS").get<double>() > 0);
    // The demo's today is long past: whatever is owed is overdue, since its oldest debt.
    QCOMPARE(k.at("VADESIGECEN").get<double>(), std::max(0.0, k.at("BAKIYE").get<double>()));
    if (k.at("BAKIYE").get<double>() > 0) {
        QVERIFY(!k.at("ENESKIEVRAK").get<std::string>().empty());
        QVERIFY(k.at("GECIKMEGUN").get<int>() > 0);
    }
    // A customer over its limit: BAYI3 (customer 2) has nothing left.
    const auto k2 = istek("KrediDurumuVer", {2}, "SATICI1").satirlar();
    QVERIFY(k2.at(0).at("KALANLIMIT").get<double>() < 0);
}

void TestHizliYontemler::reddedilir_data()
{
    // The placeholders @SIPARIS1 and @SIPARIS2 in a body become the lowest order number of
    // customer 1 or 2. The whole-body markers @BIN, @BINEKLE, @BUYUK and @BUYUKOE are built in
    // reddedilir.
    QTest::addColumn<QString>("kim");
    QTest::addColumn<QString>("yontem");
    QTest::addColumn<QString>("govde"); // the whole body; @BIN: 1,001 lines, @BUYUK: 2 MB
    QTest::addColumn<int>("status");

    // Adds one row: tag, user, method, raw body and the expected status.
    const auto satir = [](const char *tag, const char *kim, const char *yontem, const char *govde,
                          int status) {
        QTest::newRow(tag) << QString::fromLatin1(kim) << QString::fromLatin1(yontem)
                           << QString::fromLatin1(govde) << status;
    };
    // Without a session, the call is refused with 401 before any parameter is looked at.
    satir("no session: check", "yok", "HizliSiparisKontrol", R"({"_parameters": [1, "X\t1"]})",
          401);
    satir("no session: credit", "yok", "KrediDurumuVer", R"({"_parameters": [1]})", 401);
    satir("dealer, another customer: check", "BAYI", "HizliSiparisKontrol",
          R"({"_parameters": [2, "X\t1"]})", 403);
    satir("dealer, another customer: add", "BAYI", "HizliSiparisEkle",
          R"({"_parameters": [2, "11\t1"]})", 403);
    satir("dealer, another customer: reorder", "BAYI", "TekrarSiparis",
          R"({"_parameters": [2, @SIPARIS2, ""]})", 403);
    // The customer number is the dealer's own, but the order belongs to customer 2, so the
    // ownership of the order is checked too.
    satir("dealer, own number, another's order", "BAYI", "TekrarSiparis",
          R"({"_parameters": [1, @SIPARIS2, ""]})", 403);
    satir("dealer, another customer: equivalents", "BAYI", "MuadilleriVer",
          R"({"_parameters": [2, 1]})", 403);
    satir("dealer, another customer: OE numbers", "BAYI", "OeNoAra",
          R"({"_parameters": [2, "123"]})", 403);
    satir("dealer, another customer: credit", "BAYI", "KrediDurumuVer", R"({"_parameters": [2]})",
          403);
    satir("salesperson, not his customer: add", "SATICI1", "HizliSiparisEkle",
          R"({"_parameters": [3, "11\t1"]})", 403);
    satir("salesperson, not his customer: credit", "SATICI2", "KrediDurumuVer",
          R"({"_parameters": [1]})", 403);
    // The following rows expect 400 for bodies too long, too large or of the wrong shape.
    satir("1,001 lines", "BAYI", "HizliSiparisKontrol", "@BIN", 400);
    satir("1,001 lines to add", "BAYI", "HizliSiparisEkle", "@BINEKLE", 400);
    satir("huge code text", "BAYI", "HizliSiparisKontrol", "@BUYUK", 400);
    satir("huge OE text", "BAYI", "OeNoAra", "@BUYUKOE", 400);
    satir("malformed JSON", "BAYI", "HizliSiparisEkle", R"({"_parameters": [1, "11\t1")", 400);
    satir("lines as a number", "BAYI", "HizliSiparisEkle", R"({"_parameters": [1, 11]})", 400);
    satir("missing parameter", "BAYI", "TekrarSiparis", R"({"_parameters": [1, 5]})", 400);
    // These two rows expect 500 rather than 400; either way, nothing may change.
    satir("not a line number", "BAYI", "TekrarSiparis",
          R"({"_parameters": [1, @SIPARIS1, "1; DROP TABLE sepet"]})", 500);
    satir("no customer", "SATICI1", "HizliSiparisEkle", R"({"_parameters": [0, "11\t1"]})", 500);
}

void TestHizliYontemler::reddedilir()
{
    // Each row must answer with its status, carry an error class and leave every table's digest
    // unchanged.
    QFETCH(QString, kim);
    QFETCH(QString, yontem);
    QFETCH(QString, govde);
    QFETCH(int, status);
    std::string body = govde.toStdString();
    // Replaces only the first occurrence of the placeholder; a body without it is left as it is.
    const auto yerine = [&](const std::string &yer, const std::string &deger) {
        if (const size_t at = body.find(yer); at != std::string::npos)
            body.replace(at, yer.size(), deger);
    };
    // Both order numbers are looked up for every row, even when the body has no placeholder.
    yerine("@SIPARIS2", std::to_string(sayi("SELECT MIN(IDNO) FROM siparis WHERE CARINO = 2")));
    yerine("@SIPARIS1", std::to_string(sayi("SELECT MIN(IDNO) FROM siparis WHERE CARINO = 1")));
    std::string bin;
    // 1,001 lines, "1\t1\n" through "1001\t1\n"; the same list serves both the check and the add
    // rows.
    for (int i = 0; i < 1001; ++i)
        bin += std::to_string(i + 1) + "\t1\n";
    if (body == "@BIN")
        body = json{{"_parameters", {1, bin}}}.dump();
    else if (body == "@BINEKLE")
        body = json{{"_parameters", {1, bin}}}.dump();
    else if (body == "@BUYUK")
        body = json{{"_parameters", {1, std::string(2 << 20, 'A') + "\t1"}}}.dump();
    else if (body == "@BUYUKOE")
        body = json{{"_parameters", {1, std::string(5000, '1')}}}.dump();

    // The digest is taken after the placeholder queries and right before the call, so only the
    // call's effect is compared.
    const auto once = icerik(m_server->database());
    // params stay empty because the prepared body is sent verbatim.
    const Yanit y = istek(yontem.toStdString(), {}, kim.toStdString(), body);
    QCOMPARE(y.status, status);
    QVERIFY(!y.sinif.empty());
    QVERIFY(icerik(m_server->database()) == once);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestHizliYontemler)
#include "tst_hizliyontemler.moc"
