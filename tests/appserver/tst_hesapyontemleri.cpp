// The account methods of the application server through the remote client, over the demo data:
// the statement whose invoice and collection rows open real documents with the same amounts, the
// delivered quantities of shipped orders on invoices, the open balances from the order lines, and
// the balance changes with their rules, refusals and records.
#include "admin/ledger.h"
#include "calls/accounts.h"
#include "calls/serverutil.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QTest>

#include <cmath>
#include <vector>

using namespace kervo;
using appserver::Database;
using appserver::Statement;

namespace {

double sumOf(const LocalTable &t, const char *field)
{
    const int c = t.fieldIndex(QLatin1String(field));
    double s = 0;
    for (int r = 0; r < t.rowCount(); ++r)
        s += t.asDouble(r, c);
    return s;
}

bool sameMoney(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

// What an open balance line holds; what the changes must leave alone or set.
struct Line
{
    double miktar = 0, teslim = 0, kalan = 0, fiyat = 0, ilk = 0, oran = 0, tutar = 0;
    bool operator==(const Line &) const = default;
};

} // namespace

class TestHesapYontemleri : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void ekstreBelgeleriTutar();
    void teslimEdilenlerFaturada();
    void bakiyelerSiparisSatirlarindan();
    void bakiyeDegisiklikleri_data();
    void bakiyeDegisiklikleri();
    void fiyatDegisikligi();
    void fiyatDegisikligiAcikKisma();
    void bakiyelerBitinceSiparisDurumu_data();
    void bakiyelerBitinceSiparisDurumu();
    void fiyatDegisikligiKurallari_data();
    void fiyatDegisikligiKurallari();
    void sevkiyatFaturaOlur();
    void sevkiyatReddi_data();
    void sevkiyatReddi();
    void tahsilatYazilir();

private:
    Database &db() { return m_server->database(); }
    TServerMethods1Client &client(const QString &user);
    std::unique_ptr<TSonucBilgisi> kayit(const QString &user, int carino);
    Line line(int sirano);
    // An open balance line of customer 1 (of a customer of that salesperson) with at least that
    // much open.
    int openLine(double enAzKalan = 2, const QString &satici = QString());
    int customerOf(int sirano);
    void setLine(int sirano, double miktar, double teslim, double kalan);
    qint64 records(const QString &method);
    // A new order of the customer, nothing delivered: one line per quantity, each at 100.00
    // with VAT 18; answers its number.
    int newOrder(int carino, std::initializer_list<double> quantities);
    std::vector<int> linesOf(int order);
    double scalar(const QString &sql);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<TServerMethods1Client> m_client;
    QString m_user;
};

void TestHesapYontemleri::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers{}, o);
    m_connection = m_server->connection();
}

void TestHesapYontemleri::cleanupTestCase()
{
    m_client.reset();
    m_connection.reset();
    m_server.reset();
}

TServerMethods1Client &TestHesapYontemleri::client(const QString &user)
{
    if (user != m_user) {
        m_connection->close();
        TestServer::signIn(*m_connection, user);
        m_connection->open();
        m_user = user;
        if (!m_client)
            m_client = std::make_unique<TServerMethods1Client>(*m_connection);
    }
    return *m_client;
}

std::unique_ptr<TSonucBilgisi> TestHesapYontemleri::kayit(const QString &user, int carino)
{
    auto b = std::make_unique<TSonucBilgisi>();
    Statement st = db().prepare("SELECT SIRANO, MUSTERITIPI FROM kullanicilar WHERE ADI = ?");
    st.bind(1, user);
    if (st.step()) {
        b->SetSirano(st.int32(0));
        b->SetMusteriTipi(st.int32(1));
    }
    b->SetADI(user);
    b->SetCARINO(carino);
    return b;
}

Line TestHesapYontemleri::line(int sirano)
{
    Statement st = db().prepare("SELECT MIKTAR, TESLIMEDILEN, KALAN, BIRIMFIYAT, ILKFIYAT,"
                                " INDIRIMORANI1, TUTAR FROM siparis_satir WHERE SIRANO = ?");
    st.bind(1, sirano);
    if (!st.step())
        return {};
    return {st.real(0), st.real(1), st.real(2), st.real(3), st.real(4), st.real(5), st.real(6)};
}

int TestHesapYontemleri::openLine(double enAzKalan, const QString &satici)
{
    Statement st = db().prepare(
        "SELECT l.SIRANO FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
        " JOIN cariler c ON c.CARINO = o.CARINO WHERE o.DURUM NOT IN (8, 9) AND l.KALAN >= ?"
        " AND (? = '' AND o.CARINO = 1 OR c.SATICINO = (SELECT SATICINO FROM kullanicilar"
        " WHERE ADI = ?)) ORDER BY l.SIRANO");
    st.bind(1, enAzKalan).bind(2, satici).bind(3, satici);
    return st.step() ? st.int32(0) : 0;
}

