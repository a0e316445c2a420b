/*
 * Runs Qt test slots against a storage schema built in a fresh SQLite file for each test: creating
 * the schema twice, settings and the release number, the stock search index that follows inserts,
 * updates, deletes and bulk loads, foreign keys, keys that inserts generate, turning clear-text
 * passwords into hashes, and nested transactions. init opens a new numbered database before each
 * slot and cleanup closes it, so no slot sees another's rows. Three helpers support the slots: one
 * snapshots the schema objects, one runs the catalogue's substring search, and one inserts a stock
 * row with its search text.
 */
#include "calls/serverutil.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "storage/secrets.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kervo::appserver;

class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void createTwiceChangesNothing();
    void settingsAndRelease();
    void stockSearchIndexFollowsTheStock();
    void bulkLoadRebuildsTheIndex();
    void foreignKeysHold();
    void insertAnswersTheGeneratedKey();
    void clearPasswordsBecomeHashes();
    void nestedTransactions();

private:
    QStringList objects();
    QList<qint64> search(const QString &text);
    void addStock(int no, const QString &adi);

    // Lives as long as the test object, so every slot's database file sits in it and all are
    // removed together at the end.
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    // Counter that gives each slot its own file name (s1.sqlite, s2.sqlite, ...), so a slot always
    // starts from an empty database although the directory is shared.
    int m_run = 0;
};

void TestSchema::init()
{
    // The increment comes first, so the first slot opens s1.sqlite.
    m_db = std::make_unique<Database>(
        m_dir.filePath(QStringLiteral("s%1.sqlite").arg(++m_run)).toStdString());
}

void TestSchema::cleanup()
{
    // Closes the connection before the next init opens another file; the old file stays in the
    // directory but its name is never used again.
    m_db.reset();
}

QStringList TestSchema::objects()
{
    QStringList names;
    // One string per schema object with its type, name and SQL, sorted, so two snapshots are equal
    // only when the same objects exist with the same SQL; COALESCE covers objects SQLite stores
    // with no SQL, such as automatic indexes.
    Statement st = m_db->prepare("SELECT type || ' ' || name || ' ' || COALESCE(sql, '')"
                                 " FROM sqlite_master ORDER BY type, name");
    while (st.step())
        names << st.qstring(0);
    return names;
}

QList<qint64> TestSchema::search(const QString &text)
{
    // A substring search the way the catalogue runs it: the folded text against the index.
    Statement st = m_db->prepare("SELECT rowid FROM stok_ara WHERE ARAMA LIKE ? ORDER BY rowid");
    // Percent signs on both sides make LIKE a substring match, and the query text is folded the
    // same way the ARAMA column was built, so "keçe" is looked up as "KECE".
    st.bind(1, QStringLiteral("%") + searchFold(text) + QStringLiteral("%"));
    QList<qint64> hits;
    while (st.step())
        hits << st.int64(0);
    return hits;
}

void TestSchema::addStock(int no, const QString &adi)
{
    Statement st = m_db->prepare("INSERT INTO stok (STOKNO, KOD, ADI, ARAMA) VALUES (?, ?, ?, ?)");
    const QString kod = QStringLiteral("KRV.%1").arg(no);
    // ARAMA gets the folded code and name joined as searchText builds them, for example "KRV.1 |
    // FREN BALATASI" for stock 1.
    st.bind(1, no).bind(2, kod).bind(3, adi).bind(4, searchText({kod, adi}));
    st.run();
}

void TestSchema::createTwiceChangesNothing()
{
    // A new file has no schema yet.
    QVERIFY(!hasSchema(*m_db));
    createSchema(*m_db);
    QVERIFY(hasSchema(*m_db));
    const QStringList first = objects();
    // More than 40 objects in all; each of the 25 tables below must appear exactly once, and the
    // trailing space in the filter keeps "table stok " from also matching "table stok_resim ".
    QVERIFY(first.size() > 40);
    for (const char *table :
         {"ayarlar",      "saticilar",  "cariler",       "kullanicilar", "bilgisayarlar",
          "stok",         "stok_resim", "orjinal_fiyat", "teslim",       "kargo_tur",
          "kargo",        "sepet",      "siparis_durum", "siparis",      "siparis_satir",
          "ekstre",       "fatura",     "fatura_satir",  "tahsilat",     "tahsilat_satir",
          "acilis_ekran", "belge",      "banner",        "doviz_kuru",   "giden_mail"})
        QVERIFY2(first.filter(QStringLiteral("table %1 ").arg(QLatin1String(table))).size() == 1,
                 table);
    // A stock row and a setting are written before the second run so the run can be shown to keep
    // them.
    addStock(1, QStringLiteral("FREN BALATASI"));
    writeSetting(*m_db, kSettingNewsLine, QStringLiteral("Haber"));

    // The second run must leave the objects, the rows and the setting as they were, and must not
    // seed siparis_durum a second time (it still has 8 rows).
    createSchema(*m_db);
    QCOMPARE(objects(), first);
    QCOMPARE(qint64(m_db->scalarInt("SELECT COUNT(*) FROM stok").value_or(-1)), qint64(1));
    QCOMPARE(readSetting(*m_db, kSettingNewsLine).value_or(QString()), QStringLiteral("Haber"));
    QCOMPARE(qint64(m_db->scalarInt("SELECT COUNT(*) FROM siparis_durum").value_or(-1)), qint64(8));
}

