// The catalogue: the stock search with the customer's prices, the original-price list and the
// basket lines the add-to-basket dialog sends.

#include "methods/area_catalogue.h"

#include "calls/access.h"
#include "calls/heavycalls.h"
#include "calls/methodregistry.h"
#include "calls/servertime.h"
#include "calls/serverutil.h"
#include "calls/session.h"
#include "methods/areas.h"
#include "methods/stocksearchcache.h"
#include "storage/database.h"
#include "wire/sonucbilgisi.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <string>

namespace kervo::appserver {

namespace {

constexpr double kMaxQuantity = 10000;
// What the record of a salesperson's change says of a price other than the item's own.
const QString kPriceChangeNote = QStringLiteral("fiyat değişikliği");

// Columns of the stock list in the grid's order; the statement below reads the stock record's
// own fields and the price columns are computed per row.
constexpr const char *kStockSelect =
    "SELECT s.BARKOD, s.FINISHKOD, s.OEM1, s.OEM2, s.OEM3, s.ADI, s.OEM4, s.STOKNO,"
    " s.URETICIKODU, s.BARKODNO, s.DIGERADI, s.DPKOD, s.OEMNO, s.BIRIM, s.MARKA, s.MODEL,"
    " s.ANAGRUP, s.OZELKOD, s.KALAN, s.PKOD, s.KDV, s.ALINANSIPARIS, s.VERILENSIPARIS,"
    " s.KUR, s.LISTEFIYATI, s.INDIRIM, s.KAMPANYALI, s.KAMPANYAFIYATI, s.MALIYET, s.YENI,"
    " s.DURUM FROM stok s";

enum StockCol {
    cBarkod,
    cFinish,
    cOem1,
    cOem2,
    cOem3,
    cAdi,
    cOem4,
    cStokno,
    cUretici,
    cBarkodNo,
    cDiger,
    cDpkod,
    cOemno,
    cBirim,
    cMarka,
    cModel,
    cAnagrup,
    cOzelkod,
    cKalan,
    cPkod,
    cKdv,
    cAlinan,
    cVerilen,
    cKur,
    cListe,
    cIndirim,
    cKampanyali,
    cKampanyaFiyati,
    cMaliyet,
    cYeni,
    cDurum
};

// The columns of the stock list that only salespeople and accounts priced at cost see: the
// cost and the quantities on customers' and on suppliers' orders.
bool salespersonColumn(std::string_view name)
{
    return name == "MALIYET" || name == "ALINANSIPARIS" || name == "VERILENSIPARIS";
}

// The campaign list has the customer's price without the campaign (ESKIFIYAT) in place of the
// list price text, and the campaign price as FIYAT.
void declareStockColumns(TableWriter &out, bool withCost, bool campaignList = false)
{
    static const ColumnSpec columns[] = {
        {"BARKOD", ColumnType::String},
        {"FINISHKOD", ColumnType::String},
        {"OEM1", ColumnType::String},
        {"OEM2", ColumnType::String},
        {"OEM3", ColumnType::String},
        {"ADI", ColumnType::String},
        {"OEM4", ColumnType::String},
        {"STOK_STOKNO", ColumnType::Int32},
        {"URETICIKODU", ColumnType::String},
        {"BARKOD_BARKODNO", ColumnType::Int32},
        {"DIGERADI", ColumnType::String},
        {"DPKOD", ColumnType::String},
        {"OEMNO", ColumnType::String},
        {"BIRIM", ColumnType::String},
        {"MARKA", ColumnType::String},
        {"MODEL", ColumnType::String},
        {"ANAGRUP", ColumnType::String},
        {"OZELKOD", ColumnType::String},
        {"KALAN", ColumnType::Double},
        {"PKOD", ColumnType::String},
        {"KDV", ColumnType::Double},
        {"ALINANSIPARIS", ColumnType::Double},
        {"VERILENSIPARIS", ColumnType::Double},
        {"LISTEFIYATI", ColumnType::String},
        {"MALIYET", ColumnType::String},
        {"FIYAT", ColumnType::Double},
        {"Y", ColumnType::Int32},
        {"K", ColumnType::Int32},
        {"INDIRIM", ColumnType::Double},
        {"NETFIYAT", ColumnType::Double},
        {"KDVDAHIL", ColumnType::Double},
        {"DURUM", ColumnType::Int32},
    };
    for (const ColumnSpec &c : columns) {
        const std::string_view name(c.name);
        if (campaignList && name == "LISTEFIYATI")
            out.addColumn("ESKIFIYAT", ColumnType::Double);
        else if (withCost || !salespersonColumn(name))
            out.addColumn(c.name, c.type);
    }
}

std::string_view currencyMark(std::string_view currency)
{
    if (currency == "USD")
        return "$";
    if (currency == "EUR")
        return "\u20AC";
    return "TL";
}

// An amount with two decimals and its currency's mark, "1234.50 TL" or, grouped the Turkish
// way, "1.234,50 TL". Written without QString: the search writes two per row.
std::string amountText(double value, std::string_view currency, bool turkish)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    std::string_view plain(buf, size_t(res.ptr - buf));
    std::string out;
    if (!turkish) {
        out = plain;
    } else {
        const bool negative = !plain.empty() && plain.front() == '-';
        if (negative) {
            out.push_back('-');
            plain.remove_prefix(1);
        }
        const size_t dot = plain.find('.');
        const std::string_view whole = plain.substr(0, dot);
        for (size_t i = 0; i < whole.size(); ++i) {
            if (i > 0 && (whole.size() - i) % 3 == 0)
                out.push_back('.');
            out.push_back(whole[i]);
        }
        out.push_back(',');
        out.append(plain.substr(dot + 1));
    }
    out.push_back(' ');
    out.append(currencyMark(currency));
    return out;
}

void writeStockRow(TableWriter &out, Statement &st, const CustomerDiscount &customerDiscount,
                   bool atCost, bool withCost, const Rates &rates, bool campaignList = false)
{
    const std::string currency(st.text(cKur));
    const ItemPriceFields f = readPriceFields(st, cKur, cKdv);
    ItemPricing p = priceItem(f, customerDiscount, atCost, rates);
    // The campaign list: the old price is what the customer pays without the campaign; the new
    // one (FIYAT) the campaign price, which is also the net unless the customer buys at cost.
    double oldPrice = 0;
    if (campaignList) {
        ItemPriceFields plain = f;
        plain.campaign = false;
        oldPrice = priceItem(plain, customerDiscount, false, rates).netPrice;
        if (f.campaign)
            p.listPrice = roundMoney(f.campaignPrice * rates.of(f.currency));
    }

    out.beginRow();
    for (int c : {cBarkod, cFinish, cOem1, cOem2, cOem3, cAdi, cOem4})
        out.addString(st.text(c));
    out.addInt(st.int64(cStokno));
    out.addString(st.text(cUretici));
    out.addInt(st.int64(cBarkodNo));
    for (int c : {cDiger, cDpkod, cOemno, cBirim, cMarka, cModel, cAnagrup, cOzelkod})
        out.addString(st.text(c));
    out.addDouble(st.real(cKalan));
    out.addString(st.text(cPkod));
    out.addDouble(f.vatRate);
    if (withCost) {
        out.addDouble(st.real(cAlinan));
        out.addDouble(st.real(cVerilen));
    }
    if (campaignList)
        out.addDouble(oldPrice);
    else
        out.addString(amountText(f.listPrice, currency, true));
    if (withCost)
        out.addString(amountText(f.cost, currency, false));
    out.addDouble(p.listPrice);
    out.addInt(st.int64(cYeni) != 0 ? 1 : 0);
    out.addInt(p.campaign || (campaignList && f.campaign) ? 1 : 0);
    out.addDouble(p.discountRate);
    out.addDouble(p.netPrice);
    out.addDouble(p.withVat);
    out.addInt(st.int64(cDurum));
    out.endRow();
}

// The fields of a basket line as the server stores it.
struct BasketLine
{
    qint32 stokno = 0;
    QString barkod;
    QString stokadi;
    double quantity = 0;
    double unitPrice = 0;
    double discountRate = 0;
    double vatRate = 18;
    QString currency = QStringLiteral("TL");
    double rate = 1;
    bool campaign = false;
};

bool validAmounts(double quantity, double price, double discountRate)
{
    return std::isfinite(quantity) && quantity >= 1 && quantity <= kMaxQuantity &&
           std::isfinite(price) && price >= 0 && std::isfinite(discountRate) && discountRate >= 0 &&
           discountRate <= 100;
}

void bindAmounts(Statement &st, int first, const BasketLine &l)
{
    const LineAmounts a = lineAmounts(l.quantity, l.unitPrice, l.discountRate, l.vatRate);
    st.bind(first, l.quantity)
        .bind(first + 1, roundMoney(l.unitPrice))
        .bind(first + 2, l.discountRate)
        .bind(first + 3, a.gross)
        .bind(first + 4, a.discount)
        .bind(first + 5, a.netUnitPrice)
        .bind(first + 6, a.net)
        .bind(first + 7, l.vatRate)
        .bind(first + 8, a.vat)
        .bind(first + 9, a.total);
}

// What SepetEkle and SepetGuncelle both send about a line, with the session it comes with.
struct LineRequest
{
    std::optional<SessionContext> session;
    qint32 carino = 0;
    qint32 stokno = 0;
    double quantity = 0;
    double price = 0;
    double discountRate = 0;
    // A valid session working for the customer named, and amounts within their bounds.
    bool acceptable() const
    {
        return session && session->carino != 0 && carino == session->carino &&
               validAmounts(quantity, price, discountRate);
    }
};

LineRequest lineRequest(const CallArgs &args, Database &db)
{
    LineRequest r;
    r.session = sessionOf(args, "bilgim", db);
    r.carino = args.int32("carino");
    r.stokno = args.int32("stokno");
    r.quantity = args.number("miktar");
    r.price = args.number("fiyat");
    r.discountRate = args.number("indirim");
    return r;
}

// Whether a price and discount are the item's own pricing as the add-to-basket dialog offers it:
// the list price with the customer's discount, or the net price (a campaign or cost price)
// without one.
bool ownPricing(const ItemPricing &p, double price, double discountRate)
{
    const auto same = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    return (same(roundMoney(price), p.listPrice) &&
            (same(discountRate, p.discountRate) || (p.campaign && same(discountRate, 0)))) ||
           (same(roundMoney(price), p.netPrice) && same(discountRate, 0));
}

// Stores a basket line of the customer: more of an item the basket holds already (one line per
// item, the line taking the new pricing), else a new line. Runs inside the caller's transaction.
// 0 when the quantity would go over kMaxQuantity, else 1.
qint32 storeBasketLine(Database &db, qint32 carino, qint32 userNo, BasketLine l)
{
    // The line is locked until the change is stored: an order placed meanwhile either waits
    // for it or has taken the line already, and then a new line is made.
    Statement existing =
        db.prepare("SELECT SIRANO, MIKTAR FROM sepet WHERE CARINO = ? AND STOKNO = ?"
                   " ORDER BY SIRANO LIMIT 1" +
                   std::string(db.dialect().lockRows()));
    existing.bind(1, carino).bind(2, l.stokno);
    if (existing.step()) {
        const std::int64_t sirano = existing.int64(0);
        l.quantity = existing.real(1) + l.quantity;
        if (l.quantity > kMaxQuantity)
            return 0;
        Statement up = db.prepare(
            "UPDATE sepet SET MIKTAR = ?, BIRIMFIYAT = ?, INDIRIMORANI1 = ?, TUTAR = ?,"
            " INDIRIMTUTAR = ?, NETBIRIMFIYAT = ?, NETTUTAR = ?, KDV = ?, VERGITUTARI = ?,"
            " KDVLITUTAR = ?, KUR = ?, KURTL = ?, KAMPANYALI = ? WHERE SIRANO = ?");
        bindAmounts(up, 1, l);
        up.bind(11, l.currency).bind(12, l.rate).bind(13, l.campaign ? 1 : 0).bind(14, sirano);
        up.run();
        return 1;
    }
    Statement ins = db.prepare(
        "INSERT INTO sepet (CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT, INDIRIMORANI1,"
        " TUTAR, INDIRIMTUTAR, NETBIRIMFIYAT, NETTUTAR, KDV, VERGITUTARI, KDVLITUTAR, KUR,"
        " KURTL, KAMPANYALI, SEC, VERENIDNO, TARIH)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)");
    ins.bind(1, carino).bind(2, l.stokno).bind(3, l.barkod).bind(4, l.stokadi);
    bindAmounts(ins, 5, l);
    ins.bind(15, l.currency).bind(16, l.rate).bind(17, l.campaign ? 1 : 0);
    ins.bind(18, userNo).bind(19, nowIso());
    ins.run();
    return 1;
}

// SepetEkle: a new line, or more of an item the basket already holds (one line per item).
// Dealers cannot change prices in the dialog, so their line is priced here from the stock
// record; a salesperson's price and discount are stored as sent, when they are the item's own
// pricing or the salesperson may change prices (AccessDenied otherwise). Anything else refused
// stores nothing and answers 0.
qint32 addBasketLine(Database &db, const CallArgs &args, bool &priceChanged)
{
    const LineRequest r = lineRequest(args, db);
    if (!r.acceptable())
        return 0;
    const SessionContext *s = &*r.session;
    const qint32 k = args.int32("k");

    return db.transaction([&]() -> qint32 {
        Statement item = db.prepare(
            "SELECT BARKOD, ADI, KDV, KUR, LISTEFIYATI, INDIRIM, KAMPANYALI, KAMPANYAFIYATI,"
            " MALIYET FROM stok WHERE STOKNO = ? AND AKTIF = 1");
        item.bind(1, r.stokno);
        if (!item.step())
            return 0;
        const ItemPriceFields f = readPriceFields(item, 3, 2);
        const Rates rates = currentRates(db);

        BasketLine l;
        l.stokno = r.stokno;
        l.barkod = item.qstring(0);
        l.stokadi = item.qstring(1);
        l.quantity = r.quantity;
        l.vatRate = f.vatRate;
        l.currency = f.currency;
        l.rate = rates.of(f.currency);
        if (s->isSalesperson()) {
            const ItemPricing p = priceItem(f, s->customerDiscount, s->bdm, rates);
            if (!ownPricing(p, r.price, r.discountRate)) {
                requirePriceChange(args.caller());
                priceChanged = true;
            }
            l.unitPrice = r.price;
            l.discountRate = r.discountRate;
            l.campaign = k > 0 && f.campaign;
            // The dialog offers a campaign item at its list price with the campaign price as
            // its net; left unchanged, the line gets the campaign price it showed.
            if (l.campaign && !s->bdm && roundMoney(r.price) == p.listPrice && r.discountRate == 0)
                l.unitPrice = p.netPrice;
        } else {
            const ItemPricing p = priceItem(f, s->customerDiscount, s->bdm, rates);
            l.unitPrice = p.campaign ? p.netPrice : s->bdm ? p.netPrice : p.listPrice;
            l.discountRate = p.campaign || s->bdm ? 0 : p.discountRate;
            l.campaign = p.campaign;
        }

        return storeBasketLine(db, r.carino, s->userNo, l);
    });
}

// SepetGuncelle: the line must belong to the session's customer. A dealer changes the quantity
// only (the line keeps the price it was placed with); a salesperson also price and discount, when
// he may change prices (AccessDenied for another price or discount otherwise).
qint32 changeBasketLine(Database &db, const CallArgs &args, bool &priceChanged)
{
    const LineRequest r = lineRequest(args, db);
    if (!r.acceptable())
        return 0;
    const SessionContext *s = &*r.session;
    const qint32 sirano = args.int32("_sepetsirano");

    return db.transaction([&]() -> qint32 {
        Statement line = db.prepare("SELECT STOKNO, BIRIMFIYAT, INDIRIMORANI1, KDV FROM sepet"
                                    " WHERE SIRANO = ? AND CARINO = ?" +
                                    std::string(db.dialect().lockRows()));
        line.bind(1, sirano).bind(2, r.carino);
        if (!line.step())
            return 0;
        // The dialog sends 0; any other number must be the line's own item.
        if (r.stokno != 0 && r.stokno != line.int32(0))
            return 0;
        BasketLine l;
        l.quantity = r.quantity;
        l.vatRate = line.real(3);
        l.unitPrice = s->isSalesperson() ? r.price : line.real(1);
        l.discountRate = s->isSalesperson() ? r.discountRate : line.real(2);
        if (s->isSalesperson() && (std::fabs(roundMoney(r.price) - line.real(1)) > 1e-9 ||
                                   std::fabs(r.discountRate - line.real(2)) > 1e-9)) {
            requirePriceChange(args.caller());
            priceChanged = true;
        }
        Statement up = db.prepare(
            "UPDATE sepet SET MIKTAR = ?, BIRIMFIYAT = ?, INDIRIMORANI1 = ?, TUTAR = ?,"
            " INDIRIMTUTAR = ?, NETBIRIMFIYAT = ?, NETTUTAR = ?, KDV = ?, VERGITUTARI = ?,"
            " KDVLITUTAR = ? WHERE SIRANO = ?");
        bindAmounts(up, 1, l);
        up.bind(11, sirano);
        up.run();
        return 1;
    });
}

int writeOriginalPrices(TableWriter &out, Database &db, const QString &text)
{
    out.addColumn("KOD", ColumnType::String);
    out.addColumn("ACIKLAMA", ColumnType::String);
    out.addColumn("KDVHARIC", ColumnType::Double);
    out.addColumn("KDVDAHIL", ColumnType::Double);
    const QStringList words = searchWords(text);
    if (words.isEmpty())
        return 0;
    std::string sql = "SELECT KOD, ACIKLAMA, KDVHARIC, KDVDAHIL FROM orjinal_fiyat WHERE 1 = 1";
    for (qsizetype i = 0; i < words.size(); ++i)
        sql += " AND " + db.dialect().contains("ARAMA");
    sql += " ORDER BY KOD, SIRANO";
    Statement st = db.prepare(sql);
    for (qsizetype i = 0; i < words.size(); ++i)
        st.bind(int(i) + 1, words[i]);
    int rows = 0;
    while (st.step()) {
        out.beginRow();
        out.addString(st.text(0));
        out.addString(st.text(1));
        out.addDouble(st.real(2));
        out.addDouble(st.real(3));
        out.endRow();
        ++rows;
    }
    return rows;
}

} // namespace

