// The salesperson console's methods on the demo data through the remote client: the customer
// search, the stage lists and their counts, kept to the caller's assigned customers (nothing for
// a dealer), and the three PDF reports with the figures of the statement and the open balances.
#include "calls/accounts.h"
#include "pdfmetni.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "testserver.h"
#include "wire/kurallar.h"
#include "wire/sonucbilgisi.h"
#include "wire/tussonuclari.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <QTest>

#include <map>

using namespace kervo;
using appserver::Database;
using appserver::Statement;

namespace {

// The HTTP status of a refused call; 0 when it was answered.
template<class F> int durum(F &&call)
{
    // Only a RemoteError is turned into its HTTP status; any other exception leaves this helper
    // and fails the test.
    try {
        call();
    } catch (const RemoteError &e) {
        return e.httpStatus();
    }
    return 0;
}

// Gives the day count from 30 December 1899, the base of OLE automation dates. For example, 1
// January 1900 gives 2.0. The report call takes its period bounds in this form.
double oleTarih(const QDate &d)
{
    // Only whole days are produced, so the fraction that would carry a time of day is always zero.
    return double(QDate(1899, 12, 30).daysTo(d));
}

// Formats an amount the way the reports print it: the sign is dropped, with two decimals and
// Turkish separators. For example, -1234.5 becomes "1.234,50". The callers append the side marker
// themselves.
QString para(double v)
{
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(std::abs(v), 'f', 2);
}

// Collects the CARINO column of a returned list into a set. Duplicate rows collapse and the order
// is lost, so comparisons check membership only.
QSet<int> carinolar(const LocalTable &t)
{
    QSet<int> out;
    const int c = t.fieldIndex(QStringLiteral("CARINO"));
    for (int r = 0; r < t.rowCount(); ++r)
        out.insert(int(t.asInt(r, c)));
    return out;
}

} // namespace

// Each test signs in as one of the demo users (SATICI1, SATICI2 or BAYI) through a lazily opened
// session. It then checks what the server returns against queries run straight on the same
// database.
class TestSaticiKonsolu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cariAra_data();
    void cariAra();
    void cariSatiri();
    void asamalar_data();
    void asamalar();
    void bayiyeListeYok();
    void raporlar_data();
    void raporlar();
    void raporYetkisi_data();
    void raporYetkisi();

private:
    // One signed-in user's link to the server. The client uses the connection and is declared
    // after it, so it is destroyed first. The sign-in record is copied into every call that takes
    // one.
    struct Oturum
    {
        std::unique_ptr<Connection> baglanti;
        std::unique_ptr<TServerMethods1Client> client;
        std::unique_ptr<TSonucBilgisi> bilgi;
    };
    // Returns the cached session of a user, signing in on first use; later data rows reuse it.
    Oturum &oturum(const QString &kullanici);
    // Runs an SQL statement whose only parameter is a salesperson number and gathers the integers
    // of its first column.
    QSet<int> sorgu(const std::string &sql, int satici);
    // Maps SATICI2 to salesperson 2 and every other name, BAYI included, to 1. It is only used for
    // the salesperson rows.
    int saticisi(const QString &kullanici) { return kullanici == QLatin1String("SATICI2") ? 2 : 1; }

    std::unique_ptr<TestServer> m_server;
    // Keyed by user name, so each user signs in once for the whole run and his session lives until
    // the test object is destroyed.
    std::map<QString, Oturum> m_oturumlar;
};

void TestSaticiKonsolu::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    // The demo data loads the customers, statements and orders that every expectation below is
    // derived from.
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
}

TestSaticiKonsolu::Oturum &TestSaticiKonsolu::oturum(const QString &kullanici)
{
    // The map's operator[] inserts an empty session on first use. An empty connection pointer is
    // therefore the sign of "not signed in yet".
    Oturum &o = m_oturumlar[kullanici];
    if (!o.baglanti) {
        o.baglanti = m_server->connection();
        // The sign-in runs on the connection before it is opened, and its record is kept for all
        // later calls.
        o.bilgi = TestServer::signIn(*o.baglanti, kullanici);
        o.baglanti->open();
        o.client = std::make_unique<TServerMethods1Client>(*o.baglanti);
    }
    return o;
}

