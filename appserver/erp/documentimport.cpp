/*
 * Imports one kind of ERP record (invoices, collections, statement movements or stock
 * cross-references) from a table file into the database, and writes the template file for each
 * kind. A static table of kinds gives each its columns, the columns a file must have and the key
 * columns a row needs. importDocuments picks the kind and hands the work to DocumentImporter::run.
 * run reads the header, then passes every row to the path for its shape, inside one database
 * transaction unless the run is a dry run. Invoice and collection rows are gathered into whole
 * documents that are checked and then stored or rejected together. Statement and cross-reference
 * rows are handled one at a time, and the counts and the rejects file are returned in the
 * ImportReport.
 */
#include "erp/documentimport.h"

#include "erp/importfields.h"
#include "erp/stoppoint.h"

#include "calls/serverutil.h"
#include "storage/database.h"
#include "storage/oenumber.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <set>

namespace kervo::appserver::erp {

namespace {

// readRows chooses its path by this: Invoice and Collection rows are gathered into documents,
// while Statement and CrossReference rows are imported one by one.
enum class Shape { Invoice, Collection, Statement, CrossReference };

// name is matched against the requested kind, and prefix by documentKindOfPrefix. fields drive
// both the parsing of the columns and the template's header and example row, in the order listed.
struct DocumentKind
{
    const char *name;
    const char *prefix;
    Shape shape;
    std::vector<Field> fields;
    std::vector<const char *> requiredColumns; // the file must have them
    std::vector<const char *> keys;            // a row with one of them empty is rejected
};

// Builds a Date field whose example text appears only in the template's example row.
Field dateField(const char *name, const char *example = "")
{
    return {name, Type::Date, 0, 0, example};
}
Field currencyField(const char *name, const char *example = "")
{
    return {name, Type::Currency, 0, 0, example};
}

// The money columns' range is ±kMoney, so an amount of 1e12 or more in size falls outside it
// (debit and credit run from 0 up).
constexpr double kMoney = 1e12;

// Built once, on the first call, as a function-local static, so the pointers that
// documentKindNamed returns stay valid for the rest of the program. The order of the entries is
// the order documentKinds lists them in.
const std::vector<DocumentKind> &documentKindTable()
{
    static const std::vector<DocumentKind> list = {
        {"invoices",
         "fatura",
         Shape::Invoice,
         {textField("EVRAKNO", 40, "KRV2026000123"),
          textField("HAREKETTIPI", 60, "Satış Faturası"),
          textField("CARIKOD", 40, "120.01.0001"),
          dateField("TARIH", "13.12.2026"),
          textField("SAAT", 8, "10:30"),
          integerField("SATICINO", 1, 1e9, "1"),
          integerField("VADE", 0, 3650, "60"),
          textField("IRSALIYEEVRAKNO", 40, "IRS070123"),
          dateField("IRSALIYETARIHI", "13.12.2026"),
          textField("IRSALIYETIPI", 60, "Satış İrsaliyesi"),
          integerField("SIPARISIDNO", 0, 1e12),
          integerField("SUBENO", 0, 1e9, "1"),
          textField("BELGENO", 40),
          currencyField("KUR", "TL"),
          numberField("KURTL", 0.000001, 1e9, "1"),
          numberField("TOPLAM", -kMoney, kMoney, "2469"),
          numberField("TOPLAMINDIRIM", -kMoney, kMoney, "246,9"),
          numberField("MATRAH", -kMoney, kMoney, "2222,1"),
          numberField("KDVTUTAR", -kMoney, kMoney, "444,42"),
          numberField("KDVDAHIL", -kMoney, kMoney, "2666,52"),
          integerField("SATIRNO", 1, 1e9, "1"),
          textField("STOKKOD", 40, "KRV.01.000001"),
          numberField("MIKTAR", -1e9, 1e9, "2"),
          numberField("BIRIMFIYATI", -kMoney, kMoney, "1234,5"),
          numberField("INDIRIM1", 0, 100, "10"),
          numberField("INDIRIM2", 0, 100),
          numberField("INDIRIM3", 0, 100),
          numberField("TUTAR", -kMoney, kMoney, "2469"),
          numberField("SATIRINDIRIM", -kMoney, kMoney, "246,9"),
          numberField("NETTUTAR", -kMoney, kMoney, "2222,1"),
          numberField("KDV", 0, 100, "20"),
          numberField("VERGI", -kMoney, kMoney, "444,42"),
          currencyField("SATIRKUR", "TL"),
          numberField("SATIRKURTL", 0.000001, 1e9, "1"),
          textField("SATIRACIKLAMASI", 4000)},
         {"EVRAKNO", "STOKKOD", "MIKTAR", "BIRIMFIYATI"},
         {"EVRAKNO", "STOKKOD"}},
        {"collections",
         "tahsilat",
         Shape::Collection,
         {textField("EVRAKNO", 40, "TAH008123"), textField("TURU", 40, "Tahsilat"),
          textField("CARIKOD", 40, "120.01.0001"), dateField("TARIH", "13.12.2026"),
          textField("SAAT", 8, "14:05"),
          textField("ACIKLAMA", 4000, "KRV2026000123 nolu fatura tahsilatı"),
          numberField("TOPLAM", -kMoney, kMoney, "2666,52"), integerField("SATIRNO", 1, 1e9, "1"),
          textField("CINS", 40, "Havale/EFT"), dateField("VADE", "13.12.2026"),
          numberField("TUTAR", -kMoney, kMoney, "2666,52"), currencyField("SATIRKUR", "TL"),
          numberField("SATIRKURTL", 0.000001, 1e9, "1"),
          numberField("DOVIZTUTAR", -kMoney, kMoney, "2666,52"), textField("SATIRACIKLAMASI", 4000),
          textField("REF", 60)},
         {"EVRAKNO", "CINS", "TUTAR"},
         {"EVRAKNO", "CINS"}},
        {"statement",
         "ekstre",
         Shape::Statement,
         {textField("CARIKOD", 40, "120.01.0001"), dateField("TARIH", "13.12.2026"),
          textField("TURADI", 60, "Satış Faturası"), textField("EVRAK", 40, "KRV2026000123"),
          numberField("BORC", 0, kMoney, "2666,52"), numberField("ALACAK", 0, kMoney, "0"),
          currencyField("KUR", "TL"), textField("ACIKLAMA", 4000, "Sipariş no: 1001"),
          dateField("VADE", "11.02.2027")},
         {"CARIKOD", "TARIH", "TURADI", "EVRAK"},
         {"CARIKOD", "TARIH", "TURADI"}},
        {"cross-references",
         "capraz",
         Shape::CrossReference,
         {textField("KOD", 40, "KRV.01.000001"), textField("OENO", 40, "1K0 698 151 A"),
          textField("MUADILKOD", 40)},
         {"KOD"},
         {"KOD"}},
    };
    return list;
}

// Linear search on the exact, case-sensitive name. An unknown name gives nullptr, which
// importDocuments and documentTemplate turn into ImportError.
const DocumentKind *documentKindNamed(const QString &name)
{
    for (const DocumentKind &s : documentKindTable())
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

// Head fields must hold the same value on every row of one document; the other fields belong to a
// single line. Any shape other than Invoice gets the collection set, and flushDocument calls this
// only for invoices and collections.
bool isHeadField(Shape shape, std::string_view name)
{
    static const std::set<std::string_view> invoice = {
        "EVRAKNO",        "HAREKETTIPI",  "CARIKOD",     "TARIH",
        "SAAT",           "SATICINO",     "VADE",        "IRSALIYEEVRAKNO",
        "IRSALIYETARIHI", "IRSALIYETIPI", "SIPARISIDNO", "SUBENO",
        "BELGENO",        "KUR",          "KURTL",       "TOPLAM",
        "TOPLAMINDIRIM",  "MATRAH",       "KDVTUTAR",    "KDVDAHIL"};
    static const std::set<std::string_view> collection = {"EVRAKNO", "TURU",     "CARIKOD", "TARIH",
                                                          "SAAT",    "ACIKLAMA", "TOPLAM"};
    return (shape == Shape::Invoice ? invoice : collection).count(name) > 0;
}

// Equal to the cent. A difference of 0.01 passes, with the 1e-9 covering binary rounding, as in
// 2469.01 - 2469.00; a difference of 0.02 fails.
bool near(double a, double b)
{
    return std::fabs(a - b) <= 0.01 + 1e-9;
}

class DocumentImporter
{
public:
    // When no rejects file is given, ".red.csv" is appended to the data file's name, so "x.csv"
    // gives "x.csv.red.csv".
    DocumentImporter(Database &db, const ImportOptions &o, const DocumentKind &kind)
        : m_db(db)
        , m_o(o)
        , m_kind(kind)
        , m_rejects(o.rejectsFile.isEmpty() ? o.file + QStringLiteral(".red.csv") : o.rejectsFile)
    {
        // --full is accepted only for cross-references. The check runs in the constructor, so the
        // file is never opened for another kind.
        if (o.full && (kind.shape == Shape::Invoice || kind.shape == Shape::Collection ||
                       kind.shape == Shape::Statement))
            throw ImportError(std::string("--full bu türde kullanılamaz: ") + kind.name +
                              " (bu kayıtların iptal ya da pasif durumu yok, kayıt da silinmez;"
                              " dosyada olmayanlar olduğu gibi kalır)");
    }

    ImportReport run()
    {
        // Checked before openTable so that a missing file gets its own message.
        if (!QFileInfo::exists(m_o.file))
            throw ImportError("dosya bulunamadı: " + m_o.file.toStdString());
        std::unique_ptr<TableSource> source;
        try {
            source = openTable(m_o.file, m_o.format, m_o.sheet);
        } catch (const FileError &e) {
            // File errors come out as ImportError, so callers have one exception type to catch.
            throw ImportError(e.what());
        }
        m_report.encoding = source->description();
        // For .xlsx files the decimal mark is always detected, whatever the format option says.
        m_decimal = m_o.file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
                        ? DecimalMark::Detect
                        : m_o.format.decimal;
        std::vector<QString> header;
        // The first row is the header. A source with no rows at all is an error, not an empty
        // import.
        if (!source->next(header))
            throw ImportError("dosya boş: başlık satırı yok");
        // m_columns maps header names to fields and has to exist before any parse, raw, has or
        // header call, all of which go through it. It is optional because it can only be built
        // once the header has been read.
        m_columns.emplace(header, m_kind.fields, m_o.mappingFile, m_kind.requiredColumns);
        m_rejects.setHeader(header);
        // KOD alone says nothing to link, so a cross-reference file also needs OENO or MUADILKOD.
        if (m_kind.shape == Shape::CrossReference && !m_columns->has("OENO") &&
            !m_columns->has("MUADILKOD"))
            throw ImportError("OENO ya da MUADILKOD sütunu gerekli");

        // In a dry run every path still counts added, changed and unchanged rows but returns
        // before it writes anything.
        m_write = !m_o.dryRun;
        // The same body runs inside the transaction when writing and runs bare in a dry run.
        const auto body = [&] {
            readRows(*source);
            // The removal has to come after every row is read, because importLink fills the keep
            // sets that decide what stays.
            if (m_o.full && m_kind.shape == Shape::CrossReference)
                removeMissingLinks();
            if (m_write)
                stopPoint("import-before-commit");
            // Any rejected row refuses a writing import unless acceptRejects is set. RollBack
            // leaves the transaction call by exception and is caught below, so written ends false.
            if (m_write && m_report.rejected > 0 && !m_o.acceptRejects) {
                m_report.refused = true;
                throw RollBack{};
            }
        };
        try {
            if (m_write)
                m_db.transaction(body);
            else
                body();
            m_report.written = m_write;
        } catch (const RollBack &) {
            m_report.written = false;
        }
        // Reached both on success and on refusal, so the rejects written so far are always closed,
        // dry runs included.
        m_report.rejectsFile = m_rejects.finish();
        return m_report;
    }

private:
    // line is the source's line number, used in messages and in the rejects file. cells keeps the
    // raw text for the rejects file, given holds the parsed values, and bad holds the first parse
    // problem, whose first member names the column and second gives the reason.
    struct Row
    {
        qint64 line;
        std::vector<QString> cells;
        Record given;
        std::optional<Rejection> bad;
    };

    // Each call counts one rejected row and writes it with its original cells.
    void reject(const Row &row, const QString &column, const QString &reason)
    {
        ++m_report.rejected;
        m_rejects.write(row.line, column, reason, row.cells);
    }

    // Prepared statements are cached by their exact SQL text, so each distinct UPDATE column list
    // built at run time gets its own entry. std::map nodes do not move, so the returned reference
    // stays valid, and each statement is reset before it is handed out.
    Statement &statement(const std::string &sql)
    {
        auto it = m_statements.find(sql);
        if (it == m_statements.end())
            it = m_statements.emplace(sql, m_db.prepare(sql)).first;
        it->second.reset();
        return it->second;
    }

    // Rows of one document must follow each other. The pending group is flushed when the document
    // key changes and once more at the end of the file.
    void readRows(TableSource &source)
    {
        std::vector<QString> cells;
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        std::vector<Row> group;
        QString groupKey;
        while (source.next(cells)) {
            ++m_report.rows;
            // Progress is reported at most every 250 ms, with the rows read so far and the
            // source's own fraction, and once at the end with 1.0.
            if (m_o.progress && sinceProgress.elapsed() >= 250) {
                m_o.progress(m_report.rows, source.progress());
                sinceProgress.restart();
            }
            Row row{source.line(), cells, {}, {}};
            // A row that fails to parse is still passed on, because a bad row of a document has to
            // reject the document's other rows as well.
            row.bad = m_columns->parse(cells, m_decimal, m_kind.keys, row.given);
            if (m_kind.shape == Shape::Statement) {
                importMovement(row);
                continue;
            }
            if (m_kind.shape == Shape::CrossReference) {
                importLink(row);
                continue;
            }
            // A document's rows follow each other; its key is read from the cells, so that a
            // row rejected for another column still belongs to its document.
            const QString key = documentKey(cells);
            // The pending group is flushed first so that a document never spans a row with no
            // number. If rows of that same document follow, they meet its key in m_seen and are
            // rejected as scattered.
            if (m_columns->raw(cells, "EVRAKNO").isEmpty()) {
                flushDocument(group);
                reject(row, m_columns->header("EVRAKNO"), QStringLiteral("anahtar boş"));
                continue;
            }
            if (!group.empty() && key != groupKey)
                flushDocument(group);
            groupKey = key;
            group.push_back(std::move(row));
        }
        flushDocument(group);
        if (m_o.progress)
            m_o.progress(m_report.rows, 1.0);
    }

    // --- invoices and collections

    QString documentKind(const std::vector<QString> &cells) const
    {
        const bool invoice = m_kind.shape == Shape::Invoice;
        // A blank kind cell falls back to the default kind, so a row with a blank HAREKETTIPI
        // groups with rows that say "Satış Faturası" explicitly.
        const QString kind = m_columns->raw(cells, invoice ? "HAREKETTIPI" : "TURU");
        if (!kind.isEmpty())
            return kind;
        return invoice ? QStringLiteral("Satış Faturası") : QStringLiteral("Tahsilat");
    }

    QString documentKey(const std::vector<QString> &cells) const
    {
        // The kind and the number are joined by the 0x1F unit separator, for example "Tahsilat",
        // 0x1F, "TAH008123". The same number under two kinds makes two separate documents.
        return documentKind(cells) + u'\x1f' + m_columns->raw(cells, "EVRAKNO");
    }

    // Rejects every row of the document: the one at fault with its reason, the others with a
    // pointer to it.
    void rejectDocument(const std::vector<Row> &rows, size_t at, const QString &column,
                        const QString &reason)
    {
        // Every row of the document counts as rejected, so one bad row in a three-row document
        // adds 3 to rejected.
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i == at)
                reject(rows[i], column, reason);
            else
                reject(rows[i], m_columns->header("EVRAKNO"),
                       QStringLiteral("belgenin başka bir satırı reddedildi (satır %1)")
                           .arg(rows[at].line));
        }
    }