void TestSchema::settingsAndRelease()
{
    createSchema(*m_db);
    // A new schema reports release 19, and the stored schema version is the number kSchemaVersion
    // holds.
    QCOMPARE(releaseNumber(*m_db), 19);
    QCOMPARE(readSetting(*m_db, kSettingSchemaVersion).value_or(QString()),
             QString::number(kSchemaVersion));
    // A key that was never written reads as an empty optional, not as an empty string.
    QVERIFY(!readSetting(*m_db, "yok"));
    writeSetting(*m_db, kSettingRelease, QStringLiteral("20"));
    QCOMPARE(releaseNumber(*m_db), 20);
    createSchema(*m_db); // keeps the value set
    QCOMPARE(releaseNumber(*m_db), 20);
    // A value that is not a number makes releaseNumber fall back to 19.
    writeSetting(*m_db, kSettingRelease, QStringLiteral("yirmi"));
    QCOMPARE(releaseNumber(*m_db), 19);
}

void TestSchema::stockSearchIndexFollowsTheStock()
{
    createSchema(*m_db);
    addStock(1, QStringLiteral("ŞAFT KEÇESİ ARKA"));
    addStock(2, QStringLiteral("DEBRİYAJ SETİ"));
    addStock(3, QStringLiteral("FREN BALATASI ÖN"));
    // Folding makes the marked and the plain spelling find the same row; "KRV." is in every code,
    // so all three rows match.
    QCOMPARE(search(QStringLiteral("keçe")), QList<qint64>{1});
    QCOMPARE(search(QStringLiteral("KECE")), QList<qint64>{1});
    QCOMPARE(search(QStringLiteral("debriyaj")), QList<qint64>{2});
    QCOMPARE(search(QStringLiteral("KRV.")), (QList<qint64>{1, 2, 3}));
    // Each row is indexed on its own, so text that spans two rows matches none.
    QCOMPARE(search(QStringLiteral("ARKA DEBRİYAJ")), QList<qint64>{}); // across two rows

    // The update rewrites ARAMA, and the index drops the old text: "debriyaj" no longer matches
    // and "ARKA" now finds rows 1 and 2.
    Statement upd = m_db->prepare("UPDATE stok SET ADI = ?, ARAMA = ? WHERE STOKNO = 2");
    upd.bind(1, QStringLiteral("AMORTİSÖR ARKA SOL"))
        .bind(2, searchText({QStringLiteral("KRV.2"), QStringLiteral("AMORTİSÖR ARKA SOL")}));
    upd.run();
    QCOMPARE(search(QStringLiteral("debriyaj")), QList<qint64>{});
    QCOMPARE(search(QStringLiteral("amortisör")), QList<qint64>{2});
    QCOMPARE(search(QStringLiteral("ARKA")), (QList<qint64>{1, 2}));

    // After the delete only row 2 still holds "ARKA".
    m_db->exec("DELETE FROM stok WHERE STOKNO = 1");
    QCOMPARE(search(QStringLiteral("ARKA")), QList<qint64>{2});
    // The full-text table's integrity-check command compares the index with the content; the
    // statement fails if the two differ.
    m_db->exec("INSERT INTO stok_ara(stok_ara) VALUES ('integrity-check')");
}

