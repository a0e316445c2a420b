// The methods no desktop screen calls, on a live server with demo data: each answers a
// non-empty table (or value) of the customer asked for, the statement keeps to its date range
// with a running balance from the opening balance, and an unknown customer sees nothing.
#include "calls/serverutil.h"
#include "demo/demodata.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "publishing/publishing.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/acilisekranlariki.h"
#include "wire/mobilstoklar.h"
#include "wire/sonucbilgisi.h"

#include <QFile>
#include <QImage>
#include <QTest>

using namespace kervo;
using appserver::Statement;

namespace {

// The tests use this number as a customer the BAYI account cannot reach; bilinmeyenCari expects
// any per-customer method asked for it to fail with an EKervoYetki error and HTTP 403.
constexpr qint32 kUnknownCustomer = 987654;

} // namespace

// All slots share one demo-data server and one connection, both made in initTestCase, and
// m_carino, the BAYI account's customer. Counts are read straight from the server's database, so
// each test checks what the method answers against the same data.
class TestExtraMethods : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tablolar_data();
    void tablolar();
    void bilinmeyenCari_data();
    void bilinmeyenCari();
    void ekstreTarihAraligi();
    void resimler();
    void belgeler();
    void sayilar();
    void raporlar();
    void mobilStok();

private:
    // Signs in again on the shared connection each time it is called, so every call that takes a
    // session gets its own, including belgeler's, which alters the session and hands it over with
    // std::move.
    std::unique_ptr<TSonucBilgisi> oturum(const QString &user);
    // Picks the client call by name. A name not listed leaves t null and gives back an empty
    // table, so a misspelled data row fails on the column check instead of crashing. The answer is
    // copied into a table that the caller owns, while the client is local to this method.
    std::unique_ptr<LocalTable> cagir(const QString &method, qint32 carino);
    // Binds the customer to the first placeholder only when one is given. It reads column 0 of the
    // first row, which suits the single-row COUNT queries passed here.
    int sayi(const std::string &sql, std::optional<qint32> carino = {});

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<Connection> m_conn;
    qint32 m_carino = 0;
};

void TestExtraMethods::initTestCase()
{
    TestServer::Options o;
    // Demo data fills the orders, statement, stock, screen and document tables that every count
    // below depends on.
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
    m_conn = m_server->connection();
    // The connection must be open before signIn in the next line.
    m_conn->open();
    // Every per-customer call and count in the tests uses this customer number.
    m_carino = oturum(QStringLiteral("BAYI"))->CARINO();
    QVERIFY(m_carino > 0);
}

void TestExtraMethods::cleanupTestCase()
{
    // The connection is dropped before the server it talks to.
    m_conn.reset();
    m_server.reset();
}

std::unique_ptr<TSonucBilgisi> TestExtraMethods::oturum(const QString &user)
{
    return TestServer::signIn(*m_conn, user);
}

std::unique_ptr<LocalTable> TestExtraMethods::cagir(const QString &method, qint32 carino)
{
    TServerMethods1Client client(*m_conn);
    LocalTable *t = nullptr;
    // These OLE day numbers span every demo date, so CariEkstreVer2 returns the whole statement,
    // which tablolar compares against the full ekstre count for the customer.
    const double genis1 = 1.0, genis2 = 80000.0; // 1899 to 2119
    if (method == "OncekiSiparisler")
        t = client.OncekiSiparisler(carino);
    else if (method == "Oncekiler")
        t = client.Oncekiler(carino);
    else if (method == "CariEkstreVer2")
        t = client.CariEkstreVer2(carino, genis1, genis2);
    else if (method == "YenilerVer")
        t = client.YenilerVer(carino);
    else if (method == "YenilerVerMobile")
        t = client.YenilerVerMobile(carino);
    else if (method == "KampanyaliVer")
        t = client.KampanyaliVer(carino, 0);
    else if (method == "KampanyaliVermMobil")
        t = client.KampanyaliVermMobil(carino, 0);
    else if (method == "DuyuruVer")
        t = client.DuyuruVer();
    else if (method == "DuyuruVer2")
        t = client.DuyuruVer2();
    else if (method == "AcilisEkranlariVerData")
        t = client.AcilisEkranlariVerData();
    else if (method == "DosyaListesi")
        t = client.DosyaListesi();
    else if (method == "DepartmanlariGetir")
        t = client.DepartmanlariGetir();
    auto out = std::make_unique<LocalTable>();
    if (t)
        out->copyFrom(*t);
    return out;
}