QSet<int> TestSaticiKonsolu::sorgu(const std::string &sql, int satici)
{
    QSet<int> out;
    // The statement reads the server's own database in the test process, so the expected sets see
    // the same rows the server answers from.
    Statement st = m_server->database().prepare(sql);
    // Placeholders are numbered from 1, so the SQL must put the salesperson placeholder first.
    st.bind(1, satici);
    while (st.step())
        out.insert(st.int32(0));
    return out;
}

void TestSaticiKonsolu::cariAra_data()
{
    QTest::addColumn<QString>("kullanici");
    QTest::addColumn<QString>("aranan");
    QTest::addColumn<QStringList>("bulunur");
    QTest::addColumn<QStringList>("bulunmaz");
    // The demo assigns customer 0001 to salesperson 1 and 0003 to salesperson 2. The rows rely on
    // that split.
    const QString yildiz = QStringLiteral("120.01.0001"), cagdas = QStringLiteral("120.01.0003");
    QTest::newRow("empty text: all of his") << "SATICI1"
                                            << "" << QStringList{yildiz} << QStringList{cagdas};
    QTest::newRow("Turkish lower case") << "SATICI1"
                                        << "yıldız" << QStringList{yildiz} << QStringList{};
    // The text is typed without Turkish letters, yet it must still find the card named with them.
    QTest::newRow("without Turkish letters")
        << "SATICI1"
        << "Yildiz Oto" << QStringList{yildiz} << QStringList{};
    QTest::newRow("code") << "SATICI1"
                          << "120.01.0001" << QStringList{yildiz} << QStringList{};
    QTest::newRow("town and district")
        << "SATICI1"
        << "ankara yenimahalle" << QStringList{yildiz} << QStringList{};
    QTest::newRow("e-mail, another card text")
        << "SATICI1"
        << "yildizoto.com" << QStringList{yildiz} << QStringList{};
    QTest::newRow("another salesperson's customer")
        << "SATICI1"
        << "çağdaş" << QStringList{} << QStringList{cagdas};
    QTest::newRow("his own") << "SATICI2"
                             << "ÇAĞDAŞ gaziemir" << QStringList{cagdas} << QStringList{yildiz};
    // The other rows place this customer in Ankara, so "istanbul" matches none of its texts and
    // the whole search must come back empty.
    QTest::newRow("words of two texts must both match")
        << "SATICI1"
        << "yıldız istanbul" << QStringList{} << QStringList{yildiz};
}

void TestSaticiKonsolu::cariAra()
{
    QFETCH(QString, kullanici);
    QFETCH(QString, aranan);
    QFETCH(QStringList, bulunur);
    QFETCH(QStringList, bulunmaz);
    Oturum &o = oturum(kullanici);
    // A fresh copy of the sign-in record is handed over on each call, because the client takes
    // ownership of it.
    const LocalTable *t = o.client->CariAra(std::make_unique<TSonucBilgisi>(*o.bilgi), aranan);
    QVERIFY(t);
    QStringList kodlar;
    for (int r = 0; r < t->rowCount(); ++r)
        kodlar << t->asString(r, t->fieldIndex(QStringLiteral("CARIKOD")));
    for (const QString &k : bulunur)
        QVERIFY2(kodlar.contains(k), qPrintable(k));
    for (const QString &k : bulunmaz)
        QVERIFY2(!kodlar.contains(k), qPrintable(k));
    // Only his assigned customers, and with an empty text all of them.
    const QSet<int> onun =
        sorgu("SELECT CARINO FROM cariler WHERE SATICINO = ? AND AKTIF = 1", saticisi(kullanici));
    // subtract changes only the temporary set from carinolar. An empty remainder means every
    // returned customer is one of his active assigned ones.
    QVERIFY(carinolar(*t).subtract(onun).isEmpty());
    // Only an empty text must return exactly his set; a non-empty text may return any subset of
    // it.
    if (aranan.isEmpty())
        QCOMPARE(carinolar(*t), onun);
}