    // Only codes that were found are cached, so an unknown code is looked up in the database again
    // each time. When several customers share a code, the lowest CARINO wins.
    std::optional<qint64> customer(const QString &code)
    {
        if (const auto it = m_customers.constFind(code); it != m_customers.constEnd())
            return *it;
        Statement &st = statement("SELECT CARINO FROM cariler WHERE CARIKOD = ? ORDER BY CARINO");
        st.bind(1, code);
        std::optional<qint64> carino;
        if (st.step())
            carino = st.int64(0);
        st.reset();
        if (carino)
            m_customers.insert(code, *carino);
        return carino;
    }

    struct Item
    {
        qint64 stokno;
        double kdv;
    };
    // Cached and chosen the same way as customer. kdv is the item's stored VAT rate, used when an
    // invoice line gives no KDV.
    std::optional<Item> item(const QString &code)
    {
        if (const auto it = m_items.constFind(code); it != m_items.constEnd())
            return *it;
        Statement &st = statement("SELECT STOKNO, KDV FROM stok WHERE KOD = ? ORDER BY STOKNO");
        st.bind(1, code);
        std::optional<Item> found;
        if (st.step())
            found = Item{st.int64(0), st.real(1)};
        st.reset();
        if (found)
            m_items.insert(code, *found);
        return found;
    }

