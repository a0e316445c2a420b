// The account statement of a customer, whole (CariEkstreVer) or by date range (CariEkstreVer2)
// with its opening balance (CariEkstreVer2Baslik), and the documents behind its rows: the lines
// and totals of an invoice (FaturaGetir, FaturaAltGetir) and the lines of a collection or payment
// (Tahsilat).

#include "calls/methodregistry.h"
#include "calls/servertime.h"
#include "calls/serverutil.h"
#include "methods/areas.h"
#include "storage/database.h"

namespace kervo::appserver {

namespace {

struct Totals
{
    double debit = 0;
    double credit = 0;
};

// Sums the debit and credit of a customer's statement rows dated strictly before day, which gives
// the opening balance used by CariEkstreVer2 and CariEkstreVer2Baslik.
Totals totalsBefore(Database &db, qint32 carino, const QString &day)
{
    // Only the first 10 characters of TARIH are compared, as text, so day must have the same text
    // form as that date part. COALESCE turns a customer with no earlier rows into 0 and 0 instead
    // of NULL.
    Statement st = db.prepare("SELECT COALESCE(SUM(BORC), 0), COALESCE(SUM(ALACAK), 0)"
                              " FROM ekstre WHERE CARINO = ? AND substr(TARIH, 1, 10) < ?");
    st.bind(1, carino).bind(2, day);
    // The step result is not checked because an aggregate query without GROUP BY always returns
    // exactly one row.
    st.step();
    return {st.real(0), st.real(1)};
}

// The whole statement in date order. BAKIYE and D travel empty: the client writes the running
// balance and its mark into them.
void writeStatement(const CallArgs &args, CallResult &result, Database &db)
{
    // The two NULLs stand in the BAKIYE and D positions. writeTable pairs the SELECT columns with
    // the column list by position, so both lists must change together.
    Statement st =
        db.prepare("SELECT CARINO, TARIH, TURADI, EVRAK, BORC, ALACAK, KUR, NULL, NULL, IDNO,"
                   " ACIKLAMA FROM ekstre WHERE CARINO = ? ORDER BY TARIH, SIRANO");
    st.bind(1, args.int32("carino"));
    // emplace makes this a table answer; the table starts empty, and writeTable fills its columns
    // and rows.
    result.table.emplace();
    writeTable(*result.table, st,
               {{"CARINO", ColumnType::Int32},
                {"TARIH", ColumnType::DateTime},
                {"TURADI", ColumnType::String},
                {"EVRAK", ColumnType::String},
                {"BORC", ColumnType::Double},
                {"ALACAK", ColumnType::Double},
                {"KUR", ColumnType::String},
                {"BAKIYE", ColumnType::Double},
                {"D", ColumnType::String},
                {"IDNO", ColumnType::Int32},
                {"ACIKLAMA", ColumnType::String}});
}

// The lines of one invoice of the customer, each with the invoice's header columns. Foreign
// currency values follow from the line's rate; an invoice of another customer has no lines here.
void writeInvoiceLines(const CallArgs &args, CallResult &result, Database &db)
{
    // NULLIF(KURTL, 0) turns a zero rate into a NULL foreign value instead of a division by zero.
    // The five literal zeros fill the INDIRIM4 to INDIRIM8 columns. The inner joins on stok and
    // cariler drop lines whose item or customer row is missing, while the seller and order are
    // optional through LEFT JOIN.
    Statement st = db.prepare(
        "SELECT t.OEMNO, t.ADI, t.FINISHKOD, t.MARKA, t.MODEL, t.ANAGRUP, t.BIRIM, l.MIKTAR,"
        " l.BIRIMFIYATI, l.TUTAR, l.INDIRIM1, l.INDIRIM2, l.KDV, l.TOPLAMINDIRIM,"
        " l.TOPLAMMASRAF, l.NETBIRIMFIYATI, l.NETTUTAR,"
        " t.OZELKOD, t.BARKOD, substr(f.TARIH, 1, 10), f.HAREKETTIPI, f.EVRAKNO, l.VERGI,"
        " f.IRSALIYEEVRAKNO, f.IRSALIYETARIHI, l.SATIRACIKLAMASI, substr(f.TARIH, 12, 5),"
        " f.VADE, CASE WHEN f.SIPARISIDNO > 0 THEN CAST(f.SIPARISIDNO AS TEXT) ELSE '' END,"
        " o.TARIH, f.IRSALIYETIPI,"
        " l.INDIRIM3, 0, 0, 0, 0, 0,"
        " l.BIRIMFIYATI / NULLIF(l.KURTL, 0), l.VERGI / NULLIF(l.KURTL, 0),"
        " l.TUTAR / NULLIF(l.KURTL, 0), l.PARTI, l.BEDEN, l.RENK, l.MASRAF1, l.MASRAF2,"
        " l.TOPLAMINDIRIM / NULLIF(l.KURTL, 0), l.TOPLAMMASRAF / NULLIF(l.KURTL, 0),"
        " l.NETBIRIMFIYATI / NULLIF(l.KURTL, 0), l.NETTUTAR / NULLIF(l.KURTL, 0), l.KURTL,"
        " COALESCE(s.ADI, ''), CASE WHEN f.SIPARISIDNO > 0 THEN 'Satış Siparişi' ELSE '' END,"
        " 0, c.CARIKOD, f.SUBENO, f.CARINO, l.KUR, t.URETICIKODU, t.DPKOD, t.DIGERADI, t.PKOD,"
        " f.BELGENO, f.IDNO"
        " FROM fatura_satir l JOIN fatura f ON f.IDNO = l.IDNO JOIN stok t ON t.STOKNO = l.STOKNO"
        " JOIN cariler c ON c.CARINO = f.CARINO LEFT JOIN saticilar s ON s.SATICINO = f.SATICINO"
        " LEFT JOIN siparis o ON o.IDNO = f.SIPARISIDNO"
        " WHERE f.CARINO = ? AND f.IDNO = ? ORDER BY l.SIRANO");
    st.bind(1, args.int32("carino"));
    // Both the customer and the invoice number must match, so an invoice of another customer gives
    // an empty table rather than an error.
    st.bind(2, args.int32("idnosu"));
    result.table.emplace();
    // The names pair with the SELECT columns by position, for example substr(f.TARIH, 12, 5), the
    // HH:MM part, goes to STOKHAR_SAAT.
    writeTable(*result.table, st,
               {{"OEMNO", ColumnType::String},
                {"STOKADI", ColumnType::String},
                {"FINISHKOD", ColumnType::String},
                {"MARKA", ColumnType::String},
                {"MODEL", ColumnType::String},
                {"ANAGRUP", ColumnType::String},
                {"BIRIM", ColumnType::String},
                {"STOKHAR_MIKTAR", ColumnType::Double},
                {"STOKHAR_TLBIRIMFIYATI", ColumnType::Double},
                {"STOKHAR_TLTUTAR", ColumnType::Double},
                {"STOKHAR_INDIRIM1", ColumnType::Double},
                {"STOKHAR_INDIRIM2", ColumnType::Double},
                {"KDV", ColumnType::Double},
                {"STOKHAR_TOPLAMINDIRIM", ColumnType::Double},
                {"STOKHAR_TOPLAMMASRAF", ColumnType::Double},
                {"STOKHAR_NETTLBIRIMFIYATI", ColumnType::Double},
                {"STOKHAR_NETTLTUTAR", ColumnType::Double},
                {"OZELKOD", ColumnType::String},
                {"BARKOD", ColumnType::String},
                {"STOKHAR_HAREKETTARIHI", ColumnType::DateTime},
                {"STOKHAR_HAREKETTIPI2", ColumnType::String},
                {"EVRAKNO", ColumnType::String},
                {"STOKHAR_TLVERGI", ColumnType::Double},
                {"IRSALIYEEVRAKNO", ColumnType::String},
                {"STOKHAR_IRSTARIHI", ColumnType::DateTime},
                {"SATIRACIKLMASI", ColumnType::String},
                {"STOKHAR_SAAT", ColumnType::String},
                {"STOKHAR_VADE", ColumnType::Int32},
                {"SIPARISEVRAKNO", ColumnType::String},
                {"SIPARISTARIHI", ColumnType::DateTime},
                {"IRSALIYETIP2", ColumnType::String},
                {"STOKHAR_INDIRIM3", ColumnType::Double},
                {"STOKHAR_INDIRIM4", ColumnType::Double},
                {"STOKHAR_INDIRIM5", ColumnType::Double},
                {"STOKHAR_INDIRIM6", ColumnType::Double},
                {"STOKHAR_INDIRIM7", ColumnType::Double},
                {"STOKHAR_INDIRIM8", ColumnType::Double},
                {"STOKHAR_DOVIZBIRIMFIYATI", ColumnType::Double},
                {"STOKHAR_DOVIZVERGI", ColumnType::Double},
                {"STOKHAR_DOVIZTUTAR", ColumnType::Double},
                {"STOKHAR_PARTI", ColumnType::String},
                {"STOKHAR_BEDEN", ColumnType::String},
                {"STOKHAR_RENK", ColumnType::String},
                {"STOKHAR_MASRAF1", ColumnType::Double},
                {"STOKHAR_MASRAF2", ColumnType::Double},
                {"STOKHAR_DOVIZTOPLAMINDIRIM", ColumnType::Double},
                {"STOKHAR_DOVIZTOPLAMMASRAF", ColumnType::Double},
                {"STOKHAR_NETDOVIZBIRIMFIYATI", ColumnType::Double},
                {"STOKHAR_NETDOVIZTUTAR", ColumnType::Double},
                {"STOKHAR_KURTL", ColumnType::Double},
                {"SATICIADI", ColumnType::String},
                {"SIPARISTIPI", ColumnType::String},
                {"IRSALIYETIPINO", ColumnType::Int32},
                {"STOKCARIKOD", ColumnType::String},
                {"SUBE_NO", ColumnType::Int32},
                {"STOKHAR_CARINO", ColumnType::Int32},
                {"KUR_KURSIMGE", ColumnType::String},
                {"URETICIKODU", ColumnType::String},
                {"DPKOD", ColumnType::String},
                {"ENADI", ColumnType::String},
                {"PKOD", ColumnType::String},
                {"BELGENO", ColumnType::String},
                {"IDNO", ColumnType::Int32}});
}

// The totals of one invoice as they were written with it; no row for an unknown invoice.
void writeInvoiceTotals(const CallArgs &args, CallResult &result, Database &db)
{
    // Unlike FaturaGetir, this query is keyed by IDNO alone and does not check the customer.
    Statement st = db.prepare("SELECT IDNO, TOPLAM, TOPLAMINDIRIM, MATRAH, KDVTUTAR, KDVDAHIL, KUR"
                              " FROM fatura WHERE IDNO = ?");
    st.bind(1, args.int32("idnosu"));
    result.table.emplace();
    writeTable(*result.table, st,
               {{"IDNO", ColumnType::Int32},
                {"TOPLAM", ColumnType::Double},
                {"TOPLAMINDIRIM", ColumnType::Double},
                {"MATRAH", ColumnType::Double},
                {"KDVTUTAR", ColumnType::Double},
                {"KDVDAHIL", ColumnType::Double},
                {"KUR", ColumnType::String}});
}

// The lines of one collection or payment document; the column names are the grid's headers.
void writeCollectionLines(const CallArgs &args, CallResult &result, Database &db)
{
    // substr(h.TARIH, 1, 10) and substr(h.TARIH, 12, 5) split the header's timestamp into the
    // Tarih day and the Saat HH:MM. The lines come in SIRANO order.
    Statement st = db.prepare(
        "SELECT substr(h.TARIH, 1, 10), h.TURU, l.CINS, l.EVRAKNO, l.VADE, l.TUTAR, l.KUR,"
        " l.KURTL, l.ACIKLAMA, l.DOVIZTUTAR, l.REF, substr(h.TARIH, 12, 5)"
        " FROM tahsilat_satir l JOIN tahsilat h ON h.IDNO = l.IDNO WHERE h.IDNO = ?"
        " ORDER BY l.SIRANO");
    // Only the document number is bound; the query does not check the customer.
    st.bind(1, args.int32("idnosu"));
    result.table.emplace();
    writeTable(*result.table, st,
               {{"Tarih", ColumnType::DateTime},
                {"Türü", ColumnType::String},
                {"Cins", ColumnType::String},
                {"EvrakNo", ColumnType::String},
                {"Vade", ColumnType::DateTime},
                {"Tutar", ColumnType::Double},
                {"Kur", ColumnType::String},
                {"KurTL", ColumnType::Double},
                {"Açıklama", ColumnType::String},
                {"Döviz Tutar", ColumnType::Double},
                {"Ref", ColumnType::String},
                {"Saat", ColumnType::String}});
}

} // namespace

// Each add throws std::logic_error for a name missing from the catalogue or already registered, so
// each name is registered exactly once here.
void registerAccountMethods(MethodRegistry &registry)
{
    registry.add("CariEkstreVer", writeStatement);
    registry.add("FaturaGetir", writeInvoiceLines);
    registry.add("FaturaAltGetir", writeInvoiceTotals);
    registry.add("Tahsilat", writeCollectionLines);
    // The statement rows of the days TARIH1 to TARIH2 with the running balance, which starts
    // from the balance before TARIH1.
    registry.add("CariEkstreVer2", [](const CallArgs &args, CallResult &result, Database &db) {
        const qint32 carino = args.int32("carino");
        const QString from = dayOfOleDate(args.number("TARIH1"));
        const QString to = dayOfOleDate(args.number("TARIH2"));
        // The opening totals cover the days before from only; BETWEEN is inclusive, so rows on the
        // from day itself fall into the listed range and not into the opening.
        const Totals before = totalsBefore(db, carino, from);
        double balance = before.debit - before.credit;
        Statement st = db.prepare(
            "SELECT SIRANO, CARINO, TARIH, TURADI, EVRAK, BORC, ALACAK, KUR, ACIKLAMA, IDNO, VADE"
            " FROM ekstre WHERE CARINO = ? AND substr(TARIH, 1, 10) BETWEEN ? AND ?"
            " ORDER BY TARIH, SIRANO");
        st.bind(1, carino).bind(2, from).bind(3, to);
        result.table.emplace();
        TableWriter &out = *result.table;
        // The columns are declared by hand because BAKIYE is computed here and sits between ALACAK
        // and KUR. The output order therefore differs from the SELECT order, and the writes below
        // map the indices.
        for (const ColumnSpec &c :
             std::initializer_list<ColumnSpec>{{"SIRANO", ColumnType::Int32},
                                               {"CARINO", ColumnType::Int32},
                                               {"TARIH", ColumnType::DateTime},
                                               {"TURADI", ColumnType::String},
                                               {"EVRAK", ColumnType::String},
                                               {"BORC", ColumnType::Double},
                                               {"ALACAK", ColumnType::Double},
                                               {"BAKIYE", ColumnType::Double},
                                               {"KUR", ColumnType::String},
                                               {"ACIKLAMA", ColumnType::String},
                                               {"IDNO", ColumnType::Int32},
                                               {"VADE", ColumnType::String}})
            out.addColumn(c.name, c.type);
        while (st.step()) {
            // Each row's BORC minus ALACAK is added and the result is rounded at every step, so
            // rounding drift does not build up. For example, opening debit 150 and credit 50 give
            // 100; a row with BORC 20 makes 120, and a next row with ALACAK 30 makes 90.
            balance = roundMoney(balance + st.real(5) - st.real(6));
            out.beginRow();
            out.addInt(st.int64(0));
            out.addInt(st.int64(1));
            out.addDateTime(st.text(2));
            out.addString(st.text(3));
            out.addString(st.text(4));
            out.addDouble(st.real(5));
            out.addDouble(st.real(6));
            // BAKIYE is the balance after this row, including its own debit and credit.
            out.addDouble(balance);
            // SELECT index 7 is KUR, written after BAKIYE to follow the declared column order.
            out.addString(st.text(7));
            out.addString(st.text(8));
            out.addInt(st.int64(9));
            // VADE is passed on as stored text, not as a date.
            out.addString(st.text(10));
            out.endRow();
        }
    });
    registry.add("CariEkstreVer2Baslik",
                 [](const CallArgs &args, CallResult &result, Database &db) {
                     const qint32 carino = args.int32("carino");
                     // The opening day comes from the tarih1 parameter, converted the same way as
                     // the range in CariEkstreVer2, so both methods agree on the opening balance
                     // for the same day.
                     const QString from = dayOfOleDate(args.number("tarih1"));
                     const Totals before = totalsBefore(db, carino, from);
                     result.table.emplace();
                     TableWriter &out = *result.table;
                     out.addColumn("CARINO", ColumnType::Int32);
                     out.addColumn("TARIH", ColumnType::DateTime);
                     out.addColumn("BORC", ColumnType::Double);
                     out.addColumn("ALACAK", ColumnType::Double);
                     out.addColumn("BAKIYE", ColumnType::Double);
                     // The header always has one row, even for a customer without statement rows,
                     // because totalsBefore always returns a result (0 and 0 then).
                     out.beginRow();
                     out.addInt(carino);
                     // TARIH carries the requested opening day itself, not a date stored in
                     // ekstre.
                     out.addDateTime(from.toStdString());
                     out.addDouble(roundMoney(before.debit));
                     out.addDouble(roundMoney(before.credit));
                     // The balance is rounded from the unrounded difference, not from the two
                     // rounded sums shown beside it.
                     out.addDouble(roundMoney(before.debit - before.credit));
                     out.endRow();
                 });
}

} // namespace kervo::appserver