int TestHesapYontemleri::customerOf(int sirano)
{
    Statement st = db().prepare("SELECT o.CARINO FROM siparis_satir l JOIN siparis o"
                                " ON o.IDNO = l.IDNO WHERE l.SIRANO = ?");
    st.bind(1, sirano);
    return st.step() ? st.int32(0) : 0;
}

void TestHesapYontemleri::setLine(int sirano, double miktar, double teslim, double kalan)
{
    Statement st = db().prepare(
        "UPDATE siparis_satir SET MIKTAR = ?, TESLIMEDILEN = ?, KALAN = ? WHERE SIRANO = ?");
    st.bind(1, miktar).bind(2, teslim).bind(3, kalan).bind(4, sirano);
    st.run();
}

qint64 TestHesapYontemleri::records(const QString &method)
{
    Statement st = db().prepare("SELECT COUNT(*) FROM denetim WHERE ISLEM = ?");
    st.bind(1, method);
    st.step();
    return st.int64(0);
}

int TestHesapYontemleri::newOrder(int carino, std::initializer_list<double> quantities)
{
    return db().transaction([&] {
        Statement head = db().prepareInsert(
            "INSERT INTO siparis (CARINO, TARIH, DURUM) VALUES (?, '2026-03-01T09:00:00', 2)",
            "IDNO");
        head.bind(1, carino);
        const int idno = int(head.runInsert());
        Statement stock = db().prepare(
            "SELECT STOKNO FROM stok WHERE AKTIF = 1 ORDER BY STOKNO LIMIT 1 OFFSET ?");
        int n = 0;
        for (double q : quantities) {
            stock.reset();
            stock.bind(1, n++);
            stock.step();
            const appserver::LineAmounts a = appserver::lineAmounts(q, 100, 0, 18);
            Statement l = db().prepare(
                "INSERT INTO siparis_satir (IDNO, STOKNO, MIKTAR, BIRIMFIYAT, ILKFIYAT, TUTAR,"
                " INDIRIMTUTAR, NETBIRIMFIYAT, NETTUTAR, KDV, VERGITUTARI, KDVLITUTAR, KALAN)"
                " VALUES (?, ?, ?, 100, 100, ?, ?, ?, ?, 18, ?, ?, ?)");
            l.bind(1, idno).bind(2, stock.int32(0)).bind(3, q).bind(4, a.gross);
            l.bind(5, a.discount).bind(6, a.netUnitPrice).bind(7, a.net).bind(8, a.vat);
            l.bind(9, a.total).bind(10, q);
            l.run();
        }
        Statement totals = db().prepare(
            "UPDATE siparis SET TUTAR = (SELECT SUM(TUTAR) FROM siparis_satir WHERE IDNO = ?),"
            " NETTUTAR = (SELECT SUM(NETTUTAR) FROM siparis_satir WHERE IDNO = ?) WHERE IDNO = ?");
        totals.bind(1, idno).bind(2, idno).bind(3, idno);
        totals.run();
        return idno;
    });
}

std::vector<int> TestHesapYontemleri::linesOf(int order)
{
    std::vector<int> lines;
    Statement st = db().prepare("SELECT SIRANO FROM siparis_satir WHERE IDNO = ? ORDER BY SIRANO");
    st.bind(1, order);
    while (st.step())
        lines.push_back(st.int32(0));
    return lines;
}

double TestHesapYontemleri::scalar(const QString &sql)
{
    Statement st = db().prepare(sql.toStdString());
    st.step();
    return st.real(0);
}

