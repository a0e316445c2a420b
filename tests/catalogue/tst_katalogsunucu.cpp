// The catalogue's methods on a live application server with demo data: the stock search (Turkish
// case folding, blanks, short words, codes), its prices per customer, the original-price list,
// item pictures, and the checks of SepetEkle and SepetGuncelle.
#include "area_catalogue.h"
#include "database.h"
#include "demodata.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "serverutil.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QTest>

#include <cmath>
#include <set>

using namespace kervo;
using appserver::Database;
using appserver::Statement;

namespace {

TestServer::Options demoOptions()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    return o;
}

std::set<int> stokNolari(const LocalTable &t)
{
    std::set<int> out;
    const int c = t.fieldIndex(QStringLiteral("STOK_STOKNO"));
    for (int r = 0; r < t.rowCount(); ++r)
        out.insert(int(t.asInt(r, c)));
    return out;
}

struct SepetDurumu
{
    int satirlar = 0;
    double miktar = 0;
    bool operator==(const SepetDurumu &) const = default;
};

} // namespace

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

void TestKatalogSunucu::initTestCase()
{
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), demoOptions());
    m_conn = m_server->connection();
    m_conn->open();
}

void TestKatalogSunucu::cleanupTestCase()
{
    m_conn.reset();
    m_server.reset();
}

std::unique_ptr<TSonucBilgisi> TestKatalogSunucu::oturum(const QString &user, qint32 carino)
{
    std::unique_ptr<TSonucBilgisi> copy = TestServer::signIn(*m_conn, user);
    if (carino >= 0)
        copy->SetCARINO(carino);
    return copy;
}

std::unique_ptr<LocalTable> TestKatalogSunucu::ara(const QString &text, const QString &user)
{
    TServerMethods1Client client(*m_conn);
    auto out = std::make_unique<LocalTable>();
    out->copyFrom(*client.StokAraKervo(text, oturum(user)));
    return out;
}

SepetDurumu TestKatalogSunucu::sepet(int carino)
{
    Statement st = m_server->database().prepare(
        "SELECT COUNT(*), COALESCE(SUM(MIKTAR), 0) FROM sepet WHERE CARINO = ?");
    st.bind(1, carino);
    st.step();
    return {st.int32(0), st.real(1)};
}

int TestKatalogSunucu::sepetteOlmayan(int carino, const char *kosul)
{
    Statement st = m_server->database().prepare(
        std::string("SELECT STOKNO FROM stok s WHERE AKTIF = 1 AND ") + kosul +
        " AND NOT EXISTS (SELECT 1 FROM sepet b WHERE b.CARINO = ? AND b.STOKNO = s.STOKNO)"
        " ORDER BY STOKNO LIMIT 1");
    st.bind(1, carino);
    return st.step() ? st.int32(0) : 0;
}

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