QStringList searchWords(const QString &text)
{
    // A word twice is one condition twice: each counts once.
    QStringList words = searchFold(text).split(
        QRegularExpression(QStringLiteral("[\\s\\x00-\\x20]+")), Qt::SkipEmptyParts);
    words.removeDuplicates();
    return words;
}

std::optional<CustomerPricing> customerPricing(Database &db, qint32 carino)
{
    Statement st = db.prepare("SELECT CARIKOD, INDIRIM, INDIRIM2, INDIRIM3, FIYATTURU FROM cariler"
                              " WHERE CARINO = ?");
    st.bind(1, carino);
    if (!st.step())
        return std::nullopt;
    return CustomerPricing{CustomerDiscount(st.real(1), st.real(2), st.real(3)),
                           maliyetliCari(st.qstring(0)) || st.int64(4) == kFiyatTuruMaliyet};
}

ItemPriceFields readPriceFields(const Statement &st, int first, int vatColumn)
{
    ItemPriceFields f;
    const std::string_view currency = st.text(first);
    f.currency = QString::fromLatin1(currency.data(), qsizetype(currency.size()));
    f.listPrice = st.real(first + 1);
    f.itemDiscount = st.real(first + 2);
    f.campaign = st.int64(first + 3) != 0;
    f.campaignPrice = st.real(first + 4);
    f.cost = st.real(first + 5);
    f.vatRate = st.real(vatColumn);
    return f;
}