void TestSaticiKonsolu::cariSatiri()
{
    Oturum &o = oturum(QStringLiteral("SATICI1"));
    const LocalTable *t =
        o.client->CariAra(std::make_unique<TSonucBilgisi>(*o.bilgi), QStringLiteral("120.01.0001"));
    // Searching by the full code must give a single row.
    QCOMPARE(t->rowCount(), 1);
    auto deger = [&](const char *alan) { return t->value(0, QLatin1String(alan)); };
    QCOMPARE(deger("CARINO").toInt(), 1);
    QCOMPARE(deger("CARIADI").toString(), QStringLiteral("YILDIZ OTO YEDEK PARÇA LTD. ŞTİ."));
    QCOMPARE(deger("SATICISI").toString(), QStringLiteral("MEHMET KARACA"));
    QCOMPARE(deger("ILCE").toString(), QStringLiteral("YENİMAHALLE"));
    QCOMPARE(deger("VADE").toInt(), 60);
    // The balance of the statement without its sign, and its side.
    Statement st =
        m_server->database().prepare("SELECT SUM(BORC) - SUM(ALACAK) FROM ekstre WHERE CARINO = 1");
    QVERIFY(st.step());
    // Rounds to cents before comparing, since the server sends the balance as money. For example,
    // 1234.567 becomes 1234.57.
    const double bakiye = std::round(st.real(0) * 100) / 100;
    QCOMPARE(deger("TLBAKIYE").toDouble(), std::abs(bakiye));
    // The side is "B" only for a positive balance. A balance of exactly zero is expected as "A".
    QCOMPARE(deger("DURUM").toString(), bakiye > 0 ? QStringLiteral("B") : QStringLiteral("A"));
    // Counts of the stages, as the lists have them.
    const qint64 alindi = *m_server->database().scalarInt(
        "SELECT COUNT(*) FROM siparis WHERE CARINO = 1 AND DURUM = 2");
    QCOMPARE(deger("ALINDI").toLongLong(), alindi);
    // These columns are checked for presence only. Their values are not compared.
    for (const char *alan : {"OZELKOD",
                             "KOD1",
                             "KOD5",
                             "TEL1",
                             "TEL2",
                             "IL",
                             "GSM",
                             "YETKILI",
                             "INDIRIM",
                             "VADEKONTROLGUN",
                             "VADEKONTROLAY",
                             "VERGIDAIRESI",
                             "VERGINO",
                             "ADRES1",
                             "ADRES2",
                             "ANAGRUP",
                             "ALTGRUP",
                             "FAX1",
                             "FAX2",
                             "EMAIL",
                             "SEPET",
                             "ONAYLANDI",
                             "GORULDU",
                             "HAZIRLANDI",
                             "PARCALIHAZIRLANDI"})
        QVERIFY2(t->fieldIndex(QLatin1String(alan)) >= 0, alan);
}

void TestSaticiKonsolu::asamalar_data()
{
    QTest::addColumn<QString>("kullanici");
    QTest::newRow("SATICI1") << "SATICI1";
    QTest::newRow("SATICI2") << "SATICI2";
}

