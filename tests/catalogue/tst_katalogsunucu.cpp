// The catalogue's methods on a live application server with demo data: the stock search (Turkish
// case folding, blanks, short words, codes), its prices per customer, the original-price list,
// item pictures, and the checks of SepetEkle and SepetGuncelle.
#include "calls/serverutil.h"
#include "catalogue/fiyathesap.h"
#include "demo/demodata.h"
#include "methods/area_catalogue.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QTest>

#include <cmath>
#include <set>

using namespace kervo;
using appserver::Database;
using appserver::Statement;

namespace {

// Options for a server seeded with demo data and without logging; the tests below read that data
// directly to pick items and users.
TestServer::Options demoOptions()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    return o;
}

// Gathers the item numbers of every row into a set, so two searches can be compared regardless of
// row order and repeated rows.
std::set<int> stokNolari(const LocalTable &t)
{
    std::set<int> out;
    const int c = t.fieldIndex(QStringLiteral("STOK_STOKNO"));
    for (int r = 0; r < t.rowCount(); ++r)
        out.insert(int(t.asInt(r, c)));
    return out;
}

// A customer's basket summed up as its line count and its total quantity. The defaulted == lets
// one QCOMPARE check that a call left the basket unchanged.
struct SepetDurumu
{
    int satirlar = 0;
    double miktar = 0;
    bool operator==(const SepetDurumu &) const = default;
};

} // namespace

// One server with demo data serves every slot, so database changes carry over between slots. For
// example, lines added by sepetEkle stay in the basket for the later basket tests. Helpers sign in
// afresh for each call and read the database directly to choose inputs and check results.
class TestKatalogSunucu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aramaTurkceHarfler_data();
    void aramaTurkceHarfler();
    void aramaKodlarla_data();
    void aramaKodlarla();
    void aramaBosVeKisa();
    void aramaSutunlari();
    void fiyatlar_data();
    void fiyatlar();
    void herKalemdeAyniKurus();
    void gecersizOturum();
    void eskiStokAra();
    void orjinalFiyatlar();
    void resim();
    void sepetEkle();
    void sepetEkleRet_data();
    void sepetEkleRet();
    void sepetGuncelle();
    void sepetGuncelleRet_data();
    void sepetGuncelleRet();

private:
    std::unique_ptr<TSonucBilgisi> oturum(const QString &user, qint32 carino = -1);
    std::unique_ptr<LocalTable> ara(const QString &text,
                                    const QString &user = QStringLiteral("BAYI"));
    SepetDurumu sepet(int carino);
    int sepetteOlmayan(int carino, const char *kosul);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<Connection> m_conn;
};

// The server is built and the connection opened once, before any slot or data slot runs.
void TestKatalogSunucu::initTestCase()
{
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), demoOptions());
    m_conn = m_server->connection();
    m_conn->open();
}

// The connection is released first, then the server it was obtained from.
void TestKatalogSunucu::cleanupTestCase()
{
    m_conn.reset();
    m_server.reset();
}

// Signs the user in and returns the session record. A carino of 0 or more overrides the customer
// number in the record; the default -1 keeps the one sign-in gave.
std::unique_ptr<TSonucBilgisi> TestKatalogSunucu::oturum(const QString &user, qint32 carino)
{
    std::unique_ptr<TSonucBilgisi> copy = TestServer::signIn(*m_conn, user);
    if (carino >= 0)
        copy->SetCARINO(carino);
    return copy;
}

// Runs the stock search with a fresh session for the user and copies the answer into a table owned
// by the caller.
std::unique_ptr<LocalTable> TestKatalogSunucu::ara(const QString &text, const QString &user)
{
    TServerMethods1Client client(*m_conn);
    auto out = std::make_unique<LocalTable>();
    out->copyFrom(*client.StokAraKervo(text, oturum(user)));
    return out;
}

// COALESCE turns the sum for an empty basket into 0 rather than NULL, so an empty basket compares
// equal to {0, 0}.
SepetDurumu TestKatalogSunucu::sepet(int carino)
{
    Statement st = m_server->database().prepare(
        "SELECT COUNT(*), COALESCE(SUM(MIKTAR), 0) FROM sepet WHERE CARINO = ?");
    st.bind(1, carino);
    st.step();
    return {st.int32(0), st.real(1)};
}

// Returns the lowest active item number that matches kosul and is not yet in the customer's
// basket, or 0 when there is none. kosul is pasted into the SQL as it stands.
int TestKatalogSunucu::sepetteOlmayan(int carino, const char *kosul)
{
    Statement st = m_server->database().prepare(
        std::string("SELECT STOKNO FROM stok s WHERE AKTIF = 1 AND ") + kosul +
        " AND NOT EXISTS (SELECT 1 FROM sepet b WHERE b.CARINO = ? AND b.STOKNO = s.STOKNO)"
        " ORDER BY STOKNO LIMIT 1");
    st.bind(1, carino);
    return st.step() ? st.int32(0) : 0;
}

// Rows are built from the database. For each of İ and I, the first description containing the
// letter is taken, and its last word of at least four characters containing that letter is used.
// Each row searches a different spelling of that word and expects the result for the stored
// spelling.
void TestKatalogSunucu::aramaTurkceHarfler_data()
{
    QTest::addColumn<QString>("sakli");
    QTest::addColumn<QString>("metin");
    // A word of the descriptions with a dotted İ and one with a plain I (whose lower case is the
    // dotless ı in Turkish).
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    for (const char *harf : {"İ", "I"}) {
        Statement st = m_server->database().prepare(
            "SELECT ADI FROM stok WHERE ADI LIKE ? ORDER BY STOKNO LIMIT 1");
        st.bind(1, QStringLiteral("%%1%").arg(QString::fromUtf8(harf)));
        QVERIFY(st.step());
        QString kelime;
        // The loop keeps the last matching word, not the first.
        for (const QString &w : st.qstring(0).split(u' '))
            if (w.size() >= 4 && w.contains(QString::fromUtf8(harf)))
                kelime = w;
        QVERIFY(!kelime.isEmpty());
        const QByteArray ad = QByteArray(harf) + ' ' + kelime.toUtf8();
        QTest::newRow(ad + " as stored") << kelime << kelime;
        QTest::newRow(ad + " Turkish lower case") << kelime << tr.toLower(kelime);
        QTest::newRow(ad + " plain lower case") << kelime << kelime.toLower();
        QTest::newRow(ad + " unaccented") << kelime << appserver::searchFold(kelime);
        QTest::newRow(ad + " blanks around") << kelime << QStringLiteral("  ") + kelime + u' ';
    }
}

