// Methods the desktop screens do not call but other clients may: earlier orders, the account
// statement by date range, new and campaign items, announcements, documents, item pictures in
// the other forms, the notification counts, two order reports and the mobile stock search.

#include "area_catalogue.h"
#include "areas.h"
#include "database.h"
#include "methodregistry.h"
#include "servertime.h"
#include "serverutil.h"
#include "session.h"
#include "wire/acilisekranlariki.h"
#include "wire/mobilstoklar.h"
#include "wire/resimhex.h"
#include "wire/sonucbilgisi.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kervo::appserver {

namespace {

// Fills the table with the active items that carry flag, priced by the discount and at-cost
// setting that customerPricing finds for carino.
void writeFlagged(qint32 carino, CallResult &result, Database &db, StockFlag flag)
{
    result.table.emplace();
    const std::optional<CustomerPricing> p = customerPricing(db, carino);
    // An unknown customer gets the columns without rows rather than somebody else's prices (a
    // blank search declares the columns and finds nothing).
    if (!p)
        writeStockSearch(*result.table, db, QString(), 0, false);
    else
        writeFlaggedStock(*result.table, db, flag, p->discount, p->atCost);
}

// Column specs of an order row; their order must match the SELECT in writeOrders.
const std::initializer_list<ColumnSpec> kOrderColumns = {
    {"IDNO", ColumnType::Int32},          {"CARINO", ColumnType::Int32},
    {"TARIH", ColumnType::DateTime},      {"DURUM", ColumnType::Int32},
    {"DURUMADI", ColumnType::String},     {"VERENIDNO", ColumnType::Int32},
    {"VERENINNOTU", ColumnType::String},  {"ALANNOTU", ColumnType::String},
    {"KUR", ColumnType::String},          {"TUTAR", ColumnType::Double},
    {"INDIRIMTUTAR", ColumnType::Double}, {"NETTUTAR", ColumnType::Double},
    {"VERGI", ColumnType::Double},        {"KDVDAHIL", ColumnType::Double},
};

// A customer's orders, newest first, with IDNO ordering orders of the same TARIH. The LEFT JOIN
// keeps an order whose DURUM has no siparis_durum row, and COALESCE gives it an empty DURUMADI.
void writeOrders(const CallArgs &args, CallResult &result, Database &db)
{
    Statement st = db.prepare(
        "SELECT o.IDNO, o.CARINO, o.TARIH, o.DURUM, COALESCE(d.ADI, ''), o.VERENIDNO,"
        " o.VERENINNOTU, o.ALANNOTU, o.KUR, o.TUTAR, o.INDIRIMTUTAR, o.NETTUTAR, o.VERGI,"
        " o.KDVDAHIL FROM siparis o LEFT JOIN siparis_durum d ON d.DURUMNO = o.DURUM"
        " WHERE o.CARINO = ? ORDER BY o.TARIH DESC, o.IDNO DESC");
    st.bind(1, args.int32("carino"));
    result.table.emplace();
    writeTable(*result.table, st, kOrderColumns);
}

// Summed BORC and ALACAK of a customer's statement rows before a day; debit minus credit is the
// opening balance.
struct Totals
{
    double debit = 0;
    double credit = 0;
};

// day must have the form of dayOfOleDate's strings, because the first ten characters of TARIH are
// compared with it as text. The strict < leaves the day itself to the range query; COALESCE gives
// 0 and 0 when there are no earlier rows.
Totals totalsBefore(Database &db, qint32 carino, const QString &day)
{
    Statement st = db.prepare("SELECT COALESCE(SUM(BORC), 0), COALESCE(SUM(ALACAK), 0)"
                              " FROM ekstre WHERE CARINO = ? AND substr(TARIH, 1, 10) < ?");
    st.bind(1, carino).bind(2, day);
    // An aggregate without GROUP BY yields exactly one row.
    st.step();
    return {st.real(0), st.real(1)};
}

// The stored picture bytes of an item, or an empty string when it has none; only the first row
// found is read.
std::string imageOf(Database &db, qint32 stokno)
{
    Statement st = db.prepare("SELECT RESIM FROM stok_resim WHERE STOKNO = ?");
    st.bind(1, stokno);
    return st.step() ? std::string(st.blob(0)) : std::string();
}

// Returns the bytes untouched when they are empty, cannot be decoded by QImage, or already fit
// within 160 by 160. Otherwise the picture is scaled to fit that box with its aspect ratio kept
// and re-encoded as JPEG at quality 85; for example, 800 by 400 becomes 160 by 80.
QByteArray smallImage(const std::string &bytes)
{
    const QByteArray raw(bytes.data(), qsizetype(bytes.size()));
    QImage image;
    if (raw.isEmpty() || !image.loadFromData(raw))
        return raw;
    if (image.width() <= 160 && image.height() <= 160)
        return raw;
    const QImage scaled = image.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    // The buffer writes the encoded image into out.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "JPG", 85);
    return out;
}

// The customers a report covers: the customer in use, or every customer of the salesperson
// when a salesperson has not chosen one.
std::string reportScope(const SessionContext &s)
{
    // A chosen customer takes precedence, even for a salesperson.
    if (s.carino != 0)
        return "o.CARINO = " + std::to_string(s.carino);
    if (s.isSalesperson() && s.saticiNo != 0)
        return "o.CARINO IN (SELECT CARINO FROM cariler WHERE SATICINO = " +
               std::to_string(s.saticiNo) + ")";
    // The clause becomes WHERE 0 AND ..., so the report returns no rows.
    return "0";
}

// The stock record's fields a mobile item carries, then whether it has a picture.
constexpr const char *kMobileSelect =
    "SELECT s.STOKNO, s.KOD, s.BARKOD, s.BARKODNO, s.ADI, s.OEMNO, s.URETICIKODU, s.DPKOD,"
    " s.PKOD, s.BIRIM, s.ANAGRUP, s.ALTGRUP, s.DEPARTMAN, s.OZELKOD, s.RENK, s.BEDEN, s.KDV,"
    " s.KUR, s.LISTEFIYATI, s.INDIRIM, s.KAMPANYALI, s.KAMPANYAFIYATI, s.MALIYET, s.YENI,"
    " s.DURUM, s.KALAN, s.ALINANSIPARIS, s.VERILENSIPARIS,"
    " EXISTS (SELECT 1 FROM stok_resim r WHERE r.STOKNO = s.STOKNO) FROM stok s";

// Column indexes follow kMobileSelect: 16 is KDV, 17 to 22 feed the pricing, 23 to 27 are YENI to
// VERILENSIPARIS, and 28 is the picture flag. priceItem applies the session's customer discount
// and bdm with the given rates.
std::unique_ptr<TMobilStok> mobileItem(Statement &st, const SessionContext &s, const Rates &rates)
{
    ItemPriceFields f;
    f.currency = st.qstring(17);
    f.listPrice = st.real(18);
    f.itemDiscount = st.real(19);
    f.campaign = st.int64(20) != 0;
    f.campaignPrice = st.real(21);
    f.cost = st.real(22);
    f.vatRate = st.real(16);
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
    // Fiyat and ListeFiyati both carry the priced list price; IndirimOran and Isk1 both carry the
    // discount rate.
    m->SetFiyat(p.listPrice);
    m->SetListeFiyati(p.listPrice);
    m->SetIndirimOran(p.discountRate);
    m->SetIsk1(p.discountRate);
    m->SetNetFiyat(p.netPrice);
    m->SetKDVliFiyat(p.withVat);
    // This flag comes from the pricing result, while the campaign price below depends on the
    // stored flag.
    m->SetKampnayali(p.campaign ? 1 : 0);
    // The stored campaign price converted by the rate of the item's currency and rounded: a price
    // of 10 with a rate of 30 gives 300. An item not marked as campaign gets 0.
    m->SetKampanyaliFiyat(f.campaign ? roundMoney(f.campaignPrice * rates.of(f.currency)) : 0);
    m->SetYeni(st.int64(23) != 0 ? 1 : 0);
    m->SetDurum(st.int32(24));
    m->SetKalan(st.real(25));
    m->SetAlinanSiparis(st.real(26));
    m->SetVerilenSiparis(st.real(27));
    // The EXISTS column is 1 when stok_resim has a row for the item.
    m->SetResimVar(st.int64(28) != 0 ? 1 : 0);
    return m;
}

} // namespace