// Every invoice row of the statement opens an invoice whose lines add up to its totals row and
// whose grand total is the row's amount; every collection and payment row opens a document whose
// lines add up to the row's amount. BAKIYE and D travel empty, for the client to fill.
void TestHesapYontemleri::ekstreBelgeleriTutar()
{
    TServerMethods1Client &c = client(QStringLiteral("BAYI"));
    LocalTable ekstre;
    ekstre.copyFrom(*c.CariEkstreVer(1));
    QVERIFY(ekstre.rowCount() > 5);
    for (const char *f : {"CARINO", "TARIH", "TURADI", "EVRAK", "BORC", "ALACAK", "KUR", "BAKIYE",
                          "D", "IDNO", "ACIKLAMA"})
        QVERIFY2(ekstre.fieldIndex(QLatin1String(f)) >= 0, f);
    const int tur = ekstre.fieldIndex(QStringLiteral("TURADI"));
    const int idno = ekstre.fieldIndex(QStringLiteral("IDNO"));
    const int borc = ekstre.fieldIndex(QStringLiteral("BORC"));
    const int alacak = ekstre.fieldIndex(QStringLiteral("ALACAK"));
    int faturalar = 0, tahsilatlar = 0;
    for (int r = 0; r < ekstre.rowCount(); ++r) {
        QVERIFY(ekstre.isNull(r, ekstre.fieldIndex(QStringLiteral("BAKIYE"))));
        QVERIFY(ekstre.isNull(r, ekstre.fieldIndex(QStringLiteral("D"))));
        const QString turAdi = ekstre.asString(r, tur);
        const int belge = int(ekstre.asInt(r, idno));
        const double tutar = ekstre.asDouble(r, borc) + ekstre.asDouble(r, alacak);
        if (turAdi.contains(QLatin1String("Fatura"))) {
            LocalTable satirlar, alt;
            satirlar.copyFrom(*c.FaturaGetir(1, belge));
            alt.copyFrom(*c.FaturaAltGetir(belge));
            QVERIFY2(satirlar.rowCount() > 0, qPrintable(turAdi));
            QCOMPARE(alt.rowCount(), 1);
            auto toplam = [&](const char *f) {
                return alt.asDouble(0, alt.fieldIndex(QLatin1String(f)));
            };
            QVERIFY(sameMoney(sumOf(satirlar, "STOKHAR_TLTUTAR"), toplam("TOPLAM")));
            QVERIFY(sameMoney(sumOf(satirlar, "STOKHAR_TOPLAMINDIRIM"), toplam("TOPLAMINDIRIM")));
            QVERIFY(sameMoney(sumOf(satirlar, "STOKHAR_NETTLTUTAR"), toplam("MATRAH")));
            QVERIFY(sameMoney(sumOf(satirlar, "STOKHAR_TLVERGI"), toplam("KDVTUTAR")));
            QVERIFY(sameMoney(toplam("KDVDAHIL"), tutar));
            // The header columns name this invoice on every line.
            QCOMPARE(satirlar.asString(0, satirlar.fieldIndex(QStringLiteral("EVRAKNO"))),
                     ekstre.asString(r, ekstre.fieldIndex(QStringLiteral("EVRAK"))));
            ++faturalar;
        } else if (turAdi == QLatin1String("Tahsilat") || turAdi == QLatin1String("Tediye")) {
            LocalTable satirlar;
            satirlar.copyFrom(*c.Tahsilat(belge));
            QVERIFY(satirlar.rowCount() > 0);
            QVERIFY(sameMoney(sumOf(satirlar, "Tutar"), tutar));
            QCOMPARE(satirlar.asString(0, satirlar.fieldIndex(QStringLiteral("Türü"))), turAdi);
            ++tahsilatlar;
        }
    }
    QVERIFY(faturalar >= 3);
    QVERIFY(tahsilatlar >= 3);
    // Unknown documents: no lines, no totals row.
    QCOMPARE(c.FaturaGetir(1, 999999)->rowCount(), 0);
    QCOMPARE(c.FaturaAltGetir(999999)->rowCount(), 0);
    QCOMPARE(c.Tahsilat(999999)->rowCount(), 0);
}

// What was delivered of an order is on its invoices, item by item, and those invoices are on the
// statement.
void TestHesapYontemleri::teslimEdilenlerFaturada()
{
    // Per order and item (an order may hold an item on two lines).
    QCOMPARE(
        *db().scalarInt("SELECT COUNT(*) FROM (SELECT l.IDNO, l.STOKNO, SUM(l.TESLIMEDILEN) AS T"
                        " FROM siparis_satir l GROUP BY l.IDNO, l.STOKNO) d WHERE d.T <>"
                        " (SELECT COALESCE(SUM(fl.MIKTAR), 0) FROM fatura f JOIN fatura_satir fl"
                        " ON fl.IDNO = f.IDNO WHERE f.SIPARISIDNO = d.IDNO AND fl.STOKNO = d.STOKNO"
                        " AND f.HAREKETTIPI = 'Satış Faturası')"),
        qint64(0));
    QVERIFY(*db().scalarInt("SELECT COUNT(*) FROM siparis_satir l JOIN siparis o"
                            " ON o.IDNO = l.IDNO WHERE o.DURUM = 7 AND l.TESLIMEDILEN > 0") > 0);
    QCOMPARE(*db().scalarInt("SELECT COUNT(*) FROM fatura f WHERE NOT EXISTS (SELECT 1 FROM ekstre"
                             " e WHERE e.IDNO = f.IDNO AND e.CARINO = f.CARINO"
                             " AND e.TURADI LIKE '%Fatura%')"),
             qint64(0));
}