void TestKatalogSunucu::aramaKodlarla_data()
{
    QTest::addColumn<QString>("alan");
    for (const char *f : {"KOD", "BARKOD", "FINISHKOD", "OEM1", "OEM2", "ADI"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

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
    const auto bos = ara(QStringLiteral("   "));
    QCOMPARE(bos->rowCount(), 0);
    QCOMPARE(bos->fieldCount(), 31); // a dealer's: without the cost
    QCOMPARE(ara(QStringLiteral("QQQXZW"))->rowCount(), 0);

    // Words shorter than three letters are searched as well, alone or next to a long one.
    const auto kisa = ara(QStringLiteral("fb"));
    QVERIFY(kisa->rowCount() > 0);
    const int fin = kisa->fieldIndex(QStringLiteral("FINISHKOD"));
    int fbKodlu = 0;
    for (int r = 0; r < kisa->rowCount(); ++r)
        fbKodlu += kisa->asString(r, fin).startsWith(QStringLiteral("FB-"));
    QVERIFY(fbKodlu > 0);
    const auto ikisi = ara(QStringLiteral("FB BALATA"));
    QVERIFY(ikisi->rowCount() > 0);
    QVERIFY(ikisi->rowCount() <= ara(QStringLiteral("BALATA"))->rowCount());
    // Quotes and LIKE wildcards are text, not syntax.
    QCOMPARE(ara(QStringLiteral("\"FREN\" OR %"))->rowCount(), 0);
    QCOMPARE(ara(QStringLiteral("%%%"))->rowCount(), 0);
}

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

    // The cost goes to salespeople and accounts priced at cost only: a dealer's answer lacks the
    // column, nothing else.
    for (const QString &user : {QStringLiteral("BAYI"), QStringLiteral("BDMBAYI")}) {
        const bool bdm = user == QLatin1String("BDMBAYI");
        const auto d = ara(QStringLiteral("FREN"), user);
        QStringList sutunlar;
        for (int c = 0; c < d->fieldCount(); ++c)
            sutunlar << d->field(c).name;
        QStringList dealer = beklenen;
        if (!bdm)
            dealer.removeOne(QStringLiteral("MALIYET"));
        QCOMPARE(sutunlar, dealer);
    }
}

void TestKatalogSunucu::fiyatlar_data()
{
    QTest::addColumn<QString>("kullanici");
    QTest::addColumn<QString>("kosul");
    QTest::newRow("dealer, TL item") << "BAYI"
                                     << "KUR = 'TL' AND KAMPANYALI = 0";
    QTest::newRow("dealer, USD item") << "BAYI"
                                      << "KUR = 'USD' AND KAMPANYALI = 0";
    QTest::newRow("dealer, campaign item") << "BAYI"
                                           << "KAMPANYALI = 1";
    QTest::newRow("BDM, EUR item") << "BDMBAYI"
                                   << "KUR = 'EUR'";
    QTest::newRow("BDM, campaign item") << "BDMBAYI"
                                        << "KAMPANYALI = 1";
}

void TestKatalogSunucu::fiyatlar()
{
    QFETCH(QString, kullanici);
    QFETCH(QString, kosul);
    Database &db = m_server->database();
    Statement st = db.prepare(
        "SELECT s.STOKNO, s.KOD, s.KUR, s.LISTEFIYATI, s.INDIRIM, s.KAMPANYALI, s.KAMPANYAFIYATI,"
        " s.MALIYET, s.KDV, s.YENI, s.DURUM, c.INDIRIM, c.CARIKOD FROM stok s, kullanicilar u"
        " JOIN cariler c ON c.CARINO = u.CARINO WHERE u.ADI = ? AND s." +
        kosul.toStdString() + " ORDER BY s.STOKNO LIMIT 1");
    st.bind(1, kullanici);
    QVERIFY(st.step());
    const int stokno = st.int32(0);
    const QString kur = st.qstring(2);
    const double liste = st.real(3), itemInd = st.real(4), kampFiyat = st.real(6),
                 maliyet = st.real(7), kdv = st.real(8), cariInd = st.real(11);
    const bool kampanyali = st.int32(5) == 1;
    const bool bdm = st.qstring(12).contains(QStringLiteral("BDM"));
    const double oran = kur == QLatin1String("USD")   ? 18.65
                        : kur == QLatin1String("EUR") ? 19.9
                                                      : 1;

    const auto t = ara(st.qstring(1), kullanici);
    int row = -1;
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->asInt(r, t->fieldIndex(QStringLiteral("STOK_STOKNO"))) == stokno)
            row = r;
    QVERIFY(row >= 0);
    auto d = [&](const char *f) { return t->asDouble(row, t->fieldIndex(QLatin1String(f))); };
    auto s = [&](const char *f) { return t->asString(row, t->fieldIndex(QLatin1String(f))); };

    const double fiyat = std::round(liste * oran * 100) / 100;
    QCOMPARE(d("FIYAT"), fiyat);
    double net, indirim = 0;
    if (bdm) {
        net = std::round(maliyet / 1.18 * oran * 100) / 100;
    } else if (kampanyali) {
        net = std::round(kampFiyat * oran * 100) / 100;
    } else {
        indirim = std::max(itemInd, cariInd);
        net = fiyat - std::round(fiyat * indirim) / 100;
    }
    QCOMPARE(d("INDIRIM"), indirim);
    QVERIFY(std::fabs(d("NETFIYAT") - net) < 0.0051);
    QVERIFY(std::fabs(d("KDVDAHIL") - d("NETFIYAT") * (1 + kdv / 100)) < 0.0051);
    QCOMPARE(int(d("K")), kampanyali && !bdm ? 1 : 0);
    QCOMPARE(int(d("Y")), st.int32(9));
    QCOMPARE(int(d("DURUM")), st.int32(10));
    const QString isaret = kur == QLatin1String("USD")   ? QStringLiteral("$")
                           : kur == QLatin1String("EUR") ? QStringLiteral("€")
                                                         : QStringLiteral("TL");
    if (bdm)
        QCOMPARE(s("MALIYET"), QString::number(maliyet, 'f', 2) + u' ' + isaret);
    else
        QCOMPARE(t->fieldIndex(QStringLiteral("MALIYET")), -1); // not sent to a dealer
    QVERIFY(s("LISTEFIYATI").endsWith(u' ' + isaret));
}