// For each user, each list from 1 to 7 must match a direct query. Its count from the count calls
// must equal the size of that list, and 8 must return nothing.
void TestSaticiKonsolu::asamalar()
{
    QFETCH(QString, kullanici);
    Oturum &o = oturum(kullanici);
    const int satici = saticisi(kullanici);
    // The counts are asked with a record of default values: the session says who asks.
    const TTusSonuclari *tus = o.client->TusSonuclariVer(std::make_unique<TSonucBilgisi>());
    QVERIFY(tus);
    // Slot 0 is a filler, so sayilar[n] lines up with list number n. Slot 1 holds the basket count
    // and slots 2 to 7 hold the order counts.
    const int sayilar[8] = {0,
                            o.client->SepetSayisi(std::make_unique<TSonucBilgisi>(*o.bilgi)),
                            tus->Alindi(),
                            tus->Onaylandi(),
                            tus->Goruldu(),
                            tus->ParcaliHazirlandi(),
                            tus->Hazirlandi(),
                            tus->SevkEdildi()};
    int dolu = 0;
    for (int n = 1; n <= 7; ++n) {
        // List 1 means "has anything in the basket". Lists 2 to 7 mean "has an order whose DURUM
        // equals n". Both are limited to his active customers.
        const std::string kosul =
            n == 1 ? "EXISTS (SELECT 1 FROM sepet x WHERE x.CARINO = c.CARINO)"
                   : "EXISTS (SELECT 1 FROM siparis o WHERE o.CARINO = c.CARINO AND o.DURUM = " +
                         std::to_string(n) + ")";
        const QSet<int> beklenen = sorgu(
            "SELECT CARINO FROM cariler c WHERE SATICINO = ? AND AKTIF = 1 AND " + kosul, satici);
        const LocalTable *t = o.client->CariSepetVer(std::make_unique<TSonucBilgisi>(*o.bilgi), n);
        QVERIFY(t);
        QCOMPARE(carinolar(*t), beklenen);
        QCOMPARE(sayilar[n], int(beklenen.size()));
        // Counts the lists that are not empty, so the demo cannot pass with most lists empty.
        dolu += beklenen.isEmpty() ? 0 : 1;
    }
    QVERIFY(dolu >= 5); // the demo has customers in most stages
    // A list number past the last one is answered with an empty table, not an error.
    const LocalTable *yok = o.client->CariSepetVer(std::make_unique<TSonucBilgisi>(*o.bilgi), 8);
    QCOMPARE(yok->rowCount(), 0);
}

// A dealer is refused no call, but gets empty lists and zero counts everywhere.
void TestSaticiKonsolu::bayiyeListeYok()
{
    Oturum &o = oturum(QStringLiteral("BAYI"));
    QCOMPARE(o.client->CariAra(std::make_unique<TSonucBilgisi>(*o.bilgi), QString())->rowCount(),
             0);
    QCOMPARE(o.client->CariSepetVer(std::make_unique<TSonucBilgisi>(*o.bilgi), 2)->rowCount(), 0);
    QCOMPARE(o.client->SepetSayisi(std::make_unique<TSonucBilgisi>(*o.bilgi)), 0);
    // As in asamalar, the record is built from default values; the dealer session alone must yield
    // zero counts.
    const TTusSonuclari *tus = o.client->TusSonuclariVer(std::make_unique<TSonucBilgisi>());
    QCOMPARE(tus->Alindi() + tus->Onaylandi() + tus->Goruldu() + tus->ParcaliHazirlandi() +
                 tus->Hazirlandi() + tus->SevkEdildi(),
             0);
}

void TestSaticiKonsolu::raporlar_data()
{
    QTest::addColumn<int>("raporno");
    QTest::addColumn<int>("carino");
    QTest::addColumn<QString>("saticiadi");
    QTest::addColumn<QStringList>("yazilar");
    QTest::addColumn<QString>("firma"); // set by the administrator; empty: never set
    QTest::newRow("customer summary") << 6 << 1 << "MEHMET KARACA"
                                      << QStringList{"Cari Özeti",
                                                     "Satıcı: MEHMET KARACA",
                                                     "YILDIZ OTO YEDEK PARÇA LTD. ŞTİ.",
                                                     "Açık Sipariş Bakiyeleri",
                                                     "Son Hareketler",
                                                     "Sayfa 1 / "}
                                      << QString();
    // Report 7 is asked with "." as the salesperson name, and the name the server prints must
    // still appear.
    QTest::newRow("purchases and sales by salesperson")
        << 7 << 1 << "."
        << QStringList{"Cari Alış Satış Tablosu (Satıcılı)", "Dönem Özeti",
                       "Satıcıya Göre Satışlar", "Satış Faturası", "MEHMET KARACA"}
        << QStringLiteral("GÜNEY OTO PARÇA A.Ş.");
    // Customer 0 asks for the whole receivables list instead of one customer.
    QTest::newRow("receivables by due date")
        << 6 << 0 << "SATICI1"
        << QStringList{"Cari Toplu Alacak Vadeleri", "Vadesi Geçen", "Satıcı: SATICI1",
                       "YILDIZ OTO YEDEK PARÇA LTD. ŞTİ."}
        << QStringLiteral("ÖZ KARADENİZ OTOMOTİV");
}