// The open balances are the order lines with something still to deliver, of orders neither
// completed nor cancelled: KALAN = ordered - delivered.
void TestHesapYontemleri::bakiyelerSiparisSatirlarindan()
{
    LocalTable t;
    t.copyFrom(*client(QStringLiteral("BAYI")).BakiyelerVer(1));
    const qint64 acik =
        *db().scalarInt("SELECT COUNT(*) FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
                        " WHERE o.CARINO = 1 AND l.KALAN > 0 AND o.DURUM NOT IN (8, 9)");
    QVERIFY(acik >= 3);
    QCOMPARE(t.rowCount(), int(acik));
    for (const char *f : {"SIRANO", "STOKHAR_NO", "STOK_STOKNO", "IDNO", "BARKOD", "FINISHKOD",
                          "MIKTAR", "BIRIMFIYAT", "TUTAR", "INDIRIMORANI1", "INDIRIMTUTAR",
                          "TESLIMEDILEN", "KALAN", "ACIKLAMA", "MARKA", "MODEL", "DURUM"})
        QVERIFY2(t.fieldIndex(QLatin1String(f)) >= 0, f);
    // What the client shows salespeople only does not reach a dealer (tst_yetki: every kind).
    for (const char *f : {"ILKFIYAT", "ELDEKI", "ALINANSIPARIS", "VERILENSIPARIS"})
        QVERIFY2(t.fieldIndex(QLatin1String(f)) < 0, f);
    bool kismi = false;
    for (int r = 0; r < t.rowCount(); ++r) {
        auto v = [&](const char *f) { return t.asDouble(r, t.fieldIndex(QLatin1String(f))); };
        QCOMPARE(v("KALAN"), v("MIKTAR") - v("TESLIMEDILEN"));
        QCOMPARE(v("SIRANO"), v("STOKHAR_NO"));
        kismi = kismi || v("TESLIMEDILEN") > 0;
    }
    QVERIFY(kismi);
}

// Quantity changes and deletes: who may do what, what each leaves in the line, and the record.
// The line starts with 10 ordered, 3 delivered and 5 open.
void TestHesapYontemleri::bakiyeDegisiklikleri_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("method");
    QTest::addColumn<double>("bakiye");
    QTest::addColumn<int>("answer"); // -1: refused with EKervoBakiye
    QTest::addColumn<double>("kalan");

    QTest::newRow("dealer lowers") << "BAYI"
                                   << "BakiyeDegistir" << 2.0 << 1 << 2.0;
    QTest::newRow("dealer to zero") << "BAYI"
                                    << "BakiyeDegistir" << 0.0 << 1 << 0.0;
    QTest::newRow("dealer raises") << "BAYI"
                                   << "BakiyeDegistir" << 6.0 << -1 << 5.0;
    QTest::newRow("same balance") << "BAYI"
                                  << "BakiyeDegistir" << 5.0 << 0 << 5.0;
    QTest::newRow("negative") << "BAYI"
                              << "BakiyeDegistir" << -1.0 << -1 << 5.0;
    QTest::newRow("fraction") << "BAYI"
                              << "BakiyeDegistir" << 1.5 << -1 << 5.0;
    QTest::newRow("salesperson raises up to the undelivered")
        << "SATICI1"
        << "BakiyeDegistir" << 7.0 << 1 << 7.0;
    QTest::newRow("salesperson above the ordered quantity") << "SATICI1"
                                                            << "BakiyeDegistir" << 8.0 << -1 << 5.0;
    QTest::newRow("dealer deletes") << "BAYI"
                                    << "BakiyeDuzenle" << 5.0 << 1 << 0.0;
    QTest::newRow("salesperson deletes") << "SATICI1"
                                         << "BakiyeDuzenle" << 5.0 << 1 << 0.0;
}

void TestHesapYontemleri::bakiyeDegisiklikleri()
{
    QFETCH(QString, user);
    QFETCH(QString, method);
    QFETCH(double, bakiye);
    QFETCH(int, answer);
    QFETCH(double, kalan);
    const int sirano = openLine(1);
    QVERIFY(sirano > 0);
    setLine(sirano, 10, 3, 5);
    const Line before = line(sirano);
    const qint64 recordsBefore = records(method);
    TServerMethods1Client &c = client(user);
    int got = -1;
    try {
        auto k = kayit(user, 1);
        got = method == QLatin1String("BakiyeDuzenle")
                  ? c.BakiyeDuzenle(std::move(k), 0, sirano, sirano, 10, bakiye, QString())
                  : c.BakiyeDegistir(std::move(k), 0, sirano, sirano, bakiye, bakiye, QString());
    } catch (const RemoteError &e) {
        QCOMPARE(e.className(), QStringLiteral("EKervoBakiye"));
        QVERIFY(!e.message().isEmpty());
    }
    QCOMPARE(got, answer);
    Line expected = before;
    expected.kalan = kalan;
    QCOMPARE(line(sirano), expected);
    // Every accepted change is recorded with who made it, dealers' too; nothing else is.
    QCOMPARE(records(method) - recordsBefore, qint64(answer == 1 ? 1 : 0));
    if (answer == 1) {
        Statement st = db().prepare("SELECT KULLANICI, CARINO, TARIH FROM denetim"
                                    " ORDER BY SIRANO DESC LIMIT 1");
        QVERIFY(st.step());
        QCOMPARE(st.qstring(0), user);
        QCOMPARE(st.int32(1), 1);
        QVERIFY(!st.qstring(2).isEmpty());
    }
    // A closed balance is no open balance any more: nothing to change, nothing listed.
    if (kalan == 0) {
        QCOMPARE(client(QStringLiteral("BAYI"))
                     .BakiyeDuzenle(kayit(QStringLiteral("BAYI"), 1), 0, sirano, sirano, 10, 0,
                                    QString()),
                 0);
        LocalTable t;
        t.copyFrom(*client(QStringLiteral("BAYI")).BakiyelerVer(1));
        QVERIFY(!t.locate(QStringLiteral("SIRANO"), sirano));
    }
    setLine(sirano, 10, 3, 5);
}

