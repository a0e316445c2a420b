/*
 * Loads a CSV or workbook of one ERP kind into its table, matching each row on a natural key,
 * updating rows that changed and inserting new ones; it also imports folders of pictures.
 * importFile sends pictures to importPictures, document kinds to importDocuments, and every other
 * kind to an Importer, which takes its Kind from a static table. Importer::run opens the source
 * and maps header columns to fields. Inside one transaction it then parses rows, looks them up 500
 * keys at a time, and merges, checks and derives each row, queuing the inserts and updates that
 * are flushed per batch. Rejected rows go to a .red.csv file, and any rejection rolls everything
 * back unless acceptRejects is set.
 */
#include "erp/importer.h"

#include "erp/documentimport.h"
#include "erp/importfields.h"
#include "erp/stoppoint.h"

#include "calls/serverutil.h"
#include "storage/database.h"
#include "storage/postgresstorage.h"
#include "storage/schema.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QScopeGuard>
#include <QSet>
#include <QVariant>

#include <cmath>
#include <map>
#include <vector>

namespace kervo::appserver::erp {

namespace {

// One kind of file: the table its rows go to, matched on the natural key, and what a kind
// checks and derives beyond its fields' types.
struct Kind
{
    // The command-line name that kindNamed and importKinds use.
    const char *name;
    const char *prefix; // of drop-folder files
    const char *table;
    // Column 0 of every look-up and the key that updates and deactivation target.
    const char *rowKey;     // the table's own key
    // Also a column the file must have, and its cell may not be empty in any row.
    const char *naturalKey; // the field rows are matched on
    std::vector<Field> fields;
    // Checked only for rows with no stored match: each must be given and non-empty.
    std::vector<const char *> requiredForNew; // fields a new row must bring
    std::vector<const char *> readOnly;       // columns read for derive, never written
    std::vector<const char *> derived;        // columns derive writes
    // When false, a row whose key is not stored is rejected instead of inserted.
    bool insertAllowed = true;                // false: a row must match a stored one
    // Needed for --full, which is refused at construction for kinds without it.
    bool hasActive = false;                   // an AKTIF column: --full makes rows inactive
    // A reason to reject the row (its column, its reason), or nothing.
    std::function<std::optional<std::pair<QString, QString>>(Database &, Record &)> check;
    // Sets the derived columns of the merged row.
    std::function<void(Record &, const Record &given)> derive;
};

// Short local names for the field constructors, so each entry of the kind table stays on one line.
Field text(const char *name, int length, const char *example = "")
{
    return textField(name, length, example);
}
Field number(const char *name, double min, double max, const char *example = "")
{
    return numberField(name, min, max, example);
}
Field integer(const char *name, double min, double max, const char *example = "")
{
    return integerField(name, min, max, example);
}

// Returns a rejection when the record has a non-null value in the field and sql, given that value
// as an integer, finds no row. Absent and null fields pass. For example, SATICINO 7 with no
// salesperson 7 is rejected on column SATICINO, with the value 7 in the reason.
std::optional<std::pair<QString, QString>>
refersTo(Database &db, const Record &r, const char *field, const char *sql, const char *what)
{
    if (!r.has(field) || r.values.at(field).isNull())
        return std::nullopt;
    Statement st = db.prepare(sql);
    st.bind(1, r.values.at(field).toLongLong());
    if (st.step())
        return std::nullopt;
    return std::pair{QString::fromLatin1(field),
                     QStringLiteral("bilinmeyen %1: %2")
                         .arg(QString::fromUtf8(what), r.values.at(field).toString())};
}

const std::vector<Kind> &kinds()
{
    // Built once on first use and never changed afterwards. Importer keeps a reference into this
    // vector, and the Field pointers in m_columns point into its entries.
    static const std::vector<Kind> k = [] {
        std::vector<Kind> list;
        // Stock matches on KOD, and a new item needs ADI. derive always writes ARAMA and may write
        // DURUM. AKTIF is also in the derived list, so under --full it is written even when the
        // file leaves it out.
        list.push_back(
            Kind{"stock",
                 "stok",
                 "stok",
                 "STOKNO",
                 "KOD",
                 {text("KOD", 40, "KRV.01.000001"),
                  text("BARKOD", 40, "8690000000017"),
                  text("ADI", 200, "DEBRİYAJ SETİ ŞANZIMAN"),
                  text("DIGERADI", 200, "CLUTCH KIT"),
                  text("MARKA", 60, "KERVO"),
                  text("MODEL", 60, "DOBLO 1.3"),
                  text("ANAGRUP", 60, "DEBRİYAJ"),
                  text("ALTGRUP", 60, "SET"),
                  text("OZELKOD", 40),
                  text("URETICIKODU", 40, "VAL 826.01"),
                  text("FINISHKOD", 40),
                  text("OEMNO", 40, "55.123.456"),
                  text("OEM1", 40),
                  text("OEM2", 40),
                  text("OEM3", 40),
                  text("OEM4", 40),
                  text("BIRIM", 20, "ADET"),
                  number("KDV", 0, 100, "20"),
                  Field{"KUR", Type::Currency, 0, 0, "TL"},
                  number("LISTEFIYATI", 0, 1e12, "1234,50"),
                  number("MALIYET", 0, 1e12, "800"),
                  number("INDIRIM", 0, 100, "10"),
                  integer("DURUM", 0, 5, "1"),
                  number("KALAN", -1e12, 1e12, "12"),
                  Field{"AKTIF", Type::Flag, 0, 0, "1"}},
                 {"ADI"},
                 {},
                 {"ARAMA", "DURUM", "AKTIF"},
                 true,
                 true,
                 {},
                 [](Record &r, const Record &given) {
                     // ARAMA is rebuilt from the merged row, so a stored code or name that the
                     // file does not repeat still ends up in it.
                     r.values["ARAMA"] = searchText(
                         {r.text("KOD"), r.text("BARKOD"), r.text("FINISHKOD"), r.text("OEMNO"),
                          r.text("OEM1"), r.text("OEM2"), r.text("OEM3"), r.text("OEM4"),
                          r.text("URETICIKODU"), r.text("ADI"), r.text("DIGERADI")});
                     // A quantity without a state: in stock or not; a state the ERP keeps for an
                     // item without stock (on its way, special order) stays.
                     if (given.has("KALAN") && !given.has("DURUM")) {
                         const qint64 state = r.has("DURUM") ? r.values["DURUM"].toLongLong() : 0;
                         // KALAN 5 gives DURUM 1. KALAN 0 turns a stored DURUM 1 into 0 and leaves
                         // a stored 3 as 3. A new item without DURUM starts from 0, so KALAN 0
                         // gives 0.
                         r.values["DURUM"] = r.number("KALAN") > 0 ? qint64(1)
                                             : state == 1          ? qint64(0)
                                                                   : state;
                     }
                 }});
        // Customers match on CARIKOD, and a new one needs CARIADI. SATICINO, when present, must
        // name a stored salesperson.
        list.push_back(Kind{"customers",
                            "cari",
                            "cariler",
                            "CARINO",
                            "CARIKOD",
                            {text("CARIKOD", 40, "120.01.0001"),
                             text("CARIADI", 200, "YILDIZ OTO YEDEK PARÇA LTD. ŞTİ."),
                             text("ADRES1", 200, "OSTİM SANAYİ SİTESİ 1234. SOKAK NO: 12"),
                             text("ADRES2", 200),
                             text("ILCE", 60, "YENİMAHALLE"),
                             text("IL", 60, "ANKARA"),
                             text("ULKE", 60),
                             text("TEL1", 40, "0312 123 45 67"),
                             text("TEL2", 40),
                             text("GSM", 40),
                             text("FAX1", 40),
                             text("EMAIL", 100, "siparis@yildizoto.com.tr"),
                             text("YETKILI", 100, "KEMAL YILDIZ"),
                             text("VERGIDAIRESI", 60, "OSTİM"),
                             text("VERGINO", 20, "1234567890"),
                             text("OZELKOD", 40),
                             text("ANAGRUP", 60),
                             text("ALTGRUP", 60),
                             number("INDIRIM", 0, 100, "5"),
                             number("INDIRIM2", 0, 100, "2"),
                             number("INDIRIM3", 0, 100),
                             integer("FIYATTURU", 0, 1, "0"),
                             number("KREDILIMITI", 0, 1e12, "250000"),
                             integer("VADE", 0, 3650, "60"),
                             integer("SATICINO", 1, 1e9, "1"),
                             Field{"AKTIF", Type::Flag, 0, 0, "1"}},
                            {"CARIADI"},
                            {},
                            {"ARAMA", "AKTIF"},
                            true,
                            true,
                            [](Database &db, Record &r) {
                                // The check runs on the merged record, so a stored SATICINO is
                                // checked again even when the file does not give one.
                                return refersTo(db, r, "SATICINO",
                                                "SELECT 1 FROM saticilar WHERE SATICINO = ?",
                                                "satıcı");
                            },
                            [](Record &r, const Record &) {
                                r.values["ARAMA"] =
                                    searchText({r.text("CARIKOD"), r.text("CARIADI"),
                                                r.text("ILCE"), r.text("IL"), r.text("YETKILI")});
                            }});
        // Salespeople use SATICINO as both the row key and the natural key, so the file chooses
        // the stored number.
        list.push_back(Kind{"salespeople",
                            "satici",
                            "saticilar",
                            "SATICINO",
                            "SATICINO",
                            {integer("SATICINO", 1, 1e9, "1"), text("ADI", 100, "AHMET KAYA"),
                             text("TELEFON", 40, "0532 000 00 00"),
                             text("MAIL", 100, "ahmet.kaya@kervo-otomotiv.com.tr"),
                             Field{"AKTIF", Type::Flag, 0, 0, "1"}},
                            {"ADI"},
                            {},
                            {"AKTIF"},
                            true,
                            true,
                            {},
                            {}});
        // One row per currency code, holding its latest value. There is no AKTIF column, so --full
        // is refused for rates.
        list.push_back(Kind{
            "rates",
            "kur",
            "doviz_kuru",
            "KUR",
            "KUR",
            {Field{"KUR", Type::Currency, 0, 0, "USD"}, number("DEGER", 0.000001, 1e9, "32,4512"),
             Field{"TARIH", Type::Date, 0, 0, "13.12.2026"}},
            {"DEGER"},
            {},
            {},
            true,
            false,
            [](Database &, Record &r) -> std::optional<std::pair<QString, QString>> {
                // A row for TL itself is rejected.
                if (r.text("KUR") == QLatin1String("TL"))
                    return std::pair{QStringLiteral("KUR"), QStringLiteral("TL'nin kuru olmaz")};
                return std::nullopt;
            },
            {}});
        // Order states only change orders that already exist: an unknown IDNO is rejected. DURUM
        // must be between 2 and 9.
        list.push_back(Kind{"order-states",
                            "siparis",
                            "siparis",
                            "IDNO",
                            "IDNO",
                            {integer("IDNO", 1, 1e12, "1001"), integer("DURUM", 2, 9, "6"),
                             text("ALANNOTU", 4000, "Kargoya verildi")},
                            {},
                            {},
                            {},
                            false,
                            false,
                            {},
                            {}});
        // Delivered quantities of order lines: the open balance is what is left of the line.
        list.push_back(
            Kind{"deliveries",
                 "teslimat",
                 "siparis_satir",
                 "SIRANO",
                 "SIRANO",
                 {integer("SIRANO", 1, 1e12, "5001"), number("TESLIMEDILEN", 0, 1e12, "2")},
                 {},
                 {"MIKTAR"},
                 {"KALAN"},
                 false,
                 false,
                 [](Database &, Record &r) -> std::optional<std::pair<QString, QString>> {
                     // MIKTAR is read from the stored line. A delivered quantity above it rejects
                     // the row.
                     if (r.has("MIKTAR") && r.number("TESLIMEDILEN") > r.number("MIKTAR"))
                         return std::pair{
                             QStringLiteral("TESLIMEDILEN"),
                             QStringLiteral("sipariş miktarından çok: %1").arg(r.number("MIKTAR"))};
                     return std::nullopt;
                 },
                 [](Record &r, const Record &) {
                     // MIKTAR 10 with TESLIMEDILEN 4 gives KALAN 6. The result is clamped at zero
                     // and rounded as money.
                     r.values["KALAN"] =
                         roundMoney(std::max(0.0, r.number("MIKTAR") - r.number("TESLIMEDILEN")));
                 }});
        return list;
    }();
    return k;
}

// An unknown name throws, listing every importable kind, including the document kinds and
// pictures.
const Kind &kindNamed(const QString &name)
{
    for (const Kind &k : kinds())
        if (name == QLatin1String(k.name))
            return k;
    throw ImportError("bilinmeyen tür: " + name.toStdString() +
                      " (türler: " + importKinds().join(QStringLiteral(", ")).toStdString() + ")");
}

// Holds the state of a single run over one file: the column map, the seen keys, the queued writes
// and the prepared statements. Nothing is cleared between calls of run().
class Importer
{
public:
    Importer(Database &db, const ImportOptions &o)
        : m_db(db)
        , m_o(o)
        , m_kind(kindNamed(o.kind))
    {
        // --full on a kind without AKTIF is refused before the file is opened.
        if (o.full && !m_kind.hasActive)
            throw ImportError(std::string("--full bu türde kullanılamaz: ") + m_kind.name);
    }