int TestExtraMethods::sayi(const std::string &sql, std::optional<qint32> carino)
{
    Statement st = m_server->database().prepare(sql);
    if (carino)
        st.bind(1, *carino);
    // The result of step is ignored. A COUNT without GROUP BY always yields exactly one row.
    st.step();
    return st.int32(0);
}

void TestExtraMethods::tablolar_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("anahtar");  // a column every answer has
    QTest::addColumn<bool>("cariyeAit");   // every row carries the customer's CARINO
    QTest::addColumn<QString>("sayimSql"); // the expected row count ('?' the customer)
    // The '?' in this query makes tablolar bind the signed-in customer. The stock and screen
    // counts have no placeholder and count for everyone.
    const char *siparis = "SELECT COUNT(*) FROM siparis WHERE CARINO = ?";
    const char *yeni = "SELECT COUNT(*) FROM stok WHERE YENI = 1 AND AKTIF = 1";
    const char *kampanya = "SELECT COUNT(*) FROM stok WHERE KAMPANYALI = 1 AND AKTIF = 1";
    const char *ekran = "SELECT COUNT(*) FROM acilis_ekran WHERE AKTIF = 1";
    QTest::newRow("OncekiSiparisler") << "OncekiSiparisler"
                                      << "IDNO" << true << siparis;
    QTest::newRow("Oncekiler") << "Oncekiler"
                               << "DURUMADI" << true << siparis;
    QTest::newRow("CariEkstreVer2")
        << "CariEkstreVer2"
        << "BAKIYE" << true << "SELECT COUNT(*) FROM ekstre WHERE CARINO = ?";
    QTest::newRow("YenilerVer") << "YenilerVer"
                                << "STOK_STOKNO" << false << yeni;
    QTest::newRow("YenilerVerMobile") << "YenilerVerMobile"
                                      << "NETFIYAT" << false << yeni;
    QTest::newRow("KampanyaliVer") << "KampanyaliVer"
                                   << "STOK_STOKNO" << false << kampanya;
    QTest::newRow("KampanyaliVermMobil") << "KampanyaliVermMobil"
                                         << "NETFIYAT" << false << kampanya;
    QTest::newRow("DuyuruVer") << "DuyuruVer"
                               << "BASLIK" << false << ekran;
    QTest::newRow("DuyuruVer2") << "DuyuruVer2"
                                << "RESIM" << false << ekran;
    QTest::newRow("AcilisEkranlariVerData") << "AcilisEkranlariVerData"
                                            << "ARAMA" << false << ekran;
    QTest::newRow("DosyaListesi") << "DosyaListesi"
                                  << "ADI" << false << "SELECT COUNT(*) FROM belge WHERE AKTIF = 1";
    // One row is expected per distinct non-empty main group of active stock, not one per stock
    // row.
    QTest::newRow("DepartmanlariGetir")
        << "DepartmanlariGetir"
        << "ANAGRUP" << false
        << "SELECT COUNT(DISTINCT ANAGRUP) FROM stok WHERE AKTIF = 1 AND ANAGRUP <> ''";
}

void TestExtraMethods::tablolar()
{
    QFETCH(QString, method);
    QFETCH(QString, anahtar);
    QFETCH(bool, cariyeAit);
    QFETCH(QString, sayimSql);
    const std::unique_ptr<LocalTable> t = cagir(method, m_carino);
    QVERIFY(t->fieldIndex(anahtar) >= 0);
    QVERIFY(t->rowCount() > 0);
    // The placeholder decides the binding. For example, the siparis count contains '?', so
    // m_carino is bound; the yeni count has none, so std::nullopt is passed.
    const bool bagli = sayimSql.contains(u'?');
    QCOMPARE(t->rowCount(),
             sayi(sayimSql.toStdString(), bagli ? std::optional<qint32>(m_carino) : std::nullopt));
    if (cariyeAit) {
        const int c = t->fieldIndex(QStringLiteral("CARINO"));
        for (int r = 0; r < t->rowCount(); ++r)
            QCOMPARE(t->asInt(r, c), qint64(m_carino));
    }
    // This prefix matches both OncekiSiparisler and Oncekiler. TARIH is compared as text, which
    // follows time order as long as every value is stored in the same ISO form.
    if (method.startsWith(QLatin1String("Onceki"))) { // newest first
        const int c = t->fieldIndex(QStringLiteral("TARIH"));
        for (int r = 1; r < t->rowCount(); ++r)
            QVERIFY(t->asString(r - 1, c) >= t->asString(r, c));
    }
}