// A salesperson of kind 2 sets price and rate: the line's amounts follow, its first price stays,
// its order's totals are the sums of its lines again.
void TestHesapYontemleri::fiyatDegisikligi()
{
    const QString satici = QStringLiteral("SATICI2");
    const int sirano = openLine(1, satici);
    QVERIFY(sirano > 0);
    // Open as a whole: the line itself takes the new price (fiyatDegisikligiAcikKisma has a line
    // delivered in part).
    setLine(sirano, line(sirano).miktar, 0, line(sirano).miktar);
    const int carino = customerOf(sirano);
    const int idno =
        int(*db().scalarInt(QStringLiteral("SELECT IDNO FROM siparis_satir WHERE SIRANO = %1")
                                .arg(sirano)
                                .toStdString()));
    const Line before = line(sirano);
    const qint64 recordsBefore = records(QStringLiteral("BakiyeFiyatDegistir"));
    TServerMethods1Client &c = client(satici);
    QCOMPARE(c.BakiyeFiyatDegistir(kayit(satici, carino), 0, sirano, sirano, before.miktar,
                                   before.miktar, QString(), 200, 10),
             1);
    const Line after = line(sirano);
    QCOMPARE(after.fiyat, 200.0);
    QCOMPARE(after.oran, 10.0);
    QCOMPARE(after.ilk, before.ilk > 0 ? before.ilk : before.fiyat);
    QCOMPARE(after.tutar, appserver::roundMoney(before.miktar * 200));
    QCOMPARE(after.kalan, before.kalan);
    QCOMPARE(*db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM siparis o WHERE IDNO = %1 AND"
                                            " ABS(o.TUTAR - (SELECT SUM(TUTAR) FROM siparis_satir"
                                            " l WHERE l.IDNO = o.IDNO)) < 0.005 AND"
                                            " ABS(o.NETTUTAR - (SELECT SUM(NETTUTAR) FROM"
                                            " siparis_satir l WHERE l.IDNO = o.IDNO)) < 0.005")
                                 .arg(idno)
                                 .toStdString()),
             qint64(1));
    QCOMPARE(records(QStringLiteral("BakiyeFiyatDegistir")) - recordsBefore, qint64(1));
    // The same values again change nothing.
    QCOMPARE(c.BakiyeFiyatDegistir(kayit(satici, carino), 0, sirano, sirano, before.miktar,
                                   before.miktar, QString(), 200, 10),
             0);
}

