// The account statement of a customer by date range (CariEkstreVer2) and its opening balance
// (CariEkstreVer2Baslik).

#include "areas.h"
#include "database.h"
#include "methodregistry.h"
#include "servertime.h"
#include "serverutil.h"

namespace kervo::appserver {

namespace {

// Sums of a customer's statement rows before a given day; debit minus credit is the opening
// balance of a statement that starts on that day.
struct Totals
{
    double debit = 0;
    double credit = 0;
};

// Compares the first ten characters of TARIH with day as text, so day must have the form of the
// day strings dayOfOleDate gives for the text order to match the date order. The strict < leaves
// rows of day itself to the range query that starts on day, so they are counted once. COALESCE
// turns a customer without earlier rows into 0 and 0 instead of NULL.
Totals totalsBefore(Database &db, qint32 carino, const QString &day)
{
    Statement st = db.prepare("SELECT COALESCE(SUM(BORC), 0), COALESCE(SUM(ALACAK), 0)"
                              " FROM ekstre WHERE CARINO = ? AND substr(TARIH, 1, 10) < ?");
    st.bind(1, carino).bind(2, day);
    // An aggregate without GROUP BY always yields exactly one row, so the result of the step is
    // not checked.
    st.step();
    return {st.real(0), st.real(1)};
}

} // namespace

void registerAccountMethods(MethodRegistry &registry)
{
    // The statement rows of the days TARIH1 to TARIH2 with the running balance, which starts
    // from the balance before TARIH1.
    registry.add("CariEkstreVer2", [](const CallArgs &args, CallResult &result, Database &db) {
        const qint32 carino = args.int32("carino");
        const QString from = dayOfOleDate(args.number("TARIH1"));
        const QString to = dayOfOleDate(args.number("TARIH2"));
        // Rows before the first day open the running balance: earlier BORC 500 and ALACAK 200
        // start it at 300.
        const Totals before = totalsBefore(db, carino, from);
        double balance = before.debit - before.credit;
        // BETWEEN includes both days. TARIH, then SIRANO for rows of the same time, is the order
        // in which the running balance accumulates, so changing the order changes every BAKIYE.
        Statement st = db.prepare(
            "SELECT SIRANO, CARINO, TARIH, TURADI, EVRAK, BORC, ALACAK, KUR, ACIKLAMA, IDNO, VADE"
            " FROM ekstre WHERE CARINO = ? AND substr(TARIH, 1, 10) BETWEEN ? AND ?"
            " ORDER BY TARIH, SIRANO");
        st.bind(1, carino).bind(2, from).bind(3, to);
        result.table.emplace();
        TableWriter &out = *result.table;
        // BAKIYE has no query column, so the row writes below follow this list: after ALACAK at
        // index 6 comes the balance, then KUR from index 7.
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
            // Each row adds BORC and subtracts ALACAK: from 300, a row with BORC 100 and ALACAK 40
            // gives 360. Rounding at each row makes each shown balance the rounded previous
            // balance plus the row.
            balance = roundMoney(balance + st.real(5) - st.real(6));
            out.beginRow();
            out.addInt(st.int64(0));
            out.addInt(st.int64(1));
            out.addDateTime(st.text(2));
            out.addString(st.text(3));
            out.addString(st.text(4));
            out.addDouble(st.real(5));
            out.addDouble(st.real(6));
            out.addDouble(balance);
            out.addString(st.text(7));
            out.addString(st.text(8));
            out.addInt(st.int64(9));
            out.addString(st.text(10));
            out.endRow();
        }
    });
    // The opening line of a statement from tarih1 (lower case here, TARIH1 in CariEkstreVer2):
    // always exactly one row, with zeros for a customer without earlier rows.
    registry.add("CariEkstreVer2Baslik",
                 [](const CallArgs &args, CallResult &result, Database &db) {
                     const qint32 carino = args.int32("carino");
                     const QString from = dayOfOleDate(args.number("tarih1"));
                     const Totals before = totalsBefore(db, carino, from);
                     result.table.emplace();
                     TableWriter &out = *result.table;
                     out.addColumn("CARINO", ColumnType::Int32);
                     out.addColumn("TARIH", ColumnType::DateTime);
                     out.addColumn("BORC", ColumnType::Double);
                     out.addColumn("ALACAK", ColumnType::Double);
                     out.addColumn("BAKIYE", ColumnType::Double);
                     out.beginRow();
                     out.addInt(carino);
                     // TARIH is the start day string itself, not the time of a stored row.
                     out.addDateTime(from.toStdString());
                     out.addDouble(roundMoney(before.debit));
                     out.addDouble(roundMoney(before.credit));
                     // Rounded from the unrounded totals, so it can differ by a cent from the
                     // difference of the two rounded columns.
                     out.addDouble(roundMoney(before.debit - before.credit));
                     out.endRow();
                 });
}

} // namespace kervo::appserver