// Only the methods that take a customer number are listed here.
void TestExtraMethods::bilinmeyenCari_data()
{
    QTest::addColumn<QString>("method");
    for (const char *m :
         {"OncekiSiparisler", "Oncekiler", "CariEkstreVer2", "YenilerVer", "KampanyaliVer"})
        QTest::newRow(m) << QString::fromLatin1(m);
}

void TestExtraMethods::bilinmeyenCari()
{
    QFETCH(QString, method);
    // Customer 0 names none: the columns without rows.
    const std::unique_ptr<LocalTable> t = cagir(method, 0);
    QVERIFY(t->fieldCount() > 0);
    QCOMPARE(t->rowCount(), 0);
    // A customer the caller does not reach (here one that does not exist) is refused.
    try {
        cagir(method, kUnknownCustomer);
        QFAIL("an unknown customer was answered");
    } catch (const RemoteError &e) {
        QCOMPARE(e.className(), QStringLiteral("EKervoYetki"));
        QCOMPARE(e.httpStatus(), 403);
    }
}

void TestExtraMethods::ekstreTarihAraligi()
{
    // The middle third of the customer's statement days.
    QStringList gunler;
    {
        Statement st = m_server->database().prepare(
            "SELECT DISTINCT substr(TARIH, 1, 10) FROM ekstre WHERE CARINO = ? ORDER BY 1");
        st.bind(1, m_carino);
        while (st.step())
            gunler << st.qstring(0);
    }
    // At least three days are needed so the two cut points fall on real days. With 9 days, ilk is
    // gunler[3] and son is gunler[6].
    QVERIFY(gunler.size() >= 3);
    const QString ilk = gunler[gunler.size() / 3], son = gunler[2 * gunler.size() / 3];
    const double t1 = *appserver::isoToOleDate(ilk) + 0.75; // time of day does not matter
    const double t2 = *appserver::isoToOleDate(son) + 0.25;

    // The opening balance is the sum of debit minus credit over every day before ilk.
    Statement st = m_server->database().prepare(
        "SELECT COALESCE(SUM(BORC - ALACAK), 0) FROM ekstre WHERE CARINO = ?"
        " AND substr(TARIH, 1, 10) < ?");
    st.bind(1, m_carino).bind(2, ilk);
    st.step();
    const double devir = st.real(0);

    TServerMethods1Client client(*m_conn);
    LocalTable baslik;
    baslik.copyFrom(*client.CariEkstreVer2Baslik(m_carino, t1));
    QCOMPARE(baslik.rowCount(), 1);
    // Money as whole kuruş: sums of two-decimal amounts compare exactly.
    auto kurus = [](double tl) { return qRound64(tl * 100); };
    // The header's single row must carry exactly that opening balance, compared in kuruş.
    QCOMPARE(kurus(baslik.asDouble(0, baslik.fieldIndex(QStringLiteral("BAKIYE")))), kurus(devir));

    LocalTable t;
    t.copyFrom(*client.CariEkstreVer2(m_carino, t1, t2));
    QVERIFY(t.rowCount() > 0);
    // Fewer rows than the whole statement shows that the date range really cut rows out.
    QVERIFY(t.rowCount() < sayi("SELECT COUNT(*) FROM ekstre WHERE CARINO = ?", m_carino));
    const int tarih = t.fieldIndex(QStringLiteral("TARIH"));
    const int borc = t.fieldIndex(QStringLiteral("BORC"));
    const int alacak = t.fieldIndex(QStringLiteral("ALACAK"));
    const int bakiye = t.fieldIndex(QStringLiteral("BAKIYE"));
    // The running balance starts at the opening balance. For example, with devir 100.00 and a row
    // having BORC 25.50 and ALACAK 0, beklenen becomes 12550 and BAKIYE must be 125.50.
    qint64 beklenen = kurus(devir);
    for (int r = 0; r < t.rowCount(); ++r) {
        const QString gun = t.asString(r, tarih).left(10);
        QVERIFY2(gun >= ilk && gun <= son, qPrintable(gun));
        beklenen += kurus(t.asDouble(r, borc)) - kurus(t.asDouble(r, alacak));
        QCOMPARE(kurus(t.asDouble(r, bakiye)), beklenen);
        // The double is also compared exactly, not just after rounding to kuruş.
        QCOMPARE(t.asDouble(r, bakiye), beklenen / 100.0);
    }
}