    ImportReport run()
    {
        if (!QFileInfo::exists(m_o.file))
            throw ImportError("dosya bulunamadı: " + m_o.file.toStdString());
        std::unique_ptr<TableSource> source;
        try {
            // Errors opening the file become ImportError, so callers catch one type for a bad
            // file.
            source = openTable(m_o.file, m_o.format, m_o.sheet);
        } catch (const FileError &e) {
            throw ImportError(e.what());
        }
        m_report.encoding = source->description();
        // A workbook's numbers are written with a decimal point whatever the locale.
        m_decimal = m_o.file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
                        ? DecimalMark::Detect
                        : m_o.format.decimal;
        std::vector<QString> header;
        // The first row is always the header. A file without one is refused before anything is
        // written.
        if (!source->next(header))
            throw ImportError("dosya boş: başlık satırı yok");
        m_header = header;
        mapColumns(header);

        const QString rejectsPath =
            m_o.rejectsFile.isEmpty() ? m_o.file + QStringLiteral(".red.csv") : m_o.rejectsFile;
        // Any old rejects file is removed first. A new one is created only at the first rejection,
        // so a clean import leaves none.
        QFile::remove(rejectsPath);
        m_rejects.setFileName(rejectsPath);

        const bool write = !m_o.dryRun;
        // A large file on SQLite: the search index is brought up to date once at the end, in
        // the same transaction, instead of row by row. On PostgreSQL the index stays (dropping
        // it would lock out the searches of the running server until the import commits).
        const bool bulk = write && std::string_view(m_kind.table) == "stok" &&
                          !isPostgresLocation(m_db.path()) &&
                          QFileInfo(m_o.file).size() > 2 * 1024 * 1024;
        const bool postgres = isPostgresLocation(m_db.path());
        const auto body = [&] {
            // The rows are looked up by their key a batch at a time while the table grows in
            // this same transaction. PostgreSQL plans the look-up from the table's statistics,
            // which know nothing of the rows added here: on a table that was empty it would scan
            // the whole table for every batch (the time of a first import grew with the square
            // of its rows). The key's index is right for every statement of an import.
            if (write && postgres)
                m_db.exec("SET LOCAL enable_seqscan = off");
            // Changed rows are queued per batch on PostgreSQL only; on SQLite each update runs at
            // once.
            m_batchUpdates = postgres;
            if (bulk)
                beginStockBulkLoad(m_db);
            prepare();
            readRows(*source, write);
            // Deactivation runs after every row is read, so m_seen holds all of the file's keys.
            if (m_o.full)
                deactivateMissing(write);
            // The search index is rebuilt before the rejection check, still inside the transaction
            // that a refusal rolls back.
            if (bulk)
                endStockBulkLoad(m_db);
            if (write)
                stopPoint("import-before-commit");
            // Refusal applies only when writing. A dry run with rejections still returns normally,
            // with refused false.
            if (write && m_report.rejected > 0 && !m_o.acceptRejects) {
                m_report.refused = true;
                throw RollBack{};
            }
        };
        // A large file is one transaction of many pages: a page cache that holds them spares
        // SQLite the spilling of pages to its log and reading them back while the rows go in
        // (the cache takes memory only as pages are used; the size goes back afterwards).
        const std::string cache(m_db.dialect().pageCacheSetting());
        const bool raiseCache = write && !cache.empty();
        // The old value is read before raising it. A negative SQLite cache size counts kibibytes,
        // so -131072 asks for 128 MiB.
        const auto cacheSize = raiseCache ? m_db.scalarInt(cache) : std::nullopt;
        if (raiseCache)
            m_db.exec(cache + " = -131072");
        // The guard restores the cache on every exit, exceptions included. It uses -2000 when the
        // old value could not be read.
        const auto restoreCache = qScopeGuard([&] {
            if (!raiseCache)
                return;
            try {
                m_db.exec(cache + " = " + std::to_string(cacheSize.value_or(-2000)));
            } catch (const DatabaseError &) {
                // the connection is gone: its cache with it
            }
        });
        // A dry run executes the body directly, without a transaction. apply and deactivateMissing
        // then count but do not write.
        try {
            if (write)
                m_db.transaction(body);
            else
                body();
            m_report.written = write;
        } catch (const RollBack &) {
            m_report.written = false;
        }
        // rejectsFile is set only when a rejection opened the file.
        if (m_rejects.isOpen()) {
            m_rejects.close();
            m_report.rejectsFile = rejectsPath;
        }
        return m_report;
    }

private:
    // Each field is looked for under its mapped name, or else its own name, with both sides passed
    // through headerKey. A field missing from the file is simply not imported, unless the mapping
    // named it, which is an error.
    void mapColumns(const std::vector<QString> &header)
    {
        const auto mapping = readMapping(m_o.mappingFile, m_kind.fields);
        QHash<QString, int> index;
        // If two header cells give the same key, the later column wins, because insert replaces
        // the earlier index.
        for (int i = 0; i < int(header.size()); ++i)
            index.insert(headerKey(header[size_t(i)]), i);
        for (const Field &field : m_kind.fields) {
            const auto mapped = mapping.find(field.name);
            const QString wanted =
                mapped != mapping.end() ? mapped->second : QString::fromLatin1(field.name);
            const auto it = index.constFind(headerKey(wanted));
            if (it != index.constEnd())
                m_columns.push_back({&field, *it});
            else if (mapped != mapping.end())
                throw ImportError(
                    QStringLiteral("eşlemedeki sütun dosyada yok: %1").arg(wanted).toStdString());
        }
        bool hasKey = false;
        for (const auto &[field, column] : m_columns)
            hasKey = hasKey || std::string_view(field->name) == m_kind.naturalKey;
        // The natural key must map to a column, whether by its own name or through the mapping.
        if (!hasKey)
            throw ImportError(std::string("anahtar sütunu yok: ") + m_kind.naturalKey +
                              " (başlık satırında ya da eşleme dosyasında)");
    }

