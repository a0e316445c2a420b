// Open order balances: the order lines of a customer not delivered yet (BakiyelerVer), and the
// changes of the open balances window: closing a balance (BakiyeDuzenle), changing its quantity
// (BakiyeDegistir) and its price and discount rate (BakiyeFiyatDegistir). An order whose last open
// balance is closed is completed, or cancelled when nothing of it was delivered.
//
// An open balance is an order line (siparis_satir) with KALAN > 0 on an order that is neither
// completed nor cancelled; the window sends the line's number as sepetsirano and siparissirano.
// A change answers 1 when it changed the line and 0 when there was nothing to change (the line
// is no open balance any more, or already has these values); a change the rules do not allow
// answers the error EKervoBakiye with the reason and changes nothing.

#include "calls/methodregistry.h"
#include "calls/serverutil.h"
#include "calls/session.h"
#include "methods/areas.h"
#include "storage/database.h"

#include <cmath>
#include <optional>

namespace kervo::appserver {

namespace {

constexpr const char *kOpenLine = kOpenBalanceLine;

[[noreturn]] void refuse(const QString &reason)
{
    throw MethodError("EKervoBakiye", reason.toStdString());
}

// Every open balance of the customer, oldest order first, with the columns of the order lines
// window (ACIKLAMA is the stock item's description, which the change dialog shows).
void writeBalances(const CallArgs &args, CallResult &result, Database &db)
{
    Statement st = db.prepare(
        std::string("SELECT o.TARIH, l.SIRANO, o.IDNO, substr(o.TARIH, 1, 10), 0, l.STOKNO,"
                    " l.BARKOD, t.FINISHKOD, t.OEMNO, l.STOKADI, l.MIKTAR, l.BIRIMFIYAT,"
                    " l.ILKFIYAT, l.TUTAR, l.INDIRIMORANI1, l.INDIRIMORANI2, l.INDIRIMORANI3,"
                    " l.INDIRIMTUTAR, l.NETBIRIMFIYAT, l.KDV, l.VERGITUTARI, l.NETTUTAR, l.KUR,"
                    " l.KURTL, o.VERENIDNO, substr(o.TARIH, 12, 8), o.TESLIMID, o.KARGOID,"
                    " t.ADI, o.IDNO, o.VERENIDNO, COALESCE(u.ADI, ''), c.CARIKOD,"
                    " c.CARIADI, t.OEM1, t.OEM3, t.OEM2, t.OEM4, t.STOKNO, t.URETICIKODU,"
                    " t.DIGERADI, t.DPKOD, t.MARKA, t.MODEL, t.ANAGRUP, t.OZELKOD, t.PKOD,"
                    " COALESCE(te.ADI, ''), COALESCE(k.ADI, ''), l.TESLIMEDILEN, l.KALAN,"
                    " l.SIRANO, t.KALAN, t.DURUM, t.ALINANSIPARIS, t.VERILENSIPARIS"
                    " FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
                    " JOIN stok t ON t.STOKNO = l.STOKNO JOIN cariler c ON c.CARINO = o.CARINO"
                    " LEFT JOIN kullanicilar u ON u.SIRANO = o.VERENIDNO"
                    " LEFT JOIN teslim te ON te.TESLIMID = o.TESLIMID"
                    " LEFT JOIN kargo k ON k.SIRANO = o.KARGOID"
                    " WHERE o.CARINO = ? AND") +
        kOpenLine + " ORDER BY o.TARIH, o.IDNO, l.SIRANO");
    const qint32 carino = args.int32("carino");
    st.bind(1, carino);
    result.table.emplace();
    writeOrderLineTable(*result.table, st,
                        withheldColumns(sessionOfCaller(db, args.caller(), carino)));
}

struct OpenLine
{
    qint32 sirano = 0;
    qint32 idno = 0;
    double miktar = 0;
    double teslimEdilen = 0;
    double kalan = 0;
    double fiyat = 0;
    double ilkFiyat = 0;
    double oran = 0;
    double kdv = 0;
};

// The open balance line the call names (siparissirano, or sepetsirano when that is 0); nothing
// when the line is closed, its order completed or cancelled, or the two numbers disagree.
std::optional<OpenLine> openLine(const CallArgs &args, Database &db)
{
    const qint32 siparis = args.int32("siparissirano");
    const qint32 sepet = args.int32("sepetsirano");
    if (siparis != 0 && sepet != 0 && siparis != sepet)
        refuse(QStringLiteral("Bakiye satırı ile sipariş satırı aynı değil."));
    const qint32 sirano = siparis != 0 ? siparis : sepet;
    Statement st = db.prepare(
        std::string("SELECT l.SIRANO, l.IDNO, l.MIKTAR, l.TESLIMEDILEN, l.KALAN, l.BIRIMFIYAT,"
                    " l.ILKFIYAT, l.INDIRIMORANI1, l.KDV FROM siparis_satir l"
                    " JOIN siparis o ON o.IDNO = l.IDNO WHERE l.SIRANO = ? AND") +
        kOpenLine);
    st.bind(1, sirano);
    if (!st.step())
        return std::nullopt;
    return OpenLine{st.int32(0), st.int32(1), st.real(2), st.real(3), st.real(4),
                    st.real(5),  st.real(6),  st.real(7), st.real(8)};
}

void setOpenBalance(Database &db, qint32 sirano, double kalan)
{
    Statement st = db.prepare("UPDATE siparis_satir SET KALAN = ? WHERE SIRANO = ?");
    st.bind(1, kalan).bind(2, sirano);
    st.run();
}

// An order none of whose lines is open any more is done with as the order list shows it: completed
// (8) when anything of it was delivered, cancelled (9) when nothing was; one with open lines
// keeps its stage.
void settleOrderStage(Database &db, qint32 idno)
{
    Statement st = db.prepare("SELECT COALESCE(SUM(CASE WHEN KALAN > 0 THEN 1 ELSE 0 END), 0),"
                              " COALESCE(SUM(TESLIMEDILEN), 0) FROM siparis_satir WHERE IDNO = ?");
    st.bind(1, idno);
    st.step();
    if (st.int64(0) > 0)
        return;
    Statement stage = db.prepare("UPDATE siparis SET DURUM = ? WHERE IDNO = ?");
    stage.bind(1, st.real(1) > 0 ? 8 : 9).bind(2, idno);
    stage.run();
}

// "Bakiyeyi Sil": the open balance is closed (KALAN 0); what was delivered stays.
qint32 closeBalance(const CallArgs &args, Database &db)
{
    return db.transaction([&]() -> qint32 {
        const std::optional<OpenLine> line = openLine(args, db);
        if (!line)
            return 0;
        setOpenBalance(db, line->sirano, 0);
        settleOrderStage(db, line->idno);
        return 1;
    });
}

// "Bakiye Değiştir": the new open quantity (Bakiye) is a whole number from 0 up to what is
// still undelivered of the ordered quantity; a dealer may only lower his balance.
qint32 changeBalance(const CallArgs &args, Database &db)
{
    const double yeni = args.number("Bakiye");
    if (!std::isfinite(yeni) || yeni < 0 || yeni != std::floor(yeni))
        refuse(QStringLiteral("Yeni bakiye 0 ya da daha büyük bir tam sayı olmalı."));
    return db.transaction([&]() -> qint32 {
        const std::optional<OpenLine> line = openLine(args, db);
        if (!line)
            return 0;
        const double enFazla = line->miktar - line->teslimEdilen;
        if (yeni > enFazla)
            refuse(QStringLiteral("Yeni bakiye, sipariş miktarından teslim edilen düşülünce "
                                  "kalandan (%1) büyük olamaz.")
                       .arg(enFazla));
        if (!args.caller().isSalesperson() && yeni > line->kalan)
            refuse(QStringLiteral("Bakiye yalnızca azaltılabilir (şimdiki bakiye %1).")
                       .arg(line->kalan));
        if (yeni == line->kalan)
            return 0;
        setOpenBalance(db, line->sirano, yeni);
        settleOrderStage(db, line->idno);
        return 1;
    });
}

// "Fiyat Değiştir": the unit price and discount rate of the open balance, its amounts computed
// again and its order's totals with them. The new price applies to the open quantity only: what
// was delivered is invoiced at the price it had (and what was taken off the balance keeps it
// too). A line open as a whole changes in place; otherwise it is divided: a new line of the same
// order and item takes the part that is no longer open (the ordered quantity less the open one,
// with what was delivered of it) at the old price, and the line itself, the open balance the
// window names, keeps the open quantity at the new price. ILKFIYAT keeps the price the line was
// first ordered with.
qint32 changeBalancePrice(const CallArgs &args, Database &db)
{
    const double fiyat = roundMoney(args.number("fiyat"));
    const double oran = args.number("ind");
    if (!std::isfinite(fiyat) || fiyat <= 0)
        refuse(QStringLiteral("Fiyat sıfırdan büyük olmalı."));
    if (!std::isfinite(oran) || oran < 0 || oran > 100)
        refuse(QStringLiteral("İndirim oranı 0 ile 100 arasında olmalı."));
    return db.transaction([&]() -> qint32 {
        const std::optional<OpenLine> line = openLine(args, db);
        if (!line)
            return 0;
        if (fiyat == line->fiyat && oran == line->oran)
            return 0;
        const double ilkFiyat = line->ilkFiyat > 0 ? line->ilkFiyat : line->fiyat;
        if (line->kalan >= line->miktar) {
            const LineAmounts a = lineAmounts(line->miktar, fiyat, oran, line->kdv);
            Statement st = db.prepare(
                "UPDATE siparis_satir SET BIRIMFIYAT = ?, ILKFIYAT = ?, INDIRIMORANI1 = ?,"
                " TUTAR = ?, INDIRIMTUTAR = ?, NETBIRIMFIYAT = ?, NETTUTAR = ?, VERGITUTARI = ?,"
                " KDVLITUTAR = ? WHERE SIRANO = ?");
            st.bind(1, fiyat).bind(2, ilkFiyat).bind(3, oran).bind(4, a.gross);
            st.bind(5, a.discount).bind(6, a.netUnitPrice).bind(7, a.net).bind(8, a.vat);
            st.bind(9, a.total).bind(10, line->sirano);
            st.run();
        } else {
            // What is not open any more moves to a new line of the order at the price it had ...
            const double closed = line->miktar - line->kalan;
            const LineAmounts kept = lineAmounts(closed, line->fiyat, line->oran, line->kdv);
            Statement split = db.prepare(
                "INSERT INTO siparis_satir (IDNO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT,"
                " ILKFIYAT, INDIRIMORANI1, INDIRIMORANI2, INDIRIMORANI3, TUTAR, INDIRIMTUTAR,"
                " NETBIRIMFIYAT, NETTUTAR, KDV, VERGITUTARI, KDVLITUTAR, KUR, KURTL, KAMPANYALI,"
                " TESLIMEDILEN, KALAN, ACIKLAMA, SEPETSIRANO)"
                " SELECT IDNO, STOKNO, BARKOD, STOKADI, ?, BIRIMFIYAT, ?, INDIRIMORANI1,"
                " INDIRIMORANI2, INDIRIMORANI3, ?, ?, ?, ?, KDV, ?, ?, KUR, KURTL, KAMPANYALI,"
                " TESLIMEDILEN, 0, ACIKLAMA, SEPETSIRANO FROM siparis_satir WHERE SIRANO = ?");
            split.bind(1, closed).bind(2, ilkFiyat).bind(3, kept.gross).bind(4, kept.discount);
            split.bind(5, kept.netUnitPrice).bind(6, kept.net).bind(7, kept.vat);
            split.bind(8, kept.total).bind(9, line->sirano);
            split.run();
            // ... and the open balance (the line the window names) is the open quantity at the
            // new price.
            const LineAmounts open = lineAmounts(line->kalan, fiyat, oran, line->kdv);
            Statement st = db.prepare(
                "UPDATE siparis_satir SET MIKTAR = ?, TESLIMEDILEN = 0, BIRIMFIYAT = ?,"
                " ILKFIYAT = ?, INDIRIMORANI1 = ?, TUTAR = ?, INDIRIMTUTAR = ?, NETBIRIMFIYAT = ?,"
                " NETTUTAR = ?, VERGITUTARI = ?, KDVLITUTAR = ? WHERE SIRANO = ?");
            st.bind(1, line->kalan).bind(2, fiyat).bind(3, ilkFiyat).bind(4, oran);
            st.bind(5, open.gross).bind(6, open.discount).bind(7, open.netUnitPrice);
            st.bind(8, open.net).bind(9, open.vat).bind(10, open.total).bind(11, line->sirano);
            st.run();
        }
        storeOrderTotals(db, line->idno);
        return 1;
    });
}

} // namespace

void registerBalanceMethods(MethodRegistry &registry)
{
    registry.add("BakiyelerVer", writeBalances);
    registry.add("BakiyeDuzenle", [](const CallArgs &args, CallResult &result, Database &db) {
        result.value = closeBalance(args, db);
    });
    registry.add("BakiyeDegistir", [](const CallArgs &args, CallResult &result, Database &db) {
        result.value = changeBalance(args, db);
    });
    registry.add("BakiyeFiyatDegistir", [](const CallArgs &args, CallResult &result, Database &db) {
        result.value = changeBalancePrice(args, db);
        result.auditNote = QStringLiteral("fiyat değişikliği");
    });
}

} // namespace kervo::appserver