double Rates::of(const QString &currency) const
{
    if (currency == QLatin1String("USD"))
        return usd;
    if (currency == QLatin1String("EUR"))
        return eur;
    return 1.0;
}

Rates currentRates(Database &db)
{
    Rates r;
    Statement st = db.prepare("SELECT KUR, DEGER FROM doviz_kuru");
    while (st.step()) {
        const double v = st.real(1);
        if (!(v > 0))
            continue;
        if (st.text(0) == "USD")
            r.usd = v;
        else if (st.text(0) == "EUR")
            r.eur = v;
    }
    return r;
}

ItemPricing priceItem(const ItemPriceFields &item, const CustomerDiscount &customerDiscount,
                      bool atCost, const Rates &rates)
{
    const double rate = rates.of(item.currency);
    ItemPricing p;
    p.listPrice = roundMoney(item.listPrice * rate);
    if (atCost) {
        p.netPrice = roundMoney(item.cost / 1.18 * rate);
    } else if (item.campaign) {
        p.campaign = true;
        p.netPrice = roundMoney(item.campaignPrice * rate);
    } else {
        p.discountRate = std::max(item.itemDiscount, customerDiscount.rate);
        if (customerDiscount.extra2 > 0 || customerDiscount.extra3 > 0) {
            const double left = (1 - p.discountRate / 100) * (1 - customerDiscount.extra2 / 100) *
                                (1 - customerDiscount.extra3 / 100);
            p.discountRate = std::round((1 - left) * 100 * 1e6) / 1e6;
        }
        p.netPrice = netUnitPrice(p.listPrice, p.discountRate);
    }
    p.withVat = priceWithVat(p.netPrice, item.vatRate);
    return p;
}