// One stored picture is checked against four ways of fetching it: a JSON array of byte values with
// a 64-bit length, base64 text with a 32-bit length, raw bytes, and a base64 small picture.
void TestExtraMethods::resimler()
{
    Statement st = m_server->database().prepare(
        "SELECT STOKNO, RESIM FROM stok_resim ORDER BY STOKNO LIMIT 1");
    QVERIFY(st.step());
    const qint32 stokno = st.int32(0);
    const QByteArray resim(st.blob(1).data(), qsizetype(st.blob(1).size()));

    TServerMethods1Client client(*m_conn);
    qint64 boy64 = 0;
    const nlohmann::ordered_json *dizi = client.ResimVer6(stokno, boy64);
    QCOMPARE(boy64, qint64(resim.size()));
    QByteArray dizidenBaytlar;
    // Each array element is an integer that becomes one byte.
    for (const auto &b : *dizi)
        dizidenBaytlar.append(char(b.get<int>()));
    QCOMPARE(dizidenBaytlar, resim);

    qint32 boy = 0;
    QCOMPARE(QByteArray::fromBase64(client.BuyukResimVer(stokno, boy).toLatin1()), resim);
    QCOMPARE(boy, qint32(resim.size()));
    QCOMPARE(*client.HttpResimVer(stokno), resim);
    QImage kucuk;
    QVERIFY(kucuk.loadFromData(QByteArray::fromBase64(client.KucukResimVer(stokno).toLatin1())));
    // The small picture may be no wider than the larger of 160 and the original's width.
    QVERIFY(kucuk.width() <= qMax(160, QImage::fromData(resim).width()));

    // Opening screens as one object, pictures as hex text.
    const TAcilisEkranlariki *ekranlar = client.AcilisEkranlarVer2();
    QCOMPARE(int(ekranlar->Ekranlar().size()),
             sayi("SELECT COUNT(*) FROM acilis_ekran WHERE AKTIF = 1"));
}

void TestExtraMethods::belgeler()
{
    // Published documents: files in the documents folder, or pieces in the database.
    Statement st = m_server->database().prepare(
        "SELECT SIRANO, ADI FROM belge WHERE AKTIF = 1 ORDER BY SIRANO LIMIT 1");
    QVERIFY(st.step());
    const qint32 sirano = st.int32(0);
    const QString adi = st.qstring(1);
    // Finishes this select before documentBytes queries the same database.
    st.reset();
    const QByteArray dosya = appserver::documentBytes(m_server->database(), sirano);
    QVERIFY(!dosya.isEmpty());

    TServerMethods1Client client(*m_conn);
    qint64 boy = 0;
    QString gelenAdi;
    const QByteArray *gelen = client.BelgeIndir2(sirano, boy, gelenAdi, oturum("BAYI"));
    QCOMPARE(*gelen, dosya);
    QCOMPARE(boy, qint64(dosya.size()));
    QCOMPARE(gelenAdi, adi);

    // A record that is not the signed-in account's is refused.
    auto sahte = oturum("BAYI");
    // Moving the record number by one makes the session name a record other than the signed-in
    // account's, which the server must refuse.
    sahte->SetSirano(sahte->Sirano() + 1);
    try {
        client.BelgeIndir2(sirano, boy, gelenAdi, std::move(sahte));
        QFAIL("another user's record was accepted");
    } catch (const RemoteError &e) {
        QCOMPARE(e.httpStatus(), 403);
    }
}

void TestExtraMethods::sayilar()
{
    TServerMethods1Client client(*m_conn);
    // Each out value starts at -1, so any count the call leaves unset fails its comparison. bakiye
    // is not compared.
    qint32 sepet = -1, yeni = -1, kampanya = -1, duyuru = -1, bakiye = -1, dosya = -1;
    QCOMPARE(client.BalonGetir2(m_carino, sepet, yeni, kampanya, duyuru, bakiye, dosya), 1);
    QCOMPARE(sepet, sayi("SELECT COUNT(*) FROM sepet WHERE CARINO = ?", m_carino));
    QCOMPARE(yeni, sayi("SELECT COUNT(*) FROM stok WHERE YENI = 1 AND AKTIF = 1"));
    QCOMPARE(kampanya, sayi("SELECT COUNT(*) FROM stok WHERE KAMPANYALI = 1 AND AKTIF = 1"));
    QCOMPARE(duyuru, sayi("SELECT COUNT(*) FROM acilis_ekran WHERE AKTIF = 1"));
    QCOMPARE(dosya, sayi("SELECT COUNT(*) FROM belge WHERE AKTIF = 1"));
    // Both counts must be positive, so the comparisons above are not 0 against 0.
    QVERIFY(yeni > 0 && kampanya > 0);
}

