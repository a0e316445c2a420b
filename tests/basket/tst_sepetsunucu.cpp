// The application server's basket and order methods through the remote client: the basket
// table, the line actions, the choices of the submission, the order and its refusals, and
// several clients adding lines and sending orders at the same time through two instances.
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/mobilsepetler.h"
#include "wire/sonucbilgisi.h"

#include <QTest>

#include <atomic>
#include <map>
#include <random>
#include <thread>

using namespace kervo;
using appserver::Database;
using appserver::Statement;

namespace {

// The session record of a demo user as the login leaves it.
std::unique_ptr<TSonucBilgisi> oturum(int sirano, int carino)
{
    // The password matches the default that giris signs in with, so a record built here fits a
    // connection signed in that way. The record number and CARINO are set independently, which
    // lets a caller pair a user with a customer he does not reach, as reddedilenSiparis and
    // satirSilVeHepsiniSil do.
    auto b = std::make_unique<TSonucBilgisi>();
    b->SetSirano(sirano);
    b->SetSIFRE(QStringLiteral("1234"));
    b->SetCARINO(carino);
    return b;
}

// The demo user of a record number.
QString kullaniciAdi(int sirano)
{
    static const char *const adlar[] = {"",        "BAYI",    "BAYI3",  "BAYI4",
                                        "BDMBAYI", "SATICI1", "SATICI2"};
    // The array is indexed directly by record number and has seven entries, so sirano must lie in
    // 0 to 6; the records used here are 1 to 6.
    return QString::fromLatin1(adlar[sirano]);
}

// The HTTP status of a call that must be refused; 0 when it was answered.
template<class F> int ret(F &&call)
{
    // Only RemoteError is caught, so any other exception still escapes and fails the calling test.
    // A call that returns normally yields 0, whatever it returned, and the caller checks the
    // answer separately when it matters.
    try {
        call();
    } catch (const RemoteError &e) {
        return e.httpStatus();
    }
    return 0;
}

// What a database holds about baskets and orders, to show that a refused call changed nothing.
struct Durum
{
    // Four whole-table row counts: all basket lines, the selected ones (SEC = 1), order heads and
    // order lines. Counting whole tables rather than one customer means a refused call that
    // touched any customer's rows still shows up as a difference.
    qint64 sepet, sepetSecili, siparis, siparisSatir;
    // The defaulted comparison compares all four counts, so QCOMPARE can compare two snapshots and
    // print both when they differ.
    bool operator==(const Durum &) const = default;
};

} // namespace

class TestSepetSunucu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void sepetVer();
    void satirSilVeHepsiniSil();
    void secimGuncelle();
    void teslimVeKargolar();
    void siparisKaydet();
    void reddedilenSiparis_data();
    void reddedilenSiparis();
    void mobilSepet();
    void eszamanliSiparisler();

private:
    // Tests set up rows and check results directly in the same database the server uses, without
    // going through the client.
    Database &db() { return m_server->database(); }
    // The connection signs in as the user of that record number.
    void giris(int sirano, const QString &sifre = QStringLiteral("1234"))
    {
        // The sign-in belongs to the shared connection, so every later m_client call runs as this
        // user until the next giris, and a wrong password makes those calls come back 401.
        TestServer::signIn(*m_baglanti, kullaniciAdi(sirano), sifre);
    }
    Durum durum();
    void sepetiKur(int carino, const QList<QPair<int, int>> &stokVeSecim);

    // The server is created in initTestCase and is shared by every test function, so rows written
    // by one test can still be there in the next; sepetiKur clears each basket it fills.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<Connection> m_baglanti;
    std::unique_ptr<TServerMethods1Client> m_client;
    // The id returned by addInstance; connection(0) reaches the first instance.
    int m_ikinci = 0; // the second instance of the server
};

void TestSepetSunucu::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers{}, o);
    m_baglanti = m_server->connection();
    m_baglanti->open();
    m_client = std::make_unique<TServerMethods1Client>(*m_baglanti);
    // The second instance runs on the same database, so eszamanliSiparisler can send clients of
    // one basket to both instances.
    m_ikinci = m_server->addInstance();
}