    // True when the query yields at least one row for the key.
    bool exists(const char *sql, qint64 key)
    {
        Statement &st = statement(sql);
        st.bind(1, std::int64_t(key));
        const bool found = st.step();
        st.reset();
        return found;
    }

    // Checks a whole document and either hands it to storeDocument or rejects every row of it.
    // Each check that fails returns at once, so nothing from a rejected document is written.
    void flushDocument(std::vector<Row> &rows)
    {
        if (rows.empty())
            return;
        // The group is moved out and then cleared, because a moved-from vector is only guaranteed
        // to be valid, not empty, and readRows reuses it.
        const std::vector<Row> doc = std::move(rows);
        rows.clear();
        const QString key = documentKey(doc.front().cells);
        // This check comes before the rows' own errors, so a repeated document is reported as a
        // repeat and points to its first line.
        if (const auto first = m_seen.constFind(key); first != m_seen.constEnd()) {
            rejectDocument(doc, 0, m_columns->header("EVRAKNO"),
                           QStringLiteral("belgenin satırları dosyada bir arada değil ya da belge "
                                          "tekrar ediyor (ilk: satır %1)")
                               .arg(*first));
            return;
        }
        // The key is recorded before any further check, so a later group under the same key is
        // rejected even when this one fails.
        m_seen.insert(key, doc.front().line);
        // The first row that failed to parse is named as the fault.
        for (size_t i = 0; i < doc.size(); ++i)
            if (doc[i].bad) {
                rejectDocument(doc, i, doc[i].bad->first, doc[i].bad->second);
                return;
            }
        // The document's fields are the same on every row.
        const Record &head = doc.front().given;
        // A later row differs from the first when it has a head field the first lacks, lacks one
        // the first has, or holds a different value.
        for (size_t i = 1; i < doc.size(); ++i)
            for (const Field &field : m_kind.fields) {
                const std::string name = field.name;
                if (!isHeadField(m_kind.shape, name))
                    continue;
                const auto it = head.values.find(name);
                const auto other = doc[i].given.values.find(name);
                const bool inHead = it != head.values.end();
                const bool inRow = other != doc[i].given.values.end();
                if (inHead != inRow || (inHead && !sameValue(it->second, other->second))) {
                    rejectDocument(
                        doc, i, m_columns->header(name.c_str()),
                        QStringLiteral("belge alanı ilk satırdakinden farklı (satır %1: %2)")
                            .arg(doc.front().line)
                            .arg(it == head.values.end() ? QString() : it->second.toString()));
                    return;
                }
            }
        // Line numbers: given, or the row's place in the document; each once.
        std::vector<std::pair<qint64, size_t>> order;
        QHash<qint64, size_t> numbers;
        // Rows with SATIRNO 3, 1, 2 are stored in the order 1, 2, 3. A row without SATIRNO takes
        // its place in the file, so a first row given SATIRNO 2 followed by one with none clashes
        // on 2 and is rejected.
        for (size_t i = 0; i < doc.size(); ++i) {
            const qint64 no = doc[i].given.has("SATIRNO")
                                  ? doc[i].given.values.at("SATIRNO").toLongLong()
                                  : qint64(i + 1);
            if (const auto it = numbers.constFind(no); it != numbers.constEnd()) {
                rejectDocument(doc, i, m_columns->header("SATIRNO"),
                               QStringLiteral("belgede tekrar eden satır numarası (satır %1)")
                                   .arg(doc[*it].line));
                return;
            }
            numbers.insert(no, i);
            order.emplace_back(no, i);
        }
        // Sorting the pairs orders by line number; the numbers are unique, so the index never
        // decides.
        std::sort(order.begin(), order.end());

        // The stored document, matched on its kind and number.
        const bool invoice = m_kind.shape == Shape::Invoice;
        const char *table = invoice ? "fatura" : "tahsilat";
        const char *kindColumn = invoice ? "HAREKETTIPI" : "TURU";
        const QString evrakNo = head.text("EVRAKNO");
        const QString kind = documentKind(doc.front().cells);
        std::optional<qint64> idno;
        Record stored;
        {
            static const std::vector<std::string> invoiceColumns = {
                "CARINO",          "TARIH",          "SATICINO",     "VADE",
                "IRSALIYEEVRAKNO", "IRSALIYETARIHI", "IRSALIYETIPI", "SIPARISIDNO",
                "SUBENO",          "BELGENO",        "KUR",          "KURTL",
                "TOPLAM",          "TOPLAMINDIRIM",  "MATRAH",       "KDVTUTAR",
                "KDVDAHIL"};
            static const std::vector<std::string> collectionColumns = {"CARINO", "TARIH",
                                                                       "ACIKLAMA"};
            const auto &names = invoice ? invoiceColumns : collectionColumns;
            // The SELECT is built from the column list, so its text is fixed per kind and the
            // statement is cached once.
            std::string sql = "SELECT IDNO";
            for (const std::string &c : names)
                sql += ", " + c;
            sql += std::string(" FROM ") + table + " WHERE EVRAKNO = ? AND " + kindColumn +
                   " = ? ORDER BY IDNO";
            Statement &st = statement(sql);
            st.bind(1, evrakNo).bind(2, kind);
            if (st.step()) {
                idno = st.int64(0);
                for (size_t c = 0; c < names.size(); ++c)
                    stored.values[names[c]] = columnValue(st, int(c) + 1);
            }
            st.reset();
        }

        // The head as the table keeps it.
        Record columns;
        // columns holds the head in the table's own terms, both for an insert and for comparing
        // against stored.
        columns.values[kindColumn] = kind;
        columns.values["EVRAKNO"] = evrakNo;
        // The customer code is stored as CARINO. An unknown code rejects the document before
        // anything is written.
        if (head.has("CARIKOD")) {
            const auto carino = customer(head.text("CARIKOD"));
            if (!carino) {
                rejectDocument(
                    doc, 0, m_columns->header("CARIKOD"),
                    QStringLiteral("bilinmeyen cari kodu: %1").arg(head.text("CARIKOD")));
                return;
            }
            columns.values["CARINO"] = *carino;
        }
        if (head.has("TARIH")) {
            QString time = head.text("SAAT");
            if (!time.isEmpty()) {
                // "9:05" and "9:05:30" both parse; the time is then written as "09:05:00" or
                // "09:05:30". A blank SAAT becomes midnight.
                QTime t = QTime::fromString(time, QStringLiteral("H:mm"));
                if (!t.isValid())
                    t = QTime::fromString(time, QStringLiteral("H:mm:ss"));
                if (!t.isValid()) {
                    rejectDocument(doc, 0, m_columns->header("SAAT"),
                                   QStringLiteral("saat değil: %1").arg(time));
                    return;
                }
                time = t.toString(QStringLiteral("HH:mm:ss"));
            } else {
                time = QStringLiteral("00:00:00");
            }
            // The stored TARIH is the date's text, then 'T', then the time.
            columns.values["TARIH"] = head.text("TARIH") + u'T' + time;
        }
        // An existing document may leave out CARIKOD and TARIH and keep its stored values; a new
        // one cannot.
        if (!idno)
            for (const char *required : {"CARIKOD", "TARIH"})
                if (!head.has(required)) {
                    rejectDocument(doc, 0, m_columns->header(required),
                                   QStringLiteral("yeni belge için gerekli"));
                    return;
                }
        if (invoice) {
            // The salesperson and order numbers are checked against their tables so that the head
            // refers only to rows that exist.
            if (head.has("SATICINO") && !exists("SELECT 1 FROM saticilar WHERE SATICINO = ?",
                                                head.values.at("SATICINO").toLongLong())) {
                rejectDocument(doc, 0, m_columns->header("SATICINO"),
                               QStringLiteral("bilinmeyen satıcı: %1").arg(head.text("SATICINO")));
                return;
            }
            // SIPARISIDNO 0 means no order, so it is not looked up.
            if (head.number("SIPARISIDNO") > 0 &&
                !exists("SELECT 1 FROM siparis WHERE IDNO = ?",
                        head.values.at("SIPARISIDNO").toLongLong())) {
                rejectDocument(
                    doc, 0, m_columns->header("SIPARISIDNO"),
                    QStringLiteral("bilinmeyen sipariş: %1").arg(head.text("SIPARISIDNO")));
                return;
            }
            // Only fields present in the file are copied, so for an existing document the absent
            // ones are left out of the update.
            for (const char *c :
                 {"SATICINO", "VADE", "IRSALIYEEVRAKNO", "IRSALIYETARIHI", "IRSALIYETIPI",
                  "SIPARISIDNO", "SUBENO", "BELGENO", "KUR", "KURTL"})
                if (head.has(c))
                    columns.values[c] = head.values.at(c);
        } else if (head.has("ACIKLAMA")) {
            columns.values["ACIKLAMA"] = head.values.at("ACIKLAMA");
        }

        // The lines as the table keeps them, in line number order, and the totals they make.
        std::vector<Record> lines;
        OrderTotals sum;
        double collected = 0;
        // Head currency and rate are the defaults for invoice lines: "TL" and 1.0 when the head
        // gives none.
        const QString headKur = head.has("KUR") ? head.text("KUR") : QStringLiteral("TL");
        const double headKurTl = head.has("KURTL") ? head.number("KURTL") : 1.0;
        for (const auto &[no, index] : order) {
            const Record &g = doc[index].given;
            Record l;
            if (invoice) {
                const auto found = item(g.text("STOKKOD"));
                if (!found) {
                    rejectDocument(
                        doc, index, m_columns->header("STOKKOD"),
                        QStringLiteral("bilinmeyen stok kodu: %1").arg(g.text("STOKKOD")));
                    return;
                }
                // The required columns only ensure the header has these; an empty cell still has
                // to be caught here, row by row.
                for (const char *c : {"MIKTAR", "BIRIMFIYATI"})
                    if (!g.has(c)) {
                        rejectDocument(doc, index, m_columns->header(c),
                                       QStringLiteral("satır için gerekli"));
                        return;
                    }
                const double qty = g.number("MIKTAR"), price = g.number("BIRIMFIYATI");
                const double kdv = g.has("KDV") ? g.number("KDV") : found->kdv;
                // Discounts compound. INDIRIM1 10 and INDIRIM2 5 give 100 × (1 − 0.9 × 0.95) =
                // 14.5 percent, and blank ones count as 0.
                const double rate = 100.0 * (1.0 - (1.0 - g.number("INDIRIM1") / 100.0) *
                                                       (1.0 - g.number("INDIRIM2") / 100.0) *
                                                       (1.0 - g.number("INDIRIM3") / 100.0));
                const LineAmounts a = lineAmounts(qty, price, rate, kdv);
                // Once the row gives any amount, the other amounts are derived from the given ones
                // rather than from lineAmounts, so they stay consistent with what the file says.
                const bool ownAmounts =
                    g.has("TUTAR") || g.has("SATIRINDIRIM") || g.has("NETTUTAR") || g.has("VERGI");
                const double gross = g.has("TUTAR") ? g.number("TUTAR") : a.gross;
                // With TUTAR 2469 and SATIRINDIRIM 246.9 given, net is roundMoney(2469 − 246.9) =
                // 2222.1, the discount is 246.9, and at KDV 20 the VAT is roundMoney(2222.1 × 0.2)
                // = 444.42.
                const double net = g.has("NETTUTAR") ? g.number("NETTUTAR")
                                   : g.has("SATIRINDIRIM")
                                       ? roundMoney(gross - g.number("SATIRINDIRIM"))
                                   : ownAmounts ? roundMoney(gross - a.discount)
                                                : a.net;
                const double discount =
                    g.has("SATIRINDIRIM") ? g.number("SATIRINDIRIM") : roundMoney(gross - net);
                const double vat = g.has("VERGI") ? g.number("VERGI")
                                   : ownAmounts   ? roundMoney(net * kdv / 100.0)
                                                  : a.vat;
                // Only when both NETTUTAR and SATIRINDIRIM are given can they disagree with TUTAR;
                // otherwise one of them was derived from the others above.
                if (g.has("NETTUTAR") && g.has("SATIRINDIRIM") && !near(gross - discount, net)) {
                    rejectDocument(doc, index, m_columns->header("NETTUTAR"),
                                   QStringLiteral("satır tutmuyor: tutar - indirim = %1")
                                       .arg(roundMoney(gross - discount)));
                    return;
                }
                l.values["STOKNO"] = found->stokno;
                l.values["MIKTAR"] = qty;
                l.values["BIRIMFIYATI"] = price;
                l.values["TUTAR"] = gross;
                l.values["INDIRIM1"] = g.number("INDIRIM1");
                l.values["INDIRIM2"] = g.number("INDIRIM2");
                l.values["INDIRIM3"] = g.number("INDIRIM3");
                l.values["TOPLAMINDIRIM"] = discount;
                // Quantity 0 gives a net unit price of 0 instead of a division by zero.
                l.values["NETBIRIMFIYATI"] =
                    ownAmounts ? (qty != 0 ? roundMoney(net / qty) : 0.0) : a.netUnitPrice;
                l.values["NETTUTAR"] = net;
                l.values["KDV"] = kdv;
                l.values["VERGI"] = vat;
                l.values["KUR"] = g.has("SATIRKUR") ? g.text("SATIRKUR") : headKur;
                l.values["KURTL"] = g.has("SATIRKURTL") ? g.number("SATIRKURTL") : headKurTl;
                l.values["SATIRACIKLAMASI"] = g.text("SATIRACIKLAMASI");
                // The line's amounts are added to the running totals that the head totals are
                // checked against below.
                sum.add(gross, discount, vat);
            } else {
                // A collection line has no amount to derive from, so TUTAR is required on every
                // row.
                if (!g.has("TUTAR")) {
                    rejectDocument(doc, index, m_columns->header("TUTAR"),
                                   QStringLiteral("satır için gerekli"));
                    return;
                }
                const double amount = g.number("TUTAR");
                // A collection line's rate defaults to 1 and not to a head value, because
                // collections have no head KUR.
                const double kurTl = g.has("SATIRKURTL") ? g.number("SATIRKURTL") : 1.0;
                l.values["CINS"] = g.text("CINS");
                l.values["EVRAKNO"] = evrakNo;
                // A line without its own due date takes the head's TARIH text, with no time added.
                l.values["VADE"] = g.has("VADE") ? g.text("VADE") : head.text("TARIH");
                l.values["TUTAR"] = amount;
                l.values["KUR"] = g.has("SATIRKUR") ? g.text("SATIRKUR") : QStringLiteral("TL");
                l.values["KURTL"] = kurTl;
                // When DOVIZTUTAR is not given it is derived: 2666.52 at rate 2 gives
                // roundMoney(1333.26).
                l.values["DOVIZTUTAR"] =
                    g.has("DOVIZTUTAR") ? g.number("DOVIZTUTAR") : roundMoney(amount / kurTl);
                l.values["ACIKLAMA"] =
                    g.has("SATIRACIKLAMASI") ? g.text("SATIRACIKLAMASI") : head.text("ACIKLAMA");
                l.values["REF"] = g.text("REF");
                // Rounded at each step so the sum stays in whole cents before it is compared with
                // TOPLAM.
                collected = roundMoney(collected + amount);
            }
            lines.push_back(std::move(l));
        }

        // The document's totals are its lines' (to the cent); the ERP's own figure is kept.
        if (invoice) {
            // Each head total the file gives must match the lines' sum within a cent. The given
            // figure is stored, and an absent one is filled from the lines.
            const std::pair<const char *, double> totals[] = {{"TOPLAM", sum.gross},
                                                              {"TOPLAMINDIRIM", sum.discount},
                                                              {"MATRAH", sum.net},
                                                              {"KDVTUTAR", sum.vat},
                                                              {"KDVDAHIL", sum.total}};
            for (const auto &[name, value] : totals) {
                if (head.has(name) && !near(head.number(name), value)) {
                    rejectDocument(doc, 0, m_columns->header(name),
                                   QStringLiteral("satırların toplamıyla tutmuyor: %1, satırlar %2")
                                       .arg(head.number(name))
                                       .arg(value));
                    return;
                }
                columns.values[name] = head.has(name) ? head.number(name) : value;
            }
        } else if (head.has("TOPLAM") && !near(head.number("TOPLAM"), collected)) {
            rejectDocument(doc, 0, m_columns->header("TOPLAM"),
                           QStringLiteral("satırların toplamıyla tutmuyor: %1, satırlar %2")
                               .arg(head.number("TOPLAM"))
                               .arg(collected));
            return;
        }

        storeDocument(doc.size(), table, idno, stored, columns, lines);
    }