QString costText(double cost, const QString &currency)
{
    return QString::fromStdString(amountText(cost, currency.toStdString(), false));
}

Statement prepareStockSearch(Database &db, std::string sql, const QStringList &words,
                             std::string_view tail, int &nextIndex)
{
    const SqlDialect::Search search = db.dialect().stockSearch(words);
    sql += search.join;
    sql += " WHERE s.AKTIF = 1";
    sql += search.conditions;
    sql += tail;
    Statement st = db.prepare(sql);
    nextIndex = 1;
    for (const QString &value : search.values)
        st.bind(nextIndex++, value);
    return st;
}

int writeStockSearch(TableWriter &out, Database &db, const QString &text,
                     const CustomerDiscount &customerDiscount, bool atCost, bool withCost)
{
    declareStockColumns(out, withCost);
    if (!stockSearchTextAccepted(text))
        return 0;
    const QStringList words = searchWords(text);
    if (words.isEmpty())
        return 0;
    // The same words for the same price group give the same rows while the stock stays the
    // same: the encoded rows are kept (stocksearchcache.h). The version is read first. Inside a
    // write transaction it may count changes that are yet to be undone: no cache there.
    const std::optional<std::int64_t> held = db.inTransaction() ? std::nullopt : stockVersion(db);
    const bool keep = held.has_value();
    const std::int64_t version = held.value_or(0);
    const Rates rates = currentRates(db);
    StockSearchCache::Key key;
    key.database = db.path();
    key.words = words.join(QChar(u'\n')).toStdString();
    key.discount = customerDiscount.rate;
    key.extra2 = customerDiscount.extra2;
    key.extra3 = customerDiscount.extra3;
    key.atCost = atCost;
    key.withCost = withCost;
    key.usd = rates.usd;
    key.eur = rates.eur;
    StockSearchCache &cache = StockSearchCache::instance();
    if (keep) {
        if (std::optional<StockSearchCache::Rows> kept = cache.find(key, version)) {
            out.setSharedRows(std::move(kept->text), kept->count);
            return kept->count;
        }
    }
    int index = 1;
    Statement st = prepareStockSearch(db, kStockSelect, words, " ORDER BY s.STOKNO", index);
    int rows = 0;
    while (st.step()) {
        writeStockRow(out, st, customerDiscount, atCost, withCost, rates);
        ++rows;
    }
    if (keep)
        cache.store(key, version, {out.sharedRows(), rows});
    return rows;
}

