// Earlier orders of a customer, newest first: OncekiSiparisler and Oncekiler.

#include "areas.h"
#include "database.h"
#include "methodregistry.h"
#include "serverutil.h"

namespace kervo::appserver {

namespace {

// Lists the fourteen output columns with their types, in the same order as the SELECT columns in
// writeOrders, so a column added to one list must be added at the same place in the other.
const std::initializer_list<ColumnSpec> kOrderColumns = {
    {"IDNO", ColumnType::Int32},          {"CARINO", ColumnType::Int32},
    {"TARIH", ColumnType::DateTime},      {"DURUM", ColumnType::Int32},
    {"DURUMADI", ColumnType::String},     {"VERENIDNO", ColumnType::Int32},
    {"VERENINNOTU", ColumnType::String},  {"ALANNOTU", ColumnType::String},
    {"KUR", ColumnType::String},          {"TUTAR", ColumnType::Double},
    {"INDIRIMTUTAR", ColumnType::Double}, {"NETTUTAR", ColumnType::Double},
    {"VERGI", ColumnType::Double},        {"KDVDAHIL", ColumnType::Double},
};

// Handles both registered method names and returns every order whose CARINO equals the call's
// "carino" argument.
void writeOrders(const CallArgs &args, CallResult &result, Database &db)
{
    // The LEFT JOIN with COALESCE keeps an order whose DURUM has no row in siparis_durum and gives
    // it an empty DURUMADI instead of dropping it. IDNO after TARIH puts orders with the same date
    // newest id first.
    Statement st = db.prepare(
        "SELECT o.IDNO, o.CARINO, o.TARIH, o.DURUM, COALESCE(d.ADI, ''), o.VERENIDNO,"
        " o.VERENINNOTU, o.ALANNOTU, o.KUR, o.TUTAR, o.INDIRIMTUTAR, o.NETTUTAR, o.VERGI,"
        " o.KDVDAHIL FROM siparis o LEFT JOIN siparis_durum d ON d.DURUMNO = o.DURUM"
        " WHERE o.CARINO = ? ORDER BY o.TARIH DESC, o.IDNO DESC");
    st.bind(1, args.int32("carino"));
    // Creates the result table before writeTable fills it from the statement's rows.
    result.table.emplace();
    writeTable(*result.table, st, kOrderColumns);
}

} // namespace

void registerOrderMethods(MethodRegistry &registry)
{
    // Both names are bound to the same handler, so a client calling either gets identical output.
    registry.add("OncekiSiparisler", writeOrders);
    registry.add("Oncekiler", writeOrders);
}

} // namespace kervo::appserver