// A price change of a balance delivered in part applies to the open quantity only: the delivered
// part keeps the price it was invoiced at, so that the order agrees with its invoices before and
// after the rest is delivered.
void TestHesapYontemleri::fiyatDegisikligiAcikKisma()
{
    const QString satici = QStringLiteral("SATICI2");
    const int carino = customerOf(openLine(1, satici));
    QVERIFY(carino > 0);
    const int order = newOrder(carino, {10, 5});
    const int sirano = linesOf(order).front();
    const QString now = QStringLiteral("2026-03-14T10:00:00");
    // Four of ten delivered and invoiced at 100.00; two taken off the balance: four left open.
    appserver::deliverOrder(db(), order, sirano, 4.0, now);
    setLine(sirano, 10, 4, 4);
    const Line before = line(sirano);
    QCOMPARE(client(satici).BakiyeFiyatDegistir(kayit(satici, carino), 0, sirano, sirano, 10, 10,
                                                QString(), 200, 10),
             1);
    // The open four keep the line at the new price; a new line of the order holds what is not
    // open any more (four delivered, two taken off) at the price it had.
    QCOMPARE(line(sirano), (Line{4, 0, 4, 200, 100, 10, 800}));
    const std::vector<int> lines = linesOf(order);
    QCOMPARE(lines.size(), size_t(3));
    QCOMPARE(line(lines.back()), (Line{6, 4, 0, 100, 100, 0, 600}));
    QCOMPARE(
        scalar(QStringLiteral("SELECT NETTUTAR FROM siparis_satir WHERE SIRANO = %1").arg(sirano)),
        720.0);
    QCOMPARE(scalar(QStringLiteral("SELECT SUM(MIKTAR) FROM siparis_satir WHERE IDNO = %1 AND"
                                   " STOKNO = (SELECT STOKNO FROM siparis_satir WHERE SIRANO = %2)")
                        .arg(order)
                        .arg(sirano)),
             before.miktar);
    // The delivered part on the order is what its invoice says.
    const QString invoiced =
        QStringLiteral("SELECT SUM(l.NETTUTAR) FROM fatura f JOIN fatura_satir l ON l.IDNO = f.IDNO"
                       " WHERE f.SIPARISIDNO = %1");
    QCOMPARE(scalar(invoiced.arg(order)), 400.0);
    // The open balance is listed with the new price and its order's totals are its lines' sums.
    LocalTable open;
    open.copyFrom(*client(satici).BakiyelerVer(carino));
    QVERIFY(open.locate(QStringLiteral("SIRANO"), sirano));
    QCOMPARE(open.fieldValue(QStringLiteral("BIRIMFIYAT")).toDouble(), 200.0);
    QVERIFY(!open.locate(QStringLiteral("SIRANO"), lines.back()));
    QVERIFY(sameMoney(
        scalar(QStringLiteral("SELECT NETTUTAR FROM siparis WHERE IDNO = %1").arg(order)),
        scalar(
            QStringLiteral("SELECT SUM(NETTUTAR) FROM siparis_satir WHERE IDNO = %1").arg(order))));
    // Delivering the rest invoices it at the new price; delivered lines and invoices agree.
    appserver::deliverOrder(db(), order, {}, {}, now);
    QVERIFY(sameMoney(scalar(invoiced.arg(order)),
                      scalar(QStringLiteral("SELECT SUM(NETBIRIMFIYAT * TESLIMEDILEN) FROM"
                                            " siparis_satir WHERE IDNO = %1")
                                 .arg(order))));
    QCOMPARE(scalar(invoiced.arg(order)), 400.0 + 720.0 + 500.0);
}

void TestHesapYontemleri::bakiyelerBitinceSiparisDurumu_data()
{
    // What is done to a new order of two lines (ten and five pieces, nothing delivered): "T"
    // delivers one piece of the first line, "S1"/"S2" deletes the balance of a line, "D1"/"D2"
    // sets it to 0, "A2" lowers it to 2; then the state the order list shows.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("durum");
    QTest::newRow("every balance deleted, nothing delivered") << "BAYI"
                                                              << "S1 S2"
                                                              << "İptal Edildi";
    QTest::newRow("every balance set to 0, nothing delivered") << "BAYI"
                                                               << "D1 D2"
                                                               << "İptal Edildi";
    QTest::newRow("every balance closed after a delivery") << "BAYI"
                                                           << "T S1 D2"
                                                           << "Tamamlandı";
    QTest::newRow("salesperson closes every balance after a delivery") << "SATICI1"
                                                                       << "T D1 S2"
                                                                       << "Tamamlandı";
    QTest::newRow("one balance left open") << "BAYI"
                                           << "S1 A2"
                                           << "Alındı";
    QTest::newRow("delivered in part, one balance left") << "BAYI"
                                                         << "T S2"
                                                         << "Sevk Edildi";
}

// Closing every open balance of an order, by deleting it or setting it to 0, ends the order as
// the order list shows it: completed when anything was delivered, cancelled otherwise.
void TestHesapYontemleri::bakiyelerBitinceSiparisDurumu()
{
    QFETCH(QString, user);
    QFETCH(QString, steps);
    QFETCH(QString, durum);
    const int carino = user == QLatin1String("BAYI") ? 1 : customerOf(openLine(1, user));
    const int order = newOrder(carino, {10, 5});
    const std::vector<int> lines = linesOf(order);
    TServerMethods1Client &c = client(user);
    for (const QString &step : steps.split(u' ')) {
        if (step == QLatin1String("T")) {
            appserver::deliverOrder(db(), order, lines[0], 1.0,
                                    QStringLiteral("2026-03-14T10:00:00"));
            continue;
        }
        const int sirano = lines[size_t(step.mid(1).toInt() - 1)];
        const double kalan = line(sirano).kalan;
        if (step.startsWith(u'S'))
            QCOMPARE(c.BakiyeDuzenle(kayit(user, carino), 0, sirano, sirano, 10, kalan, QString()),
                     1);
        else
            QCOMPARE(c.BakiyeDegistir(kayit(user, carino), 0, sirano, sirano,
                                      step.startsWith(u'D') ? 0 : 2, step.startsWith(u'D') ? 0 : 2,
                                      QString()),
                     1);
    }
    LocalTable orders;
    orders.copyFrom(*c.OncekiSiparisler2(carino));
    QVERIFY(orders.locate(QStringLiteral("IDNO"), order));
    QCOMPARE(orders.fieldValue(QStringLiteral("DURUM")).toString(), durum);
}