void TestSepetSunucu::init()
{
    // init runs before each test function, so a test that signed in as someone else or with a
    // wrong password leaves nothing behind for the next one.
    giris(1);
}

void TestSepetSunucu::cleanupTestCase()
{
    // The client was constructed on *m_baglanti, so it goes first, then the connection, then the
    // server it talks to.
    m_client.reset();
    m_baglanti.reset();
    m_server.reset();
}

Durum TestSepetSunucu::durum()
{
    return {*db().scalarInt("SELECT COUNT(*) FROM sepet"),
            *db().scalarInt("SELECT COUNT(*) FROM sepet WHERE SEC = 1"),
            *db().scalarInt("SELECT COUNT(*) FROM siparis"),
            *db().scalarInt("SELECT COUNT(*) FROM siparis_satir")};
}

void TestSepetSunucu::sepetiKur(int carino, const QList<QPair<int, int>> &stokVeSecim)
{
    // Deleting the customer's lines first makes each test start from exactly the lines it lists,
    // whatever earlier tests left; an empty list just empties the basket.
    Statement del = db().prepare("DELETE FROM sepet WHERE CARINO = ?");
    del.bind(1, carino);
    del.run();
    // Each line copies the item's data from stok and takes fixed amounts: quantity 2, unit price
    // 10, total 20, discount 2, net unit 9, net 18, VAT rate 18, VAT 3.24 and 21.24 with VAT.
    // These add up: 20 − 2 = 18, 18 × 18 % = 3.24, 18 + 3.24 = 21.24. SEC comes from the pair, and
    // VERENIDNO is 1.
    Statement st = db().prepare(
        "INSERT INTO sepet (CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT, TUTAR,"
        " INDIRIMTUTAR, NETBIRIMFIYAT, NETTUTAR, KDV, VERGITUTARI, KDVLITUTAR, SEC, VERENIDNO,"
        " TARIH, ACIKLAMA)"
        " SELECT ?, STOKNO, BARKOD, ADI, 2, 10, 20, 2, 9, 18, 18, 3.24, 21.24, ?, 1,"
        " '2022-11-29T14:05:09', 'not' FROM stok WHERE STOKNO = ?");
    // The pairs are (stokno, SEC). A stock number missing from stok inserts nothing, because the
    // SELECT finds no row.
    for (const auto &[stokno, sec] : stokVeSecim) {
        // The statement is reset before rebinding so that the one prepared insert runs again for
        // every pair.
        st.reset();
        st.bind(1, carino).bind(2, sec).bind(3, stokno);
        st.run();
    }
}

