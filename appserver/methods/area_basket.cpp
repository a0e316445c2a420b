// The basket of a customer and the order made from its selected lines: SepetVer, the line
// actions, the delivery and carrier choices, SiparisKaydet and the mobile basket list.

#include "calls/methodregistry.h"
#include "calls/outbox.h"
#include "calls/servertime.h"
#include "calls/serverutil.h"
#include "calls/session.h"
#include "methods/areas.h"
#include "storage/database.h"
#include "wire/mobilsepetler.h"
#include "wire/sonucbilgisi.h"

#include <vector>

namespace kervo::appserver {

namespace {

// The basket lines of a customer with what the grid and the line change dialog read: the line's
// own amounts, the item's codes, texts and stock state, the customer and the placing user. A
// basket line belongs to no order yet, so the order columns stay empty.
constexpr const char *kBasketSelect =
    "SELECT s.SEC, s.TARIH, s.SIRANO, NULL, s.CARINO, substr(s.TARIH, 1, 10), 0, s.STOKNO,"
    " s.BARKOD, t.FINISHKOD, t.OEMNO, s.STOKADI, s.MIKTAR, s.BIRIMFIYAT, s.TUTAR,"
    " s.INDIRIMORANI1, s.INDIRIMORANI2, s.INDIRIMORANI3, s.INDIRIMTUTAR, s.NETBIRIMFIYAT, s.KDV,"
    " s.VERGITUTARI, s.NETTUTAR, s.KDVLITUTAR, s.KUR, s.KURTL, s.VERENIDNO,"
    " substr(s.TARIH, 12, 8), NULL, NULL, s.ACIKLAMA, NULL, s.VERENIDNO, COALESCE(u.ADI, ''),"
    " c.CARIKOD, c.CARIADI, t.OEM1, t.OEM2, t.OEM3, t.OEM4, t.STOKNO, t.URETICIKODU,"
    " t.DIGERADI, t.DPKOD, t.MARKA, t.MODEL, t.ANAGRUP, t.OZELKOD, t.PKOD, t.DURUM, t.KALAN,"
    " s.KAMPANYALI"
    " FROM sepet s JOIN stok t ON t.STOKNO = s.STOKNO JOIN cariler c ON c.CARINO = s.CARINO"
    " LEFT JOIN kullanicilar u ON u.SIRANO = s.VERENIDNO"
    " WHERE s.CARINO = ? ORDER BY s.SIRANO";

const std::initializer_list<ColumnSpec> kBasketColumns = {
    {"SEC", ColumnType::Int32},
    {"VERILISTARIHI", ColumnType::DateTime},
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
    {"KDVLITUTAR", ColumnType::Double},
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
    {"DURUM", ColumnType::Int32},
    {"KALAN", ColumnType::Double},
    {"KAMPANYALI", ColumnType::Int32},
};

bool exists(Database &db, std::string_view sql, qint32 a, std::optional<qint32> b = {})
{
    Statement st = db.prepare(sql);
    st.bind(1, a);
    if (b)
        st.bind(2, *b);
    return st.step();
}

struct OrderRequest
{
    qint32 carino = 0;
    qint32 teslim = 0;
    qint32 kargoTur = 0;
    qint32 kargo = 0;
    QString message;
    qint32 user = 0;
};

// Moves the selected basket lines of the customer into a new order. Everything is checked and
// moved inside one write transaction that locks the lines it takes as it reads them
// (SqlDialect::lockRows; on SQLite the write transaction holds the whole database already), so two
// senders of the same basket cannot both take a line, and a line added or changed meanwhile
// either joins this order whole or stays in the basket. A refused order changes nothing.
bool placeOrder(Database &db, const OrderRequest &r)
{
    return db.transaction([&]() -> bool {
        if (!exists(db, "SELECT 1 FROM cariler WHERE CARINO = ? AND AKTIF = 1", r.carino) ||
            !exists(db, "SELECT 1 FROM teslim WHERE TESLIMID = ? AND AKTIF = 1", r.teslim) ||
            !exists(db, "SELECT 1 FROM kargo_tur WHERE KARGOTURID = ? AND AKTIF = 1", r.kargoTur) ||
            !exists(db, "SELECT 1 FROM kargo WHERE SIRANO = ? AND KARGOTURID = ? AND AKTIF = 1",
                    r.kargo, r.kargoTur))
            return false;

        // Locks the selected lines (PostgreSQL takes each row's lock as it is read).
        Statement sel = db.prepare("SELECT SIRANO FROM sepet WHERE CARINO = ? AND SEC = 1" +
                                   std::string(db.dialect().lockRows()));
        sel.bind(1, r.carino);
        bool any = false;
        while (sel.step())
            any = true;
        if (!any)
            return false;

        Statement head = db.prepareInsert(
            "INSERT INTO siparis (CARINO, TARIH, VERENIDNO, TESLIMID, KARGOTURID, KARGOID,"
            " VERENINNOTU, DURUM, TUTAR, INDIRIMTUTAR, NETTUTAR, VERGI, KDVDAHIL)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, 2, 0, 0, 0, 0, 0)",
            "IDNO");
        head.bind(1, r.carino).bind(2, nowIso()).bind(3, r.user).bind(4, r.teslim);
        head.bind(5, r.kargoTur).bind(6, r.kargo).bind(7, r.message);
        const std::int64_t idno = head.runInsert();

        // The lines move in one statement each way, whatever their number; the order's totals
        // are then summed from the lines it took and the basket loses exactly those, so a line
        // selected meanwhile is either in both or in neither.
        Statement move = db.prepare(
            "INSERT INTO siparis_satir (IDNO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT,"
            " ILKFIYAT, INDIRIMORANI1, INDIRIMORANI2, INDIRIMORANI3, TUTAR, INDIRIMTUTAR,"
            " NETBIRIMFIYAT, NETTUTAR, KDV, VERGITUTARI, KDVLITUTAR, KUR, KURTL, KAMPANYALI,"
            " TESLIMEDILEN, KALAN, ACIKLAMA, SEPETSIRANO)"
            " SELECT ?, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT, BIRIMFIYAT, INDIRIMORANI1,"
            " INDIRIMORANI2, INDIRIMORANI3, TUTAR, INDIRIMTUTAR, NETBIRIMFIYAT, NETTUTAR, KDV,"
            " VERGITUTARI, KDVLITUTAR, KUR, KURTL, KAMPANYALI, 0, MIKTAR, ACIKLAMA, SIRANO"
            " FROM sepet WHERE CARINO = ? AND SEC = 1 ORDER BY SIRANO");
        move.bind(1, idno).bind(2, r.carino);
        move.run();

        storeOrderTotals(db, idno);
        // to the ERP with the order, or not at all
        putInOutbox(db, kOutboxOrder, idno);

        Statement drop = db.prepare("DELETE FROM sepet WHERE SIRANO IN"
                                    " (SELECT SEPETSIRANO FROM siparis_satir WHERE IDNO = ?)");
        drop.bind(1, idno);
        drop.run();
        return true;
    });
}

} // namespace

void registerBasketMethods(MethodRegistry &registry)
{
    registry.add("SepetVer", [](const CallArgs &args, CallResult &result, Database &db) {
        Statement st = db.prepare(kBasketSelect);
        st.bind(1, args.int32("carino"));
        result.table.emplace();
        writeTable(*result.table, st, kBasketColumns);
    });

    // Only the owner of a line deletes it; the answer is the number of lines deleted.
    registry.add("SepetSatirSil", [](const CallArgs &args, CallResult &result, Database &db) {
        qint32 deleted = 0;
        if (const auto s = sessionOf(args, "bilgi", db); s && s->carino != 0) {
            Statement st = db.prepare("DELETE FROM sepet WHERE SIRANO = ? AND CARINO = ?");
            st.bind(1, args.int32("satirno")).bind(2, s->carino);
            st.run();
            deleted = db.changes();
        }
        result.value = deleted;
    });

    registry.add("SepetHepsiniSil", [](const CallArgs &args, CallResult &result, Database &db) {
        qint32 deleted = 0;
        if (const auto s = sessionOf(args, "bilgi", db); s && s->carino != 0) {
            Statement st = db.prepare("DELETE FROM sepet WHERE CARINO = ?");
            st.bind(1, s->carino);
            st.run();
            deleted = db.changes();
        }
        result.value = deleted;
    });

    // The selection is stored as sent: the client treats 1 as selected and anything else as not.
    registry.add("SepetSecimGuncelle", [](const CallArgs &args, CallResult &, Database &db) {
        Statement st = db.prepare("UPDATE sepet SET SEC = ? WHERE SIRANO = ?");
        st.bind(1, args.int32("secim")).bind(2, args.int32("sirano"));
        st.run();
    });

    registry.add("TeslimVer", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st =
            db.prepare("SELECT TESLIMID, ADI FROM teslim WHERE AKTIF = 1 ORDER BY SIRA, TESLIMID");
        result.table.emplace();
        writeTable(*result.table, st,
                   {{"TESLIMID", ColumnType::Int32}, {"ADI", ColumnType::String}});
    });