    // Decides whether the document is new, changed or unchanged, counts its rows under that
    // outcome, and writes it only when m_write is set. It is called only with a non-empty list of
    // lines.
    void storeDocument(size_t rows, const char *table, std::optional<qint64> idno,
                       const Record &stored, const Record &columns,
                       const std::vector<Record> &lines)
    {
        const bool invoice = m_kind.shape == Shape::Invoice;
        const char *lineTable = invoice ? "fatura_satir" : "tahsilat_satir";
        // Every line of one kind is built with the same keys, so the first line's keys serve as
        // the column list for all of them.
        std::vector<std::string> lineColumns;
        for (const auto &[name, value] : lines.front().values)
            lineColumns.push_back(name);

        bool headChanged = !idno;
        std::vector<std::string> changedHead;
        // Only names that were also selected into stored can count as changed. The kind and
        // EVRAKNO are not among them; they already matched in the lookup.
        if (idno)
            for (const auto &[name, value] : columns.values) {
                const auto it = stored.values.find(name);
                if (it != stored.values.end() && !sameValue(it->second, value))
                    changedHead.push_back(name);
            }
        headChanged = headChanged || !changedHead.empty();
        bool linesChanged = !idno;
        // Stored lines are compared in SIRANO order with the new lines in line-number order. Any
        // difference in a value, or in the number of lines, marks the lines as changed.
        if (idno) {
            std::string sql = "SELECT ";
            for (size_t i = 0; i < lineColumns.size(); ++i)
                sql += (i ? ", " : "") + lineColumns[i];
            sql += std::string(" FROM ") + lineTable + " WHERE IDNO = ? ORDER BY SIRANO";
            Statement &st = statement(sql);
            st.bind(1, std::int64_t(*idno));
            size_t n = 0;
            while (st.step()) {
                // More stored lines than new ones means the lines changed.
                if (n >= lines.size()) {
                    linesChanged = true;
                    break;
                }
                for (size_t c = 0; c < lineColumns.size() && !linesChanged; ++c)
                    linesChanged =
                        !sameValue(columnValue(st, int(c)), lines[n].values.at(lineColumns[c]));
                if (linesChanged)
                    break;
                ++n;
            }
            st.reset();
            // Fewer stored lines than new ones also means the lines changed.
            linesChanged = linesChanged || n != lines.size();
        }
        // The counts are in file rows, not documents, so a three-line invoice that is added adds
        // 3.
        if (!idno)
            m_report.added += qint64(rows);
        else if (headChanged || linesChanged)
            m_report.changed += qint64(rows);
        else {
            m_report.unchanged += qint64(rows);
            return;
        }
        // In a dry run the counting above is all that happens.
        if (!m_write)
            return;

        if (!idno) {
            std::string sql = std::string("INSERT INTO ") + table + " (";
            std::string marks;
            for (const auto &[name, value] : columns.values) {
                sql += (marks.empty() ? "" : ", ") + name;
                marks += marks.empty() ? "?" : ", ?";
            }
            sql += ") VALUES (" + marks + ")";
            // Prepared through prepareInsert and not cached. Its result becomes idno, which the
            // lines and the statement link below use.
            Statement st = m_db.prepareInsert(sql, "IDNO");
            int i = 1;
            for (const auto &[name, value] : columns.values)
                bindValue(st, i++, value);
            idno = st.runInsert();
        } else if (!changedHead.empty()) {
            // Only the changed head columns are set, so a column left out of the file keeps its
            // stored value.
            std::string sql = std::string("UPDATE ") + table + " SET ";
            for (size_t i = 0; i < changedHead.size(); ++i)
                sql += (i ? ", " : "") + changedHead[i] + " = ?";
            sql += " WHERE IDNO = ?";
            Statement &st = statement(sql);
            int i = 1;
            for (const std::string &c : changedHead)
                bindValue(st, i++, columns.values.at(c));
            st.bind(i, std::int64_t(*idno));
            st.run();
        }
        if (linesChanged) {
            // The lines belong to the document and nothing refers to one: a changed document's
            // lines are written anew, in line number order.
            Statement &drop =
                statement(std::string("DELETE FROM ") + lineTable + " WHERE IDNO = ?");
            drop.bind(1, std::int64_t(*idno));
            drop.run();
            std::string sql = std::string("INSERT INTO ") + lineTable + " (IDNO";
            for (const std::string &c : lineColumns)
                sql += ", " + c;
            sql += ") VALUES (?";
            for (size_t i = 0; i < lineColumns.size(); ++i)
                sql += ", ?";
            sql += ")";
            // The same cached statement comes back, reset, for every line.
            for (const Record &l : lines) {
                Statement &st = statement(sql);
                st.bind(1, std::int64_t(*idno));
                int i = 2;
                for (const std::string &c : lineColumns)
                    bindValue(st, i++, l.values.at(c));
                st.run();
            }
        }
        // Statement movements imported before their document point to it now.
        Statement &link = statement(
            invoice ? "UPDATE ekstre SET IDNO = ? WHERE CARINO = ? AND EVRAK = ? AND IDNO = 0"
                      " AND TURADI LIKE '%Fatura%'"
                    : "UPDATE ekstre SET IDNO = ? WHERE CARINO = ? AND EVRAK = ? AND IDNO = 0"
                      " AND TURADI NOT LIKE '%Fatura%'");
        link.bind(1, std::int64_t(*idno));
        // When the file gave no CARIKOD for an existing document, the stored CARINO is used.
        bindValue(link, 2,
                  columns.has("CARINO") ? columns.values.at("CARINO") : stored.values.at("CARINO"));
        bindValue(link, 3, columns.values.at("EVRAKNO"));
        link.run();
        // Reached only in write mode and only for an added or changed document, so it runs once,
        // after the first document actually written.
        if (++m_flushes == 1)
            stopPoint("import-first-batch");
    }