void TestSepetSunucu::sepetVer()
{
    // Customer 1's basket: item 12 selected, item 3 not.
    sepetiKur(1, {{12, 1}, {3, 0}});
    const LocalTable *t = m_client->SepetVer(1);
    QVERIFY(t);
    QCOMPARE(t->rowCount(), 2);
    // Looks up the type the server declared for a column, by its name.
    auto tur = [t](const char *alan) { return t->field(t->fieldIndex(QLatin1String(alan))).type; };
    QCOMPARE(tur("SIRANO"), FieldType::Int32);
    QCOMPARE(tur("SEC"), FieldType::Int32);
    QCOMPARE(tur("TUTAR"), FieldType::Double);
    QCOMPARE(tur("INDIRIMTUTAR"), FieldType::Double);
    QCOMPARE(tur("VERILISTARIHI"), FieldType::DateTime);
    QCOMPARE(tur("STOKADI"), FieldType::String);
    QCOMPARE(tur("DURUM"), FieldType::Int32);
    // Lines in the order they were placed, with the item's own data.
    QCOMPARE(t->value(0, QStringLiteral("STOKNO")).toInt(), 12);
    QCOMPARE(t->value(1, QStringLiteral("SEC")).toInt(), 0);
    QCOMPARE(t->value(0, QStringLiteral("TUTAR")).toDouble(), 20.0);
    QCOMPARE(t->value(0, QStringLiteral("NETTUTAR")).toDouble(), 18.0);
    // One stored timestamp comes back three ways: whole in VERILISTARIHI, as a date at midnight in
    // TARIH and as time text in SAAT.
    QCOMPARE(t->value(0, QStringLiteral("VERILISTARIHI")).toDateTime(),
             QDateTime(QDate(2022, 11, 29), QTime(14, 5, 9)));
    QCOMPARE(t->value(0, QStringLiteral("TARIH")).toDateTime(),
             QDateTime(QDate(2022, 11, 29), QTime(0, 0)));
    QCOMPARE(t->value(0, QStringLiteral("SAAT")).toString(), QStringLiteral("14:05:09"));
    // VERENIDNO 1 is shown by name; record 1 is BAYI in kullaniciAdi.
    QCOMPARE(t->value(0, QStringLiteral("VEREN")).toString(), QStringLiteral("BAYI"));
    QCOMPARE(t->value(0, QStringLiteral("ACIKLAMA")).toString(), QStringLiteral("not"));
    // The expected item fields are read from the stok row itself, so the check follows whatever
    // the demo data holds instead of fixed values.
    Statement stok = db().prepare("SELECT DURUM, KALAN, FINISHKOD, OEM1, MARKA, MODEL, ANAGRUP, "
                                  "PKOD FROM stok WHERE STOKNO = 12");
    QVERIFY(stok.step());
    QCOMPARE(t->value(0, QStringLiteral("DURUM")).toInt(), stok.int32(0));
    QCOMPARE(t->value(0, QStringLiteral("KALAN")).toDouble(), stok.real(1));
    const char *metinler[] = {"FINISHKOD", "OEM1", "MARKA", "MODEL", "ANAGRUP", "PKOD"};
    // i + 2 because columns 0 and 1 of the query are DURUM and KALAN.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(t->value(0, QLatin1String(metinler[i])).toString(), stok.qstring(i + 2));
    QCOMPARE(t->value(0, QStringLiteral("STOK_STOKNO")).toInt(), 12);
    // A line that has not been ordered carries a null order number.
    QVERIFY(t->isNull(0, t->fieldIndex(QStringLiteral("SIPARISNO"))));
    // Another customer's basket is not in it; the basket of a customer the caller does not reach
    // (an unknown one here) is refused.
    QCOMPARE(ret([&] { m_client->SepetVer(999999); }), 403);
    QCOMPARE(ret([&] { m_client->SepetVer(2); }), 403);
}