    // Every column the engine reads of a stored row: the fields', the read-only and the derived.
    void prepare()
    {
        for (const Field &f : m_kind.fields)
            m_stored.push_back(f.name);
        for (const char *c : m_kind.readOnly)
            m_stored.push_back(c);
        // Derived columns that are also fields appear once, so m_stored holds the fields, then the
        // read-only columns, then derived columns that are not fields.
        for (const char *c : m_kind.derived)
            if (std::find(m_stored.begin(), m_stored.end(), std::string(c)) == m_stored.end())
                m_stored.push_back(c);
        // For salespeople this gives "SELECT SATICINO, SATICINO, ADI, TELEFON, MAIL, AKTIF FROM
        // saticilar WHERE SATICINO IN (". Column 0 is the row key, and m_stored[i] is column i +
        // 1.
        m_select = std::string("SELECT ") + m_kind.rowKey;
        for (const std::string &c : m_stored)
            m_select += ", " + c;
        m_select += std::string(" FROM ") + m_kind.table + " WHERE " + m_kind.naturalKey + " IN (";
    }

    // Every rejection is counted. The line written keeps the file's line number, the column, the
    // reason and the row's original cells, so the rejects file can be corrected and imported
    // again.
    void reject(qint64 line, const QString &column, const QString &reason,
                const std::vector<QString> &cells)
    {
        ++m_report.rejected;
        if (!m_rejects.isOpen()) {
            if (!m_rejects.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw ImportError("red dosyası yazılamadı: " + m_rejects.fileName().toStdString());
            QStringList head = {QStringLiteral("SATIR"), QStringLiteral("SUTUN"),
                                QStringLiteral("NEDEN")};
            for (const QString &h : m_header)
                head << csvCell(h);
            m_rejects.write("\xEF\xBB\xBF" + head.join(u';').toUtf8() + "\r\n");
        }
        QStringList out = {QString::number(line), csvCell(column), csvCell(reason)};
        for (const QString &c : cells)
            out << csvCell(c);
        m_rejects.write(out.join(u';').toUtf8() + "\r\n");
    }

    // The row's values of the file's columns; a reason to reject it otherwise.
    std::optional<std::pair<QString, QString>> parse(const std::vector<QString> &cells,
                                                     Record &given)
    {
        for (const auto &[field, column] : m_columns) {
            // The rejected column is named as the file's header cell, trimmed, which with a
            // mapping can differ from the field name.
            const QString header = m_header[size_t(column)].trimmed();
            const QString raw =
                column < int(cells.size()) ? cells[size_t(column)].trimmed() : QString();
            const auto bad = [&](const QString &why) {
                return std::optional<std::pair<QString, QString>>(std::pair{header, why});
            };
            if (raw.isEmpty() && std::string_view(field->name) == m_kind.naturalKey)
                return bad(QStringLiteral("anahtar boş"));
            // parseCell fills given, and the first failing column rejects the whole row, leaving
            // later columns unparsed.
            if (auto why = parseCell(*field, raw, m_decimal, given))
                return bad(*why);
        }
        return std::nullopt;
    }

    void readRows(TableSource &source, bool write)
    {
        std::vector<QString> cells;
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        while (source.next(cells)) {
            ++m_report.rows;
            // Progress is reported at most every 250 ms, and once more with 1.0 at the end.
            if (m_o.progress && sinceProgress.elapsed() >= 250) {
                m_o.progress(m_report.rows, source.progress());
                sinceProgress.restart();
            }
            Record given;
            if (auto why = parse(cells, given)) {
                reject(source.line(), why->first, why->second, cells);
                continue;
            }
            const QVariant key = given.values[m_kind.naturalKey];
            const QString keyText = key.toString();
            if (const auto first = m_seen.constFind(keyText); first != m_seen.constEnd()) {
                reject(source.line(), QString::fromLatin1(m_kind.naturalKey),
                       QStringLiteral("dosyada tekrar eden anahtar (ilk: satır %1)").arg(*first),
                       cells);
                continue;
            }
            // A key counts as seen from here on even if apply later rejects its row, so --full
            // does not deactivate its stored record.
            m_seen.insert(keyText, source.line());
            m_batch.push_back({source.line(), cells, std::move(given)});
            if (m_batch.size() == kBatch)
                flushBatch(write);
        }
        // The last partial batch is flushed after the loop, and an empty one returns at once.
        flushBatch(write);
        if (m_o.progress)
            m_o.progress(m_report.rows, 1.0);
    }

    // Rows are looked up and inserted a batch at a time: on PostgreSQL each statement is a round
    // trip to the server, which would otherwise cost more than all the rest.
    void flushBatch(bool write)
    {
        if (m_batch.empty())
            return;
        // Three keys give "... IN (?, ?, ?) ORDER BY <row key>". Every full batch of 500 has the
        // same text, so its statement is prepared once and reused.
        std::string sql = m_select;
        for (size_t i = 0; i < m_batch.size(); ++i)
            sql += i ? ", ?" : "?";
        sql += std::string(") ORDER BY ") + m_kind.rowKey;
        Statement &find = statement(sql);
        int index = 1;
        for (const Pending &p : m_batch)
            bindValue(find, index++, p.given.values.at(m_kind.naturalKey));
        QHash<QString, std::pair<qint64, Record>> found;
        while (find.step()) {
            // The natural key's column is its index in m_stored plus one, because column 0 is the
            // row key.
            const QString key =
                columnValue(find, 1 + int(std::find(m_stored.begin(), m_stored.end(),
                                                    std::string(m_kind.naturalKey)) -
                                          m_stored.begin()))
                    .toString();
            // Rows are ordered by the row key, so when several stored rows share a code, the one
            // with the lowest key is matched.
            if (found.contains(key))
                continue; // the first of several rows with one code
            Record stored;
            for (size_t i = 0; i < m_stored.size(); ++i)
                stored.values[m_stored[i]] = columnValue(find, int(i) + 1);
            found.emplace(key, find.int64(0), std::move(stored));
        }
        find.reset();
        for (const Pending &p : m_batch) {
            // each key of the batch is looked for once: its stored row moves into apply
            const auto it = found.find(p.given.values.at(m_kind.naturalKey).toString());
            apply(p.line, p.cells, p.given, it == found.end() ? nullptr : &it->second,
                  it == found.end() ? std::nullopt : std::optional<qint64>(it->first), write);
        }
        m_batch.clear();
        // A batch's inserts and updates are written before the next batch is read, so at most 500
        // rows are ever queued.
        flushInserts();
        flushUpdates();
        if (write && ++m_flushes == 1)
            stopPoint("import-first-batch");
    }

    void apply(qint64 line, const std::vector<QString> &cells, const Record &given, Record *found,
               std::optional<qint64> rowKey, bool write)
    {
        // The stored record is moved out of the look-up hash. Keys in a batch are unique, so no
        // other row needs it.
        Record merged = found ? std::move(*found) : Record();
        // This copy of the stored values is what changes are measured against after the merge.
        Record stored = merged;
        // Given values overwrite stored ones, and columns the file does not have keep their stored
        // values for check and derive.
        for (const auto &[name, value] : given.values)
            merged.values[name] = value;
        if (!rowKey) {
            if (!m_kind.insertAllowed) {
                reject(line, QString::fromLatin1(m_kind.naturalKey),
                       QStringLiteral("kayıt bulunamadı: %1")
                           .arg(given.values.at(m_kind.naturalKey).toString()),
                       cells);
                return;
            }
            for (const char *required : m_kind.requiredForNew)
                if (!given.has(required) || given.text(required).isEmpty()) {
                    reject(line, QString::fromLatin1(required),
                           QStringLiteral("yeni kayıt için gerekli"), cells);
                    return;
                }
        }
        // check sees the merged row, so stored values take part in the check, for example SATICINO
        // or MIKTAR.
        if (m_kind.check)
            if (auto why = m_kind.check(m_db, merged)) {
                reject(line, why->first, why->second, cells);
                return;
            }
        // A record the full file holds is active unless the file says otherwise.
        if (m_o.full && m_kind.hasActive && !given.has("AKTIF"))
            merged.values["AKTIF"] = qint64(1);
        if (m_kind.derive)
            m_kind.derive(merged, given);

        // What is written: the file's fields and the derived columns.
        std::vector<std::string> columns;
        // The columns written are the file's own plus the derived columns that derive produced and
        // the file did not give. Read-only and other stored columns are never written.
        for (const auto &[name, value] : given.values)
            columns.push_back(name);
        for (const char *c : m_kind.derived)
            if (merged.has(c) && !given.has(c))
                columns.push_back(c);
        if (m_o.full && m_kind.hasActive && !given.has("AKTIF") &&
            std::find(columns.begin(), columns.end(), "AKTIF") == columns.end())
            columns.push_back("AKTIF");

        if (rowKey) {
            std::vector<std::string> changed;
            // Only columns whose merged value differs from the stored one are written. If none
            // differs, the row counts as unchanged and no statement runs.
            for (const std::string &c : columns)
                if (!sameValue(stored.values[c], merged.values[c]))
                    changed.push_back(c);
            if (changed.empty()) {
                ++m_report.unchanged;
                return;
            }
            ++m_report.changed;
            if (!write)
                return;
            std::vector<QVariant> values;
            bool typed = true; // every value knows its SQL type (none is NULL)
            for (const std::string &c : changed) {
                values.push_back(merged.values[c]);
                typed = typed && !values.back().isNull();
            }
            // A NULL value carries no SQL type for the VALUES list, so a row with one takes its
            // own UPDATE instead.
            if (m_batchUpdates && typed) {
                // Queued rows are grouped by their exact list of changed columns, so each group
                // shares one statement shape.
                auto &queued = m_updates[changed];
                queued.emplace_back(*rowKey, std::move(values));
                return;
            }
            std::string sql = std::string("UPDATE ") + m_kind.table + " SET ";
            for (size_t i = 0; i < changed.size(); ++i)
                sql += (i ? ", " : "") + changed[i] + " = ?";
            sql += std::string(" WHERE ") + m_kind.rowKey + " = ?";
            Statement &st = statement(sql);
            int i = 1;
            for (const QVariant &v : values)
                bindValue(st, i++, v);
            st.bind(i, std::int64_t(*rowKey));
            st.run();
        } else {
            // New rows are counted in dry runs as well, so a dry run reports the same numbers it
            // would write.
            ++m_report.added;
            if (!write)
                return;
            std::vector<QVariant> values;
            for (const std::string &c : columns)
                values.push_back(merged.values[c]);
            // The queue holds one column list at a time. A row with other columns flushes the
            // queue first, and insert order is kept.
            if (!m_inserts.empty() && m_inserts.front().first != columns)
                flushInserts();
            m_inserts.emplace_back(std::move(columns), std::move(values));
        }
    }

    // The queued new rows (all of one set of columns) in statements of many rows.
    void flushInserts()
    {
        if (m_inserts.empty())
            return;
        const std::vector<std::string> &columns = m_inserts.front().first;
        std::string head = std::string("INSERT INTO ") + m_kind.table + " (";
        std::string marks = "(";
        for (size_t i = 0; i < columns.size(); ++i) {
            head += (i ? ", " : "") + columns[i];
            marks += i ? ", ?" : "?";
        }
        head += ") VALUES ";
        marks += ")";
        // Rows go in chunks of kBatch. For example, 1200 queued rows give statements of 500, 500
        // and 200 rows, each with one placeholder group per row.
        for (size_t from = 0; from < m_inserts.size(); from += kBatch) {
            const size_t n = std::min(kBatch, m_inserts.size() - from);
            std::string sql = head;
            for (size_t r = 0; r < n; ++r)
                sql += (r ? ", " : "") + marks;
            Statement &st = statement(sql);
            int i = 1;
            for (size_t r = from; r < from + n; ++r)
                for (const QVariant &v : m_inserts[r].second)
                    bindValue(st, i++, v);
            st.run();
        }
        m_inserts.clear();
    }

    // The queued changes of a batch, one statement for the rows that change the same columns:
    // UPDATE ... FROM (VALUES (key, values ...), ...) on PostgreSQL, where each statement is a
    // round trip to the server.
    void flushUpdates()
    {
        for (const auto &[columns, rows] : m_updates) {
            for (size_t from = 0; from < rows.size(); from += kBatch) {
                const size_t n = std::min(kBatch, rows.size() - from);
                std::string sql = std::string("UPDATE ") + m_kind.table + " AS t SET ";
                // With DURUM and KALAN changed on stok, this builds "UPDATE stok AS t SET DURUM =
                // v.DURUM, KALAN = v.KALAN FROM (VALUES (CAST(? AS BIGINT), CAST(? AS BIGINT),
                // CAST(? AS DOUBLE PRECISION)), (?, ?, ?)) AS v(k, DURUM, KALAN) WHERE t.STOKNO =
                // v.k".
                for (size_t i = 0; i < columns.size(); ++i)
                    sql += (i ? ", " : "") + columns[i] + " = v." + columns[i];
                sql += " FROM (VALUES ";
                for (size_t r = 0; r < n; ++r) {
                    sql += r ? ", (" : "(";
                    // the first row names the types: the values' own, not the columns'
                    sql += r ? "?" : "CAST(? AS BIGINT)";
                    // The casts follow the value types of the chunk's first row. Later rows only
                    // add plain placeholders in the same order.
                    for (const QVariant &v : rows[from].second) {
                        if (r)
                            sql += ", ?";
                        else
                            sql += v.typeId() == QMetaType::Double ? ", CAST(? AS DOUBLE PRECISION)"
                                   : v.typeId() == QMetaType::QString ? ", CAST(? AS TEXT)"
                                                                      : ", CAST(? AS BIGINT)";
                    }
                    sql += ")";
                }
                sql += ") AS v(k";
                for (const std::string &c : columns)
                    sql += ", " + c;
                sql += std::string(") WHERE t.") + m_kind.rowKey + " = v.k";
                Statement &st = statement(sql);
                int i = 1;
                for (size_t r = from; r < from + n; ++r) {
                    // Each row binds its key first and then its values, matching the order of v(k,
                    // columns...).
                    st.bind(i++, std::int64_t(rows[r].first));
                    for (const QVariant &v : rows[r].second)
                        bindValue(st, i++, v);
                }
                st.run();
            }
        }
        m_updates.clear();
    }

    // Statements are kept by their text: most rows of a file write the same columns.
    Statement &statement(const std::string &sql)
    {
        auto it = m_statements.find(sql);
        if (it == m_statements.end())
            it = m_statements.emplace(sql, m_db.prepare(sql)).first;
        // The statement is reset before it is handed out, so callers can bind from 1. std::map
        // keeps the reference valid while other statements are added.
        it->second.reset();
        return it->second;
    }

    void deactivateMissing(bool write)
    {
        // Every active row whose natural key text the file did not contain is set inactive. If the
        // file lists 2 of 3 active codes, the third gets AKTIF 0. A row rejected at parsing never
        // reached m_seen, so its stored record is among these.
        std::vector<qint64> missing;
        Statement st =
            m_db.prepare(std::string("SELECT ") + m_kind.rowKey + ", " + m_kind.naturalKey +
                         " FROM " + m_kind.table + " WHERE AKTIF = 1");
        while (st.step()) {
            // Column 1 is the natural key, compared as text just as the keys of the file were
            // stored.
            const QString key = columnValue(st, 1).toString();
            if (!m_seen.contains(key))
                missing.push_back(st.int64(0));
        }
        // The count is reported in dry runs too, where nothing is updated.
        m_report.deactivated = qint64(missing.size());
        if (!write)
            return;
        Statement off = m_db.prepare(std::string("UPDATE ") + m_kind.table +
                                     " SET AKTIF = 0 WHERE " + m_kind.rowKey + " = ?");
        for (qint64 key : missing) {
            off.reset();
            off.bind(1, std::int64_t(key));
            off.run();
        }
    }

    Database &m_db;
    // Kept by reference, so the options must outlive the importer and its run().
    const ImportOptions &m_o;
    const Kind &m_kind;
    ImportReport m_report;
    std::vector<QString> m_header;
    // Each Field pointer points into m_kind.fields and stays valid because the kind table never
    // changes.
    std::vector<std::pair<const Field *, int>> m_columns; // field, its column in the file
    std::vector<std::string> m_stored;
    // Bounds both the keys per look-up and the rows per INSERT or UPDATE statement.
    static constexpr size_t kBatch = 500;
    struct Pending
    {
        qint64 line;
        std::vector<QString> cells;
        Record given;
    };
    std::string m_select; // the stored rows of a batch of keys: "... IN (" and the keys
    std::vector<Pending> m_batch;
    int m_flushes = 0;
    std::vector<std::pair<std::vector<std::string>, std::vector<QVariant>>> m_inserts;
    std::map<std::string, Statement> m_statements;
    // PostgreSQL: changed rows are written a batch at a time (flushUpdates), by changed columns.
    bool m_batchUpdates = false;
    std::map<std::vector<std::string>, std::vector<std::pair<qint64, std::vector<QVariant>>>>
        m_updates;
    // Filled while rows are read; used against duplicate keys and by deactivateMissing.
    QHash<QString, qint64> m_seen; // keys of the file, with their line
    QFile m_rejects;
    DecimalMark m_decimal = DecimalMark::Detect;
};

// A folder of pictures named by stock code or barcode ("KRV.01.000001.jpg", "8690000000017.png"):
// each becomes its item's picture, kept as JPEG; one transaction for the folder.
ImportReport importPictures(Database &db, const ImportOptions &o)
{
    const QDir dir(o.file);
    if (!QFileInfo(o.file).isDir())
        throw ImportError("klasör bulunamadı: " + o.file.toStdString());
    ImportReport report;
    report.encoding = QStringLiteral("resim klasörü");
    // cleanPath drops a trailing slash, so "pics/" gives "pics.red.csv" beside the folder rather
    // than inside it.
    const QString rejectsPath = o.rejectsFile.isEmpty()
                                    ? QDir::cleanPath(o.file) + QStringLiteral(".red.csv")
                                    : o.rejectsFile;
    QFile::remove(rejectsPath);
    QFile rejects(rejectsPath);
    const auto reject = [&](const QString &name, const QString &reason) {
        ++report.rejected;
        if (!rejects.isOpen()) {
            if (!rejects.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw ImportError("red dosyası yazılamadı: " + rejectsPath.toStdString());
            rejects.write("\xEF\xBB\xBFSATIR;SUTUN;NEDEN;DOSYA\r\n");
        }
        rejects.write(
            QStringLiteral("0;DOSYA;%1;%2\r\n").arg(csvCell(reason), csvCell(name)).toUtf8());
    };
    // Only these extensions are read, in the two cases listed, and files are taken in name order.
    const QStringList names =
        dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                       QStringLiteral("*.gif"), QStringLiteral("*.bmp"), QStringLiteral("*.JPG"),
                       QStringLiteral("*.JPEG"), QStringLiteral("*.PNG")},
                      QDir::Files, QDir::Name);
    const bool write = !o.dryRun;
    const auto body = [&] {
        // Ordered by STOKNO, so when several items share a code or barcode, the lowest STOKNO gets
        // the picture.
        Statement byCode = db.prepare("SELECT STOKNO FROM stok WHERE KOD = ? ORDER BY STOKNO");
        Statement byBarcode =
            db.prepare("SELECT STOKNO FROM stok WHERE BARKOD = ? ORDER BY STOKNO");
        Statement current = db.prepare("SELECT RESIM FROM stok_resim WHERE STOKNO = ?");
        Statement store = db.prepare("INSERT INTO stok_resim (STOKNO, RESIM) VALUES (?, ?)"
                                     " ON CONFLICT (STOKNO) DO UPDATE SET RESIM = excluded.RESIM");
        QSet<qint64> seen;
        for (const QString &name : names) {
            ++report.rows;
            // completeBaseName drops only the last extension: "KRV.01.000001.jpg" gives
            // "KRV.01.000001".
            const QString key = QFileInfo(name).completeBaseName().trimmed();
            std::optional<qint64> stokno;
            // The stock code is tried first and the barcode only when no code matches.
            for (Statement *find : {&byCode, &byBarcode}) {
                find->reset();
                find->bind(1, key);
                if (find->step())
                    stokno = find->int64(0);
                find->reset();
                if (stokno)
                    break;
            }
            if (!stokno) {
                reject(name, QStringLiteral("bilinmeyen stok kodu ya da barkod: %1").arg(key));
                continue;
            }
            // A second file for the same item is rejected. For example, a file named by code and
            // one named by barcode: the later one in name order loses.
            if (seen.contains(*stokno)) {
                reject(name, QStringLiteral("stokun bu klasörde bir resmi daha var"));
                continue;
            }
            seen.insert(*stokno);
            QFile f(dir.filePath(name));
            // Files that cannot be opened or exceed 20 MiB are rejected before they are read.
            if (!f.open(QIODevice::ReadOnly) || f.size() > 20 * 1024 * 1024) {
                reject(name, QStringLiteral("okunamadı ya da 20 MB'tan büyük"));
                continue;
            }
            QByteArray bytes = f.readAll();
            // Bytes already in JPEG form are stored unchanged once they decode. Any other format
            // is decoded, converted to RGB32 and saved as JPEG at quality 85.
            if (!bytes.startsWith("\xFF\xD8\xFF")) {
                const QImage image = QImage::fromData(bytes);
                if (image.isNull()) {
                    reject(name, QStringLiteral("resim değil"));
                    continue;
                }
                bytes.clear();
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 85);
            } else if (QImage::fromData(bytes).isNull()) {
                reject(name, QStringLiteral("resim değil"));
                continue;
            }
            current.reset();
            current.bind(1, std::int64_t(*stokno));
            // The stored picture is compared byte for byte with the new bytes. An identical one
            // counts as unchanged and is not written.
            const bool had = current.step();
            const bool same =
                had && current.blob(0) == std::string_view(bytes.constData(), size_t(bytes.size()));
            current.reset();
            if (same) {
                ++report.unchanged;
                continue;
            }
            ++(had ? report.changed : report.added);
            if (write) {
                store.reset();
                store.bind(1, std::int64_t(*stokno));
                store.bindBlob(2, std::string_view(bytes.constData(), size_t(bytes.size())));
                store.run();
            }
        }
        // As for tables, a single rejected picture rolls back the whole folder unless
        // acceptRejects is set.
        if (write && report.rejected > 0 && !o.acceptRejects) {
            report.refused = true;
            throw RollBack{};
        }
    };
    try {
        if (write)
            db.transaction(body);
        else
            body();
        report.written = write;
    } catch (const RollBack &) {
        report.written = false;
    }
    if (rejects.isOpen()) {
        rejects.close();
        report.rejectsFile = rejectsPath;
    }
    return report;
}

} // namespace

