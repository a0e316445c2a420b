/*
 * Tests the demo data loader against one small, seeded demo database that initTestCase builds in a
 * temporary folder, which every slot then reads through the shared m_db. The seed tests load fresh
 * databases beside it and compare per-table digests. The other slots check the loaded rows: users
 * and their computers, each dealer's baskets, orders, invoices and statement, amounts against
 * lineAmounts, stock barcodes and search text, pictures and the GIF encoder, published documents,
 * and settings. QtTest runs slots in declaration order, so refusesASecondLoad runs last, after
 * every check on the first load.
 */
#include "calls/serverutil.h"
#include "demo/demodata.h"
#include "demo/demofiles.h"
#include "publishing/publishing.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace kervo::appserver;

namespace {

// Options for a quick load. The counts are asserted later: 600 distinct barcodes and 6 pictures.
// Changing them here means changing those expectations too.
DemoOptions small(unsigned seed = 19)
{
    DemoOptions o;
    o.stockItems = 600;
    o.pictures = 6;
    o.customers = 10;
    o.originalPrices = 60;
    o.seed = seed;
    o.passwordCost = PasswordCost::Minimal;
    return o;
}

// The tables sameSeedSameData compares; each must also be non-empty after a demo load.
const QStringList kTables = {
    "ayarlar",        "saticilar",     "cariler", "kullanicilar", "bilgisayarlar", "stok",
    "stok_resim",     "orjinal_fiyat", "teslim",  "kargo_tur",    "kargo",         "sepet",
    "siparis",        "siparis_satir", "ekstre",  "fatura",       "fatura_satir",  "tahsilat",
    "tahsilat_satir", "acilis_ekran",  "belge",   "banner",       "doviz_kuru"};

// Runs a one-value query. A query with no row reads as -1 through value_or, so a missing record
// fails the "> 0" checks instead of passing as 0.
qint64 count(Database &db, const QString &sql)
{
    return qint64(db.scalarInt(sql.toStdString()).value_or(-1));
}

// A digest of every row of a table, in key order, cells with their types. Password hashes are
// left out: each is salted anew, so two loads never agree on them (demoUsersAndTheirComputers
// checks what they hash).
QByteArray digest(Database &db, const QString &table)
{
    QStringList columns;
    Statement names = db.prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
    names.bind(1, table);
    while (names.step())
        if (names.qstring(0) != QLatin1String("SIFREOZETI"))
            columns << names.qstring(0);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // ORDER BY 1 sorts on the first listed column, so rows hash in key order whatever order they
    // were inserted in.
    Statement st = db.prepare(
        ("SELECT " + columns.join(u", ") + " FROM " + table + " ORDER BY 1").toStdString());
    while (st.step()) {
        for (int c = 0; c < st.columnCount(); ++c) {
            // Prefixing each cell with its storage type keeps integer 1 and text '1' from hashing
            // alike.
            hash.addData(QByteArray::number(int(st.columnType(c))));
            const auto b = st.blob(c);
            hash.addData(QByteArrayView(b.data(), qsizetype(b.size())));
            // The separators mark cell and row ends, so "ab","c" and "a","bc" give different
            // digests.
            hash.addData("\x1f");
        }
        hash.addData("\x1e");
    }
    return hash.result().toHex();
}

// Reads bytes with the given format forced. On failure it returns a null image, whose size then
// fails the callers' size comparisons.
QImage decode(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    return reader.read();
}

} // namespace

class TestDemoData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sameSeedSameData();
    void otherSeedOtherData();
    void demoUsersAndTheirComputers();
    void dealerCustomersHaveAnAccount_data();
    void dealerCustomersHaveAnAccount();
    void amountsAddUp();
    void stockLooksLikeAPartsCatalogue();
    void picturesDecode();
    void gifEncoderRoundTrip_data();
    void gifEncoderRoundTrip();
    void documentsAreRealFiles();
    void contentAndSettings();
    void refusesASecondLoad();

private:
    // Holds every database file the tests create; it is removed with the test object.
    QTemporaryDir m_dir;
    // Created once in initTestCase and shared by every slot.
    std::unique_ptr<Database> m_db;
};