void TestKatalogSunucu::gecersizOturum()
{
    TServerMethods1Client client(*m_conn);
    std::unique_ptr<TSonucBilgisi> kotu = oturum(QStringLiteral("BAYI"));
    kotu->SetSirano(kotu->Sirano() + 1); // another user's record
    QVERIFY_THROWS_EXCEPTION(RemoteError,
                             client.StokAraKervo(QStringLiteral("FREN"), std::move(kotu)));
    QVERIFY_THROWS_EXCEPTION(RemoteError, client.StokAraKervo(QStringLiteral("FREN"), nullptr));
}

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
    const int stokno = sepetteOlmayan(1, "KUR = 'TL' AND KAMPANYALI = 0 AND INDIRIM > 0");
    QVERIFY(stokno > 0);
    const SepetDurumu once = sepet(1);
    // A dealer cannot set prices: the line takes the server's price whatever is sent.
    QCOMPARE(client.SepetEkle(oturum(QStringLiteral("BAYI")), 1, stokno, QString(), QString(), 3,
                              18, 0.01, 99, 1, 0),
             1);
    QCOMPARE(sepet(1).satirlar, once.satirlar + 1);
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
    const appserver::LineAmounts a =
        appserver::lineAmounts(3, satir.real(13), satir.real(14), satir.real(15));
    QCOMPARE(satir.real(3), a.gross);
    QCOMPARE(satir.real(4), a.discount);
    QCOMPARE(satir.real(5), a.net);
    QCOMPARE(satir.real(6), a.vat);
    QCOMPARE(satir.real(7), a.total);
    QCOMPARE(satir.qstring(9), satir.qstring(16));
    QCOMPARE(satir.qstring(10), satir.qstring(17));
    QCOMPARE(satir.int32(11), 1);
    QCOMPARE(satir.int32(12), 1);
    satir.reset(); // an unfinished read keeps its snapshot

    // The same item again adds to its line.
    QCOMPARE(client.SepetEkle(oturum(QStringLiteral("BAYI")), 1, stokno, QString(), QString(), 2,
                              18, 0, 0, 1, 0),
             1);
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

void TestKatalogSunucu::sepetGuncelle()
{
    Database &db = m_server->database();
    TServerMethods1Client client(*m_conn);
    Statement st = db.prepare("SELECT SIRANO, BIRIMFIYAT, INDIRIMORANI1, KDV FROM sepet"
                              " WHERE CARINO = 3 ORDER BY SIRANO LIMIT 1");
    QVERIFY(st.step());
    const int sirano = st.int32(0);
    const double birim = st.real(1), oran = st.real(2), kdv = st.real(3);
    st.reset(); // an unfinished read keeps its snapshot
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
    const appserver::LineAmounts a = appserver::lineAmounts(7, birim, oran, kdv);
    QCOMPARE(line.real(3), a.gross);
    QCOMPARE(line.real(4), a.net);
    QCOMPARE(line.real(5), a.total);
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
}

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
    QCOMPARE(sepet(1), once1);
    QCOMPARE(sepet(2), once2);
    fiyat.bind(1, sirano);
    QCOMPARE(fiyat.step() ? fiyat.real(0) : -1, fiyatOnce);
}

QTEST_GUILESS_MAIN(TestKatalogSunucu)
#include "tst_katalogsunucu.moc"