    // --- statement movements

    void importMovement(Row &row)
    {
        // Each statement row stands alone, so a parse error rejects only this row.
        if (row.bad) {
            reject(row, row.bad->first, row.bad->second);
            return;
        }
        const Record &g = row.given;
        // A movement is identified by customer code, date, document number and kind name. The same
        // four twice in one file rejects the second occurrence.
        const QString key = g.text("CARIKOD") + u'\x1f' + g.text("TARIH") + u'\x1f' +
                            g.text("EVRAK") + u'\x1f' + g.text("TURADI");
        if (const auto first = m_seen.constFind(key); first != m_seen.constEnd()) {
            reject(
                row, m_columns->header("EVRAK"),
                QStringLiteral("dosyada tekrar eden hareket (cari, tarih, evrak ve tür aynı, ilk: "
                               "satır %1)")
                    .arg(*first));
            return;
        }
        m_seen.insert(key, row.line);
        const auto carino = customer(g.text("CARIKOD"));
        if (!carino) {
            reject(row, m_columns->header("CARIKOD"),
                   QStringLiteral("bilinmeyen cari kodu: %1").arg(g.text("CARIKOD")));
            return;
        }
        // The document behind the movement, when it is here.
        qint64 document = 0;
        // Kinds whose name contains "Fatura" (case-insensitive) are looked up among invoices, the
        // others among collections. No match leaves document at 0, and storeDocument can fill the
        // link in later.
        if (!g.text("EVRAK").isEmpty()) {
            const bool invoice =
                g.text("TURADI").contains(QLatin1String("Fatura"), Qt::CaseInsensitive);
            Statement &st = statement(
                invoice
                    ? "SELECT IDNO FROM fatura WHERE CARINO = ? AND EVRAKNO = ? ORDER BY IDNO"
                    : "SELECT IDNO FROM tahsilat WHERE CARINO = ? AND EVRAKNO = ? ORDER BY IDNO");
            st.bind(1, std::int64_t(*carino)).bind(2, g.text("EVRAK"));
            if (st.step())
                document = st.int64(0);
            st.reset();
        }
        // Only the value fields the row gives are compared or written, so a blank cell keeps the
        // stored value.
        Record columns;
        for (const char *c : {"BORC", "ALACAK", "KUR", "ACIKLAMA", "VADE"})
            if (g.has(c))
                columns.values[c] = g.values.at(c);
        // Finds the stored movement by the same four values as the file key, using CARINO in place
        // of the code; the lowest SIRANO wins.
        Statement &find =
            statement("SELECT SIRANO, BORC, ALACAK, KUR, ACIKLAMA, VADE, IDNO FROM ekstre"
                      " WHERE CARINO = ? AND TARIH = ? AND EVRAK = ? AND TURADI = ?"
                      " ORDER BY SIRANO");
        find.bind(1, std::int64_t(*carino))
            .bind(2, g.text("TARIH"))
            .bind(3, g.text("EVRAK"))
            .bind(4, g.text("TURADI"));
        std::optional<qint64> sirano;
        Record stored;
        if (find.step()) {
            sirano = find.int64(0);
            int c = 1;
            for (const char *name : {"BORC", "ALACAK", "KUR", "ACIKLAMA", "VADE", "IDNO"})
                stored.values[name] = columnValue(find, c++);
        }
        find.reset();
        if (sirano) {
            // a link found stays; one that is not found yet does not undo a stored one
            if (document != 0)
                columns.values["IDNO"] = document;
            std::vector<std::string> changed;
            // stored has all six names whenever sirano is set, so this lookup does not add an
            // empty value.
            for (const auto &[name, value] : columns.values)
                if (!sameValue(stored.values[name], value))
                    changed.push_back(name);
            if (changed.empty()) {
                ++m_report.unchanged;
                return;
            }
            ++m_report.changed;
            if (!m_write)
                return;
            std::string sql = "UPDATE ekstre SET ";
            for (size_t i = 0; i < changed.size(); ++i)
                sql += (i ? ", " : "") + changed[i] + " = ?";
            sql += " WHERE SIRANO = ?";
            Statement &st = statement(sql);
            int i = 1;
            for (const std::string &c : changed)
                bindValue(st, i++, columns.values.at(c));
            st.bind(i, std::int64_t(*sirano));
            st.run();
            return;
        }
        // A new movement counts as added even in a dry run, before the write check.
        ++m_report.added;
        if (!m_write)
            return;
        // The key fields are written together with IDNO, which is 0 when no document was found
        // yet.
        columns.values["CARINO"] = *carino;
        columns.values["TARIH"] = g.text("TARIH");
        columns.values["EVRAK"] = g.text("EVRAK");
        columns.values["TURADI"] = g.text("TURADI");
        columns.values["IDNO"] = document;
        std::string sql = "INSERT INTO ekstre (";
        std::string marks;
        for (const auto &[name, value] : columns.values) {
            sql += (marks.empty() ? "" : ", ") + name;
            marks += marks.empty() ? "?" : ", ?";
        }
        sql += ") VALUES (" + marks + ")";
        Statement &st = statement(sql);
        int i = 1;
        for (const auto &[name, value] : columns.values)
            bindValue(st, i++, value);
        st.run();
    }