void TestDemoData::initTestCase()
{
    m_db = std::make_unique<Database>(m_dir.filePath(QStringLiteral("demo.sqlite")).toStdString());
    loadDemoData(*m_db, small());
}

// A second load with the same options into its own file must match the shared one table by table:
// the same counts, never empty, and the same digest.
void TestDemoData::sameSeedSameData()
{
    Database again(m_dir.filePath(QStringLiteral("again.sqlite")).toStdString());
    loadDemoData(again, small());
    for (const QString &table : kTables) {
        QCOMPARE(count(again, "SELECT COUNT(*) FROM " + table),
                 count(*m_db, "SELECT COUNT(*) FROM " + table));
        QVERIFY2(count(*m_db, "SELECT COUNT(*) FROM " + table) > 0, qPrintable(table));
        QCOMPARE(digest(again, table), digest(*m_db, table));
    }
}

void TestDemoData::otherSeedOtherData()
{
    Database other(m_dir.filePath(QStringLiteral("other.sqlite")).toStdString());
    // Seed 20 must still give 600 items, but different stock rows.
    loadDemoData(other, small(20));
    QCOMPARE(count(other, "SELECT COUNT(*) FROM stok"), qint64(600));
    QVERIFY(digest(other, QStringLiteral("stok")) != digest(*m_db, QStringLiteral("stok")));
    // The accounts of the demo users are the same whatever the seed.
    QCOMPARE(digest(other, QStringLiteral("kullanicilar")),
             digest(*m_db, QStringLiteral("kullanicilar")));
}

void TestDemoData::demoUsersAndTheirComputers()
{
    struct Expected
    {
        const char *name;
        int type;
        int active;
        bool customer;
    };
    // Fields: the user name, the expected MUSTERITIPI, AKTIF, and whether the user is a customer
    // (CARINO set) rather than a salesperson (SATICINO set).
    const Expected users[] = {{"BAYI", 0, 1, true},     {"BAYI3", 3, 1, true},
                              {"BAYI4", 4, 1, true},    {"BDMBAYI", 0, 1, true},
                              {"SATICI1", 1, 1, false}, {"SATICI2", 2, 1, false},
                              {"PASIFBAYI", 0, 0, true}};
    for (const Expected &e : users) {
        // The inner JOIN on bilgisayarlar drops a user with no computer row, so step() fails for
        // them. The LEFT JOIN keeps salespeople without a customer, and COALESCE turns their
        // missing code into '' for the BDM check.
        Statement st =
            m_db->prepare("SELECT u.MUSTERITIPI, u.AKTIF, u.SIFREOZETI, u.CARINO IS NOT NULL,"
                          " u.SATICINO IS NOT NULL,"
                          " COALESCE(c.CARIKOD, ''), b.BILGISAYARID"
                          " FROM kullanicilar u LEFT JOIN cariler c ON c.CARINO = u.CARINO"
                          " JOIN bilgisayarlar b ON b.KULLANICINO = u.SIRANO WHERE u.ADI = ?");
        st.bind(1, e.name);
        QVERIFY2(st.step(), e.name);
        QCOMPARE(st.int32(0), e.type);
        QCOMPARE(st.int32(1), e.active);
        QVERIFY(st.qstring(2).startsWith(QStringLiteral("$argon2id$"))); // only the hash
        // Every demo user's password is "1234". Only the Argon2id hash is stored.
        QVERIFY(verifyPassword(st.qstring(2), QStringLiteral("1234")));
        QCOMPARE(st.int32(3) != 0, e.customer);
        QCOMPARE(st.int32(4) != 0, !e.customer); // salespeople have their salesperson record
        // Only BDMBAYI's customer code contains "BDM"; for the others the test expects it absent.
        QCOMPARE(st.qstring(5).contains(QStringLiteral("BDM")), QByteArray(e.name) == "BDMBAYI");
        // The computer id is derived from the user name, so it matches across loads.
        QCOMPARE(st.qstring(6), demoComputerId(QString::fromLatin1(e.name)));
    }
    // Each salesperson user looks after several customers, among them demo users' customers.
    for (const char *name : {"SATICI1", "SATICI2"}) {
        // Counts the customers whose SATICINO is this user's salesperson number.
        const qint64 n = count(*m_db, QStringLiteral("SELECT COUNT(*) FROM cariler c JOIN "
                                                     "kullanicilar u ON u.SATICINO = c.SATICINO"
                                                     " WHERE u.ADI = '%1'")
                                          .arg(QLatin1String(name)));
        QVERIFY2(n >= 3, name);
    }
}