// Deactivated and removed counts are added only when they are non-zero.
QString ImportReport::summary() const
{
    QString s = QStringLiteral("%1 satır: %2 yeni, %3 değişen, %4 değişmeyen, %5 reddedilen")
                    .arg(rows)
                    .arg(added)
                    .arg(changed)
                    .arg(unchanged)
                    .arg(rejected);
    if (deactivated)
        s += QStringLiteral(", %1 pasif yapılan").arg(deactivated);
    if (removed)
        s += QStringLiteral(", %1 silinen bağ").arg(removed);
    return s;
}

QStringList importKinds()
{
    QStringList names;
    for (const Kind &k : kinds())
        names << QString::fromLatin1(k.name);
    // Lists the table kinds first, then the document kinds, then pictures.
    return names << documentKinds() << QStringLiteral("pictures");
}

QString kindOfPrefix(const QString &prefix)
{
    // Table kinds are tried before the document kinds' prefixes.
    for (const Kind &k : kinds())
        if (prefix == QLatin1String(k.prefix))
            return QString::fromLatin1(k.name);
    return documentKindOfPrefix(prefix);
}

QByteArray importTemplate(const QString &kindName)
{
    // Pictures have no template, so asking for one throws with a description of the expected
    // folder.
    if (kindName == QLatin1String("pictures"))
        throw ImportError("resimler bir klasörden okunur: stok kodu ya da barkodla adlandırılmış "
                          "JPEG, PNG, GIF ya da BMP dosyaları (--file KLASÖR)");
    if (isDocumentKind(kindName))
        return documentTemplate(kindName);
    const Kind &kind = kindNamed(kindName);
    // The template is a header of the field names and one row of their examples. A field without
    // an example leaves its cell empty.
    QStringList header, example;
    for (const Field &f : kind.fields) {
        header << QString::fromLatin1(f.name);
        example << csvCell(QString::fromUtf8(f.example));
    }
    return "\xEF\xBB\xBF" + header.join(u';').toUtf8() + "\r\n" + example.join(u';').toUtf8() +
           "\r\n";
}

// Pictures, document kinds and table kinds each go to their own importer. --full is refused for
// pictures, and for table kinds without AKTIF by Importer itself.
ImportReport importFile(Database &db, const ImportOptions &options)
{
    if (options.kind == QLatin1String("pictures")) {
        if (options.full)
            throw ImportError("--full bu türde kullanılamaz: pictures");
        return importPictures(db, options);
    }
    if (isDocumentKind(options.kind))
        return importDocuments(db, options);
    Importer importer(db, options);
    return importer.run();
}

} // namespace kervo::appserver::erp