void TestHesapYontemleri::fiyatDegisikligiKurallari_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<double>("fiyat");
    QTest::addColumn<double>("oran");
    QTest::addColumn<QString>("sinif");

    QTest::newRow("dealer") << "BAYI" << 150.0 << 5.0 << "EKervoYetki";
    QTest::newRow("salesperson of kind 1") << "SATICI1" << 150.0 << 5.0 << "EKervoYetki";
    QTest::newRow("price 0") << "SATICI2" << 0.0 << 5.0 << "EKervoBakiye";
    QTest::newRow("rate above 100") << "SATICI2" << 150.0 << 101.0 << "EKervoBakiye";
    QTest::newRow("negative rate") << "SATICI2" << 150.0 << -1.0 << "EKervoBakiye";
}

void TestHesapYontemleri::fiyatDegisikligiKurallari()
{
    QFETCH(QString, user);
    QFETCH(double, fiyat);
    QFETCH(double, oran);
    QFETCH(QString, sinif);
    const int sirano = openLine(1, QStringLiteral("SATICI2"));
    const Line before = line(sirano);
    QString got;
    try {
        client(user).BakiyeFiyatDegistir(kayit(user, customerOf(sirano)), 0, sirano, sirano,
                                         before.miktar, before.miktar, QString(), fiyat, oran);
    } catch (const RemoteError &e) {
        got = e.className();
    }
    QCOMPARE(got, sinif);
    QCOMPARE(line(sirano), before);
}

// Shipping an order's open balances: the delivered quantities become an invoice on the statement
// that opens with lines adding up to its totals, the balances close and the order is complete.
void TestHesapYontemleri::sevkiyatFaturaOlur()
{
    const int order = int(*db().scalarInt(
        "SELECT o.IDNO FROM siparis o WHERE o.CARINO = 1 AND o.DURUM IN (2, 3, 4) AND"
        " (SELECT COUNT(*) FROM siparis_satir l WHERE l.IDNO = o.IDNO AND l.KALAN > 0) >= 2"
        " ORDER BY o.IDNO LIMIT 1"));
    QVERIFY(order > 0);
    Statement first = db().prepare(
        "SELECT SIRANO, KALAN FROM siparis_satir WHERE IDNO = ? AND KALAN > 1 ORDER BY SIRANO");
    first.bind(1, order);
    const bool part = first.step();
    const int firstLine = part ? first.int32(0) : 0;
    first.reset();
    const QString now = QStringLiteral("2026-03-14T10:00:00");
    double partTotal = 0;
    if (part) {
        // One piece of one line first: the order stays open, shipped in part.
        const appserver::PostedDocument p =
            appserver::deliverOrder(db(), order, firstLine, 1.0, now);
        partTotal = p.amount;
        QCOMPARE(*db().scalarInt(QStringLiteral("SELECT DURUM FROM siparis WHERE IDNO = %1")
                                     .arg(order)
                                     .toStdString()),
                 qint64(7));
    }
    const appserver::PostedDocument d = appserver::deliverOrder(db(), order, {}, {}, now);
    QVERIFY(d.amount > 0);
    QCOMPARE(*db().scalarInt(
                 QStringLiteral("SELECT COUNT(*) FROM siparis_satir WHERE IDNO = %1 AND (KALAN <> 0"
                                " OR TESLIMEDILEN <> MIKTAR)")
                     .arg(order)
                     .toStdString()),
             qint64(0));
    QCOMPARE(
        *db().scalarInt(
            QStringLiteral("SELECT DURUM FROM siparis WHERE IDNO = %1").arg(order).toStdString()),
        qint64(8));

    TServerMethods1Client &c = client(QStringLiteral("BAYI"));
    LocalTable ekstre;
    ekstre.copyFrom(*c.CariEkstreVer(1));
    const int last = ekstre.rowCount() - 1;
    QCOMPARE(ekstre.asString(last, ekstre.fieldIndex(QStringLiteral("TURADI"))),
             QStringLiteral("Satış Faturası"));
    QCOMPARE(ekstre.asString(last, ekstre.fieldIndex(QStringLiteral("EVRAK"))), d.evrakNo);
    QCOMPARE(ekstre.asDouble(last, ekstre.fieldIndex(QStringLiteral("BORC"))), d.amount);
    LocalTable lines, totals;
    lines.copyFrom(*c.FaturaGetir(1, d.idno));
    totals.copyFrom(*c.FaturaAltGetir(d.idno));
    QVERIFY(sameMoney(sumOf(lines, "STOKHAR_NETTLTUTAR"),
                      totals.asDouble(0, totals.fieldIndex(QStringLiteral("MATRAH")))));
    QCOMPARE(totals.asDouble(0, totals.fieldIndex(QStringLiteral("KDVDAHIL"))), d.amount);
    // Every piece ordered is on the two invoices.
    Statement ordered = db().prepare("SELECT SUM(MIKTAR) FROM siparis_satir WHERE IDNO = ?");
    ordered.bind(1, order);
    ordered.step();
    Statement invoiced = db().prepare("SELECT SUM(l.MIKTAR) FROM fatura f JOIN fatura_satir l"
                                      " ON l.IDNO = f.IDNO WHERE f.SIPARISIDNO = ?");
    invoiced.bind(1, order);
    invoiced.step();
    QCOMPARE(invoiced.real(0), ordered.real(0));
    ordered.reset();
    invoiced.reset();
    QVERIFY(!part || partTotal > 0);
    // Nothing open any more.
    QVERIFY_THROWS_EXCEPTION(appserver::AdminError,
                             appserver::deliverOrder(db(), order, {}, {}, now));
}