void TestDemoData::dealerCustomersHaveAnAccount_data()
{
    // Only the four active dealers; PASIFBAYI is left out.
    QTest::addColumn<QString>("user");
    for (const char *u : {"BAYI", "BAYI3", "BAYI4", "BDMBAYI"})
        QTest::newRow(u) << QString::fromLatin1(u);
}

void TestDemoData::dealerCustomersHaveAnAccount()
{
    QFETCH(QString, user);
    // The user's CARINO comes back through count, so an unknown user gives -1 and fails the next
    // check.
    const qint64 carino =
        count(*m_db, QStringLiteral("SELECT CARINO FROM kullanicilar WHERE ADI = '%1'").arg(user));
    QVERIFY(carino > 0);
    // Substitutes the customer number for %1 in each query.
    auto of = [&](const char *sql) { return count(*m_db, QString::fromLatin1(sql).arg(carino)); };

    QVERIFY(of("SELECT COUNT(*) FROM sepet WHERE CARINO = %1") >= 3);
    QVERIFY(of("SELECT COUNT(*) FROM sepet WHERE CARINO = %1 AND SEC = 0") >= 1);
    QVERIFY(of("SELECT COUNT(*) FROM sepet s JOIN stok_resim r ON r.STOKNO = s.STOKNO"
               " WHERE s.CARINO = %1") >= 1);
    // Each dealer has orders in at least six distinct statuses.
    QVERIFY(of("SELECT COUNT(DISTINCT DURUM) FROM siparis WHERE CARINO = %1") >= 6);
    QVERIFY(of("SELECT COUNT(*) FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
               " WHERE o.CARINO = %1 AND l.KALAN > 0") >= 3);
    // Partly delivered means some quantity both delivered and still remaining on the same line.
    QVERIFY(of("SELECT COUNT(*) FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
               " WHERE o.CARINO = %1 AND l.TESLIMEDILEN > 0 AND l.KALAN > 0") >=
            1); // partly delivered
    QVERIFY(of("SELECT COUNT(*) FROM fatura WHERE CARINO = %1") >= 3);
    // No invoice of this customer is left without lines.
    QCOMPARE(of("SELECT COUNT(*) FROM fatura f WHERE CARINO = %1 AND NOT EXISTS"
                " (SELECT 1 FROM fatura_satir l WHERE l.IDNO = f.IDNO)"),
             qint64(0));
    QVERIFY(of("SELECT COUNT(*) FROM tahsilat WHERE CARINO = %1 AND TURU = 'Tahsilat'") >= 2);
    QVERIFY(of("SELECT COUNT(*) FROM tahsilat WHERE CARINO = %1 AND TURU = 'Tediye'") >= 1);

    // The statement: every kind, and every row's document belongs to this customer.
    Statement kinds =
        m_db->prepare("SELECT GROUP_CONCAT(TURADI, ',') FROM (SELECT DISTINCT TURADI FROM ekstre"
                      " WHERE CARINO = ? ORDER BY TURADI)");
    kinds.bind(1, int(carino));
    QVERIFY(kinds.step());
    // The kinds are sorted by SQLite's default byte-wise order. "İade Faturası" begins with a
    // two-byte UTF-8 letter whose first byte is above any ASCII letter, so it comes after
    // "Tediye".
    QCOMPARE(kinds.qstring(0),
             QStringLiteral("Devir,Satış Faturası,Tahsilat,Tediye,İade Faturası"));
    // LIKE '%Fatura%' takes both sales and return invoices. Each such row needs an invoice of the
    // same customer whose total equals BORC + ALACAK, the one side that is filled.
    QCOMPARE(of("SELECT COUNT(*) FROM ekstre e WHERE CARINO = %1 AND TURADI LIKE '%Fatura%'"
                " AND NOT EXISTS (SELECT 1 FROM fatura f WHERE f.IDNO = e.IDNO"
                " AND f.CARINO = e.CARINO AND f.KDVDAHIL = e.BORC + e.ALACAK)"),
             qint64(0));
    // Each payment or disbursement row must point at a tahsilat record of the same customer and
    // kind.
    QCOMPARE(of("SELECT COUNT(*) FROM ekstre e WHERE CARINO = %1 AND TURADI IN"
                " ('Tahsilat', 'Tediye') AND NOT EXISTS (SELECT 1 FROM tahsilat t"
                " WHERE t.IDNO = e.IDNO AND t.CARINO = e.CARINO AND t.TURU = e.TURADI)"),
             qint64(0));
    // Rows are in date order, as the running balance needs.
    QCOMPARE(of("SELECT COUNT(*) FROM ekstre a JOIN ekstre b ON b.CARINO = a.CARINO"
                " AND b.SIRANO > a.SIRANO AND b.TARIH < a.TARIH WHERE a.CARINO = %1"),
             qint64(0));
    // The cast truncates toward zero, so the balance must be at least 1 in size to pass.
    QVERIFY(of("SELECT CAST(TLBAKIYE AS INTEGER) FROM cari_bakiye WHERE CARINO = %1") != 0);
}