void registerExtraMethods(MethodRegistry &registry)
{
    // Both names answer with the same order list.
    registry.add("OncekiSiparisler", writeOrders);
    registry.add("Oncekiler", writeOrders);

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
        // BETWEEN includes both days; TARIH, then SIRANO, is the order in which the balance
        // accumulates.
        Statement st = db.prepare(
            "SELECT SIRANO, CARINO, TARIH, TURADI, EVRAK, BORC, ALACAK, KUR, ACIKLAMA, IDNO, VADE"
            " FROM ekstre WHERE CARINO = ? AND substr(TARIH, 1, 10) BETWEEN ? AND ?"
            " ORDER BY TARIH, SIRANO");
        st.bind(1, carino).bind(2, from).bind(3, to);
        result.table.emplace();
        TableWriter &out = *result.table;
        // BAKIYE has no query column, so after ALACAK at index 6 the row writes the balance and
        // then KUR from index 7.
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
            // From 300, a row with BORC 100 and ALACAK 40 gives 360. Rounding at each row makes
            // each shown balance the rounded previous balance plus the row.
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
    // One row opens a statement at tarih1, with zeros for a customer without earlier rows; TARIH
    // is the day string itself.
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
                     out.addDateTime(from.toStdString());
                     out.addDouble(roundMoney(before.debit));
                     out.addDouble(roundMoney(before.credit));
                     // Rounded from the unrounded totals, so it can differ by a cent from the
                     // difference of the two rounded columns.
                     out.addDouble(roundMoney(before.debit - before.credit));
                     out.endRow();
                 });

    // Each name in the list is registered with the same handler for new items.
    for (const char *name : {"YenilerVer", "YenilerVerMobile"})
        registry.add(name, [](const CallArgs &args, CallResult &result, Database &db) {
            writeFlagged(args.int32("carino"), result, db, StockFlag::New);
        });
    // Each name gets the campaign handler; the customer number is read from the argument cario.
    for (const char *name : {"KampanyaliVer", "KampanyaliVermMobil"})
        registry.add(name, [](const CallArgs &args, CallResult &result, Database &db) {
            writeFlagged(args.int32("cario"), result, db, StockFlag::Campaign);
        });

    // Active announcements without pictures, in SIRA order with SIRANO breaking ties.
    registry.add("DuyuruVer", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st = db.prepare("SELECT SIRANO, SIRA, BASLIK, ARAMA FROM acilis_ekran"
                                  " WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
        result.table.emplace();
        writeTable(*result.table, st,
                   {{"SIRANO", ColumnType::Int32},
                    {"SIRA", ColumnType::Int32},
                    {"BASLIK", ColumnType::String},
                    {"ARAMA", ColumnType::String}});
    });
    // Both names answer with the pictures as a blob column.
    for (const char *name : {"DuyuruVer2", "AcilisEkranlariVerData"})
        registry.add(name, [](const CallArgs &, CallResult &result, Database &db) {
            Statement st = db.prepare("SELECT SIRANO, SIRA, BASLIK, ARAMA, RESIM FROM acilis_ekran"
                                      " WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
            result.table.emplace();
            writeTable(*result.table, st,
                       {{"SIRANO", ColumnType::Int32},
                        {"SIRA", ColumnType::Int32},
                        {"BASLIK", ColumnType::String},
                        {"ARAMA", ColumnType::String},
                        {"RESIM", ColumnType::Blob}});
        });
    // Answers with a marshalled object; SIRA goes into SiraNo, and each picture is hex-encoded by
    // resimHexYaz, which is empty for a row without one.
    registry.add("AcilisEkranlarVer2", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st = db.prepare("SELECT SIRA, BASLIK, ARAMA, RESIM FROM acilis_ekran"
                                  " WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
        std::vector<std::unique_ptr<TAcilisEkran>> screens;
        while (st.step()) {
            auto e = std::make_unique<TAcilisEkran>();
            e->SetSiraNo(st.int32(0));
            e->SetBaslik(st.qstring(1));
            e->SetArama(st.qstring(2));
            const std::string_view bytes = st.blob(3);
            e->SetResim(resimHexYaz(QByteArray(bytes.data(), qsizetype(bytes.size()))));
            screens.push_back(std::move(e));
        }
        TAcilisEkranlariki all;
        all.SetEkranlar(std::move(screens));
        result.value = wire::marshal(&all);
    });

    // BOYUT is the byte length of the stored DOSYA blob.
    registry.add("DosyaListesi", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st =
            db.prepare("SELECT SIRANO, SIRA, ACIKLAMA, DOSYAYOL, ADI, TARIH,"
                       " length(DOSYA) FROM belge WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
        result.table.emplace();
        writeTable(*result.table, st,
                   {{"SIRANO", ColumnType::Int32},
                    {"SIRA", ColumnType::Int32},
                    {"ACIKLAMA", ColumnType::String},
                    {"DOSYAYOL", ColumnType::String},
                    {"ADI", ColumnType::String},
                    {"TARIH", ColumnType::DateTime},
                    {"BOYUT", ColumnType::Int64}});
    });
    // Documents are for signed-in customers only.
    registry.add("BelgeIndir2", [](const CallArgs &args, CallResult &result, Database &db) {
        // Its result is not used here; the lookup follows it.
        requireSession(args, "bilgi", db);
        Statement st = db.prepare("SELECT ADI, DOSYA FROM belge WHERE SIRANO = ? AND AKTIF = 1");
        st.bind(1, args.int32("sirano"));
        std::string bytes;
        QString name;
        // An unknown or inactive document leaves size 0, an empty name and an empty stream.
        if (st.step()) {
            name = st.qstring(0);
            bytes = std::string(st.blob(1));
        }
        result.outs.push_back(qint64(bytes.size()));
        result.outs.push_back(name.toStdString());
        result.stream = std::move(bytes);
    });

    registry.add("DepartmanlariGetir", [](const CallArgs &, CallResult &result, Database &db) {
        // The distinct non-empty ANAGRUP values of active items, sorted.
        Statement st = db.prepare("SELECT DISTINCT ANAGRUP FROM stok WHERE AKTIF = 1"
                                  " AND ANAGRUP <> '' ORDER BY ANAGRUP");
        result.table.emplace();
        writeTable(*result.table, st, {{"ANAGRUP", ColumnType::String}});
    });

    // Each byte becomes a JSON integer. Iterating as unsigned char keeps bytes above 127 positive,
    // so bytes 0x01 and 0x80 give [1, 128]. The byte count goes out as well.
    registry.add("ResimVer6", [](const CallArgs &args, CallResult &result, Database &db) {
        const std::string bytes = imageOf(db, args.int32("stokno"));
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (unsigned char b : bytes)
            array.push_back(int(b));
        result.outs.push_back(qint64(bytes.size()));
        result.value = std::move(array);
    });
    // The byte count as qint32 and the bytes as Base64: 3 bytes become 4 characters. An item
    // without a picture gives 0 and an empty string.
    registry.add("BuyukResimVer", [](const CallArgs &args, CallResult &result, Database &db) {
        const std::string bytes = imageOf(db, args.int32("stokno"));
        result.outs.push_back(qint32(bytes.size()));
        result.value = QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64().toStdString();
    });
    // The reduced picture as Base64, with no size out; bytes that cannot be decoded go out as they
    // are.
    registry.add("KucukResimVer", [](const CallArgs &args, CallResult &result, Database &db) {
        result.value = smallImage(imageOf(db, args.int32("stokno"))).toBase64().toStdString();
    });
    // The raw bytes as a stream, empty when the item has no picture.
    registry.add("HttpResimVer", [](const CallArgs &args, CallResult &result, Database &db) {
        result.stream = imageOf(db, args.int32("stokno"));
    });

    // Counts for the badges of a client: basket lines, new items, campaign items, announcements,
    // the balance (TL, whole) and documents.
    registry.add("BalonGetir2", [](const CallArgs &args, CallResult &result, Database &db) {
        const qint32 carino = args.int32("carino");
        // Reads the first column of the first row as a double, or 0 when there is no row.
        auto count = [&](const char *sql, bool bindCustomer) {
            Statement st = db.prepare(sql);
            if (bindCustomer)
                st.bind(1, carino);
            return st.step() ? st.real(0) : 0.0;
        };
        // outs go in badge order: basket, new, campaign, announcements, balance, documents.
        result.outs.push_back(qint32(count("SELECT COUNT(*) FROM sepet WHERE CARINO = ?", true)));
        result.outs.push_back(
            qint32(count("SELECT COUNT(*) FROM stok WHERE YENI = 1 AND AKTIF = 1", false)));
        result.outs.push_back(
            qint32(count("SELECT COUNT(*) FROM stok WHERE KAMPANYALI = 1 AND AKTIF = 1", false)));
        result.outs.push_back(
            qint32(count("SELECT COUNT(*) FROM acilis_ekran WHERE AKTIF = 1", false)));
        // The balance is rounded to a whole number with llround (1234.5 gives 1235), or 0 without
        // a cari_bakiye row.
        result.outs.push_back(
            qint32(std::llround(count("SELECT TLBAKIYE FROM cari_bakiye WHERE CARINO = ?", true))));
        result.outs.push_back(qint32(count("SELECT COUNT(*) FROM belge WHERE AKTIF = 1", false)));
        result.value = 1;
    });

    // Orders per day of the session's customers in the date range.
    registry.add("RaporAlinanSiparisler", [](const CallArgs &args, CallResult &result,
                                             Database &db) {
        // The session decides which customers the report covers, through reportScope.
        const SessionContext s = requireSession(args, "bilgi", db);
        const QString from = dayOfOleDate(args.number("tarih1"));
        const QString to = dayOfOleDate(args.number("tarih2"));
        // Groups by the day part of TARIH; ORDER BY 1 sorts those day strings ascending. The scope
        // text has no placeholders, so the dates bind at 1 and 2.
        Statement st =
            db.prepare("SELECT substr(o.TARIH, 1, 10), COUNT(*), COALESCE(SUM(o.NETTUTAR), 0),"
                       " COALESCE(SUM(o.KDVDAHIL), 0) FROM siparis o WHERE " +
                       reportScope(s) +
                       " AND substr(o.TARIH, 1, 10) BETWEEN ? AND ? GROUP BY substr(o.TARIH, 1, 10)"
                       " ORDER BY 1");
        st.bind(1, from).bind(2, to);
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
            const SessionContext s = requireSession(args, "bilgi", db);
            const QString from = dayOfOleDate(args.number("tarih1"));
            const QString to = dayOfOleDate(args.number("tarih2"));
            // MAX picks one BARKOD and one STOKADI per item when its lines differ. Items are
            // ranked by total quantity, with ties broken by stock number, and only the first 100
            // go out.
            Statement st = db.prepare(
                "SELECT l.STOKNO, MAX(l.BARKOD), MAX(l.STOKADI), SUM(l.MIKTAR), SUM(l.NETTUTAR)"
                " FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO WHERE " +
                reportScope(s) +
                " AND substr(o.TARIH, 1, 10) BETWEEN ? AND ? GROUP BY l.STOKNO"
                " ORDER BY 4 DESC, 1 LIMIT 100");
            st.bind(1, from).bind(2, to);
            result.table.emplace();
            writeTable(*result.table, st,
                       {{"STOKNO", ColumnType::Int32},
                        {"BARKOD", ColumnType::String},
                        {"STOKADI", ColumnType::String},
                        {"MIKTAR", ColumnType::Double},
                        {"NETTUTAR", ColumnType::Double}});
        });
    // One stock item with the session's prices; no object for an unknown or inactive item.
    registry.add("MobilStokNoAra", [](const CallArgs &args, CallResult &result, Database &db) {
        // The session supplies the customer discount and bdm used in pricing.
        const SessionContext s = requireSession(args, "bilgi", db);
        Statement st =
            db.prepare(std::string(kMobileSelect) + " WHERE s.STOKNO = ? AND s.AKTIF = 1");
        st.bind(1, args.int32("stokno"));
        // A nullptr result value, a JSON null, stands for no item.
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
        // A negative neresi starts at 0. nekadar is kept within 0 to 1000, so 5000 gives a page of
        // 1000 and -3 gives an empty page.
        const qint32 offset = std::max(0, args.int32("neresi"));
        const qint32 count = std::clamp(args.int32("nekadar"), 0, 1000);
        TMobilStoklar list;
        const QStringList words = searchWords(args.string("kod"));
        // Blank search text or a zero count answers with an empty list without querying.
        if (!words.isEmpty() && count > 0) {
            int index = 1;
            // index starts at 1. After the search is prepared, it is the position of the LIMIT
            // placeholder, with OFFSET at index + 1.
            Statement st = prepareStockSearch(db, kMobileSelect, words,
                                              " ORDER BY s.STOKNO LIMIT ? OFFSET ?", index);
            st.bind(index, count).bind(index + 1, offset);
            // Rates are read once per page and shared by every item.
            const Rates rates = currentRates(db);
            while (st.step())
                list.Add(mobileItem(st, s, rates));
        }
        result.value = wire::marshal(&list);
    });
    // The same stock search as StokAraKervo under the other name some clients use.
    registry.add("StokAraBremo", [](const CallArgs &args, CallResult &result, Database &db) {
        // The table is priced with the session's customer discount and bdm.
        const SessionContext s = requireSession(args, "bilgi", db);
        result.table.emplace();
        writeStockSearch(*result.table, db, args.string("kod"), s.customerDiscount, s.bdm);
    });
}

} // namespace kervo::appserver
