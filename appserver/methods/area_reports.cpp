// Reports over the orders of a session's customers in a date range: orders per day
// (RaporAlinanSiparisler) and the items ordered most (RaporEnCokSatilanStoklar).

#include "calls/methodregistry.h"
#include "calls/servertime.h"
#include "calls/serverutil.h"
#include "calls/session.h"
#include "methods/areas.h"
#include "storage/database.h"

namespace kervo::appserver {

namespace {

// The customers a report covers: the customer in use, or every customer of the salesperson
// when a salesperson has not chosen one.
std::string reportScope(const SessionContext &s)
{
    if (s.carino != 0)
        return "o.CARINO = " + std::to_string(s.carino);
    if (s.isSalesperson() && s.saticiNo != 0)
        return "o.CARINO IN (SELECT CARINO FROM cariler WHERE SATICINO = " +
               std::to_string(s.saticiNo) + ")";
    return "0";
}

// What both reports are asked for: the session and the days from tarih1 to tarih2.
struct ReportRequest
{
    SessionContext session;
    QString from;
    QString to;
};

ReportRequest reportRequest(const CallArgs &args, Database &db)
{
    return {requireSession(args, "bilgi", db), dayOfOleDate(args.number("tarih1")),
            dayOfOleDate(args.number("tarih2"))};
}

} // namespace

void registerReportMethods(MethodRegistry &registry)
{
    // Orders per day of the session's customers in the date range.
    registry.add("RaporAlinanSiparisler", [](const CallArgs &args, CallResult &result,
                                             Database &db) {
        const ReportRequest r = reportRequest(args, db);
        Statement st =
            db.prepare("SELECT substr(o.TARIH, 1, 10), COUNT(*), COALESCE(SUM(o.NETTUTAR), 0),"
                       " COALESCE(SUM(o.KDVDAHIL), 0) FROM siparis o WHERE " +
                       reportScope(r.session) +
                       " AND substr(o.TARIH, 1, 10) BETWEEN ? AND ? GROUP BY substr(o.TARIH, 1, 10)"
                       " ORDER BY 1");
        st.bind(1, r.from).bind(2, r.to);
        result.table.emplace();
        writeTable(*result.table, st,
                   {{"TARIH", ColumnType::DateTime},
                    {"ADET", ColumnType::Int32},
                    {"NETTUTAR", ColumnType::Double},
                    {"KDVDAHIL", ColumnType::Double}});
    });
    // The items ordered most by the session's customers in the date range.
    registry.add(
        "RaporEnCokSatilanStoklar", [](const CallArgs &args, CallResult &result, Database &db) {
            const ReportRequest r = reportRequest(args, db);
            Statement st = db.prepare(
                "SELECT l.STOKNO, MAX(l.BARKOD), MAX(l.STOKADI), SUM(l.MIKTAR), SUM(l.NETTUTAR)"
                " FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO WHERE " +
                reportScope(r.session) +
                " AND substr(o.TARIH, 1, 10) BETWEEN ? AND ? GROUP BY l.STOKNO"
                " ORDER BY 4 DESC, 1 LIMIT 100");
            st.bind(1, r.from).bind(2, r.to);
            result.table.emplace();
            writeTable(*result.table, st,
                       {{"STOKNO", ColumnType::Int32},
                        {"BARKOD", ColumnType::String},
                        {"STOKADI", ColumnType::String},
                        {"MIKTAR", ColumnType::Double},
                        {"NETTUTAR", ColumnType::Double}});
        });
}

} // namespace kervo::appserver