void TestDemoData::amountsAddUp()
{
    // Lines as lineAmounts computes them; heads as the sums of their lines.
    Statement lines = m_db->prepare(
        "SELECT MIKTAR, BIRIMFIYAT, INDIRIMORANI1, KDV, TUTAR, INDIRIMTUTAR, NETBIRIMFIYAT,"
        " NETTUTAR, VERGITUTARI, KDVLITUTAR FROM siparis_satir"
        " UNION ALL SELECT MIKTAR, BIRIMFIYAT, INDIRIMORANI1, KDV, TUTAR, INDIRIMTUTAR,"
        " NETBIRIMFIYAT, NETTUTAR, VERGITUTARI, KDVLITUTAR FROM sepet");
    int checked = 0;
    while (lines.step()) {
        // Recomputes each order and basket line from quantity, unit price, first discount rate and
        // VAT rate. QCOMPARE on doubles compares fuzzily, so stored values must match to that
        // precision.
        const LineAmounts a =
            lineAmounts(lines.real(0), lines.real(1), lines.real(2), lines.real(3));
        QCOMPARE(lines.real(4), a.gross);
        QCOMPARE(lines.real(5), a.discount);
        QCOMPARE(lines.real(6), a.netUnitPrice);
        QCOMPARE(lines.real(7), a.net);
        QCOMPARE(lines.real(8), a.vat);
        QCOMPARE(lines.real(9), a.total);
        ++checked;
    }
    // More than 100 lines were checked, so the loop cannot pass by finding no rows.
    QVERIFY(checked > 100);
    // Remaining plus delivered never exceeds the ordered quantity, and remaining is never
    // negative.
    QCOMPARE(count(*m_db, "SELECT COUNT(*) FROM siparis_satir WHERE KALAN + TESLIMEDILEN > MIKTAR"
                          " OR KALAN < 0"),
             qint64(0));
    // 0.005 is half of a two-decimal step. An invoice's base must equal the sum of its lines' net,
    // and its total must equal base plus VAT.
    QCOMPARE(count(*m_db, "SELECT COUNT(*) FROM fatura f WHERE ABS(f.MATRAH - (SELECT"
                          " SUM(NETTUTAR) FROM fatura_satir l WHERE l.IDNO = f.IDNO)) > 0.005"
                          " OR ABS(f.KDVDAHIL - f.MATRAH - f.KDVTUTAR) > 0.005"),
             qint64(0));
    // An order's TUTAR is the sum of its lines' TUTAR.
    QCOMPARE(count(*m_db, "SELECT COUNT(*) FROM siparis o WHERE ABS(o.TUTAR - (SELECT SUM(TUTAR)"
                          " FROM siparis_satir l WHERE l.IDNO = o.IDNO)) > 0.005"),
             qint64(0));
    // One VAT figure: an order's and an invoice's VAT is the sum of their lines' own VAT (each
    // at its own rate), and the grand total net plus that.
    QCOMPARE(count(*m_db, "SELECT COUNT(*) FROM siparis o WHERE ABS(o.VERGI - (SELECT"
                          " SUM(VERGITUTARI) FROM siparis_satir l WHERE l.IDNO = o.IDNO)) > 0.005"
                          " OR ABS(o.KDVDAHIL - o.NETTUTAR - o.VERGI) > 0.005"),
             qint64(0));
    QCOMPARE(count(*m_db, "SELECT COUNT(*) FROM fatura f WHERE ABS(f.KDVTUTAR - (SELECT"
                          " SUM(VERGI) FROM fatura_satir l WHERE l.IDNO = f.IDNO)) > 0.005"),
             qint64(0));
    // More than one VAT rate among order lines, so the per-line VAT sums above mix rates.
    QVERIFY(count(*m_db, "SELECT COUNT(DISTINCT KDV) FROM siparis_satir") > 1);
    // Order numbers follow time.
    QCOMPARE(count(*m_db, "SELECT COUNT(*) FROM siparis a JOIN siparis b ON b.IDNO > a.IDNO"
                          " AND b.TARIH < a.TARIH"),
             qint64(0));
    // No order is dated after this timestamp.
    QCOMPARE(count(*m_db, "SELECT COUNT(*) FROM siparis WHERE TARIH > '2022-11-30T23:59:59'"),
             qint64(0));
}