int writeFlaggedStock(TableWriter &out, Database &db, StockFlag flag,
                      const CustomerDiscount &customerDiscount, bool atCost, bool withCost,
                      bool campaignColumns)
{
    declareStockColumns(out, withCost, campaignColumns);
    std::string sql = kStockSelect;
    sql += flag == StockFlag::New ? " WHERE s.YENI = 1" : " WHERE s.KAMPANYALI = 1";
    sql += " AND s.AKTIF = 1 ORDER BY s.STOKNO";
    Statement st = db.prepare(sql);
    const Rates rates = currentRates(db);
    int rows = 0;
    while (st.step()) {
        writeStockRow(out, st, customerDiscount, atCost, withCost, rates, campaignColumns);
        ++rows;
    }
    return rows;
}

int writeStockItems(TableWriter &out, Database &db, const std::vector<qint32> &stoknos,
                    const CustomerDiscount &customerDiscount, bool atCost, bool withCost)
{
    declareStockColumns(out, withCost);
    if (stoknos.empty())
        return 0;
    std::string sql = kStockSelect;
    sql += " WHERE s.AKTIF = 1 AND s.STOKNO IN (";
    for (size_t i = 0; i < stoknos.size(); ++i)
        sql += i == 0 ? "?" : ", ?";
    sql += ") ORDER BY s.STOKNO";
    Statement st = db.prepare(sql);
    for (size_t i = 0; i < stoknos.size(); ++i)
        st.bind(int(i) + 1, stoknos[i]);
    const Rates rates = currentRates(db);
    int rows = 0;
    while (st.step()) {
        writeStockRow(out, st, customerDiscount, atCost, withCost, rates);
        ++rows;
    }
    return rows;
}