void TestSchema::bulkLoadRebuildsTheIndex()
{
    createSchema(*m_db);
    addStock(1, QStringLiteral("YAĞ FİLTRESİ"));
    // Inside one transaction the load turns the index triggers off, writes rows 2 to 50, then
    // rebuilds the index and brings the triggers back.
    m_db->transaction([&] {
        beginStockBulkLoad(*m_db);
        for (int i = 2; i <= 50; ++i)
            addStock(i, i % 2 ? QStringLiteral("HAVA FİLTRESİ") : QStringLiteral("POLEN FİLTRESİ"));
        endStockBulkLoad(*m_db);
    });
    // 49 loaded rows plus row 1 all hold FİLTRESİ, so there are 50 matches; the even numbers 2 to
    // 50 are the 25 POLEN rows, and the odd numbers 3 to 49 are the 24 HAVA rows.
    QCOMPARE(search(QStringLiteral("filtre")).size(), 50);
    QCOMPARE(search(QStringLiteral("POLEN")).size(), 25);
    // The triggers are back: a row written afterwards is found at once.
    addStock(51, QStringLiteral("POLEN FİLTRESİ"));
    QCOMPARE(search(QStringLiteral("POLEN")).size(), 26);
    m_db->exec("INSERT INTO stok_ara(stok_ara) VALUES ('integrity-check')");

    // A load that fails leaves the triggers as they were.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->transaction([&] {
        // Row 51 already exists, so the insert throws; the rollback also undoes the trigger change
        // made by beginStockBulkLoad, so row 52 is indexed at once: 26 + 1 = 27.
        beginStockBulkLoad(*m_db);
        addStock(51, QStringLiteral("AYNI NUMARA")); // primary key taken
    }));
    addStock(52, QStringLiteral("POLEN FİLTRESİ"));
    QCOMPARE(search(QStringLiteral("POLEN")).size(), 27);
}

void TestSchema::foreignKeysHold()
{
    createSchema(*m_db);
    // A computer row naming user 99, which does not exist, is refused, so foreign keys are
    // enforced on this connection.
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError,
        m_db->exec("INSERT INTO bilgisayarlar (BILGISAYARID, KULLANICINO) VALUES ('X', 99)"));
    m_db->exec("INSERT INTO kullanicilar (SIRANO, ADI, SIFREOZETI) VALUES (1, 'BAYI', 'x')");
    m_db->exec("INSERT INTO bilgisayarlar (BILGISAYARID, KULLANICINO) VALUES ('X', 1)");
    // Deleting the user also removes the computer row that refers to it.
    m_db->exec("DELETE FROM kullanicilar WHERE SIRANO = 1");
    QCOMPARE(qint64(m_db->scalarInt("SELECT COUNT(*) FROM bilgisayarlar").value_or(-1)), qint64(0));
}

// Keys the database numbers come back from the INSERT; a basket line's number is never handed
// out again, not even after the newest line is deleted.
void TestSchema::insertAnswersTheGeneratedKey()
{
    createSchema(*m_db);
    // prepareInsert is given the key column, and runInsert returns the key the database generated
    // for the new row.
    const auto mail = [&](const char *kind) {
        Statement st = m_db->prepareInsert(
            "INSERT INTO giden_mail (TARIH, TUR) VALUES ('2026-03-15T08:30:00', ?)", "SIRANO");
        st.bind(1, kind);
        return st.runInsert();
    };
    const qint64 first = mail("istek");
    const qint64 second = mail("mesaj");
    QVERIFY(first > 0);
    QVERIFY(second > first);
    Statement kind = m_db->prepare("SELECT TUR FROM giden_mail WHERE SIRANO = ?");
    kind.bind(1, second);
    QVERIFY(kind.step());
    QCOMPARE(kind.qstring(0), QStringLiteral("mesaj"));

    // The basket line refers to customer 1 and stock 1, so both rows are written first.
    m_db->exec("INSERT INTO cariler (CARINO, CARIKOD, CARIADI) VALUES (1, '120.01', 'CARİ')");
    addStock(1, QStringLiteral("YAĞ FİLTRESİ"));
    const auto line = [&] {
        return m_db
            ->prepareInsert("INSERT INTO sepet (CARINO, STOKNO, MIKTAR, BIRIMFIYAT, TARIH)"
                            " VALUES (1, 1, 1, 10, '2026-03-15T08:30:00')",
                            "SIRANO")
            .runInsert();
    };
    const qint64 basketLine = line();
    m_db->exec("DELETE FROM sepet");
    QVERIFY(line() > basketLine);
}