void TestDemoData::stockLooksLikeAPartsCatalogue()
{
    // All six statuses 0 to 5 occur among the stock items.
    QCOMPARE(count(*m_db, "SELECT COUNT(DISTINCT DURUM) FROM stok WHERE DURUM BETWEEN 0 AND 5"),
             qint64(6));
    QCOMPARE(count(*m_db, "SELECT COUNT(DISTINCT KDV) FROM stok"), qint64(3));
    QCOMPARE(count(*m_db, "SELECT COUNT(DISTINCT KUR) FROM stok"), qint64(3));
    QVERIFY(count(*m_db, "SELECT COUNT(*) FROM stok WHERE KAMPANYALI = 1"
                         " AND KAMPANYAFIYATI > 0 AND KAMPANYAFIYATI < LISTEFIYATI") > 0);
    QVERIFY(count(*m_db, "SELECT COUNT(*) FROM stok WHERE YENI = 1") > 0);
    // Barcodes and FINISHKOD are unique across all 600 items.
    QCOMPARE(count(*m_db, "SELECT COUNT(DISTINCT BARKOD) FROM stok"), qint64(600));
    QCOMPARE(count(*m_db, "SELECT COUNT(DISTINCT FINISHKOD) FROM stok"), qint64(600));
    // Every item has an OEMNO, and OEM1 repeats it.
    QCOMPARE(count(*m_db, "SELECT COUNT(*) FROM stok WHERE OEMNO = '' OR OEM1 <> OEMNO"),
             qint64(0));

    Statement st = m_db->prepare("SELECT BARKOD, ADI, ARAMA, OEM2 FROM stok ORDER BY STOKNO");
    int turkish = 0;
    while (st.step()) {
        const QString bar = st.qstring(0);
        QCOMPARE(bar.size(), 13);
        // EAN-13 check digit: the first twelve digits are weighted 1,3,1,3… For a weighted sum of
        // 87 the last digit must be (10 - 7) % 10 = 3; for 90 it must be 0.
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += bar[i].digitValue() * (i % 2 ? 3 : 1);
        QCOMPARE(bar[12].digitValue(), (10 - sum % 10) % 10);
        const QString adi = st.qstring(1);
        // Counts names with Turkish capitals. More than 300 of 600 are required.
        if (adi.contains(QRegularExpression(QStringLiteral("[ÇĞİÖŞÜ]"))))
            ++turkish;
        // ARAMA holds the folded name, the barcode and OEM2 when present. The stok_ara count below
        // relies on folding turning İ into I, since it looks for FILTRESI where names hold
        // FİLTRESİ.
        QVERIFY(st.qstring(2).contains(searchFold(adi)));
        QVERIFY(st.qstring(2).contains(bar));
        if (!st.qstring(3).isEmpty())
            QVERIFY(st.qstring(2).contains(st.qstring(3)));
    }
    QVERIFY(turkish > 300);
    // The search index holds every item.
    QCOMPARE(count(*m_db, "SELECT COUNT(*) FROM stok_ara WHERE ARAMA LIKE '%FILTRESI%'"),
             count(*m_db, "SELECT COUNT(*) FROM stok WHERE ADI LIKE '%FİLTRESİ%'"));
    // The full-text "integrity-check" command, written as an insert into the column named after
    // the table, makes SQLite check the index against its content and report an error if they
    // disagree.
    m_db->exec("INSERT INTO stok_ara(stok_ara) VALUES ('integrity-check')");
}