void TestSaticiKonsolu::raporlar()
{
    QFETCH(int, raporno);
    QFETCH(int, carino);
    QFETCH(QString, saticiadi);
    QFETCH(QStringList, yazilar);
    Oturum &o = oturum(QStringLiteral("SATICI1"));
    // The company name is stored in the database and outlives a data row. Each row therefore sets
    // it, or clears it, before asking for the report.
    QFETCH(QString, firma);
    // The distributor's name heads the pages: the one the administrator set, else the default.
    if (firma.isEmpty()) {
        // Writing an empty setting is what leaves the name unset, so the default heading is
        // expected.
        appserver::writeSetting(m_server->database(), appserver::kSettingCompanyName, QString());
        yazilar << QStringLiteral("KERVO OTOMOTİV");
    } else {
        appserver::setCompanyName(m_server->database(), firma);
        yazilar << firma;
    }
    const QDate bugun = QDate::currentDate();
    // Report 7 covers the period from the start of 2022, which its debit sum below uses as well.
    // The other reports run for today only.
    const QDate ilk = raporno == 7 ? QDate(2022, 1, 1) : bugun;
    qint64 boyut = 0;
    // The report number is passed twice, and the last argument receives the byte count of the
    // stream.
    const QByteArray *akis = o.client->RaporGetir(raporno, raporno, o.bilgi->Sirano(), carino,
                                                  saticiadi, oleTarih(ilk), oleTarih(bugun), boyut);
    QVERIFY(akis);
    // The size reported back must match the bytes actually returned.
    QCOMPARE(boyut, akis->size());
    // Checks the PDF header and, after trimming trailing whitespace, the end-of-file marker,
    // before any text is pulled out.
    QVERIFY(akis->startsWith("%PDF-1."));
    QVERIFY(akis->trimmed().endsWith("%%EOF"));
    const QString metin = pdfMetni(*akis);
    for (const QString &y : yazilar)
        QVERIFY2(metin.contains(y), qPrintable(y + QStringLiteral(" yok:\n") + metin.left(3000)));
    // Every report except 7 must print today's date as dd.MM.yyyy after "Tarih: ".
    QVERIFY(
        metin.contains(QStringLiteral("Tarih: ") + bugun.toString(QStringLiteral("dd.MM.yyyy"))) ||
        raporno == 7);

    Database &db = m_server->database();
    // Reads the first value of a one-row query rounded to cents. The result of step is not
    // checked, so an empty result is read as whatever real(0) returns.
    auto tutar = [&](const std::string &sql) {
        Statement st = db.prepare(sql);
        st.step();
        return std::round(st.real(0) * 100) / 100;
    };
    if (raporno == 6 && carino == 1) {
        // The balance of the statement and the open order balances of the customer.
        const double bakiye = tutar("SELECT SUM(BORC) - SUM(ALACAK) FROM ekstre WHERE CARINO = 1");
        // The balance is printed unsigned, with its side in brackets.
        QVERIFY(metin.contains(para(bakiye) + (bakiye > 0 ? " (B)" : " (A)")));
        double acik = 0;
        Statement st = db.prepare(
            "SELECT l.KALAN, l.NETBIRIMFIYAT FROM siparis_satir l JOIN siparis o ON"
            " o.IDNO = l.IDNO WHERE o.CARINO = 1 AND l.KALAN > 0 AND o.DURUM NOT IN (8, 9)");
        while (st.step())
            acik = roundMoney(acik + roundMoney(st.real(0) * st.real(1)));
        QVERIFY(acik > 0);
        // Passes if the total appears anywhere in the text.
        QVERIFY2(metin.contains(QStringLiteral("Toplam\n") + para(acik) + u'\n') ||
                     metin.contains(para(acik)),
                 qPrintable(para(acik)));
    } else if (raporno == 7) {
        // The period's debits and credits are the statement's.
        const double borc = tutar("SELECT SUM(BORC) FROM ekstre WHERE CARINO = 1"
                                  " AND substr(TARIH, 1, 10) >= '2022-01-01'");
        const double satis = tutar("SELECT SUM(BORC) FROM ekstre WHERE CARINO = 1"
                                   " AND TURADI = 'Satış Faturası'");
        QVERIFY2(metin.contains(para(borc)), qPrintable(para(borc)));
        QVERIFY2(metin.contains(para(satis)), qPrintable(para(satis)));
    } else {
        // All his customers with a debit balance, and their total; none of another's.
        double toplam = 0;
        // Only customers with statement rows appear in the join. Of those, only debit balances
        // count, each rounded before it is added to the total.
        int borclu = 0;
        Statement st = db.prepare(
            "SELECT c.CARINO, SUM(e.BORC) - SUM(e.ALACAK) FROM cariler c JOIN ekstre e ON"
            " e.CARINO = c.CARINO WHERE c.SATICINO = 1 GROUP BY c.CARINO");
        while (st.step()) {
            const double b = roundMoney(st.real(1));
            if (b > 0) {
                toplam = roundMoney(toplam + b);
                ++borclu;
            }
        }
        QVERIFY(metin.contains(QStringLiteral("Toplam (%1 cari)").arg(borclu)));
        QVERIFY(metin.contains(para(toplam)));
        // The name of salesperson 2's customer must not appear in salesperson 1's list.
        QVERIFY(!metin.contains(QStringLiteral("ÇAĞDAŞ OTO ELEKTRİK")));
    }
}