void TestHesapYontemleri::sevkiyatReddi_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("line");        // 0: none; -1: a line of another order
    QTest::addColumn<double>("quantity"); // 0: none
    QTest::newRow("unknown order") << 999999 << 0 << 0.0;
    QTest::newRow("more than open") << 0 << 1 << 1000.0;
    QTest::newRow("a fraction") << 0 << 1 << 0.5;
    QTest::newRow("quantity without a line") << 0 << 0 << 1.0;
    QTest::newRow("line of another order") << 0 << -1 << 0.0;
}

void TestHesapYontemleri::sevkiyatReddi()
{
    QFETCH(int, order);
    QFETCH(int, line);
    QFETCH(double, quantity);
    const int sirano = openLine(1);
    const int own =
        int(*db().scalarInt(QStringLiteral("SELECT IDNO FROM siparis_satir WHERE SIRANO = %1")
                                .arg(sirano)
                                .toStdString()));
    if (order == 0)
        order = own;
    std::optional<qint32> l;
    if (line == 1)
        l = sirano;
    else if (line == -1)
        l = int(*db().scalarInt(QStringLiteral("SELECT MIN(SIRANO) FROM siparis_satir WHERE IDNO"
                                               " <> %1 AND KALAN > 0")
                                    .arg(own)
                                    .toStdString()));
    const qint64 invoices = *db().scalarInt("SELECT COUNT(*) FROM fatura");
    const Line before = line > 0 ? this->line(sirano) : Line{};
    QVERIFY_THROWS_EXCEPTION(
        appserver::AdminError,
        appserver::deliverOrder(db(), order, l,
                                quantity > 0 ? std::optional<double>(quantity) : std::nullopt,
                                QStringLiteral("2026-03-14T10:00:00")));
    QCOMPARE(*db().scalarInt("SELECT COUNT(*) FROM fatura"), invoices);
    if (line > 0)
        QCOMPARE(this->line(sirano), before);
}

// A collection is a credit on the statement that opens a document of that amount; a payment a
// debit.
void TestHesapYontemleri::tahsilatYazilir()
{
    for (const bool payment : {false, true}) {
        const appserver::PostedDocument d = appserver::postCollection(
            db(), 1, 1234.565, QStringLiteral("Havale/EFT"), payment, QStringLiteral("deneme"),
            QStringLiteral("2026-03-15T09:00:00"));
        QCOMPARE(d.amount, 1234.57);
        TServerMethods1Client &c = client(QStringLiteral("BAYI"));
        LocalTable ekstre, lines;
        ekstre.copyFrom(*c.CariEkstreVer(1));
        const int last = ekstre.rowCount() - 1;
        QCOMPARE(ekstre.asString(last, ekstre.fieldIndex(QStringLiteral("TURADI"))),
                 payment ? QStringLiteral("Tediye") : QStringLiteral("Tahsilat"));
        QCOMPARE(ekstre.asDouble(last, ekstre.fieldIndex(payment ? QStringLiteral("BORC")
                                                                 : QStringLiteral("ALACAK"))),
                 1234.57);
        QCOMPARE(int(ekstre.asInt(last, ekstre.fieldIndex(QStringLiteral("IDNO")))), d.idno);
        lines.copyFrom(*c.Tahsilat(d.idno));
        QCOMPARE(lines.rowCount(), 1);
        QCOMPARE(sumOf(lines, "Tutar"), 1234.57);
    }
    QVERIFY_THROWS_EXCEPTION(appserver::AdminError,
                             appserver::postCollection(db(), 999999, 10, QStringLiteral("Nakit"),
                                                       false, QString(), QString()));
    QVERIFY_THROWS_EXCEPTION(appserver::AdminError,
                             appserver::postCollection(db(), 1, 0, QStringLiteral("Nakit"), false,
                                                       QString(), QString()));
}

QTEST_GUILESS_MAIN(TestHesapYontemleri)
#include "tst_hesapyontemleri.moc"