void TestDemoData::picturesDecode()
{
    // Every item picture is a 320×240 JPEG. Six of them match small().pictures.
    Statement st = m_db->prepare("SELECT RESIM FROM stok_resim");
    int n = 0;
    while (st.step()) {
        const auto b = st.blob(0);
        const QImage image = decode(QByteArray(b.data(), qsizetype(b.size())), "jpeg");
        QCOMPARE(image.size(), QSize(320, 240));
        ++n;
    }
    QCOMPARE(n, 6);
    // Startup-screen images are 600×400 JPEGs.
    Statement ads = m_db->prepare("SELECT RESIM FROM acilis_ekran ORDER BY SIRA");
    while (ads.step()) {
        const auto b = ads.blob(0);
        QCOMPARE(decode(QByteArray(b.data(), qsizetype(b.size())), "jpeg").size(), QSize(600, 400));
    }
    // The banner is an animated GIF of eight 405×70 frames. Each frame is read in turn, and a
    // failure reports the reader's error.
    Statement banner = m_db->prepare("SELECT RESIM FROM banner");
    QVERIFY(banner.step());
    const auto b = banner.blob(0);
    QBuffer buffer;
    buffer.setData(QByteArray(b.data(), qsizetype(b.size())));
    QImageReader reader(&buffer, "gif");
    QVERIFY(reader.supportsAnimation());
    QCOMPARE(reader.imageCount(), 8);
    QCOMPARE(reader.size(), QSize(405, 70));
    for (int i = 0; i < 8; ++i)
        QVERIFY2(!reader.read().isNull(), qPrintable(reader.errorString()));
}

void TestDemoData::gifEncoderRoundTrip_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("kind");
    // Kind 0 is a single colour, kind 1 is stripes 7 pixels wide that shift by one per frame, and
    // kind 2 is random noise.
    QTest::newRow("one colour") << QSize(40, 30) << 0;
    QTest::newRow("stripes") << QSize(405, 70) << 1;
    // Noise fills the code table many times over, so the encoder must start new tables.
    QTest::newRow("noise") << QSize(257, 211) << 2;
    // A one-pixel image, an edge case for the encoder.
    QTest::newRow("one pixel") << QSize(1, 1) << 2;
}

void TestDemoData::gifEncoderRoundTrip()
{
    QFETCH(QSize, size);
    QFETCH(int, kind);
    // A fixed seed makes the noise the same on every run.
    DemoRandom rng(7);
    QList<QImage> frames;
    for (int f = 0; f < 2; ++f) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                // Levels run 0 to 5, so channels step by 51 up to 255. Green is tied to red and
                // blue varies on its own, which gives at most 6 × 6 = 36 colours and fits one GIF
                // palette. That is why an exact match is expected. For stripes, x = 14 in frame 1
                // gives level (2 + 1) % 6 = 3.
                const int level = kind == 0 ? 3 : kind == 1 ? (x / 7 + f) % 6 : rng.range(0, 5);
                image.setPixel(x, y, qRgb(level * 51, (5 - level) * 51, rng.range(0, 5) * 51));
            }
        frames << image;
    }
    const QByteArray gif = encodeGif(frames, 10);
    QBuffer buffer;
    buffer.setData(gif);
    QImageReader reader(&buffer, "gif");
    QCOMPARE(reader.imageCount(), 2);
    for (const QImage &expected : frames) {
        // GIF frames decode as indexed images, so they are converted before pixel comparison.
        const QImage got = reader.read().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!got.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(got.size(), size);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (got.pixel(x, y) != expected.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
    }
}