    // --- cross-references

    void importLink(Row &row)
    {
        // Each link row stands alone; a parse error rejects only this row.
        if (row.bad) {
            reject(row, row.bad->first, row.bad->second);
            return;
        }
        const Record &g = row.given;
        const QString oe = g.text("OENO"), other = g.text("MUADILKOD");
        // A row may give an OE number, an equivalent code, or both; the reject names whichever of
        // the two columns the file has.
        if (oe.isEmpty() && other.isEmpty()) {
            reject(row,
                   m_columns->has("OENO") ? m_columns->header("OENO")
                                          : m_columns->header("MUADILKOD"),
                   QStringLiteral("OE numarası ya da muadil stok kodu gerekli"));
            return;
        }
        const auto found = item(g.text("KOD"));
        if (!found) {
            reject(row, m_columns->header("KOD"),
                   QStringLiteral("bilinmeyen stok kodu: %1").arg(g.text("KOD")));
            return;
        }
        QString folded;
        if (!oe.isEmpty()) {
            // The folded form is what matching and the key use; a fold that comes out empty
            // rejects the row.
            folded = QString::fromStdString(foldOeNumber(oe.toStdString()));
            if (folded.isEmpty()) {
                reject(row, m_columns->header("OENO"),
                       QStringLiteral("OE numarasında harf ya da rakam yok: %1").arg(oe));
                return;
            }
        }
        std::optional<qint64> equivalent;
        if (!other.isEmpty()) {
            const auto o = item(other);
            if (!o) {
                reject(row, m_columns->header("MUADILKOD"),
                       QStringLiteral("bilinmeyen muadil stok kodu: %1").arg(other));
                return;
            }
            // A stock item cannot be its own equivalent.
            if (o->stokno == found->stokno) {
                reject(row, m_columns->header("MUADILKOD"),
                       QStringLiteral("stok kendisinin muadili olamaz"));
                return;
            }
            equivalent = o->stokno;
        }
        // A row's identity is the stock number, the folded OE number and the equivalent's stock
        // number, so spellings that fold alike count as the same link.
        const QString key = QString::number(found->stokno) + u'\x1f' + folded + u'\x1f' +
                            (equivalent ? QString::number(*equivalent) : QString());
        if (const auto first = m_seen.constFind(key); first != m_seen.constEnd()) {
            reject(row, m_columns->header("KOD"),
                   QStringLiteral("dosyada tekrar eden bağ (ilk: satır %1)").arg(*first));
            return;
        }
        m_seen.insert(key, row.line);

        // A row of both shapes counts once: new if either link is new, else changed if the OE
        // number's written form changed.
        enum { Same, Changed, Added } outcome = Same;
        // Every link seen in the file is kept, whether or not it changes, so that --full removes
        // only links the file leaves out.
        if (!folded.isEmpty()) {
            m_keepOe.insert({found->stokno, folded.toStdString()});
            Statement &st = statement("SELECT OENO FROM stok_oe WHERE STOKNO = ? AND OEARAMA = ?");
            st.bind(1, std::int64_t(found->stokno)).bind(2, folded);
            const bool had = st.step();
            // A stored row under the same folded key but written differently is rewritten with the
            // file's spelling and counted as changed.
            const bool same = had && st.qstring(0) == oe;
            st.reset();
            if (!had) {
                outcome = Added;
                if (m_write) {
                    Statement &ins =
                        statement("INSERT INTO stok_oe (STOKNO, OENO, OEARAMA) VALUES (?, ?, ?)");
                    ins.bind(1, std::int64_t(found->stokno)).bind(2, oe).bind(3, folded);
                    ins.run();
                }
            } else if (!same) {
                outcome = Changed;
                if (m_write) {
                    Statement &up =
                        statement("UPDATE stok_oe SET OENO = ? WHERE STOKNO = ? AND OEARAMA = ?");
                    up.bind(1, oe).bind(2, std::int64_t(found->stokno)).bind(3, folded);
                    up.run();
                }
            }
        }
        if (equivalent) {
            m_keepEquivalent.insert({found->stokno, *equivalent});
            if (!exists2("SELECT 1 FROM stok_muadil WHERE STOKNO = ? AND MUADILSTOKNO = ?",
                         found->stokno, *equivalent)) {
                outcome = Added;
                if (m_write) {
                    Statement &ins =
                        statement("INSERT INTO stok_muadil (STOKNO, MUADILSTOKNO) VALUES (?, ?)");
                    ins.bind(1, std::int64_t(found->stokno)).bind(2, std::int64_t(*equivalent));
                    ins.run();
                }
            }
        }
        // One count per row. Added wins over changed when the OE link is only re-spelled but the
        // equivalent is new.
        ++(outcome == Added     ? m_report.added
           : outcome == Changed ? m_report.changed
                                : m_report.unchanged);
    }