qint32 addItemAtOwnPrice(Database &db, const SessionContext &session, qint32 stokno,
                         double quantity, const Rates &rates)
{
    if (!validAmounts(quantity, 0, 0))
        return 0;
    Statement item =
        db.prepare("SELECT BARKOD, ADI, KDV, KUR, LISTEFIYATI, INDIRIM, KAMPANYALI,"
                   " KAMPANYAFIYATI, MALIYET FROM stok WHERE STOKNO = ? AND AKTIF = 1");
    item.bind(1, stokno);
    if (!item.step())
        return 0;
    const ItemPriceFields f = readPriceFields(item, 3, 2);
    const ItemPricing p = priceItem(f, session.customerDiscount, session.bdm, rates);
    BasketLine l;
    l.stokno = stokno;
    l.barkod = item.qstring(0);
    l.stokadi = item.qstring(1);
    l.quantity = quantity;
    l.vatRate = f.vatRate;
    l.currency = f.currency;
    l.rate = rates.of(f.currency);
    // As the add-to-basket dialog prices a dealer's line.
    l.unitPrice = p.campaign || session.bdm ? p.netPrice : p.listPrice;
    l.discountRate = p.campaign || session.bdm ? 0 : p.discountRate;
    l.campaign = p.campaign;
    return storeBasketLine(db, session.carino, session.userNo, l);
}