// The stored word gives the reference set, and the spelling under test must find exactly the same
// items. Each description found must contain the word once both are passed through searchFold.
void TestKatalogSunucu::aramaTurkceHarfler()
{
    QFETCH(QString, sakli);
    QFETCH(QString, metin);
    const auto beklenen = ara(sakli);
    QVERIFY(beklenen->rowCount() > 0);
    const auto t = ara(metin);
    QCOMPARE(stokNolari(*t), stokNolari(*beklenen));
    const int adi = t->fieldIndex(QStringLiteral("ADI"));
    for (int r = 0; r < t->rowCount(); ++r)
        QVERIFY2(appserver::searchFold(t->asString(r, adi)).contains(appserver::searchFold(sakli)),
                 qPrintable(t->asString(r, adi)));
}

// One row per stock field the search looks in; the field name is later pasted into the SQL.
void TestKatalogSunucu::aramaKodlarla_data()
{
    QTest::addColumn<QString>("alan");
    for (const char *f : {"KOD", "BARKOD", "FINISHKOD", "OEM1", "OEM2", "ADI"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

// Takes the highest item number with a non-empty value in the field. It searches for up to six
// characters from the second one onward, in lower case, so a match must come from containment, not
// from a prefix. For example, "ABC-12345" gives "bc-123".
void TestKatalogSunucu::aramaKodlarla()
{
    QFETCH(QString, alan);
    Statement st =
        m_server->database().prepare("SELECT STOKNO, " + alan.toStdString() + " FROM stok WHERE " +
                                     alan.toStdString() + " <> '' ORDER BY STOKNO DESC LIMIT 1");
    QVERIFY(st.step());
    const int stokno = st.int32(0);
    const QString deger = st.qstring(1);
    // A part of the value in the middle, in lower case: contained, not a prefix.
    const QString parca = deger.mid(1, std::min<qsizetype>(deger.size() - 1, 6)).toLower();
    QVERIFY(stokNolari(*ara(parca)).count(stokno));
}

void TestKatalogSunucu::aramaBosVeKisa()
{
    // A blank text finds no rows but still returns the dealer's column layout.
    const auto bos = ara(QStringLiteral("   "));
    QCOMPARE(bos->rowCount(), 0);
    QCOMPARE(bos->fieldCount(), 29); // a dealer's: without the cost and the ordered quantities
    QCOMPARE(ara(QStringLiteral("QQQXZW"))->rowCount(), 0);

    // A text shorter than three characters after trimming, which the client never sends, finds
    // nothing (the columns come all the same); a word shorter than three letters next to a long
    // one is searched.
    const auto kisa = ara(QStringLiteral(" fb "));
    QCOMPARE(kisa->rowCount(), 0);
    QCOMPARE(kisa->fieldCount(), 29);
    // With a long word beside it, "FB" is searched and matches FINISHKOD values starting with
    // "FB-". The two words together find no more rows than "BALATA" alone.
    const auto ikisi = ara(QStringLiteral("FB BALATA"));
    QVERIFY(ikisi->rowCount() > 0);
    const int fin = ikisi->fieldIndex(QStringLiteral("FINISHKOD"));
    int fbKodlu = 0;
    for (int r = 0; r < ikisi->rowCount(); ++r)
        fbKodlu += ikisi->asString(r, fin).startsWith(QStringLiteral("FB-"));
    QVERIFY(fbKodlu > 0);
    QVERIFY(ikisi->rowCount() <= ara(QStringLiteral("BALATA"))->rowCount());
    // Quotes and LIKE wildcards are text, not syntax.
    QCOMPARE(ara(QStringLiteral("\"FREN\" OR %"))->rowCount(), 0);
    QCOMPARE(ara(QStringLiteral("%%%"))->rowCount(), 0);
}

// A salesperson gets every column in this order. The cost comes as text (a number with a currency
// mark, as in fiyatlar), not as a number.
void TestKatalogSunucu::aramaSutunlari()
{
    const auto t = ara(QStringLiteral("FREN"), QStringLiteral("SATICI1"));
    const QStringList beklenen{"BARKOD",
                               "FINISHKOD",
                               "OEM1",
                               "OEM2",
                               "OEM3",
                               "ADI",
                               "OEM4",
                               "STOK_STOKNO",
                               "URETICIKODU",
                               "BARKOD_BARKODNO",
                               "DIGERADI",
                               "DPKOD",
                               "OEMNO",
                               "BIRIM",
                               "MARKA",
                               "MODEL",
                               "ANAGRUP",
                               "OZELKOD",
                               "KALAN",
                               "PKOD",
                               "KDV",
                               "ALINANSIPARIS",
                               "VERILENSIPARIS",
                               "LISTEFIYATI",
                               "MALIYET",
                               "FIYAT",
                               "Y",
                               "K",
                               "INDIRIM",
                               "NETFIYAT",
                               "KDVDAHIL",
                               "DURUM"};
    QStringList sutunlar;
    for (int c = 0; c < t->fieldCount(); ++c)
        sutunlar << t->field(c).name;
    QCOMPARE(sutunlar, beklenen);
    QCOMPARE(t->field(t->fieldIndex(QStringLiteral("FIYAT"))).type, FieldType::Double);
    QCOMPARE(t->field(t->fieldIndex(QStringLiteral("DURUM"))).type, FieldType::Int32);
    QCOMPARE(t->field(t->fieldIndex(QStringLiteral("MALIYET"))).type, FieldType::String);

    // The cost and the ordered quantities go to salespeople and accounts priced at cost only: a
    // dealer's answer lacks those columns, nothing else.
    for (const QString &user : {QStringLiteral("BAYI"), QStringLiteral("BDMBAYI")}) {
        const bool bdm = user == QLatin1String("BDMBAYI");
        const auto d = ara(QStringLiteral("FREN"), user);
        QStringList gelen;
        for (int c = 0; c < d->fieldCount(); ++c)
            gelen << d->field(c).name;
        QStringList dealer = beklenen;
        if (!bdm)
            for (const char *c : {"MALIYET", "ALINANSIPARIS", "VERILENSIPARIS"})
                dealer.removeOne(QLatin1String(c));
        QCOMPARE(gelen, dealer);
    }
}

// Puts an item's price fields and a customer's discount where a test wants them, and back
// afterwards: expected amounts are then written out, not computed.
class FiyatDuzeni
{
public:
    // Saves the item's currency and six price fields, and the customer's discount, so the
    // destructor can write them back.
    FiyatDuzeni(Database &db, int stokno, int carino)
        : m_db(db)
        , m_stokno(stokno)
        , m_carino(carino)
    {
        Statement st = db.prepare("SELECT KUR, LISTEFIYATI, INDIRIM, KAMPANYALI, KAMPANYAFIYATI,"
                                  " MALIYET, KDV FROM stok WHERE STOKNO = ?");
        st.bind(1, stokno);
        st.step();
        m_kur = st.qstring(0);
        // m_stok holds, in order: list price, discount, campaign flag, campaign price, cost and
        // VAT.
        for (int c = 1; c < 7; ++c)
            m_stok[c - 1] = st.real(c);
        Statement c = db.prepare("SELECT INDIRIM FROM cariler WHERE CARINO = ?");
        c.bind(1, carino);
        c.step();
        m_cariIndirim = c.real(0);
    }
    // Restores the saved values, including the campaign flag as nonzero or not. It also runs when
    // a failing QCOMPARE leaves the test early, so later rows and slots start from the demo
    // values.
    ~FiyatDuzeni()
    {
        yaz(m_kur, m_stok[0], m_stok[1], m_stok[2] != 0, m_stok[3], m_stok[4], m_stok[5],
            m_cariIndirim);
    }
    // Writes the item's fields and the customer's discount together; the campaign flag is stored
    // as 1 or 0.
    void yaz(const QString &kur, double liste, double indirim, bool kampanyali, double kampFiyat,
             double maliyet, double kdv, double cariIndirim)
    {
        Statement st =
            m_db.prepare("UPDATE stok SET KUR = ?, LISTEFIYATI = ?, INDIRIM = ?, KAMPANYALI = ?,"
                         " KAMPANYAFIYATI = ?, MALIYET = ?, KDV = ? WHERE STOKNO = ?");
        st.bind(1, kur).bind(2, liste).bind(3, indirim).bind(4, kampanyali ? 1 : 0);
        st.bind(5, kampFiyat).bind(6, maliyet).bind(7, kdv).bind(8, m_stokno);
        st.run();
        Statement c = m_db.prepare("UPDATE cariler SET INDIRIM = ? WHERE CARINO = ?");
        c.bind(1, cariIndirim).bind(2, m_carino);
        c.run();
    }

private:
    // A reference: the database must outlive this object.
    Database &m_db;
    int m_stokno;
    int m_carino;
    QString m_kur;
    double m_stok[6] = {};
    double m_cariIndirim = 0;
};

// Each row sets one item and the user's customer discount, then states what the search must show.
// For example, a USD item at 10 gives 10 x 18.65 = 186.50, minus 10 % (18.65) is 167.85, and with
// VAT 198.063 rounds to 198.06. The larger of the item and customer discounts applies: max(5, 20)
// = 20 % of 200 gives 160.
void TestKatalogSunucu::fiyatlar_data()
{
    QTest::addColumn<QString>("kullanici");
    QTest::addColumn<QString>("kur");
    QTest::addColumn<double>("liste");
    QTest::addColumn<double>("kalemIndirimi");
    QTest::addColumn<double>("cariIndirimi");
    QTest::addColumn<bool>("kampanyali");
    QTest::addColumn<double>("kampFiyat");
    QTest::addColumn<double>("maliyet");
    QTest::addColumn<double>("kdv");
    // What the list shows:
    QTest::addColumn<double>("fiyat");
    QTest::addColumn<double>("indirim");
    QTest::addColumn<double>("netfiyat");
    QTest::addColumn<double>("kdvdahil");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("maliyetMetni"); // empty: the cost is not sent (a dealer's list)
    // The rounded discount is subtracted; the net with VAT is rounded. Rates: USD 18.65, EUR 19.9.
    QTest::newRow("9,90 at 15 %: 1,485 rounds up")
        << "BAYI"
        << "TL" << 9.90 << 15.0 << 0.0 << false << 0.0 << 5.0 << 18.0 << 9.90 << 15.0 << 8.41
        << 9.92 << 0 << "";
    QTest::newRow("16,90 at 15 %: 2,535 rounds up")
        << "BAYI"
        << "TL" << 16.90 << 15.0 << 0.0 << false << 0.0 << 5.0 << 18.0 << 16.90 << 15.0 << 14.36
        << 16.94 << 0 << "";
    QTest::newRow("50,25 with VAT is 59,295: up")
        << "BAYI"
        << "TL" << 50.25 << 0.0 << 0.0 << false << 0.0 << 5.0 << 18.0 << 50.25 << 0.0 << 50.25
        << 59.30 << 0 << "";
    QTest::newRow("100 at 25 %") << "BAYI"
                                 << "TL" << 100.0 << 25.0 << 0.0 << false << 0.0 << 5.0 << 18.0
                                 << 100.0 << 25.0 << 75.00 << 88.50 << 0 << "";
    QTest::newRow("9,99 at 12,5 %") << "BAYI"
                                    << "TL" << 9.99 << 12.5 << 0.0 << false << 0.0 << 5.0 << 18.0
                                    << 9.99 << 12.5 << 8.74 << 10.31 << 0 << "";
    QTest::newRow("the customer's larger discount")
        << "BAYI"
        << "TL" << 200.0 << 5.0 << 20.0 << false << 0.0 << 5.0 << 8.0 << 200.0 << 20.0 << 160.00
        << 172.80 << 0 << "";
    QTest::newRow("USD item") << "BAYI"
                              << "USD" << 10.0 << 10.0 << 0.0 << false << 0.0 << 4.72 << 18.0
                              << 186.50 << 10.0 << 167.85 << 198.06 << 0 << "";
    QTest::newRow("campaign item") << "BAYI"
                                   << "TL" << 120.0 << 10.0 << 0.0 << true << 99.90 << 5.0 << 18.0
                                   << 120.0 << 0.0 << 99.90 << 117.88 << 1 << "";
    // A BDM account sees the list price converted (50 x 19.9 = 995), no discount, and the cost as
    // net: 11.80 x 19.9 / 1.18 = 199, which with VAT is 234.82.
    QTest::newRow("BDM, EUR item at cost")
        << "BDMBAYI"
        << "EUR" << 50.0 << 10.0 << 0.0 << false << 0.0 << 11.80 << 18.0 << 995.00 << 0.0 << 199.00
        << 234.82 << 0 << "11.80 €";
    // At cost the campaign is not used: 47.20 / 1.18 = 40 net and 47.20 with VAT, with K 0.
    QTest::newRow("BDM, campaign item at cost")
        << "BDMBAYI"
        << "TL" << 80.0 << 0.0 << 0.0 << true << 60.0 << 47.20 << 18.0 << 80.0 << 0.0 << 40.00
        << 47.20 << 0 << "47.20 TL";
}

// Takes the first active item and the user's customer, sets their prices, searches by the item's
// code as that user, and finds the item's row by number.
void TestKatalogSunucu::fiyatlar()
{
    QFETCH(QString, kullanici);
    QFETCH(QString, kur);
    QFETCH(double, liste);
    QFETCH(double, kalemIndirimi);
    QFETCH(double, cariIndirimi);
    QFETCH(bool, kampanyali);
    QFETCH(double, kampFiyat);
    QFETCH(double, maliyet);
    QFETCH(double, kdv);
    Database &db = m_server->database();
    Statement st =
        db.prepare("SELECT s.STOKNO, s.KOD, s.YENI, s.DURUM, u.CARINO FROM stok s, kullanicilar u"
                   " WHERE u.ADI = ? AND s.AKTIF = 1 ORDER BY s.STOKNO LIMIT 1");
    st.bind(1, kullanici);
    QVERIFY(st.step());
    const int stokno = st.int32(0);
    const QString kod = st.qstring(1);
    const int yeni = st.int32(2), durum = st.int32(3), carino = st.int32(4);
    // Ends the read before FiyatDuzeni writes to the same tables.
    st.reset();
    FiyatDuzeni duzen(db, stokno, carino);
    duzen.yaz(kur, liste, kalemIndirimi, kampanyali, kampFiyat, maliyet, kdv, cariIndirimi);

    const auto t = ara(kod, kullanici);
    int row = -1;
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->asInt(r, t->fieldIndex(QStringLiteral("STOK_STOKNO"))) == stokno)
            row = r;
    QVERIFY(row >= 0);
    // Helpers that read a column of the found row by name.
    auto d = [&](const char *f) { return t->asDouble(row, t->fieldIndex(QLatin1String(f))); };
    auto s = [&](const char *f) { return t->asString(row, t->fieldIndex(QLatin1String(f))); };
    QTEST(d("FIYAT"), "fiyat");
    QTEST(d("INDIRIM"), "indirim");
    QTEST(d("NETFIYAT"), "netfiyat");
    QTEST(d("KDVDAHIL"), "kdvdahil");
    QTEST(int(d("K")), "k");
    QCOMPARE(int(d("Y")), yeni);
    QCOMPARE(int(d("DURUM")), durum);
    // An empty expected cost means a dealer's list, where the MALIYET column is absent altogether.
    QFETCH(QString, maliyetMetni);
    if (maliyetMetni.isEmpty())
        QCOMPARE(t->fieldIndex(QStringLiteral("MALIYET")), -1);
    else
        QCOMPARE(s("MALIYET"), maliyetMetni);
    // The list price text ends in a blank and the currency's mark: TL for TL, $ for USD, otherwise
    // €.
    QVERIFY(s("LISTEFIYATI")
                .endsWith(u' ' + (kur == QLatin1String("TL")    ? QStringLiteral("TL")
                                  : kur == QLatin1String("USD") ? QStringLiteral("$")
                                                                : QStringLiteral("€"))));
}

// Every item of the demo data, as a dealer sees it: the add-to-basket dialog's recompute from
// the list's price and discount gives the list's net and VAT-inclusive prices to the kuruş, and
// an add stores those very prices in the basket line.
void TestKatalogSunucu::herKalemdeAyniKurus()
{
    // The whole demo data, as the program ships it.
    TestServer::Options o = demoOptions();
    // A separate server with the full demo data; m_server keeps its smaller set.
    o.demo = appserver::DemoOptions();
    o.demo.pictures = 10;
    TestServer tam(TestServer::Handlers(), o);
    auto baglanti = tam.connection();
    baglanti->open();
    TServerMethods1Client client(*baglanti);
    const std::unique_ptr<TSonucBilgisi> oturumu =
        TestServer::signIn(*baglanti, QStringLiteral("BAYI"));
    // Each call takes its own session record, so this copies the signed-in one with Kopyala every
    // time.
    auto bayi = [&] {
        auto r = std::make_unique<TSonucBilgisi>();
        r->Kopyala(*oturumu);
        return r;
    };
    Database &db = tam.database();
    auto t = std::make_unique<LocalTable>();
    // "KRV" finds every active item: the count must equal the table's, 50000.
    t->copyFrom(*client.StokAraKervo(QStringLiteral("KRV"), bayi()));
    QCOMPARE(qint64(t->rowCount()), *db.scalarInt("SELECT COUNT(*) FROM stok WHERE AKTIF = 1"));
    QCOMPARE(t->rowCount(), 50000);
    const int fiyat = t->fieldIndex(QStringLiteral("FIYAT"));
    const int indirim = t->fieldIndex(QStringLiteral("INDIRIM"));
    const int kdv = t->fieldIndex(QStringLiteral("KDV"));
    const int net = t->fieldIndex(QStringLiteral("NETFIYAT"));
    const int kdvdahil = t->fieldIndex(QStringLiteral("KDVDAHIL"));
    const int k = t->fieldIndex(QStringLiteral("K"));
    const int stokNo = t->fieldIndex(QStringLiteral("STOK_STOKNO"));
    QVERIFY(kdv >= 0);
    int indirimli = 0;
    QList<int> eklenecek;
    for (int r = 0; r < t->rowCount(); ++r) {
        if (t->asInt(r, k) == 1)
            continue; // a campaign price is no list price at a discount
        // Quantity 1, so the result is compared per unit with the list's columns.
        const Hesaplama h =
            hesapla(t->asDouble(r, fiyat), t->asDouble(r, indirim), t->asDouble(r, kdv), 1);
        // Kuruş as whole numbers: an exact comparison.
        QCOMPARE(qRound64(h.indtutar * 100), qRound64(t->asDouble(r, net) * 100));
        QCOMPARE(h.indtutar, t->asDouble(r, net));
        QCOMPARE(h.kdvdahiltutar, t->asDouble(r, kdvdahil));
        if (t->asDouble(r, indirim) > 0)
            ++indirimli;
        // Every 199th row (0, 199, 398, …) is kept to be added to the basket later.
        if (r % 199 == 0)
            eklenecek << r;
    }
    QVERIFY(indirimli > t->rowCount() / 2); // the demo discounts most items

    // Lines are read only above the highest SIRANO before the adds, so the check sees the lines
    // these adds create.
    const qint64 sonSira = *db.scalarInt("SELECT COALESCE(MAX(SIRANO), 0) FROM sepet");
    Statement satir = db.prepare("SELECT NETBIRIMFIYAT, KDVLITUTAR, NETTUTAR FROM sepet"
                                 " WHERE CARINO = 1 AND STOKNO = ? AND SIRANO > ?");
    for (int r : eklenecek) {
        const int stokno = int(t->asInt(r, stokNo));
        // Adds 2 of the item at the list price and discount as the dialog would. Any answer but 1
        // is skipped.
        if (client.SepetEkle(bayi(), 1, stokno, QString(), QString(), 2, t->asDouble(r, kdv),
                             t->asDouble(r, fiyat), t->asDouble(r, indirim), 1, 0) != 1)
            continue; // an item the dealer may not order (stock status)
        satir.bind(1, stokno).bind(2, sonSira);
        QVERIFY(satir.step());
        QCOMPARE(satir.real(0), t->asDouble(r, net));
        // The line's totals are the unit prices times 2, rounded to the kuruş.
        QCOMPARE(satir.real(2), qRound64(t->asDouble(r, net) * 2 * 100) / 100.0);
        QCOMPARE(satir.real(1), qRound64(t->asDouble(r, kdvdahil) * 2 * 100) / 100.0);
        // Reset so the statement can be bound again for the next item.
        satir.reset();
    }
}

// A record whose Sirano belongs to another user is refused with a RemoteError, and so is a missing
// record.
void TestKatalogSunucu::gecersizOturum()
{
    TServerMethods1Client client(*m_conn);
    std::unique_ptr<TSonucBilgisi> kotu = oturum(QStringLiteral("BAYI"));
    kotu->SetSirano(kotu->Sirano() + 1); // another user's record
    QVERIFY_THROWS_EXCEPTION(RemoteError,
                             client.StokAraKervo(QStringLiteral("FREN"), std::move(kotu)));
    QVERIFY_THROWS_EXCEPTION(RemoteError, client.StokAraKervo(QStringLiteral("FREN"), nullptr));
}

// The older StokAra must find the same items. Net prices are compared row by row, which relies on
// both answers coming in the same order.
void TestKatalogSunucu::eskiStokAra()
{
    TServerMethods1Client client(*m_conn);
    LocalTable eski;
    eski.copyFrom(*client.StokAra(QStringLiteral("FREN DISKI"), QStringLiteral(" 1 "), 0));
    const auto yeni = ara(QStringLiteral("FREN DISKI"));
    QCOMPARE(stokNolari(eski), stokNolari(*yeni));
    const int net = yeni->fieldIndex(QStringLiteral("NETFIYAT"));
    for (int r = 0; r < yeni->rowCount(); ++r)
        QCOMPARE(eski.asDouble(r, net), yeni->asDouble(r, net));
}

// Four leading characters of a known code, in lower case, must find that code among four columns,
// KOD through KDVDAHIL.
void TestKatalogSunucu::orjinalFiyatlar()
{
    TServerMethods1Client client(*m_conn);
    Statement st = m_server->database().prepare(
        "SELECT KOD, KDVHARIC FROM orjinal_fiyat ORDER BY SIRANO LIMIT 1");
    QVERIFY(st.step());
    const QString kod = st.qstring(0);
    LocalTable t;
    t.copyFrom(*client.KervodeAra(kod.left(4).toLower()));
    QVERIFY(t.rowCount() > 0);
    QCOMPARE(t.fieldCount(), 4);
    QCOMPARE(t.field(0).name, QStringLiteral("KOD"));
    QCOMPARE(t.field(3).name, QStringLiteral("KDVDAHIL"));
    bool bulundu = false;
    for (int r = 0; r < t.rowCount(); ++r)
        bulundu |= t.asString(r, 0) == kod;
    QVERIFY(bulundu);
    // One letter is enough; a blank text finds nothing.
    t.copyFrom(*client.KervodeAra(QStringLiteral("o")));
    QVERIFY(t.rowCount() > 0);
    t.copyFrom(*client.KervodeAra(QStringLiteral("  ")));
    QCOMPARE(t.rowCount(), 0);
}

// Sorting on r.STOKNO IS NULL puts items that have a picture first. The stream's size must match
// the stored length and start with the JPEG marker.
void TestKatalogSunucu::resim()
{
    TServerMethods1Client client(*m_conn);
    Statement st = m_server->database().prepare(
        "SELECT s.STOKNO, length(r.RESIM) FROM stok s LEFT JOIN stok_resim r"
        " ON r.STOKNO = s.STOKNO ORDER BY r.STOKNO IS NULL, s.STOKNO LIMIT 1");
    QVERIFY(st.step());
    qint64 boy = -1;
    QByteArray *bytes = client.ResimVer5(st.int32(0), boy);
    QCOMPARE(boy, st.int64(1));
    QVERIFY(bytes);
    QCOMPARE(bytes->size(), boy);
    QVERIFY(bytes->startsWith("\xFF\xD8"));

    // An item without a picture gives an empty array and length 0; an unknown item number also
    // gives length 0.
    const int resimsiz = int(*m_server->database().scalarInt(
        "SELECT MIN(STOKNO) FROM stok WHERE STOKNO NOT IN (SELECT STOKNO FROM stok_resim)"));
    bytes = client.ResimVer5(resimsiz, boy);
    QCOMPARE(boy, 0);
    QVERIFY(bytes); // an empty stream, not a missing one
    QVERIFY(bytes->isEmpty());
    bytes = client.ResimVer5(999999, boy);
    QCOMPARE(boy, 0);
}

void TestKatalogSunucu::sepetEkle()
{
    Database &db = m_server->database();
    TServerMethods1Client client(*m_conn);
    // The item is in TL, not on campaign, discounted, and not in customer 1's basket, so the add
    // creates a new line.
    const int stokno = sepetteOlmayan(1, "KUR = 'TL' AND KAMPANYALI = 0 AND INDIRIM > 0");
    QVERIFY(stokno > 0);
    // 99,99 at 12,5 % with 18 % VAT: net 99,99 - 12,50 = 87,49, with VAT 103,24 (103,2382).
    FiyatDuzeni duzen(db, stokno, 1);
    duzen.yaz(QStringLiteral("TL"), 99.99, 12.5, false, 0, 50, 18, 0);
    const SepetDurumu once = sepet(1);
    // A dealer cannot set prices: the line takes the server's price whatever is sent.
    QCOMPARE(client.SepetEkle(oturum(QStringLiteral("BAYI")), 1, stokno, QString(), QString(), 3,
                              18, 0.01, 99, 1, 0),
             1);
    QCOMPARE(sepet(1).satirlar, once.satirlar + 1);
    // Shows the line beside its stock row and customer. MAX of the two discounts is the rate the
    // line must carry.
    Statement satir = db.prepare(
        "SELECT b.MIKTAR, b.BIRIMFIYAT, b.INDIRIMORANI1, b.TUTAR, b.INDIRIMTUTAR, b.NETTUTAR,"
        " b.VERGITUTARI, b.KDVLITUTAR, b.KDV, b.BARKOD, b.STOKADI, b.VERENIDNO, b.SEC,"
        " s.LISTEFIYATI, MAX(s.INDIRIM, c.INDIRIM), s.KDV, s.BARKOD, s.ADI"
        " FROM sepet b JOIN stok s ON s.STOKNO = b.STOKNO JOIN cariler c ON c.CARINO = b.CARINO"
        " WHERE b.CARINO = 1 AND b.STOKNO = ?");
    satir.bind(1, stokno);
    QVERIFY(satir.step());
    QCOMPARE(satir.real(0), 3.0);
    QCOMPARE(satir.real(1), satir.real(13));
    QCOMPARE(satir.real(2), satir.real(14));
    QCOMPARE(satir.real(1), 99.99);
    QCOMPARE(satir.real(2), 12.5);
    QCOMPARE(satir.real(3), 299.97); // 3 x 99,99
    QCOMPARE(satir.real(4), 37.50);  // 299,97 - 262,47
    QCOMPARE(satir.real(5), 262.47); // 3 x 87,49
    QCOMPARE(satir.real(6), 47.25);  // 309,72 - 262,47
    QCOMPARE(satir.real(7), 309.72); // 3 x 103,24: the dialog's "Tutar"
    // The barcode and name are copied from the stock row.
    QCOMPARE(satir.qstring(9), satir.qstring(16));
    QCOMPARE(satir.qstring(10), satir.qstring(17));
    QCOMPARE(satir.int32(11), 1);
    QCOMPARE(satir.int32(12), 1);
    satir.reset(); // an unfinished read keeps its snapshot

    // The same item again adds to its line.
    QCOMPARE(client.SepetEkle(oturum(QStringLiteral("BAYI")), 1, stokno, QString(), QString(), 2,
                              18, 0, 0, 1, 0),
             1);
    // Same line count, with the quantity up by 3 + 2 = 5.
    QCOMPARE(sepet(1), (SepetDurumu{once.satirlar + 1, once.miktar + 5}));

    // A salesperson who may change prices (kind 2) has his price and discount stored as sent,
    // for the customer chosen.
    const int diger = sepetteOlmayan(3, "KAMPANYALI = 0");
    QCOMPARE(client.SepetEkle(oturum(QStringLiteral("SATICI2"), 3), 3, diger, QString(), QString(),
                              1, 18, 123.45, 12.5, 6, 0),
             1);
    Statement s2 = db.prepare("SELECT BIRIMFIYAT, INDIRIMORANI1, VERENIDNO FROM sepet"
                              " WHERE CARINO = 3 AND STOKNO = ?");
    s2.bind(1, diger);
    QVERIFY(s2.step());
    QCOMPARE(s2.real(0), 123.45);
    QCOMPARE(s2.real(1), 12.5);
    QCOMPARE(s2.int32(2), 6);
    s2.reset();

    // A campaign item as the dialog offers it (list price, no discount, k 1) gets the campaign
    // price, also for a salesperson who may not change prices; a price the salesperson typed
    // stays.
    struct Satici
    {
        const char *adi;
        int carino;
    };
    const Satici saticilar[] = {{"SATICI1", 2}, {"SATICI2", 3}};
    std::vector<std::pair<int, QString>> kalemler;
    {
        // Two campaign items that are in neither basket 2 nor basket 3.
        Statement kampanya = db.prepare(
            "SELECT STOKNO, KOD FROM stok s WHERE KAMPANYALI = 1 AND AKTIF = 1 AND NOT EXISTS"
            " (SELECT 1 FROM sepet b WHERE b.CARINO IN (2, 3) AND b.STOKNO = s.STOKNO)"
            " ORDER BY STOKNO LIMIT 2");
        while (kampanya.step())
            kalemler.emplace_back(kampanya.int32(0), kampanya.qstring(1));
    }
    QCOMPARE(kalemler.size(), size_t(2));
    for (size_t i = 0; i < 2; ++i) {
        const QString satici = QString::fromLatin1(saticilar[i].adi);
        const int cari = saticilar[i].carino;
        const auto t = ara(kalemler[i].second, satici);
        // A salesperson's search prices for the customer in the record (none chosen: 0).
        const int c = t->fieldIndex(QStringLiteral("STOK_STOKNO"));
        int row = 0;
        while (row < t->rowCount() && t->asInt(row, c) != kalemler[i].first)
            ++row;
        QVERIFY(row < t->rowCount());
        const double fiyat = t->asDouble(row, t->fieldIndex(QStringLiteral("FIYAT")));
        const double net = t->asDouble(row, t->fieldIndex(QStringLiteral("NETFIYAT")));
        QVERIFY(net < fiyat);
        // SATICI1 sends the list price, as the dialog offers it; SATICI2 sends 77.7. The line must
        // get the campaign net price in the first case and 77.7 in the second, and it is marked as
        // a campaign line in both.
        const double gonderilen = i == 0 ? fiyat : 77.7;
        QCOMPARE(client.SepetEkle(oturum(satici, cari), cari, kalemler[i].first, QString(),
                                  QString(), 1, 18, gonderilen, 0, 5, 1),
                 1);
        Statement line = db.prepare("SELECT BIRIMFIYAT, KAMPANYALI FROM sepet"
                                    " WHERE CARINO = ? AND STOKNO = ?");
        line.bind(1, cari).bind(2, kalemler[i].first);
        QVERIFY(line.step());
        QCOMPARE(line.real(0), i == 0 ? net : 77.7);
        QCOMPARE(line.int32(1), 1);
    }
}

// Each row is a refused add. stokno 0 is replaced by a free item; yetkisiz rows must end in a 403,
// the others in an answer of 0.
void TestKatalogSunucu::sepetEkleRet_data()
{
    QTest::addColumn<QString>("kullanici");
    QTest::addColumn<int>("carino");
    QTest::addColumn<int>("stokno"); // 0: an item not in the basket
    QTest::addColumn<double>("miktar");
    QTest::addColumn<double>("fiyat");
    QTest::addColumn<double>("indirim");
    QTest::addColumn<bool>("baskasininKaydi"); // the record names another user
    QTest::addColumn<bool>("yetkisiz");        // refused with 403 rather than answered 0
    QTest::newRow("quantity 0") << "BAYI" << 1 << 0 << 0.0 << 10.0 << 0.0 << false << false;
    QTest::newRow("quantity 10001") << "BAYI" << 1 << 0 << 10001.0 << 10.0 << 0.0 << false << false;
    QTest::newRow("quantity not a number")
        << "BAYI" << 1 << 0 << qQNaN() << 10.0 << 0.0 << false << false;
    QTest::newRow("negative price") << "BAYI" << 1 << 0 << 1.0 << -0.01 << 0.0 << false << false;
    QTest::newRow("discount over 100")
        << "BAYI" << 1 << 0 << 1.0 << 10.0 << 100.5 << false << false;
    QTest::newRow("negative discount") << "BAYI" << 1 << 0 << 1.0 << 10.0 << -1.0 << false << false;
    QTest::newRow("unknown item") << "BAYI" << 1 << 987654 << 1.0 << 10.0 << 0.0 << false << false;
    QTest::newRow("another customer") << "BAYI" << 2 << 0 << 1.0 << 10.0 << 0.0 << false << true;
    QTest::newRow("another user's record")
        << "BAYI" << 1 << 0 << 1.0 << 10.0 << 0.0 << true << true;
    QTest::newRow("salesperson without customer")
        << "SATICI1" << 0 << 0 << 1.0 << 10.0 << 0.0 << false << false;
    QTest::newRow("another salesperson's customer")
        << "SATICI1" << 3 << 0 << 1.0 << 10.0 << 0.0 << false << true;
    QTest::newRow("price change by a salesperson who may not")
        << "SATICI1" << 2 << 0 << 1.0 << 0.5 << 0.0 << false << true;
}

// The three baskets are recorded before the call and must be unchanged after it, whichever way the
// call is refused.
void TestKatalogSunucu::sepetEkleRet()
{
    QFETCH(QString, kullanici);
    QFETCH(int, carino);
    QFETCH(int, stokno);
    QFETCH(double, miktar);
    QFETCH(double, fiyat);
    QFETCH(double, indirim);
    QFETCH(bool, baskasininKaydi);
    QFETCH(bool, yetkisiz);
    if (stokno == 0)
        stokno = sepetteOlmayan(1, "1 = 1");
    std::unique_ptr<TSonucBilgisi> b = oturum(kullanici, carino);
    if (baskasininKaydi)
        b->SetSirano(b->Sirano() + 1);
    const SepetDurumu once1 = sepet(1), once2 = sepet(2), once3 = sepet(3);
    TServerMethods1Client client(*m_conn);
    if (yetkisiz) {
        try {
            client.SepetEkle(std::move(b), carino, stokno, QString(), QString(), miktar, 18, fiyat,
                             indirim, 1, 0);
            // Reached only when the call returns instead of throwing.
            QFAIL("the line was taken");
        } catch (const RemoteError &e) {
            QCOMPARE(e.className(), QStringLiteral("EKervoYetki"));
            QCOMPARE(e.httpStatus(), 403);
        }
    } else if (std::isnan(miktar)) {
        // JSON has no NaN: the client refuses to send it, or the server to take it.
        try {
            QCOMPARE(client.SepetEkle(std::move(b), carino, stokno, QString(), QString(), miktar,
                                      18, fiyat, indirim, 1, 0),
                     0);
        } catch (const RemoteError &) {
        }
    } else {
        QCOMPARE(client.SepetEkle(std::move(b), carino, stokno, QString(), QString(), miktar, 18,
                                  fiyat, indirim, 1, 0),
                 0);
    }
    QCOMPARE(sepet(1), once1);
    QCOMPARE(sepet(2), once2);
    QCOMPARE(sepet(3), once3);
}

// Works on customer 3's first line by SIRANO and sets its price fields directly, so the totals
// below are known.
void TestKatalogSunucu::sepetGuncelle()
{
    Database &db = m_server->database();
    TServerMethods1Client client(*m_conn);
    Statement st = db.prepare("SELECT SIRANO, BIRIMFIYAT, INDIRIMORANI1, KDV FROM sepet"
                              " WHERE CARINO = 3 ORDER BY SIRANO LIMIT 1");
    QVERIFY(st.step());
    const int sirano = st.int32(0);
    st.reset(); // an unfinished read keeps its snapshot
    // The line's own price: 16,90 at 15 % with 18 % VAT, net 14,36 (2,535 rounds up), with VAT
    // 16,94 (16,9448).
    Statement fiyat = db.prepare(
        "UPDATE sepet SET BIRIMFIYAT = 16.90, INDIRIMORANI1 = 15, KDV = 18 WHERE SIRANO = ?");
    fiyat.bind(1, sirano);
    fiyat.run();
    // These match the values just written to the line.
    const double birim = 16.90, oran = 15, kdv = 18;
    // A dealer changes the quantity; the price stays the line's own.
    QCOMPARE(client.SepetGuncelle(oturum(QStringLiteral("BAYI4")), 3, 0, QString(), QString(), 7,
                                  kdv, 0.5, 50, 3, sirano),
             1);
    Statement line = db.prepare(
        "SELECT MIKTAR, BIRIMFIYAT, INDIRIMORANI1, TUTAR, NETTUTAR, KDVLITUTAR FROM sepet"
        " WHERE SIRANO = ?");
    line.bind(1, sirano);
    QVERIFY(line.step());
    QCOMPARE(line.real(0), 7.0);
    QCOMPARE(line.real(1), birim);
    QCOMPARE(line.real(2), oran);
    QCOMPARE(line.real(3), 118.30); // 7 x 16,90
    QCOMPARE(line.real(4), 100.52); // 7 x 14,36
    QCOMPARE(line.real(5), 118.58); // 7 x 16,94
    line.reset();

    // A salesperson also sets price and discount.
    QCOMPARE(client.SepetGuncelle(oturum(QStringLiteral("SATICI2"), 3), 3, 0, QString(), QString(),
                                  2, kdv, 40, 10, 6, sirano),
             1);
    line.bind(1, sirano);
    QVERIFY(line.step());
    QCOMPARE(line.real(0), 2.0);
    QCOMPARE(line.real(1), 40.0);
    QCOMPARE(line.real(2), 10.0);
    QCOMPARE(line.real(3), 80.00); // 2 x 40
    QCOMPARE(line.real(4), 72.00); // 2 x 36,00
    QCOMPARE(line.real(5), 84.96); // 2 x 42,48
}

// A line customer of 0 means no line, so SIRANO 999999 is used. yanlisStok sends the line's item
// number plus one.
void TestKatalogSunucu::sepetGuncelleRet_data()
{
    QTest::addColumn<QString>("kullanici");
    QTest::addColumn<int>("carino");
    QTest::addColumn<int>("satirinCarisi");
    QTest::addColumn<bool>("yanlisStok");
    QTest::addColumn<double>("miktar");
    QTest::addColumn<bool>("yetkisiz"); // refused with 403 rather than answered 0
    QTest::newRow("another customer's line") << "BAYI" << 1 << 2 << false << 2.0 << true;
    QTest::newRow("claiming another customer") << "BAYI" << 2 << 2 << false << 2.0 << true;
    QTest::newRow("unknown line") << "BAYI" << 1 << 0 << false << 2.0 << false;
    QTest::newRow("another item") << "BAYI" << 1 << 1 << true << 2.0 << false;
    QTest::newRow("quantity 10001") << "BAYI" << 1 << 1 << false << 10001.0 << false;
    QTest::newRow("quantity 0.5") << "BAYI" << 1 << 1 << false << 0.5 << false;
    QTest::newRow("price change by a salesperson who may not")
        << "SATICI1" << 2 << 2 << false << 2.0 << true;
}

void TestKatalogSunucu::sepetGuncelleRet()
{
    QFETCH(QString, kullanici);
    QFETCH(int, carino);
    QFETCH(int, satirinCarisi);
    QFETCH(bool, yanlisStok);
    QFETCH(double, miktar);
    QFETCH(bool, yetkisiz);
    Database &db = m_server->database();
    // stokno 0 unless a wrong item is wanted.
    int sirano = 999999, stokno = 0;
    if (satirinCarisi) {
        Statement st = db.prepare("SELECT SIRANO, STOKNO FROM sepet WHERE CARINO = ? LIMIT 1");
        st.bind(1, satirinCarisi);
        QVERIFY(st.step());
        sirano = st.int32(0);
        stokno = yanlisStok ? st.int32(1) + 1 : 0;
    }
    const SepetDurumu once1 = sepet(1), once2 = sepet(2);
    Statement fiyat = db.prepare("SELECT BIRIMFIYAT FROM sepet WHERE SIRANO = ?");
    fiyat.bind(1, sirano);
    // -1 stands for no such line, both here and in the check at the end.
    const double fiyatOnce = fiyat.step() ? fiyat.real(0) : -1;
    fiyat.reset();
    TServerMethods1Client client(*m_conn);
    // A price other than the line's (10, unless the line has it already).
    const double yeniFiyat = fiyatOnce == 10 ? 11 : 10;
    if (yetkisiz) {
        try {
            client.SepetGuncelle(oturum(kullanici, carino), carino, stokno, QString(), QString(),
                                 miktar, 18, yeniFiyat, 0, 1, sirano);
            QFAIL("the line was changed");
        } catch (const RemoteError &e) {
            QCOMPARE(e.className(), QStringLiteral("EKervoYetki"));
            QCOMPARE(e.httpStatus(), 403);
        }
    } else {
        QCOMPARE(client.SepetGuncelle(oturum(kullanici, carino), carino, stokno, QString(),
                                      QString(), miktar, 18, yeniFiyat, 0, 1, sirano),
                 0);
    }
    // Both baskets and the line's price must be unchanged.
    QCOMPARE(sepet(1), once1);
    QCOMPARE(sepet(2), once2);
    fiyat.bind(1, sirano);
    QCOMPARE(fiyat.step() ? fiyat.real(0) : -1, fiyatOnce);
}

// Runs with a core application and no GUI.
QTEST_GUILESS_MAIN(TestKatalogSunucu)
#include "tst_katalogsunucu.moc"