    // True when a row matches both keys.
    bool exists2(const char *sql, qint64 a, qint64 b)
    {
        Statement &st = statement(sql);
        st.bind(1, std::int64_t(a)).bind(2, std::int64_t(b));
        const bool found = st.step();
        st.reset();
        return found;
    }

    // --full: the file holds every cross-reference of the shapes it has columns for; links it
    // lacks are removed (they are links, not records anything refers to).
    void removeMissingLinks()
    {
        // Only shapes the file has columns for are pruned, so a file with OENO but no MUADILKOD
        // leaves stok_muadil untouched.
        std::vector<std::pair<qint64, std::string>> oe;
        if (m_columns->has("OENO")) {
            Statement st = m_db.prepare("SELECT STOKNO, OEARAMA FROM stok_oe");
            while (st.step()) {
                std::pair<qint64, std::string> link{st.int64(0), std::string(st.text(1))};
                if (!m_keepOe.count(link))
                    oe.push_back(std::move(link));
            }
        }
        std::vector<std::pair<qint64, qint64>> equivalents;
        if (m_columns->has("MUADILKOD")) {
            Statement st = m_db.prepare("SELECT STOKNO, MUADILSTOKNO FROM stok_muadil");
            while (st.step()) {
                const std::pair<qint64, qint64> link{st.int64(0), st.int64(1)};
                if (!m_keepEquivalent.count(link))
                    equivalents.push_back(link);
            }
        }
        // The count is set even in a dry run, to report what a real run would remove.
        m_report.removed = qint64(oe.size() + equivalents.size());
        if (!m_write)
            return;
        // Prepared once outside the cache and reset before each binding.
        Statement dropOe = m_db.prepare("DELETE FROM stok_oe WHERE STOKNO = ? AND OEARAMA = ?");
        for (const auto &[stokno, folded] : oe) {
            dropOe.reset();
            dropOe.bind(1, std::int64_t(stokno)).bind(2, std::string_view(folded));
            dropOe.run();
        }
        Statement dropEq =
            m_db.prepare("DELETE FROM stok_muadil WHERE STOKNO = ? AND MUADILSTOKNO = ?");
        for (const auto &[stokno, other] : equivalents) {
            dropEq.reset();
            dropEq.bind(1, std::int64_t(stokno)).bind(2, std::int64_t(other));
            dropEq.run();
        }
    }