void TestExtraMethods::raporlar()
{
    TServerMethods1Client client(*m_conn);
    LocalTable siparisler;
    siparisler.copyFrom(*client.RaporAlinanSiparisler(oturum("BAYI"), 1.0, 80000.0));
    QVERIFY(siparisler.rowCount() > 0);
    qint64 toplam = 0;
    for (int r = 0; r < siparisler.rowCount(); ++r)
        toplam += siparisler.asInt(r, siparisler.fieldIndex(QStringLiteral("ADET")));
    // The ADET values must add up to the customer's number of orders.
    QCOMPARE(toplam, qint64(sayi("SELECT COUNT(*) FROM siparis WHERE CARINO = ?", m_carino)));

    LocalTable stoklar;
    stoklar.copyFrom(*client.RaporEnCokSatilanStoklar(oturum("BAYI"), 1.0, 80000.0));
    QVERIFY(stoklar.rowCount() > 0);
    const int miktar = stoklar.fieldIndex(QStringLiteral("MIKTAR"));
    // Best sellers come in non-increasing MIKTAR order.
    for (int r = 1; r < stoklar.rowCount(); ++r)
        QVERIFY(stoklar.asDouble(r - 1, miktar) >= stoklar.asDouble(r, miktar));

    // A range before every order finds none.
    LocalTable bos;
    // Days 1 to 2 lie at the turn of 1899 into 1900, before any demo order.
    bos.copyFrom(*client.RaporAlinanSiparisler(oturum("BAYI"), 1.0, 2.0));
    QCOMPARE(bos.rowCount(), 0);
}

void TestExtraMethods::mobilStok()
{
    // The mobile search pages through the same hits as the desktop search, with its prices.
    const QString metin = QStringLiteral("filtre");
    TServerMethods1Client client(*m_conn);
    LocalTable masaustu;
    masaustu.copyFrom(*client.StokAraKervo(metin, oturum("BAYI")));
    QVERIFY(masaustu.rowCount() > 5);
    LocalTable bremo;
    bremo.copyFrom(*client.StokAraBremo(metin, oturum("BAYI")));
    QCOMPARE(bremo.rowCount(), masaustu.rowCount());
    const int no = masaustu.fieldIndex(QStringLiteral("STOK_STOKNO"));
    const int net = masaustu.fieldIndex(QStringLiteral("NETFIYAT"));

    QList<qint32> sayfalar;
    // Pages of 4 start at offset neresi, and a short page ends the loop. Ten hits give pages of 4,
    // 4 and 2; eight hits need a third, empty page to stop.
    for (int neresi = 0;; neresi += 4) {
        const TMobilStoklar *sayfa = client.MobilStokara(metin, oturum("BAYI"), neresi, 4);
        QVERIFY(sayfa->Count() <= 4);
        for (int i = 0; i < sayfa->Count(); ++i)
            sayfalar << sayfa->Items(i)->StokNo();
        if (sayfa->Count() < 4)
            break;
    }
    // The pages joined together must match the desktop hits one for one and in the same order.
    QCOMPARE(sayfalar.size(), masaustu.rowCount());
    for (int r = 0; r < masaustu.rowCount(); ++r)
        QCOMPARE(sayfalar[r], qint32(masaustu.asInt(r, no)));

    const TMobilStok *tek = client.MobilStokNoAra(sayfalar.first(), oturum("BAYI"));
    QVERIFY(tek);
    QCOMPARE(tek->StokNo(), sayfalar.first());
    QCOMPARE(tek->NetFiyat(), masaustu.asDouble(0, net));
    // A negative stock number finds nothing and comes back as null.
    QVERIFY(!client.MobilStokNoAra(-5, oturum("BAYI")));
    // A page size of 0 gives an empty page.
    QCOMPARE(client.MobilStokara(metin, oturum("BAYI"), 0, 0)->Count(), 0);
}

// Qt Test runs initTestCase first, then the slots in declaration order, then cleanupTestCase.
QTEST_GUILESS_MAIN(TestExtraMethods)
#include "tst_extramethods.moc"