// A database of schema 1 kept passwords as typed, in users and in account requests: the next
// start of the server keeps only their hashes.
void TestSchema::clearPasswordsBecomeHashes()
{
    // Builds by hand the older shape of the two tables, with a clear-text SIFRE column and no
    // SIFREOZETI, so that createSchema has data to migrate.
    m_db->exec("CREATE TABLE kullanicilar (SIRANO INTEGER PRIMARY KEY, ADI VARCHAR(60) NOT NULL"
               " UNIQUE, SIFRE VARCHAR(60) NOT NULL, AKTIF INTEGER NOT NULL DEFAULT 1,"
               " MUSTERITIPI INTEGER NOT NULL DEFAULT 0, KULLANICIMAIL VARCHAR(100) NOT NULL"
               " DEFAULT '', CARINO INTEGER, SATICINO INTEGER)");
    m_db->exec("CREATE TABLE giden_mail (SIRANO INTEGER PRIMARY KEY, TARIH VARCHAR(19) NOT NULL,"
               " TUR VARCHAR(20) NOT NULL, KULLANICIADI VARCHAR(60) NOT NULL DEFAULT '',"
               " SIFRE VARCHAR(60) NOT NULL DEFAULT '')");
    m_db->exec("INSERT INTO kullanicilar (SIRANO, ADI, SIFRE) VALUES (1, 'BAYI', '1234'),"
               " (2, 'ŞAHİN', 'Gizli ş')");
    m_db->exec("INSERT INTO giden_mail (SIRANO, TARIH, TUR, KULLANICIADI, SIFRE) VALUES"
               " (1, '2022-11-30T10:00:00', 'istek', 'YENI', 'parola'),"
               " (2, '2022-11-30T10:05:00', 'mesaj', '', '')");
    createSchema(*m_db);
    // Returns "(yok)" when no row exists, so a missing row cannot pass as the empty value expected
    // for mail 2.
    const auto hashOf = [&](const char *sql) {
        Statement st = m_db->prepare(sql);
        return st.step() ? st.qstring(0) : QStringLiteral("(yok)");
    };
    const QString bayi = hashOf("SELECT SIFREOZETI FROM kullanicilar WHERE SIRANO = 1");
    const QString sahin = hashOf("SELECT SIFREOZETI FROM kullanicilar WHERE SIRANO = 2");
    const QString istek = hashOf("SELECT SIFREOZETI FROM giden_mail WHERE SIRANO = 1");
    QVERIFY2(bayi.startsWith(QStringLiteral("$argon2id$")), qPrintable(bayi));
    QVERIFY(verifyPassword(bayi, QStringLiteral("1234")));
    QVERIFY(verifyPassword(sahin, QStringLiteral("Gizli ş")));
    QVERIFY(!verifyPassword(sahin, QStringLiteral("1234")));
    QVERIFY(verifyPassword(istek, QStringLiteral("parola")));
    // An empty clear password becomes an empty SIFREOZETI, not a hash of the empty string.
    QCOMPARE(hashOf("SELECT SIFREOZETI FROM giden_mail WHERE SIRANO = 2"), QString());
    for (const char *table : {"kullanicilar", "giden_mail"}) {
        Statement clear = m_db->prepare("SELECT 1 FROM pragma_table_info(?) WHERE name = 'SIFRE'");
        clear.bind(1, table);
        QVERIFY2(!clear.step(), table);
    }
    // The migration also records the current schema version.
    QCOMPARE(readSetting(*m_db, kSettingSchemaVersion),
             std::optional<QString>(QString::number(kSchemaVersion)));
    // Again: nothing left to change.
    createSchema(*m_db);
    // The same hash string as before shows that the second run left the migrated row alone.
    QCOMPARE(hashOf("SELECT SIFREOZETI FROM kullanicilar WHERE SIRANO = 1"), bayi);
}

// A transaction inside another is a part of it: what the inner one changed is undone when it
// fails, kept when it succeeds, and stored only with the outer one.
void TestSchema::nestedTransactions()
{
    createSchema(*m_db);
    // Gives -1 if the count query returns no row.
    const auto stock = [&] { return m_db->scalarInt("SELECT COUNT(*) FROM stok").value_or(-1); };
    m_db->transaction([&] {
        addStock(1, QStringLiteral("DIS"));
        QVERIFY(m_db->inTransaction());
        // The inner failure undoes row 2, the exception comes out of transaction as the same type,
        // and the outer transaction carries on.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_db->transaction([&] {
            addStock(2, QStringLiteral("IC GERI ALINIR"));
            throw std::runtime_error("iç");
        }));
        m_db->transaction([&] { addStock(3, QStringLiteral("IC KALIR")); });
        // Rows 1 and 3 are visible inside the still-open outer transaction, so the count is 2.
        QCOMPARE(stock(), std::int64_t(2));
    });
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(stock(), std::int64_t(2));
    // The outer one failing undoes the inner one that succeeded.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_db->transaction([&] {
        // Row 4 is written by an inner transaction that succeeded, yet the outer throw removes it.
        m_db->transaction([&] { addStock(4, QStringLiteral("DIS GERI ALINIR")); });
        throw std::runtime_error("dış");
    }));
    QCOMPARE(stock(), std::int64_t(2));
    // And the connection serves a write of its own afterwards.
    addStock(5, QStringLiteral("SONRA"));
    QCOMPARE(stock(), std::int64_t(3));
}

// Runs the slots without a GUI application, calling init before and cleanup after each one.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