    Database &m_db;
    // Held by reference, so the options must outlive the importer; importDocuments keeps them
    // alive for the whole call.
    const ImportOptions &m_o;
    const DocumentKind &m_kind;
    ImportReport m_report;
    RejectsFile m_rejects;
    // Empty until run reads the header.
    std::optional<FieldColumns> m_columns;
    DecimalMark m_decimal = DecimalMark::Detect;
    bool m_write = false;
    // Counts documents stored; only the first one triggers the stop point.
    int m_flushes = 0;
    // The cache used by statement(), keyed by exact SQL text.
    std::map<std::string, Statement> m_statements;
    QHash<QString, qint64> m_seen; // keys of the file, with their first line
    // Customer code to CARINO, filled only for codes found.
    QHash<QString, qint64> m_customers;
    QHash<QString, Item> m_items;
    // Folded OE links and equivalent pairs met in the file, consulted by removeMissingLinks.
    std::set<std::pair<qint64, std::string>> m_keepOe;
    std::set<std::pair<qint64, qint64>> m_keepEquivalent;
};

} // namespace

// Names in the order of the kind table.
QStringList documentKinds()
{
    QStringList names;
    for (const DocumentKind &s : documentKindTable())
        names << QString::fromLatin1(s.name);
    return names;
}

// Maps a file-name prefix such as "fatura" to its kind name, or to an empty string when none
// matches.
QString documentKindOfPrefix(const QString &prefix)
{
    for (const DocumentKind &s : documentKindTable())
        if (prefix == QLatin1String(s.prefix))
            return QString::fromLatin1(s.name);
    return QString();
}

bool isDocumentKind(const QString &kind)
{
    return documentKindNamed(kind) != nullptr;
}

// The template is the UTF-8 byte order mark, the field names joined by ';', then one example row
// of the same columns passed through csvCell, with each line ending in CRLF. An unknown kind
// throws ImportError.
QByteArray documentTemplate(const QString &kind)
{
    const DocumentKind *document = documentKindNamed(kind);
    if (!document)
        throw ImportError("bilinmeyen tür: " + kind.toStdString());
    QStringList header, example;
    for (const Field &f : document->fields) {
        header << QString::fromLatin1(f.name);
        example << csvCell(QString::fromUtf8(f.example));
    }
    return "\xEF\xBB\xBF" + header.join(u';').toUtf8() + "\r\n" + example.join(u';').toUtf8() +
           "\r\n";
}

// Resolves the kind, then builds a fresh importer, so no caches or seen keys carry over from one
// call to the next.
ImportReport importDocuments(Database &db, const ImportOptions &options)
{
    const DocumentKind *kind = documentKindNamed(options.kind);
    if (!kind)
        throw ImportError("bilinmeyen tür: " + options.kind.toStdString());
    DocumentImporter importer(db, options, *kind);
    return importer.run();
}

} // namespace kervo::appserver::erp