    registry.add("KargoVer", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st = db.prepare(
            "SELECT KARGOTURID, ADI FROM kargo_tur WHERE AKTIF = 1 ORDER BY SIRA, KARGOTURID");
        result.table.emplace();
        writeTable(*result.table, st,
                   {{"KARGOTURID", ColumnType::Int32}, {"ADI", ColumnType::String}});
    });

    registry.add("KargolarVer", [](const CallArgs &args, CallResult &result, Database &db) {
        Statement st = db.prepare("SELECT ADI, SIRANO, UYARI, KARGOTURID FROM kargo"
                                  " WHERE KARGOTURID = ? AND AKTIF = 1 ORDER BY SIRA, SIRANO");
        st.bind(1, args.int32("gn"));
        result.table.emplace();
        writeTable(*result.table, st,
                   {{"ADI", ColumnType::String},
                    {"SIRANO", ColumnType::Int32},
                    {"UYARI", ColumnType::String},
                    {"KARGOTURID", ColumnType::Int32}});
    });

    // The order is refused (false, nothing changed) when the record names no user, the customer
    // is not the one the user works for, the user is not the one the record names, or the
    // delivery, carrier type or carrier is unknown, or no basket line is selected.
    registry.add("SiparisKaydet", [](const CallArgs &args, CallResult &result, Database &db) {
        const auto s = sessionOf(args, "BB", db);
        OrderRequest r;
        r.carino = args.int32("_carino");
        r.teslim = args.int32("_teslim");
        r.kargoTur = args.int32("_kargo");
        r.message = args.string("_aciklama");
        r.user = args.int32("_verenid");
        r.kargo = args.int32("_kargoyeni");
        result.value = s && s->carino != 0 && s->carino == r.carino && s->userNo == r.user &&
                       placeOrder(db, r);
    });

    registry.add("SepetMobilVer", [](const CallArgs &args, CallResult &result, Database &db) {
        Statement st = db.prepare(kBasketSelect);
        st.bind(1, args.int32("carino"));
        TMobilSepetler list;
        while (st.step()) {
            auto l = std::make_unique<TMobilSepet>();
            l->SetSEC(st.int32(0));
            l->SetVERILISTARIHI(oleDateOrZero(st.qstring(1)));
            l->SetSIRANO(st.int32(2));
            l->SetCARINO(st.int32(4));
            l->SetTARIH(oleDateOrZero(st.qstring(5)));
            l->SetStokNo(st.int32(7));
            l->SetBarkod(st.qstring(8));
            l->SetFINISHKOD(st.qstring(9));
            l->SetOemNo(st.qstring(10));
            l->SetSTOKADI(st.qstring(11));
            l->SetMIKTAR(st.real(12));
            l->SetBIRIMFIYAT(st.real(13));
            l->SetTUTAR(st.real(14));
            l->SetINDIRIMORANI1(st.real(15));
            l->SetINDIRIMORANI2(st.real(16));
            l->SetINDIRIMORANI3(st.real(17));
            l->SetINDIRIMTUTAR(st.real(18));
            l->SetNETBIRIMFIYAT(st.real(19));
            l->SetKDV(st.real(20));
            l->SetVERGITUTARI(st.real(21));
            l->SetNETTUTAR(st.real(22));
            l->SetKDVLITUTAR(st.real(23));
            l->SetKUR(st.qstring(24));
            l->SetKURTL(st.real(25));
            l->SetVERENIDNO(st.isNull(26) ? 0 : st.int32(26));
            l->SetSAAT(st.qstring(27));
            l->SetVERENSIRANO(st.isNull(32) ? 0 : st.int32(32));
            l->SetVEREN(st.qstring(33));
            l->SetCARIKOD(st.qstring(34));
            l->SetCARIADI(st.qstring(35));
            l->SetOEM1(st.qstring(36));
            l->SetOEM2(st.qstring(37));
            l->SetOEM3(st.qstring(38));
            l->SetOEM4(st.qstring(39));
            l->SetSTOK_STOKNO(st.int32(40));
            l->SetURETICIKODU(st.qstring(41));
            l->SetDIGERADI(st.qstring(42));
            l->SetDpKod(st.qstring(43));
            l->SetMARKA(st.qstring(44));
            l->SetMODEL(st.qstring(45));
            l->SetAnaGrup(st.qstring(46));
            l->SetOzelKod(st.qstring(47));
            l->SetPKod(st.qstring(48));
            l->SetDurum(st.int32(49));
            l->SetKalan(st.real(50));
            list.Add(std::move(l));
        }
        result.value = wire::marshal(&list);
    });
}

} // namespace kervo::appserver