void registerCatalogueMethods(MethodRegistry &registry)
{
    // StokAraBremo is the same search under the other name some clients use.
    for (const char *name : {"StokAraKervo", "StokAraBremo"})
        registry.add(name, [](const CallArgs &args, CallResult &result, Database &db) {
            const SessionContext s = requireSession(args, "bilgi", db);
            result.table.emplace();
            writeStockSearch(*result.table, db, args.string("kod"), s.customerDiscount, s.bdm,
                             s.seesCost());
        });
    // The older search of the same stock: the customer by its number as text (one the caller
    // reaches, which the endpoint checked); no session record.
    registry.add("StokAra", [](const CallArgs &args, CallResult &result, Database &db) {
        bool ok = false;
        const qint32 carino = args.string("carino").trimmed().toInt(&ok);
        const std::optional<CustomerPricing> p =
            ok ? customerPricing(db, carino) : std::optional<CustomerPricing>();
        result.table.emplace();
        writeStockSearch(*result.table, db, args.string("kod"),
                         p ? p->discount : CustomerDiscount(), p && p->atCost,
                         sessionOfCaller(db, args.caller(), carino).seesCost());
    });
    registry.add("KervodeAra", [](const CallArgs &args, CallResult &result, Database &db) {
        result.table.emplace();
        writeOriginalPrices(*result.table, db, args.string("s"));
    });
    registry.add("SepetEkle", [](const CallArgs &args, CallResult &result, Database &db) {
        bool priceChanged = false;
        result.value = addBasketLine(db, args, priceChanged);
        if (priceChanged)
            result.auditNote = kPriceChangeNote;
    });
    registry.add("SepetGuncelle", [](const CallArgs &args, CallResult &result, Database &db) {
        bool priceChanged = false;
        result.value = changeBasketLine(db, args, priceChanged);
        if (priceChanged)
            result.auditNote = kPriceChangeNote;
    });
}

} // namespace kervo::appserver
