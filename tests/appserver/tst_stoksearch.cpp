// The stock search's answers against a plain reading of the stock: the rows whose folded search
// text holds every word, for texts with Turkish letters, punctuation and short words, whether
// answered from the index, by a scan or from the kept answers; and the kept answers following
// every write to the stock, from this connection or another (as the ERP's import process).
#include "calls/heavycalls.h"
#include "calls/serverutil.h"
#include "methods/area_catalogue.h"
#include "methods/stocksearchcache.h"
#include "platform/rpc/connection.h"
#include "platform/rpc/resulttable.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"
#include "wire/tablewriter.h"

#include <QCoreApplication>
#include <QtTest>

#include <memory>

using namespace kervo;
using namespace kervo::appserver;

namespace {

// Items whose names and codes fold in the ways a search must meet.
struct Item
{
    const char *kod;
    const char *adi;
    const char *oem;
};
const Item kItems[] = {
    {"TST-İĞNE-1", "İĞNELİ RULMAN ŞAFT ÖN", "İ-100"},
    {"TST-ığne-2", "ığneli rulman şaft ön", "ı.200"},
    {"TST-ÇÖZ-3", "Çözücü sprey Ğ Ü Ö Ç", "ÇÖ/300"},
    {"TST-ÎÂÛ-4", "Îşık Âyna Ûst", "(400)"},
    {"TST-100%", "Yüzde %100 \"tırnaklı\" _alt_çizgi\\ters", "50%_"},
    {"TST-O'RING", "O'RING Ø12,5 x 2", "12,5"},
    {"TST-USD", "DOLAR FİYATLI KEÇE", ""},
};

QString foldedText(const Item &i)
{
    return searchText(
        {QString::fromUtf8(i.kod), QString::fromUtf8(i.oem), QString::fromUtf8(i.adi)});
}

std::string answer(Database &db, const QString &text, CustomerDiscount discount = 12.5,
                   bool atCost = false, bool withCost = true, int *rows = nullptr)
{
    wire::TableWriter out;
    const int n = writeStockSearch(out, db, text, discount, atCost, withCost);
    if (rows)
        *rows = n;
    return out.finish();
}

// The stock numbers in an answer, in order.
QList<qint64> numbersOf(std::string json)
{
    LocalTable t;
    decodeResultTable(json, t);
    const int column = t.fieldIndex(QStringLiteral("STOK_STOKNO"));
    QList<qint64> out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << t.asInt(r, column);
    return out;
}

// The answer made from the stock, nothing kept.
std::string fresh(Database &db, const QString &text, CustomerDiscount discount = 12.5,
                  bool atCost = false, bool withCost = true)
{
    StockSearchCache::instance().clear();
    return answer(db, text, discount, atCost, withCost);
}

} // namespace

class TestStokSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsPlainReading_data();
    void sameAsPlainReading();
    void followsStockWrites_data();
    void followsStockWrites();
    void priceGroupsKeptApart();
    void rolledBackWriteNotKept();
    void throughTheEndpoint();

private:
    // The active items whose ARAMA holds every word of the text, by a plain reading of the table.
    QList<qint64> plainReading(const QString &text);
    std::unique_ptr<TestServer> m_server;
};

void TestStokSearch::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
    Database &db = m_server->database();
    Statement st = db.prepare("INSERT INTO stok (KOD, ADI, OEM1, ARAMA, LISTEFIYATI, KUR)"
                              " VALUES (?, ?, ?, ?, 100, 'TL')");
    for (const Item &i : kItems) {
        st.reset();
        st.bind(1, std::string_view(i.kod))
            .bind(2, std::string_view(i.adi))
            .bind(3, std::string_view(i.oem))
            .bind(4, foldedText(i));
        st.run();
    }
    db.exec("UPDATE stok SET KUR = 'USD' WHERE KOD = 'TST-USD'");
    // One inactive item that every search for it must leave out.
    db.exec("INSERT INTO stok (KOD, ADI, ARAMA, AKTIF) VALUES ('TST-PASIF', 'PASİF ÜRÜN',"
            " 'TST-PASIF | PASIF URUN', 0)");
}

QList<qint64> TestStokSearch::plainReading(const QString &text)
{
    QList<qint64> out;
    if (!stockSearchTextAccepted(text))
        return out;
    const QStringList words = searchWords(text);
    if (words.isEmpty())
        return out;
    Statement st = m_server->database().prepare(
        "SELECT STOKNO, ARAMA FROM stok WHERE AKTIF = 1 ORDER BY STOKNO");
    while (st.step()) {
        const QString arama = st.qstring(1);
        bool all = true;
        for (const QString &w : words)
            all = all && arama.contains(w);
        if (all)
            out << st.int64(0);
    }
    return out;
}

