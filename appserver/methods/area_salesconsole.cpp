// The salesperson's customer console: the customers of the caller found by a text (CariAra), the
// customers with basket lines or with orders in a stage (CariSepetVer), and the counts of the
// stage buttons (SepetSayisi, TusSonuclariVer). Everything answered here is the caller's own: a
// salesperson's assigned customers, nothing for a dealer (the console is the salesperson's).

#include "calls/methodregistry.h"
#include "calls/serverutil.h"
#include "methods/areas.h"
#include "storage/database.h"
#include "wire/tussonuclari.h"

#include <QStringList>

#include <array>

namespace kervo::appserver {

namespace {

// Stages of siparis_durum that the console counts and lists; the basket is stage 1.
constexpr int kSepetAsamasi = 1;
constexpr int kIlkSiparisAsamasi = 2;
constexpr int kSonSiparisAsamasi = 7;

// The columns of the customer table, in the order of the query in writeCustomers. TLBAKIYE is the
// balance of the statement without its sign, DURUM its side ("B" debit, "A" credit, empty at 0);
// SEPET the basket lines, ALINDI .. SEVKEDILDI the orders of the customer in each stage.
const std::initializer_list<ColumnSpec> kCustomerColumns = {
    {"CARINO", ColumnType::Int32},
    {"CARIKOD", ColumnType::String},
    {"CARIADI", ColumnType::String},
    {"SATICISI", ColumnType::String},
    {"TLBAKIYE", ColumnType::Double},
    {"DURUM", ColumnType::String},
    {"SEPET", ColumnType::Int32},
    {"ALINDI", ColumnType::Int32},
    {"ONAYLANDI", ColumnType::Int32},
    {"GORULDU", ColumnType::Int32},
    {"PARCALIHAZIRLANDI", ColumnType::Int32},
    {"HAZIRLANDI", ColumnType::Int32},
    {"SEVKEDILDI", ColumnType::Int32},
    {"OZELKOD", ColumnType::String},
    {"KOD1", ColumnType::String},
    {"KOD2", ColumnType::String},
    {"KOD3", ColumnType::String},
    {"KOD4", ColumnType::String},
    {"KOD5", ColumnType::String},
    {"TEL1", ColumnType::String},
    {"TEL2", ColumnType::String},
    {"ILCE", ColumnType::String},
    {"IL", ColumnType::String},
    {"GSM", ColumnType::String},
    {"YETKILI", ColumnType::String},
    {"INDIRIM", ColumnType::Double},
    {"VADE", ColumnType::Int32},
    {"VADEKONTROLGUN", ColumnType::Int32},
    {"VADEKONTROLAY", ColumnType::Int32},
    {"VERGIDAIRESI", ColumnType::String},
    {"VERGINO", ColumnType::String},
    {"ADRES1", ColumnType::String},
    {"ADRES2", ColumnType::String},
    {"ANAGRUP", ColumnType::String},
    {"ALTGRUP", ColumnType::String},
    {"FAX1", ColumnType::String},
    {"FAX2", ColumnType::String},
    {"EMAIL", ColumnType::String},
};

// The card texts a search looks through (columns of the query, from OZELKOD on, and the code,
// name and salesperson).
constexpr std::array kSearchedColumns = {1,  2,  3,  13, 14, 15, 16, 17, 18, 19, 20, 21,
                                         22, 23, 24, 29, 30, 31, 32, 33, 34, 35, 36, 37};

std::string customerQuery(const std::string &where)
{
    // The balance per customer from its own statement rows (index ekstre_cari), not from the
    // view over every customer.
    return "SELECT c.CARINO, c.CARIKOD, c.CARIADI, COALESCE(s.ADI, ''), ABS(c.BAKIYE),"
           " CASE WHEN ROUND(c.BAKIYE, 2) > 0 THEN 'B' WHEN ROUND(c.BAKIYE, 2) < 0 THEN 'A'"
           " ELSE '' END,"
           " (SELECT COUNT(*) FROM sepet x WHERE x.CARINO = c.CARINO),"
           " (SELECT COUNT(*) FROM siparis o WHERE o.CARINO = c.CARINO AND o.DURUM = 2),"
           " (SELECT COUNT(*) FROM siparis o WHERE o.CARINO = c.CARINO AND o.DURUM = 3),"
           " (SELECT COUNT(*) FROM siparis o WHERE o.CARINO = c.CARINO AND o.DURUM = 4),"
           " (SELECT COUNT(*) FROM siparis o WHERE o.CARINO = c.CARINO AND o.DURUM = 5),"
           " (SELECT COUNT(*) FROM siparis o WHERE o.CARINO = c.CARINO AND o.DURUM = 6),"
           " (SELECT COUNT(*) FROM siparis o WHERE o.CARINO = c.CARINO AND o.DURUM = 7),"
           " c.OZELKOD, c.KOD1, c.KOD2, c.KOD3, c.KOD4, c.KOD5, c.TEL1, c.TEL2, c.ILCE, c.IL,"
           " c.GSM, c.YETKILI, c.INDIRIM, c.VADE, c.VADEKONTROLGUN, c.VADEKONTROLAY,"
           " c.VERGIDAIRESI, c.VERGINO, c.ADRES1, c.ADRES2, c.ANAGRUP, c.ALTGRUP, c.FAX1, c.FAX2,"
           " c.EMAIL"
           " FROM (SELECT c.*, COALESCE((SELECT SUM(e.BORC) - SUM(e.ALACAK) FROM ekstre e"
           " WHERE e.CARINO = c.CARINO), 0) AS BAKIYE FROM cariler c"
           " WHERE c.AKTIF = 1 AND c.SATICINO = ?" +
           (where.empty() ? std::string() : " AND " + where) +
           ") c LEFT JOIN saticilar s ON s.SATICINO = c.SATICINO ORDER BY c.CARIKOD";
}

// Whether the row's card texts hold every word of the folded search text.
bool matches(const Statement &row, const QStringList &words)
{
    if (words.isEmpty())
        return true;
    QString texts;
    for (int column : kSearchedColumns) {
        texts += searchFold(row.qstring(column));
        texts += u'\x1f'; // a word never matches across two texts
    }
    for (const QString &word : words) {
        if (!texts.contains(word))
            return false;
    }
    return true;
}

void writeCell(TableWriter &out, const Statement &row, int column, ColumnType type)
{
    if (row.isNull(column)) {
        out.addNull();
        return;
    }
    switch (type) {
    case ColumnType::Int32:
        out.addInt(row.int64(column));
        break;
    case ColumnType::Double:
        out.addDouble(roundMoney(row.real(column)));
        break;
    default:
        out.addString(row.text(column));
        break;
    }
}

// The caller's customers that satisfy the SQL condition (on c, the customer) and hold every word
// of the search text; none for a caller who is no salesperson.
void writeCustomers(const CallArgs &args, CallResult &result, Database &db,
                    const std::string &where, const QString &search = QString())
{
    result.table.emplace();
    TableWriter &out = *result.table;
    for (const ColumnSpec &c : kCustomerColumns)
        out.addColumn(c.name, c.type);
    const Caller &caller = args.caller();
    if (!caller.isSalesperson() || caller.salesperson == 0)
        return;
    const QStringList words = searchFold(search).split(u' ', Qt::SkipEmptyParts);
    Statement st = db.prepare(customerQuery(where));
    st.bind(1, caller.salesperson);
    while (st.step()) {
        if (!matches(st, words))
            continue;
        out.beginRow();
        int column = 0;
        for (const ColumnSpec &c : kCustomerColumns)
            writeCell(out, st, column++, c.type);
        out.endRow();
    }
}

// The condition of a stage: customers with basket lines (1) or with orders in stage n (2 .. 7);
// nothing for any other number.
std::string stageCondition(qint32 n)
{
    if (n == kSepetAsamasi)
        return "EXISTS (SELECT 1 FROM sepet x WHERE x.CARINO = c.CARINO)";
    if (n >= kIlkSiparisAsamasi && n <= kSonSiparisAsamasi)
        return "EXISTS (SELECT 1 FROM siparis o WHERE o.CARINO = c.CARINO AND o.DURUM = " +
               std::to_string(n) + ")";
    return "1 = 0";
}

// How many of the caller's customers a stage button lists: the count on the button is the number
// of rows its list will have.
qint32 stageCount(Database &db, const Caller &caller, qint32 n)
{
    if (!caller.isSalesperson() || caller.salesperson == 0)
        return 0;
    Statement st = db.prepare("SELECT COUNT(*) FROM cariler c WHERE c.AKTIF = 1 AND c.SATICINO = ?"
                              " AND " +
                              stageCondition(n));
    st.bind(1, caller.salesperson);
    return st.step() ? st.int32(0) : 0;
}

} // namespace

void registerSalesConsoleMethods(MethodRegistry &registry)
{
    registry.add("CariAra", [](const CallArgs &args, CallResult &result, Database &db) {
        writeCustomers(args, result, db, std::string(), args.string("aranan"));
    });
    registry.add("CariSepetVer", [](const CallArgs &args, CallResult &result, Database &db) {
        writeCustomers(args, result, db, stageCondition(args.int32("n")));
    });
    registry.add("SepetSayisi", [](const CallArgs &args, CallResult &result, Database &db) {
        result.value = stageCount(db, args.caller(), kSepetAsamasi);
    });
    registry.add("TusSonuclariVer", [](const CallArgs &args, CallResult &result, Database &db) {
        TTusSonuclari sayilar;
        const Caller &caller = args.caller();
        sayilar.SetAlindi(stageCount(db, caller, 2));
        sayilar.SetOnaylandi(stageCount(db, caller, 3));
        sayilar.SetGoruldu(stageCount(db, caller, 4));
        sayilar.SetParcaliHazirlandi(stageCount(db, caller, 5));
        sayilar.SetHazirlandi(stageCount(db, caller, 6));
        sayilar.SetSevkEdildi(stageCount(db, caller, 7));
        result.value = wire::marshal(&sayilar);
    });
}

} // namespace kervo::appserver
