// The stock as mobile clients read it, item objects with the session's prices: one item by its
// number (MobilStokNoAra) and a page of the stock search (MobilStokara).

#include "calls/heavycalls.h"
#include "calls/methodregistry.h"
#include "calls/serverutil.h"
#include "calls/session.h"
#include "methods/area_catalogue.h"
#include "methods/areas.h"
#include "storage/database.h"
#include "wire/mobilstoklar.h"

#include <algorithm>

namespace kervo::appserver {

namespace {

// The stock record's fields a mobile item carries, then whether it has a picture.
constexpr const char *kMobileSelect =
    "SELECT s.STOKNO, s.KOD, s.BARKOD, s.BARKODNO, s.ADI, s.OEMNO, s.URETICIKODU, s.DPKOD,"
    " s.PKOD, s.BIRIM, s.ANAGRUP, s.ALTGRUP, s.DEPARTMAN, s.OZELKOD, s.RENK, s.BEDEN, s.KDV,"
    " s.KUR, s.LISTEFIYATI, s.INDIRIM, s.KAMPANYALI, s.KAMPANYAFIYATI, s.MALIYET, s.YENI,"
    " s.DURUM, s.KALAN, s.ALINANSIPARIS, s.VERILENSIPARIS,"
    " EXISTS (SELECT 1 FROM stok_resim r WHERE r.STOKNO = s.STOKNO) FROM stok s";

std::unique_ptr<TMobilStok> mobileItem(Statement &st, const SessionContext &s, const Rates &rates)
{
    const ItemPriceFields f = readPriceFields(st, 17, 16);
    const ItemPricing p = priceItem(f, s.customerDiscount, s.bdm, rates);

    auto m = std::make_unique<TMobilStok>();
    m->SetStokNo(st.int32(0));
    m->SetKod(st.qstring(1));
    m->SetBarkod(st.qstring(2));
    m->SetBarkodNo(st.int32(3));
    m->SetAdi(st.qstring(4));
    m->SetOemNo(st.qstring(5));
    m->SetUreticiKod(st.qstring(6));
    m->SetDpKod(st.qstring(7));
    m->SetPKod(st.qstring(8));
    m->SetBirim(st.qstring(9));
    m->SetAnaGrup(st.qstring(10));
    m->SetAltGrup(st.qstring(11));
    m->SetDepartman(st.qstring(12));
    m->SetOzelKod(st.qstring(13));
    m->SetRenk(st.qstring(14));
    m->SetBeden(st.qstring(15));
    m->SetKDV(f.vatRate);
    m->SetFiyat(p.listPrice);
    m->SetListeFiyati(p.listPrice);
    m->SetIndirimOran(p.discountRate);
    m->SetIsk1(p.discountRate);
    m->SetNetFiyat(p.netPrice);
    m->SetKDVliFiyat(p.withVat);
    m->SetKampnayali(p.campaign ? 1 : 0);
    m->SetKampanyaliFiyat(f.campaign ? roundMoney(f.campaignPrice * rates.of(f.currency)) : 0);
    m->SetYeni(st.int64(23) != 0 ? 1 : 0);
    m->SetDurum(st.int32(24));
    m->SetKalan(st.real(25));
    // The ordered quantities, like the cost, only for those who see it.
    if (s.seesCost()) {
        m->SetAlinanSiparis(st.real(26));
        m->SetVerilenSiparis(st.real(27));
    }
    m->SetResimVar(st.int64(28) != 0 ? 1 : 0);
    return m;
}

} // namespace

void registerMobileMethods(MethodRegistry &registry)
{
    // One stock item with the session's prices; no object for an unknown or inactive item.
    registry.add("MobilStokNoAra", [](const CallArgs &args, CallResult &result, Database &db) {
        const SessionContext s = requireSession(args, "bilgi", db);
        Statement st =
            db.prepare(std::string(kMobileSelect) + " WHERE s.STOKNO = ? AND s.AKTIF = 1");
        st.bind(1, args.int32("stokno"));
        if (!st.step()) {
            result.value = nullptr;
            return;
        }
        const std::unique_ptr<TMobilStok> item = mobileItem(st, s, currentRates(db));
        result.value = wire::marshal(item.get());
    });
    // A page of the stock search (the same words as the desktop search): nekadar items from
    // position neresi, in stock number order.
    registry.add("MobilStokara", [](const CallArgs &args, CallResult &result, Database &db) {
        const SessionContext s = requireSession(args, "bilgi", db);
        const qint32 offset = std::max(0, args.int32("neresi"));
        const qint32 count = std::clamp(args.int32("nekadar"), 0, 1000);
        TMobilStoklar list;
        const QStringList words = searchWords(args.string("kod"));
        if (stockSearchTextAccepted(args.string("kod")) && !words.isEmpty() && count > 0) {
            int index = 1;
            Statement st = prepareStockSearch(db, kMobileSelect, words,
                                              " ORDER BY s.STOKNO LIMIT ? OFFSET ?", index);
            st.bind(index, count).bind(index + 1, offset);
            const Rates rates = currentRates(db);
            while (st.step())
                list.Add(mobileItem(st, s, rates));
        }
        result.value = wire::marshal(&list);
    });
}

} // namespace kervo::appserver