void TestStokSearch::sameAsPlainReading_data()
{
    QTest::addColumn<QString>("text");
    // Turkish capitals and small letters either way (İ/i, I/ı, Ş, Ğ, Ü, Ö, Ç, and the circumflexed
    // vowels), one-letter words, punctuation that LIKE or FTS5 treat specially, two words and a
    // word twice, blanks only, a word of every item and words that match most of the catalogue.
    for (const char *text :
         {"iğne",   "İĞNE",   "IGNE",  "ığne",  "ıĞnE",      "şaft",    "SAFT",
          "çözücü", "COZUCU", "ğ",     "Ü Ö Ç", "î",         "âyna",    "%",
          "100%",   "50%_",   "_",     "\"",    "'",         "o'ring",  "12,5",
          "ø",      "\\",     "(400)", "ı.200", "rulman ön", "rul rul", "ön rulman iğne",
          "   ",    "pasif",  "tst",   "tst-",  "-",         "a",       "e",
          "r",      "zzzqx",  "keçe",  "KECE",  "usd"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

void TestStokSearch::sameAsPlainReading()
{
    QFETCH(QString, text);
    Database &db = m_server->database();
    const std::string made = fresh(db, text);
    QCOMPARE(numbersOf(made), plainReading(text));
    // Answered again from what was kept: the same bytes.
    int rows = -1;
    QCOMPARE(answer(db, text, 12.5, false, true, &rows), made);
    QCOMPARE(rows, int(numbersOf(made).size()));
}

void TestStokSearch::followsStockWrites_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("bulk");
    QTest::newRow("price")
        << "iğne"
        << "UPDATE stok SET LISTEFIYATI = LISTEFIYATI + 1 WHERE KOD = 'TST-İĞNE-1'" << false;
    QTest::newRow("new item")
        << "iğne"
        << "INSERT INTO stok (KOD, ADI, ARAMA) VALUES ('TST-YENI', 'İĞNE', 'TST-YENI | IGNE')"
        << false;
    QTest::newRow("item off") << "çözücü"
                              << "UPDATE stok SET AKTIF = 0 WHERE KOD = 'TST-ÇÖZ-3'" << false;
    QTest::newRow("item deleted") << "o'ring"
                                  << "DELETE FROM stok WHERE KOD = 'TST-O''RING'" << false;
    QTest::newRow("bulk load") << "iğne"
                               << "UPDATE stok SET KAMPANYALI = 1, KAMPANYAFIYATI = 7"
                                  " WHERE KOD = 'TST-ığne-2'"
                               << true;
    QTest::newRow("exchange rate")
        << "keçe"
        << "UPDATE doviz_kuru SET DEGER = DEGER + 1 WHERE KUR = 'USD'" << false;
}

void TestStokSearch::followsStockWrites()
{
    QFETCH(QString, text);
    QFETCH(QString, write);
    QFETCH(bool, bulk);
    Database &db = m_server->database();
    const std::string before = fresh(db, text);
    QCOMPARE(answer(db, text), before); // kept
    // Another connection writes, as an import or the console would.
    Database other(m_server->databasePath().toStdString());
    other.transaction([&] {
        if (bulk)
            beginStockBulkLoad(other);
        other.exec(write.toStdString());
        if (bulk)
            endStockBulkLoad(other);
    });
    const std::string after = answer(db, text);
    QVERIFY(after != before);
    QCOMPARE(after, fresh(db, text));
}

void TestStokSearch::priceGroupsKeptApart()
{
    Database &db = m_server->database();
    const QString text = QStringLiteral("rulman");
    struct Group
    {
        CustomerDiscount discount;
        bool atCost;
        bool withCost;
    };
    // Customers who differ only in an extra discount see other prices too.
    const Group groups[] = {{0, false, false},        {12.5, false, true},
                            {{12.5, 5}, false, true}, {{12.5, 5, 3}, false, true},
                            {30, false, false},       {0, true, true}};
    std::vector<std::string> made;
    for (const Group &g : groups)
        made.push_back(fresh(db, text, g.discount, g.atCost, g.withCost));
    StockSearchCache::instance().clear();
    // Every group asked twice, in turns: each gets its own answer.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(groups); ++i)
            QCOMPARE(answer(db, text, groups[i].discount, groups[i].atCost, groups[i].withCost),
                     made[i]);
    for (size_t i = 1; i < made.size(); ++i)
        QVERIFY(made[i] != made[i - 1]);
}

void TestStokSearch::rolledBackWriteNotKept()
{
    // A search inside a write transaction sees its changes and a version that counts them; the
    // transaction undone, another writer reaches the same version with other changes.
    Database &db = m_server->database();
    const QString text = QStringLiteral("şaft");
    answer(db, text);
    try {
        db.transaction([&] {
            db.exec("UPDATE stok SET LISTEFIYATI = 111 WHERE KOD = 'TST-İĞNE-1'");
            answer(db, text);
            throw std::runtime_error("geri al");
        });
    } catch (const std::runtime_error &) {
    }
    Database other(m_server->databasePath().toStdString());
    other.exec("UPDATE stok SET LISTEFIYATI = 222 WHERE KOD = 'TST-İĞNE-1'");
    const std::string after = answer(db, text);
    QCOMPARE(after, fresh(db, text));
    QVERIFY(after.find("222") != std::string::npos);
    QVERIFY(after.find("111") == std::string::npos);
}

void TestStokSearch::throughTheEndpoint()
{
    std::unique_ptr<Connection> c = m_server->connection();
    c->open();
    std::unique_ptr<TSonucBilgisi> bilgi = TestServer::signIn(*c, QStringLiteral("BAYI"));
    TServerMethods1Client client(*c);
    const auto price = [&] {
        auto copy = std::make_unique<TSonucBilgisi>();
        copy->Kopyala(*bilgi);
        LocalTable *t = client.StokAraKervo(QStringLiteral("TST-ÎÂÛ"), std::move(copy));
        return t->rowCount() == 1 ? t->asDouble(0, t->fieldIndex(QStringLiteral("FIYAT"))) : -1;
    };
    const double before = price();
    QCOMPARE(price(), before);
    QVERIFY(StockSearchCache::instance().entries() > 0);
    Database other(m_server->databasePath().toStdString());
    other.exec("UPDATE stok SET LISTEFIYATI = LISTEFIYATI + 50 WHERE KOD = 'TST-ÎÂÛ-4'");
    QCOMPARE(price(), before + 50);
}

QTEST_GUILESS_MAIN(TestStokSearch)
#include "tst_stoksearch.moc"
