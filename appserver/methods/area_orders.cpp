// Earlier orders of a customer, newest first (OncekiSiparisler, Oncekiler, OncekiSiparisler2),
// the lines and footer of one order (SiparisAyrintisi, SiparisAytintisiDip) and the order lines
// of a customer for all items or one (TumSiparislerVer).

#include "calls/methodregistry.h"
#include "calls/serverutil.h"
#include "calls/session.h"
#include "methods/areas.h"
#include "storage/database.h"
#include "wire/siparisdipayrinti.h"

namespace kervo::appserver {

namespace {

// Columns of writeOrders, listed in the same order as its SELECT so that each selected value lands
// under its own name and type. DURUM is the state number and DURUMADI its name, which is empty
// when siparis_durum has no row for that number.
const std::initializer_list<ColumnSpec> kOrderColumns = {
    {"IDNO", ColumnType::Int32},          {"CARINO", ColumnType::Int32},
    {"TARIH", ColumnType::DateTime},      {"DURUM", ColumnType::Int32},
    {"DURUMADI", ColumnType::String},     {"VERENIDNO", ColumnType::Int32},
    {"VERENINNOTU", ColumnType::String},  {"ALANNOTU", ColumnType::String},
    {"KUR", ColumnType::String},          {"TUTAR", ColumnType::Double},
    {"INDIRIMTUTAR", ColumnType::Double}, {"NETTUTAR", ColumnType::Double},
    {"VERGI", ColumnType::Double},        {"KDVDAHIL", ColumnType::Double},
};

// Shared by OncekiSiparisler and Oncekiler, so both answer the same table. Unlike writeOrderList,
// it neither checks the caller nor passes withheld columns.
void writeOrders(const CallArgs &args, CallResult &result, Database &db)
{
    // Orders come newest first, and orders with the same TARIH put the higher IDNO first. COALESCE
    // turns the NULL from the LEFT JOIN into an empty name, so an order whose state has no row is
    // still listed.
    Statement st = db.prepare(
        "SELECT o.IDNO, o.CARINO, o.TARIH, o.DURUM, COALESCE(d.ADI, ''), o.VERENIDNO,"
        " o.VERENINNOTU, o.ALANNOTU, o.KUR, o.TUTAR, o.INDIRIMTUTAR, o.NETTUTAR, o.VERGI,"
        " o.KDVDAHIL FROM siparis o LEFT JOIN siparis_durum d ON d.DURUMNO = o.DURUM"
        " WHERE o.CARINO = ? ORDER BY o.TARIH DESC, o.IDNO DESC");
    // An unknown customer number matches no orders and gives a table with no rows.
    st.bind(1, args.int32("carino"));
    // The table must be created before it is dereferenced and filled below.
    result.table.emplace();
    writeTable(*result.table, st, kOrderColumns);
}

// The order list of the "Sipariş Durumları" tab: one row per order with its totals (KDVDAHIL, the
// grand total, after the original columns), its state as text, the delivery, carrier type and
// carrier names, the placing user and the three notes.
const std::initializer_list<ColumnSpec> kOrderListColumns = {
    {"CARINO", ColumnType::Int32},    {"IDNO", ColumnType::Int32},
    {"TARIH", ColumnType::DateTime},  {"KUR", ColumnType::String},
    {"KURTL", ColumnType::Double},    {"VERENIDNO", ColumnType::Int32},
    {"KARGO", ColumnType::String},    {"TESLIM", ColumnType::String},
    {"VEREN", ColumnType::String},    {"CARIKOD", ColumnType::String},
    {"CARIADI", ColumnType::String},  {"VERGI", ColumnType::Double},
    {"NETTUTAR", ColumnType::Double}, {"TUTAR", ColumnType::Double},
    {"KDVDAHIL", ColumnType::Double}, {"DURUM", ColumnType::String},
    {"KARGOADI", ColumnType::String}, {"VERENINNOTU", ColumnType::String},
    {"ALANNOTU", ColumnType::String}, {"SATICINOTU", ColumnType::String},
};

// The inner JOIN on cariler drops any order whose CARINO has no customer row. A missing state,
// delivery, carrier type, carrier or user only leaves that text empty.
void writeOrderList(const CallArgs &args, CallResult &result, Database &db)
{
    // Value order must match kOrderListColumns. KARGO is filled from kargo_tur (kt) and KARGOADI
    // from kargo (k). DURUM here is the state's name as text, not the number that writeOrders
    // returns.
    Statement st = db.prepare(
        "SELECT o.CARINO, o.IDNO, o.TARIH, o.KUR, o.KURTL, o.VERENIDNO, COALESCE(kt.ADI, ''),"
        " COALESCE(t.ADI, ''), COALESCE(u.ADI, ''), c.CARIKOD, c.CARIADI, o.VERGI, o.NETTUTAR,"
        " o.TUTAR, o.KDVDAHIL, COALESCE(d.ADI, ''), COALESCE(k.ADI, ''), o.VERENINNOTU, o.ALANNOTU,"
        " o.SATICINOTU"
        " FROM siparis o JOIN cariler c ON c.CARINO = o.CARINO"
        " LEFT JOIN siparis_durum d ON d.DURUMNO = o.DURUM"
        " LEFT JOIN teslim t ON t.TESLIMID = o.TESLIMID"
        " LEFT JOIN kargo_tur kt ON kt.KARGOTURID = o.KARGOTURID"
        " LEFT JOIN kargo k ON k.SIRANO = o.KARGOID"
        " LEFT JOIN kullanicilar u ON u.SIRANO = o.VERENIDNO"
        " WHERE o.CARINO = ? ORDER BY o.TARIH DESC, o.IDNO DESC");
    // Read once because it is used both for the bind and for finding the caller's session for this
    // customer.
    const qint32 carino = args.int32("carino");
    st.bind(1, carino);
    result.table.emplace();
    // withheldColumns derives, from the caller's session for this customer, which columns
    // writeTable holds back. The same customer number is used for both so the check applies to the
    // rows being returned.
    writeTable(*result.table, st, kOrderListColumns,
               withheldColumns(sessionOfCaller(db, args.caller(), carino)));
}

// The columns of an order line shared by the order detail and the order lines of an item, from
// the line (l), its order (o), the item (t), the customer (c) and the placing user (u).
// VERILISTARIHI is the moment of the order, TARIH its day and SAAT its time of day.
constexpr const char *kLineFrom =
    " FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO JOIN stok t ON t.STOKNO = l.STOKNO"
    " JOIN cariler c ON c.CARINO = o.CARINO LEFT JOIN kullanicilar u ON u.SIRANO = o.VERENIDNO"
    " LEFT JOIN teslim te ON te.TESLIMID = o.TESLIMID LEFT JOIN kargo k ON k.SIRANO = o.KARGOID";

// The lines of one order of the customer; an order of another customer has no lines here.
void writeOrderLines(const CallArgs &args, CallResult &result, Database &db)
{
    // The constant 0 fills AKTAR. For a TARIH stored as text of the form YYYY-MM-DD HH:MM:SS,
    // substr 1..10 gives the day and substr 12 for 8 characters gives the time of day. o.IDNO is
    // selected twice (SIPARISNO, IDNO), and so is o.VERENIDNO (VERENIDNO, VERENSIRANO).
    Statement st = db.prepare(
        std::string("SELECT o.TARIH, l.SIRANO, o.IDNO, o.CARINO, substr(o.TARIH, 1, 10), 0,"
                    " l.STOKNO, l.BARKOD, t.FINISHKOD, t.OEMNO, l.STOKADI, l.MIKTAR,"
                    " l.BIRIMFIYAT, l.TUTAR, l.INDIRIMORANI1, l.INDIRIMORANI2, l.INDIRIMORANI3,"
                    " l.INDIRIMTUTAR, l.NETBIRIMFIYAT, l.KDV, l.VERGITUTARI, l.NETTUTAR, l.KUR,"
                    " l.KURTL, o.VERENIDNO, substr(o.TARIH, 12, 8), o.TESLIMID, o.KARGOID,"
                    " l.ACIKLAMA, o.IDNO, o.VERENIDNO, COALESCE(u.ADI, ''), c.CARIKOD,"
                    " c.CARIADI, t.OEM1, t.OEM2, t.OEM3, t.OEM4, t.STOKNO, t.URETICIKODU,"
                    " t.DIGERADI, t.DPKOD, t.MARKA, t.MODEL, t.ANAGRUP, t.OZELKOD, t.PKOD,"
                    " COALESCE(te.ADI, ''), COALESCE(k.ADI, ''), l.TESLIMEDILEN, l.KALAN") +
        kLineFrom + " WHERE o.CARINO = ? AND o.IDNO = ? ORDER BY l.SIRANO");
    // Both the customer and the order number must match. An order number of another customer
    // therefore yields no lines.
    st.bind(1, args.int32("carino"));
    st.bind(2, args.int32("idnosu"));
    result.table.emplace();
    // This list differs from writeOrderLineTable: it has CARINO after SIPARISNO, no ILKFIYAT, OEM1
    // to OEM4 in sequence, no stock-state columns and no withheld columns. That is why it is
    // written out here, and it must stay aligned with the SELECT above.
    writeTable(*result.table, st,
               {{"VERILISTARIHI", ColumnType::DateTime},
                {"SIRANO", ColumnType::Int32},
                {"SIPARISNO", ColumnType::Int32},
                {"CARINO", ColumnType::Int32},
                {"TARIH", ColumnType::DateTime},
                {"AKTAR", ColumnType::Int32},
                {"STOKNO", ColumnType::Int32},
                {"BARKOD", ColumnType::String},
                {"FINISHKOD", ColumnType::String},
                {"OEMNO", ColumnType::String},
                {"STOKADI", ColumnType::String},
                {"MIKTAR", ColumnType::Double},
                {"BIRIMFIYAT", ColumnType::Double},
                {"TUTAR", ColumnType::Double},
                {"INDIRIMORANI1", ColumnType::Double},
                {"INDIRIMORANI2", ColumnType::Double},
                {"INDIRIMORANI3", ColumnType::Double},
                {"INDIRIMTUTAR", ColumnType::Double},
                {"NETBIRIMFIYAT", ColumnType::Double},
                {"KDV", ColumnType::Double},
                {"VERGITUTARI", ColumnType::Double},
                {"NETTUTAR", ColumnType::Double},
                {"KUR", ColumnType::String},
                {"KURTL", ColumnType::Double},
                {"VERENIDNO", ColumnType::Int32},
                {"SAAT", ColumnType::String},
                {"TESLIMID", ColumnType::Int32},
                {"KARGOID", ColumnType::Int32},
                {"ACIKLAMA", ColumnType::String},
                {"IDNO", ColumnType::Int32},
                {"VERENSIRANO", ColumnType::Int32},
                {"VEREN", ColumnType::String},
                {"CARIKOD", ColumnType::String},
                {"CARIADI", ColumnType::String},
                {"OEM1", ColumnType::String},
                {"OEM2", ColumnType::String},
                {"OEM3", ColumnType::String},
                {"OEM4", ColumnType::String},
                {"STOK_STOKNO", ColumnType::Int32},
                {"URETICIKODU", ColumnType::String},
                {"DIGERADI", ColumnType::String},
                {"DPKOD", ColumnType::String},
                {"MARKA", ColumnType::String},
                {"MODEL", ColumnType::String},
                {"ANAGRUP", ColumnType::String},
                {"OZELKOD", ColumnType::String},
                {"PKOD", ColumnType::String},
                {"TESLIM", ColumnType::String},
                {"KARGO", ColumnType::String},
                {"TESLIMEDILEN", ColumnType::Double},
                {"KALAN", ColumnType::Double}});
}

// Every order line of the customer, or those of one stock item (stokno 0: all items), newest
// first, with the item's stock state (ELDEKI the quantity in stock, DURUM its availability).
void writeCustomerOrderLines(const CallArgs &args, CallResult &result, Database &db)
{
    // Values are selected in exactly the order of writeOrderLineTable's columns, including OEM1,
    // OEM3, OEM2, OEM4. l.SIRANO appears a second time for STOKHAR_NO, and t.KALAN, t.DURUM,
    // t.ALINANSIPARIS and t.VERILENSIPARIS fill ELDEKI, DURUM and the ordered quantities. Lines
    // sort newest order first, then by line number within an order.
    Statement st = db.prepare(
        std::string("SELECT o.TARIH, l.SIRANO, o.IDNO, substr(o.TARIH, 1, 10), 0, l.STOKNO,"
                    " l.BARKOD, t.FINISHKOD, t.OEMNO, l.STOKADI, l.MIKTAR, l.BIRIMFIYAT,"
                    " l.ILKFIYAT, l.TUTAR, l.INDIRIMORANI1, l.INDIRIMORANI2, l.INDIRIMORANI3,"
                    " l.INDIRIMTUTAR, l.NETBIRIMFIYAT, l.KDV, l.VERGITUTARI, l.NETTUTAR, l.KUR,"
                    " l.KURTL, o.VERENIDNO, substr(o.TARIH, 12, 8), o.TESLIMID, o.KARGOID,"
                    " l.ACIKLAMA, o.IDNO, o.VERENIDNO, COALESCE(u.ADI, ''), c.CARIKOD,"
                    " c.CARIADI, t.OEM1, t.OEM3, t.OEM2, t.OEM4, t.STOKNO, t.URETICIKODU,"
                    " t.DIGERADI, t.DPKOD, t.MARKA, t.MODEL, t.ANAGRUP, t.OZELKOD, t.PKOD,"
                    " COALESCE(te.ADI, ''), COALESCE(k.ADI, ''), l.TESLIMEDILEN, l.KALAN,"
                    " l.SIRANO, t.KALAN, t.DURUM, t.ALINANSIPARIS, t.VERILENSIPARIS") +
        kLineFrom +
        " WHERE o.CARINO = ? AND (? = 0 OR l.STOKNO = ?)"
        " ORDER BY o.TARIH DESC, o.IDNO DESC, l.SIRANO");
    // The filter (? = 0 OR l.STOKNO = ?) uses stokno twice. With stokno 0 the first test is true
    // and every line of the customer is returned; with stokno 42 only lines of item 42 remain.
    const qint32 stokno = args.int32("stokno");
    const qint32 carino = args.int32("carino");
    st.bind(1, carino);
    // Placeholders 2 and 3 both take stokno, so the two binds must always carry the same value.
    st.bind(2, stokno);
    st.bind(3, stokno);
    result.table.emplace();
    // The shared order-line layout is used here, with held-back columns decided by the caller's
    // session for this customer, as in writeOrderList.
    writeOrderLineTable(*result.table, st,
                        withheldColumns(sessionOfCaller(db, args.caller(), carino)));
}

// The footer of one order; an unknown order answers a footer with empty texts. The
// salesperson's note stays empty for anyone but a salesperson.
void writeOrderFooter(const CallArgs &args, CallResult &result, Database &db)
{
    // Every join is a LEFT JOIN, so a found order always gives one row and any missing name
    // becomes an empty text. (? = 0 OR o.CARINO = ?) lets carino 0 read the footer of an order of
    // any customer, while a nonzero carino must own the order.
    Statement st = db.prepare(
        "SELECT COALESCE(d.ADI, ''), COALESCE(t.ADI, ''), COALESCE(kt.ADI, ''),"
        " COALESCE(k.ADI, ''), COALESCE(u.ADI, ''), o.VERENINNOTU, o.ALANNOTU, o.SATICINOTU"
        " FROM siparis o LEFT JOIN siparis_durum d ON d.DURUMNO = o.DURUM"
        " LEFT JOIN teslim t ON t.TESLIMID = o.TESLIMID"
        " LEFT JOIN kargo_tur kt ON kt.KARGOTURID = o.KARGOTURID"
        " LEFT JOIN kargo k ON k.SIRANO = o.KARGOID"
        " LEFT JOIN kullanicilar u ON u.SIRANO = o.VERENIDNO"
        " WHERE o.IDNO = ? AND (? = 0 OR o.CARINO = ?)");
    const qint32 carino = args.int32("carino");
    // siranosu is compared with the order's IDNO.
    st.bind(1, args.int32("siranosu"));
    st.bind(2, carino);
    st.bind(3, carino);
    // Left as default-constructed when no row matches, and marshalled that way.
    TSiparisDipAyrinti dip;
    // Only the first row is read; IDNO selects a single order.
    if (st.step()) {
        dip.SetDurumu(st.qstring(0));
        dip.SetTeslimCinsi(st.qstring(1));
        dip.SetKargoCinsi(st.qstring(2));
        dip.SetKargo(st.qstring(3));
        dip.SetVeren(st.qstring(4));
        dip.SetSizinMesaj(st.qstring(5));
        dip.SetBizimMesaj(st.qstring(6));
        // Non-salespeople get the footer without the salesperson's note, even though the query
        // reads it.
        if (args.caller().isSalesperson())
            dip.SetSaticiNotu(st.qstring(7));
    }
    // Marshalled whether or not a row was found, so the caller always receives a footer object.
    result.value = wire::marshal(&dip);
}

} // namespace

// An order line table (the order lines window and the open balances): its columns in the order
// the client's grids expect, filled from a statement that selects them in this order.
int writeOrderLineTable(wire::TableWriter &out, Statement &st, const WithheldColumns &withheld)
{
    // The column names and types must match, position by position, the SELECT of every statement
    // passed in, such as writeCustomerOrderLines. The trailing STOKHAR_NO, ELDEKI, DURUM (a number
    // here), ALINANSIPARIS and VERILENSIPARIS follow the line columns. The value returned is
    // whatever writeTable returns.
    return writeTable(out, st,
                      {{"VERILISTARIHI", ColumnType::DateTime},
                       {"SIRANO", ColumnType::Int32},
                       {"SIPARISNO", ColumnType::Int32},
                       {"TARIH", ColumnType::DateTime},
                       {"AKTAR", ColumnType::Int32},
                       {"STOKNO", ColumnType::Int32},
                       {"BARKOD", ColumnType::String},
                       {"FINISHKOD", ColumnType::String},
                       {"OEMNO", ColumnType::String},
                       {"STOKADI", ColumnType::String},
                       {"MIKTAR", ColumnType::Double},
                       {"BIRIMFIYAT", ColumnType::Double},
                       {"ILKFIYAT", ColumnType::Double},
                       {"TUTAR", ColumnType::Double},
                       {"INDIRIMORANI1", ColumnType::Double},
                       {"INDIRIMORANI2", ColumnType::Double},
                       {"INDIRIMORANI3", ColumnType::Double},
                       {"INDIRIMTUTAR", ColumnType::Double},
                       {"NETBIRIMFIYAT", ColumnType::Double},
                       {"KDV", ColumnType::Double},
                       {"VERGITUTARI", ColumnType::Double},
                       {"NETTUTAR", ColumnType::Double},
                       {"KUR", ColumnType::String},
                       {"KURTL", ColumnType::Double},
                       {"VERENIDNO", ColumnType::Int32},
                       {"SAAT", ColumnType::String},
                       {"TESLIMID", ColumnType::Int32},
                       {"KARGOID", ColumnType::Int32},
                       {"ACIKLAMA", ColumnType::String},
                       {"IDNO", ColumnType::Int32},
                       {"VERENSIRANO", ColumnType::Int32},
                       {"VEREN", ColumnType::String},
                       {"CARIKOD", ColumnType::String},
                       {"CARIADI", ColumnType::String},
                       {"OEM1", ColumnType::String},
                       {"OEM3", ColumnType::String},
                       {"OEM2", ColumnType::String},
                       {"OEM4", ColumnType::String},
                       {"STOK_STOKNO", ColumnType::Int32},
                       {"URETICIKODU", ColumnType::String},
                       {"DIGERADI", ColumnType::String},
                       {"DPKOD", ColumnType::String},
                       {"MARKA", ColumnType::String},
                       {"MODEL", ColumnType::String},
                       {"ANAGRUP", ColumnType::String},
                       {"OZELKOD", ColumnType::String},
                       {"PKOD", ColumnType::String},
                       {"TESLIM", ColumnType::String},
                       {"KARGO", ColumnType::String},
                       {"TESLIMEDILEN", ColumnType::Double},
                       {"KALAN", ColumnType::Double},
                       {"STOKHAR_NO", ColumnType::Int32},
                       {"ELDEKI", ColumnType::Double},
                       {"DURUM", ColumnType::Int32},
                       {"ALINANSIPARIS", ColumnType::Double},
                       {"VERILENSIPARIS", ColumnType::Double}},
                      withheld);
}

// The strings are the method names clients call, so each must stay exactly as written.
// OncekiSiparisler and Oncekiler are two names for the same handler.
void registerOrderMethods(MethodRegistry &registry)
{
    registry.add("OncekiSiparisler", writeOrders);
    registry.add("Oncekiler", writeOrders);
    // OncekiSiparisler2 returns the wider order list with names and notes, and is subject to
    // withheld columns.
    registry.add("OncekiSiparisler2", writeOrderList);
    registry.add("SiparisAyrintisi", writeOrderLines);
    registry.add("SiparisAytintisiDip", writeOrderFooter);
    // TumSiparislerVer takes stokno 0 for all items, or an item number to narrow the lines to that
    // item.
    registry.add("TumSiparislerVer", writeCustomerOrderLines);
}

} // namespace kervo::appserver