void TestDemoData::documentsAreRealFiles()
{
    // Published as files in the documents folder, their sizes recorded.
    Statement st = m_db->prepare("SELECT ADI, DOSYAYOL, DEPOADI, BOYUT FROM belge ORDER BY SIRA");
    QSet<QString> extensions;
    while (st.step()) {
        const QString name = st.qstring(0);
        // The stored path ends with the document's name.
        QVERIFY(st.qstring(1).endsWith(name));
        // The file sits under DEPOADI in the documents folder, and its byte size must equal BOYUT.
        QFile file(documentsFolder(*m_db) + u'/' + st.qstring(2));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(qint64(bytes.size()), st.int64(3));
        const QString ext = name.section(u'.', -1);
        extensions << ext;
        if (ext == QLatin1String("pdf")) {
            QVERIFY(bytes.startsWith("%PDF-1.4\n"));
            QVERIFY(bytes.endsWith("%%EOF\n"));
            // Every object is where the cross-reference table says.
            const qsizetype startxref = bytes.lastIndexOf("startxref\n");
            // "startxref\n" is 10 bytes, and the line after it holds the byte offset of the
            // cross-reference table.
            const qsizetype xref = bytes.mid(startxref + 10).split('\n').first().toLongLong();
            QVERIFY(bytes.mid(xref).startsWith("xref\n0 "));
            const QList<QByteArray> xrefLines = bytes.mid(xref).split('\n');
            // The second xref line reads "0 N", where N counts objects including the free object
            // 0.
            const int objects = xrefLines[1].split(' ')[1].toInt();
            QVERIFY(objects >= 7);
            for (int i = 1; i < objects; ++i) {
                const qsizetype offset = xrefLines[2 + i].left(10).toLongLong();
                QVERIFY(bytes.mid(offset).startsWith(QByteArray::number(i) + " 0 obj\n"));
            }
        } else if (ext == QLatin1String("png")) {
            QCOMPARE(decode(bytes, "png").size(), QSize(256, 256));
        } else {
            // CSV and text documents are decoded as UTF-8 and must contain the Turkish İ.
            QVERIFY(QString::fromUtf8(bytes).contains(QStringLiteral("İ")));
        }
    }
    // Exactly these four kinds of document occur.
    QCOMPARE(extensions, (QSet<QString>{"pdf", "csv", "png", "txt"}));
}

void TestDemoData::contentAndSettings()
{
    // Exactly one startup-screen entry for campaigns and one for new items.
    QCOMPARE(count(*m_db, "SELECT COUNT(*) FROM acilis_ekran WHERE ARAMA = '#KAMPANYA#'"),
             qint64(1));
    QCOMPARE(count(*m_db, "SELECT COUNT(*) FROM acilis_ekran WHERE ARAMA = '#YENİ#'"), qint64(1));
    QVERIFY(!readSetting(*m_db, kSettingNewsLine).value_or(QString()).trimmed().isEmpty());
    QCOMPARE(releaseNumber(*m_db), 19);
    // Rates sorted by currency code: EUR comes first, and only the second row's value is checked.
    Statement rates = m_db->prepare("SELECT KUR, DEGER FROM doviz_kuru ORDER BY KUR");
    QVERIFY(rates.step());
    QCOMPARE(rates.qstring(0), QStringLiteral("EUR"));
    QCOMPARE(rates.real(1), 19.90);
    QVERIFY(rates.step());
    QCOMPARE(rates.real(1), 18.65);
    // Every carrier type offers carriers, some with a warning.
    QCOMPARE(count(*m_db, "SELECT COUNT(*) FROM kargo_tur t WHERE NOT EXISTS"
                          " (SELECT 1 FROM kargo k WHERE k.KARGOTURID = t.KARGOTURID)"),
             qint64(0));
    // At least one carrier carries a warning.
    QVERIFY(count(*m_db, "SELECT COUNT(*) FROM kargo WHERE UYARI <> ''") > 0);
    QVERIFY(count(*m_db, "SELECT COUNT(*) FROM teslim") >= 2);
}

// Runs last, after every other check on m_db. A second load must throw DemoDataError and leave the
// stock unchanged. The user count stays at the seven demo users.
void TestDemoData::refusesASecondLoad()
{
    const QByteArray before = digest(*m_db, QStringLiteral("stok"));
    QVERIFY_THROWS_EXCEPTION(DemoDataError, loadDemoData(*m_db, small()));
    QCOMPARE(digest(*m_db, QStringLiteral("stok")), before);
    QCOMPARE(count(*m_db, "SELECT COUNT(*) FROM kullanicilar"), qint64(7));
}

// Runs the tests with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