void TestSepetSunucu::satirSilVeHepsiniSil()
{
    // Customer 1 gets two selected lines and customer 2 gets one; the single-line and whole-basket
    // deletions below are checked against both.
    sepetiKur(1, {{12, 1}, {13, 1}});
    sepetiKur(2, {{14, 1}});
    const qint64 yabanci = *db().scalarInt("SELECT SIRANO FROM sepet WHERE CARINO = 2");
    // The lower of customer 1's two line numbers; the other line must survive the single-line
    // delete.
    const qint64 kendi = *db().scalarInt("SELECT MIN(SIRANO) FROM sepet WHERE CARINO = 1");
    // A line of another customer is refused, and so is a caller whose sign-in failed: nothing is
    // deleted.
    QCOMPARE(
        ret([&] { m_client->SepetSatirSil(oturum(1, 1), qint32(yabanci), QStringLiteral("x")); }),
        403);
    // With the wrong password the connection's sign-in fails, so the next call is refused with 401
    // even though its record and line are the caller's own.
    giris(1, QStringLiteral("yanlis"));
    QCOMPARE(
        ret([&] { m_client->SepetSatirSil(oturum(1, 1), qint32(kendi), QStringLiteral("x")); }),
        401);
    // The connection is signed in again before the real calls, which need a valid session.
    giris(1);
    // Three lines still being there shows that both refused calls deleted nothing.
    QCOMPARE(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO IN (1, 2)"), 3);
    // The call answers 1, and of customer 1's two lines only that one goes.
    QCOMPARE(m_client->SepetSatirSil(oturum(1, 1), qint32(kendi), QStringLiteral("B-AD")), 1);
    QCOMPARE(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1"), 1);

    // A dealer's record names its own customer whatever CARINO it carries.
    QCOMPARE(m_client->SepetHepsiniSil(oturum(1, 2)), 1);
    QCOMPARE(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1"), 0);
    QCOMPARE(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 2"), 1);
    // Without a record the call answers 0.
    QCOMPARE(m_client->SepetHepsiniSil(nullptr), 0);
}

void TestSepetSunucu::secimGuncelle()
{
    sepetiKur(1, {{12, 1}});
    const qint32 sirano = qint32(*db().scalarInt("SELECT SIRANO FROM sepet WHERE CARINO = 1"));
    // 7 is outside 0 and 1, yet it is read back exactly as it was stored.
    for (int secim : {0, 1, 7}) {
        m_client->SepetSecimGuncelle(sirano, secim);
        QCOMPARE(m_client->SepetVer(1)->value(0, QStringLiteral("SEC")).toInt(), secim);
    }
}

void TestSepetSunucu::teslimVeKargolar()
{
    // Read by position: the id first, the text second.
    const LocalTable *teslim = m_client->TeslimVer();
    // Columns are read by index here, so this checks the column order of the answer and not only
    // the values.
    QCOMPARE(teslim->rowCount(), 4);
    QCOMPARE(teslim->asInt(1, 0), 2);
    QCOMPARE(teslim->asString(1, 1), QStringLiteral("Kargo ile Gönderim"));
    const LocalTable *tur = m_client->KargoVer();
    QCOMPARE(tur->rowCount(), 3);
    QCOMPARE(tur->asInt(2, 0), 3);
    QCOMPARE(tur->asString(2, 1), QStringLiteral("Anlaşmalı Kargo"));
    const LocalTable *k = m_client->KargolarVer(1);
    QCOMPARE(k->rowCount(), 4);
    QCOMPARE(k->value(0, QStringLiteral("ADI")).toString(),
             QStringLiteral("Anadolu Ekspres Kargo"));
    QCOMPARE(k->value(0, QStringLiteral("SIRANO")).toInt(), 1);
    QVERIFY(k->value(0, QStringLiteral("UYARI")).toString().startsWith(QStringLiteral("Saat 16")));
    QCOMPARE(k->value(1, QStringLiteral("UYARI")).toString(), QString());
    // A number with no carriers answers an empty table rather than a refusal.
    QCOMPARE(m_client->KargolarVer(42)->rowCount(), 0);
    // An inactive carrier drops out of the list.
    db().exec("UPDATE kargo SET AKTIF = 0 WHERE SIRANO = 2");
    QCOMPARE(m_client->KargolarVer(1)->rowCount(), 3);
    // This sets every row back to active, not only the one changed, so later tests see all
    // carriers.
    db().exec("UPDATE kargo SET AKTIF = 1");
}

void TestSepetSunucu::siparisKaydet()
{
    // Items 12 and 14 are selected; 13 is not and must stay in the basket.
    sepetiKur(1, {{12, 1}, {13, 0}, {14, 1}});
    // The highest order number before the call, so the query below sees only the order this call
    // makes.
    const qint64 sonIdno = *db().scalarInt("SELECT MAX(IDNO) FROM siparis");
    // Arguments after the record, as the checks below map them: customer 1, TESLIMID 3, KARGOTURID
    // 2, the note, VERENIDNO 1, KARGOID 6.
    QVERIFY(
        m_client->SiparisKaydet(oturum(1, 1), 1, 3, 2, QStringLiteral("Acele\r\nlütfen"), 1, 6));
    // Exactly the selected lines moved; the unselected one stays.
    const LocalTable *kalan = m_client->SepetVer(1);
    QCOMPARE(kalan->rowCount(), 1);
    QCOMPARE(kalan->value(0, QStringLiteral("STOKNO")).toInt(), 13);
    Statement s = db().prepare("SELECT IDNO, CARINO, VERENIDNO, TESLIMID, KARGOTURID, KARGOID,"
                               " VERENINNOTU, DURUM, TUTAR, INDIRIMTUTAR, NETTUTAR, VERGI, KDVDAHIL"
                               " FROM siparis WHERE IDNO > ?");
    s.bind(1, sonIdno);
    QVERIFY(s.step());
    QCOMPARE(s.int32(1), 1);
    QCOMPARE(s.int32(2), 1);
    QCOMPARE(s.int32(3), 3);
    QCOMPARE(s.int32(4), 2);
    QCOMPARE(s.int32(5), 6);
    QCOMPARE(s.qstring(6), QStringLiteral("Acele\r\nlütfen"));
    QCOMPARE(s.int32(7), 2);
    // The totals are the two selected lines' sums: TUTAR 20 + 20 = 40, discount 2 + 2 = 4, net 18
    // + 18 = 36, VAT 3.24 + 3.24 = 6.48, and 36 + 6.48 = 42.48 with VAT.
    QCOMPARE(s.real(8), 40.0);
    QCOMPARE(s.real(9), 4.0);
    QCOMPARE(s.real(10), 36.0);
    QCOMPARE(s.real(11), 6.48);
    QCOMPARE(s.real(12), 42.48);
    // The id is kept before the next step, which must find no row; that proves exactly one new
    // order.
    const qint64 idno = s.int64(0);
    QVERIFY(!s.step());
    Statement l = db().prepare("SELECT STOKNO, MIKTAR, BIRIMFIYAT, ILKFIYAT, NETTUTAR, KALAN,"
                               " TESLIMEDILEN, ACIKLAMA FROM siparis_satir WHERE IDNO = ?"
                               " ORDER BY SIRANO");
    l.bind(1, idno);
    QVERIFY(l.step());
    QCOMPARE(l.int32(0), 12);
    // The order line keeps the basket quantity 2, and ILKFIYAT is the basket's unit price 10.
    QCOMPARE(l.real(1), 2.0);
    QCOMPARE(l.real(3), 10.0);
    QCOMPARE(l.real(4), 18.0);
    QCOMPARE(l.real(5), 2.0); // the whole quantity is open
    QCOMPARE(l.real(6), 0.0);
    QCOMPARE(l.qstring(7), QStringLiteral("not"));
    // Lines come ordered by SIRANO: 12 first, then 14; the unselected 13 is absent.
    QVERIFY(l.step());
    QCOMPARE(l.int32(0), 14);
    QVERIFY(!l.step());

    // A salesperson orders for the customer the record names (one of his).
    sepetiKur(6, {{20, 1}});
    // Record 6 orders for customer 6 with itself as VERENIDNO, so the last order's VERENIDNO must
    // be 6.
    giris(6);
    QVERIFY(m_client->SiparisKaydet(oturum(6, 6), 6, 1, 1, QString(), 6, 1));
    QCOMPARE(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 6"), 0);
    QCOMPARE(*db().scalarInt("SELECT VERENIDNO FROM siparis ORDER BY IDNO DESC LIMIT 1"), 6);
}

void TestSepetSunucu::reddedilenSiparis_data()
{
    QTest::addColumn<int>("sirano"); // user of the record
    QTest::addColumn<QString>("sifre");
    QTest::addColumn<int>("kayitCari"); // CARINO of the record
    QTest::addColumn<int>("carino");
    QTest::addColumn<int>("teslim");
    QTest::addColumn<int>("kargoTuru");
    QTest::addColumn<int>("verenid");
    QTest::addColumn<int>("kargo");
    QTest::addColumn<bool>("seciliYok");
    // In a refused row SiparisKaydet throws; in an answered row it returns false. Either way
    // nothing may change.
    QTest::addColumn<int>("ret"); // 0: answered false; 401 or 403: refused
    const QString s = QStringLiteral("1234");
    // Rows differ from the valid order (record 1, customer 1, teslim 2, cargo type 1, user 1,
    // carrier 1) in one field each, apart from the two record-5 rows.
    QTest::newRow("seçili satır yok") << 1 << s << 1 << 1 << 2 << 1 << 1 << 1 << true << 0;
    QTest::newRow("bilinmeyen kargo") << 1 << s << 1 << 1 << 2 << 1 << 1 << 77 << false << 0;
    QTest::newRow("kargo başka türün") << 1 << s << 1 << 1 << 2 << 1 << 1 << 8 << false << 0;
    QTest::newRow("kargo yok (0)") << 1 << s << 1 << 1 << 2 << 1 << 1 << 0 << false << 0;
    QTest::newRow("bilinmeyen teslim") << 1 << s << 1 << 1 << 9 << 1 << 1 << 1 << false << 0;
    QTest::newRow("bilinmeyen kargo türü") << 1 << s << 1 << 1 << 2 << 8 << 1 << 1 << false << 0;
    // The call names customer 2 while the record is customer 1's.
    QTest::newRow("başka cari") << 1 << s << 1 << 2 << 2 << 1 << 1 << 1 << false << 403;
    QTest::newRow("bilinmeyen cari (satıcı)")
        << 5 << s << 999999 << 999999 << 2 << 1 << 5 << 1 << false << 403;
    QTest::newRow("başka satıcının carisi") << 5 << s << 6 << 6 << 2 << 1 << 5 << 1 << false << 403;
    // The sign-in uses 4321 while the record carries 1234, so the session fails and the call comes
    // back 401.
    QTest::newRow("yanlış şifre") << 1 << QStringLiteral("4321") << 1 << 1 << 2 << 1 << 1 << 1
                                  << false << 401;
    // VERENIDNO 6 is another user than the one signed in.
    QTest::newRow("başka kullanıcı adına") << 1 << s << 1 << 1 << 2 << 1 << 6 << 1 << false << 403;
}

void TestSepetSunucu::reddedilenSiparis()
{
    QFETCH(int, sirano);
    QFETCH(QString, sifre);
    QFETCH(int, kayitCari);
    QFETCH(int, carino);
    QFETCH(int, teslim);
    QFETCH(int, kargoTuru);
    QFETCH(int, verenid);
    QFETCH(int, kargo);
    QFETCH(bool, seciliYok);
    QFETCH(int, ret);
    // Item 12 is selected unless seciliYok asks for a basket with no selection. Customers 2 and 6
    // get selected lines too, so an order made for the wrong customer would move them and change
    // durum.
    sepetiKur(1, {{12, seciliYok ? 0 : 1}, {13, 0}});
    sepetiKur(2, {{14, 1}});
    sepetiKur(6, {{15, 1}});
    // The snapshot is taken before the sign-in and the call, and compared with the state after
    // them.
    const Durum once = durum();
    giris(sirano, sifre);
    bool kaydedildi = false;
    // ::ret is qualified because the fetched int named ret hides the function template in this
    // scope.
    QCOMPARE(::ret([&] {
                 kaydedildi =
                     m_client->SiparisKaydet(oturum(sirano, kayitCari), carino, teslim, kargoTuru,
                                             QStringLiteral("m"), verenid, kargo);
             }),
             ret);
    // kaydedildi stays false both when the call throws and when it answers false.
    QVERIFY(!kaydedildi);
    QCOMPARE(durum(), once);
}

void TestSepetSunucu::mobilSepet()
{
    sepetiKur(1, {{12, 1}, {13, 0}});
    TMobilSepetler *liste = m_client->SepetMobilVer(1);
    QVERIFY(liste);
    QCOMPARE(liste->Count(), 2);
    // Items(1) is the second line, item 13, in the order the lines were placed.
    const TMobilSepet *s = liste->Items(1);
    QCOMPARE(s->StokNo(), 13);
    QCOMPARE(s->SEC(), 0);
    QCOMPARE(s->TUTAR(), 20.0);
    QCOMPARE(s->KDVLITUTAR(), 21.24);
    QCOMPARE(s->VEREN(), QStringLiteral("BAYI"));
    QCOMPARE(s->SAAT(), QStringLiteral("14:05:09"));
    QVERIFY(s->VERILISTARIHI() > 44894.0 && s->VERILISTARIHI() < 44895.0); // 29.11.2022
    // An unknown customer's mobile basket is refused like the table form.
    QCOMPARE(ret([&] { m_client->SepetMobilVer(999999); }), 403);
}

void TestSepetSunucu::eszamanliSiparisler()
{
    // Three dealers' baskets, up to four clients each, every client adding items (some items
    // shared, so lines grow under each other) and sending orders while the others do the same;
    // the clients of one basket alternate between two server instances on the one database, as
    // behind a load balancer.
    struct Istemci
    {
        int kullanici;
        int carino;
        unsigned tohum;
    };
    // Fields are user, customer and seed: four clients of customer 1, two of customer 2 and one of
    // customer 3. Each client has its own seed, so its sequence of items and quantities is the
    // same in every run.
    const QList<Istemci> istemciler = {{1, 1, 11}, {1, 1, 12}, {1, 1, 13}, {1, 1, 14},
                                       {2, 2, 21}, {2, 2, 22}, {3, 3, 31}};
    // All three baskets start empty, so every line at the end comes from these clients.
    for (int c = 1; c <= 3; ++c)
        sepetiKur(c, {});
    // Orders above this number are the ones made during the run.
    const qint64 sonIdno = *db().scalarInt("SELECT MAX(IDNO) FROM siparis");
    constexpr int kTur = 40;

    struct Sonuc
    {
        std::map<std::pair<int, int>, double> eklenen; // (carino, stokno) -> quantity added
        int siparis = 0;
        int hata = 0;
        QString ilkHata;
    };
    // Each thread writes only its own slot, so no locking is needed; the slots are read after
    // every thread has joined.
    std::vector<Sonuc> sonuclar(size_t(istemciler.size()));
    // Threads spin on this flag after connecting and signing in, so their calls start together
    // instead of one after another.
    std::atomic<bool> basla{false};
    std::vector<std::thread> isler;
    for (int i = 0; i < istemciler.size(); ++i) {
        // i is captured by value for each thread; the rest is captured by reference and stays
        // alive because every thread is joined below.
        isler.emplace_back([&, i] {
            const Istemci is = istemciler[i];
            Sonuc &r = sonuclar[size_t(i)];
            std::mt19937 rng(is.tohum);
            try {
                // Odd-indexed clients use the second instance and even ones the first, so customer
                // 1's four clients and customer 2's two are split across both.
                std::unique_ptr<Connection> baglanti = m_server->connection(i % 2 ? m_ikinci : 0);
                baglanti->open();
                TestServer::signIn(*baglanti, kullaniciAdi(is.kullanici));
                TServerMethods1Client client(*baglanti);
                while (!basla)
                    std::this_thread::yield();
                for (int tur = 0; tur < kTur; ++tur) {
                    // Items 1 to 8, and quantities 1, 2 or 3; with only eight items, clients of
                    // one basket often add to the same item.
                    const int stokno = 1 + int(rng() % 8);
                    const double miktar = 1 + double(rng() % 3);
                    // Only an answer of 1 counts, so an add that did not go through is left out of
                    // the expected totals.
                    if (client.SepetEkle(oturum(is.kullanici, is.carino), is.carino, stokno,
                                         QString(), QString(), miktar, 18, 0, 0, is.kullanici,
                                         0) == 1)
                        r.eklenen[{is.carino, stokno}] += miktar;
                    // In rounds 4, 9, 14 and so on, the first line of the basket is deselected.
                    if (tur % 5 == 4) {
                        // Leave a line out of the next orders now and then.
                        const LocalTable *t = client.SepetVer(is.carino);
                        // The basket may be empty, because an order can just have moved every
                        // selected line out of it.
                        if (t->rowCount() > 0)
                            client.SepetSecimGuncelle(t->value(0, QStringLiteral("SIRANO")).toInt(),
                                                      0);
                    }
                    // Orders go out on odd rounds; an order answered false, for example with
                    // nothing selected, is not counted.
                    if (tur % 2 == 1 &&
                        client.SiparisKaydet(oturum(is.kullanici, is.carino), is.carino, 2, 1,
                                             QStringLiteral("eş zamanlı"), is.kullanici, 1))
                        ++r.siparis;
                }
            } catch (const RemoteError &e) {
                // The first remote error ends that client's loop, and its message is shown if the
                // check below fails.
                ++r.hata;
                r.ilkHata = e.className() + QStringLiteral(": ") + e.message();
            }
        });
    }
    // Set only after every thread has been created.
    basla = true;
    for (std::thread &t : isler)
        t.join();

    std::map<std::pair<int, int>, double> eklenen;
    int siparis = 0;
    for (const Sonuc &r : sonuclar) {
        QVERIFY2(r.hata == 0, qPrintable(r.ilkHata));
        for (const auto &[anahtar, miktar] : r.eklenen)
            eklenen[anahtar] += miktar;
        siparis += r.siparis;
    }
    // At least one order must have gone through, or the checks below would prove nothing.
    QVERIFY(siparis > 0);

    // Every order that was answered true exists once, with at least one line.
    Statement yeni = db().prepare(
        "SELECT COUNT(*), MIN((SELECT COUNT(*) FROM siparis_satir l WHERE l.IDNO = s.IDNO))"
        " FROM siparis s WHERE s.IDNO > ?");
    yeni.bind(1, sonIdno);
    QVERIFY(yeni.step());
    QCOMPARE(yeni.int32(0), siparis);
    QVERIFY(yeni.int32(1) >= 1);

    // Every basket line is in exactly one place: still in the basket or in one order line.
    Statement ikiKez = db().prepare(
        "SELECT COUNT(*) FROM (SELECT SEPETSIRANO FROM siparis_satir l JOIN siparis s"
        " ON s.IDNO = l.IDNO WHERE s.IDNO > ? GROUP BY SEPETSIRANO HAVING COUNT(*) > 1) c");
    ikiKez.bind(1, sonIdno);
    QVERIFY(ikiKez.step());
    QCOMPARE(ikiKez.int32(0), 0);
    // Counts order lines whose basket line is still in the basket; such a line would be both
    // ordered and waiting.
    Statement ikiYerde =
        db().prepare("SELECT COUNT(*) FROM siparis_satir l JOIN siparis s ON s.IDNO = l.IDNO"
                     " JOIN sepet b ON b.SIRANO = l.SEPETSIRANO WHERE s.IDNO > ?");
    ikiYerde.bind(1, sonIdno);
    QVERIFY(ikiYerde.step());
    QCOMPARE(ikiYerde.int32(0), 0);
    // One basket line per item, and an order line of the customer whose basket it came from.
    QCOMPARE(*db().scalarInt("SELECT COUNT(*) FROM (SELECT 1 FROM sepet WHERE CARINO IN (1, 2, 3)"
                             " GROUP BY CARINO, STOKNO HAVING COUNT(*) > 1) c"),
             0);

    // Nothing lost, nothing doubled: per customer and item, what was added is what the basket
    // and the new orders hold together.
    std::map<std::pair<int, int>, double> bulunan;
    Statement sepette =
        db().prepare("SELECT CARINO, STOKNO, SUM(MIKTAR) FROM sepet WHERE CARINO IN (1, 2, 3)"
                     " GROUP BY CARINO, STOKNO");
    while (sepette.step())
        bulunan[{sepette.int32(0), sepette.int32(1)}] += sepette.real(2);
    Statement sipariste =
        db().prepare("SELECT s.CARINO, l.STOKNO, SUM(l.MIKTAR) FROM siparis_satir l JOIN siparis s"
                     " ON s.IDNO = l.IDNO WHERE s.IDNO > ? GROUP BY s.CARINO, l.STOKNO");
    sipariste.bind(1, sonIdno);
    while (sipariste.step())
        bulunan[{sipariste.int32(0), sipariste.int32(1)}] += sipariste.real(2);
    // Equal sizes rule out keys that were found but never added. The quantities are whole numbers
    // from 1 to 3, so both sums are exact in double.
    QCOMPARE(bulunan.size(), eklenen.size());
    for (const auto &[anahtar, miktar] : eklenen) {
        QVERIFY2(bulunan.count(anahtar) == 1,
                 qPrintable(QStringLiteral("%1/%2").arg(anahtar.first).arg(anahtar.second)));
        QCOMPARE(bulunan[anahtar], miktar);
    }
}

// The test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSepetSunucu)
#include "tst_sepetsunucu.moc"