void TestSaticiKonsolu::raporYetkisi_data()
{
    QTest::addColumn<QString>("kullanici");
    QTest::addColumn<int>("raporno");
    QTest::addColumn<int>("carino");
    QTest::addColumn<int>("status");
    // A dealer is refused other customers with 403, but may ask for his own customer and for the
    // receivables list.
    QTest::newRow("dealer: another customer") << "BAYI" << 6 << 2 << 403;
    QTest::newRow("dealer: own customer") << "BAYI" << 6 << 1 << 0;
    QTest::newRow("dealer: receivables of his own only") << "BAYI" << 6 << 0 << 0;
    QTest::newRow("salesperson: another's customer") << "SATICI1" << 7 << 3 << 403;
    // An unknown report number fails inside the server with 500, not with a refusal.
    QTest::newRow("unknown report") << "SATICI1" << 9 << 1 << 500;
}

void TestSaticiKonsolu::raporYetkisi()
{
    QFETCH(QString, kullanici);
    QFETCH(int, raporno);
    QFETCH(int, carino);
    QFETCH(int, status);
    Oturum &o = oturum(kullanici);
    const QDate bugun = QDate::currentDate();
    // Filled inside the lambda so that the text can be checked after durum returns. It stays empty
    // when the call is refused.
    QByteArray pdf;
    QCOMPARE(durum([&] {
                 qint64 boyut = 0;
                 const QByteArray *a = o.client->RaporGetir(
                     raporno, raporno, o.bilgi->Sirano(), carino, QStringLiteral("."),
                     oleTarih(bugun), oleTarih(bugun), boyut);
                 // A null stream is turned into an empty array instead of being dereferenced.
                 pdf = a ? *a : QByteArray();
             }),
             status);
    // The dealer's receivables list must leave out the other customer's name and must not print
    // the "." passed as the salesperson name.
    if (status == 0 && carino == 0) {
        const QString metin = pdfMetni(pdf);
        QVERIFY(!metin.contains(QStringLiteral("GÜNEŞ OTOMOTİV")));
        QVERIFY(!metin.contains(QStringLiteral("Satıcı: .")));
    }
}

// Runs the test object without a GUI application, since only the network and database are used.
QTEST_GUILESS_MAIN(TestSaticiKonsolu)
#include "tst_saticikonsolu.moc"
