// Methods of our own for ordering faster: the quick-order list checked and put into the basket,
// an earlier order again, an item's equivalents, several OE numbers at once, and a customer's
// credit figures.

#include "calls/methodregistry.h"
#include "calls/servertime.h"
#include "calls/serverutil.h"
#include "calls/session.h"
#include "methods/area_catalogue.h"
#include "methods/areas.h"
#include "storage/database.h"
#include "storage/oenumber.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace kervo::appserver {

namespace {

// What the check of a quick-order line found (SONUC).
enum LineState {
    // The same codes are sent as SONUC by both the quick-order check and TekrarSiparis, which uses
    // only kFound and kNotOrderable.
    kFound = 1,       // one orderable item
    kAmbiguous = 2,   // several: one row per candidate, the user chooses
    kNotFound = 3,    // no item has that code
    kNotOrderable = 4 // the item is not sold (inactive), or the quantity is no quantity
};

// The largest quantity a line may ask for; validQuantity accepts only whole numbers from 1 up to
// this.
constexpr double kMaxLineQuantity = 10000;
// The most candidates an ambiguous code lists, and the most equivalents of an item.
constexpr size_t kMaxCandidates = 20;
// equivalents stops reading rows once its set has grown past this count, and itemsOfNumbers checks
// the count only after each comma-separated piece.
constexpr size_t kMaxEquivalents = 500;

// The session of the customer a method of ours names (the endpoint has checked that the caller
// reaches it); a call without a customer has nothing to answer.
SessionContext customerSession(const CallArgs &args, Database &db)
{
    // The session is looked up for the customer the call names; a result with no customer, or with
    // a different one, ends the call with EKervoCari before anything is read or stored.
    const SessionContext s = sessionOfCaller(db, args.caller(), args.int32("carino"));
    if (s.carino == 0 || s.carino != args.int32("carino"))
        throw MethodError("EKervoCari", "Cari seçilmedi / no customer");
    return s;
}

// An empty quantity means 1, a decimal comma is read as a point ("2,5" gives 2.5), and text that
// is no number gives -1, which validQuantity then rejects.
double quantityOf(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return 1;
    text.replace(u',', u'.');
    bool ok = false;
    const double q = text.toDouble(&ok);
    return ok ? q : -1;
}

// isfinite keeps out NaN and infinities, and the floor test keeps out fractions: 3 passes, while
// 2.5, 0 and 10001 fail.
bool validQuantity(double q)
{
    return std::isfinite(q) && q >= 1 && q <= kMaxLineQuantity && q == std::floor(q);
}

// One quick-order line: the code as the user wrote it, its parsed quantity (possibly -1 or a
// fraction), and the folded form that CodeMatcher keys its results by.
struct CheckLine
{
    QString code;
    double quantity = 0;
    std::string folded;
};

// The lines of a quick-order list: "code<TAB>quantity" each, blank lines left out.
std::vector<CheckLine> checkLines(const QString &text)
{
    std::vector<CheckLine> lines;
    // trimmed() also drops a trailing carriage return; a line of only blanks survives
    // SkipEmptyParts and is dropped by the isEmpty test below.
    for (const QString &raw : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        CheckLine l;
        const qsizetype tab = line.indexOf(u'\t');
        l.code = (tab < 0 ? line : line.left(tab)).trimmed();
        // A line without a tab orders one piece, and a tab followed by nothing also gives 1
        // through quantityOf.
        l.quantity = tab < 0 ? 1 : quantityOf(line.mid(tab + 1));
        l.folded = foldOeNumber(l.code.toStdString());
        lines.push_back(std::move(l));
    }
    return lines;
}

// The items a code names, by the strongest kind of code that names any: our own code or
// barcode as written, else the maker's or finish code, else an OE number (folded). Inactive
// items are among them: the check says they are not sold.
class CodeMatcher
{
public:
    // Both statements are prepared once and reset for each code; m_own matches barcode or code
    // exactly, and m_oe matches the folded OE search column.
    explicit CodeMatcher(Database &db)
        : m_db(db)
        , m_own(db.prepare("SELECT STOKNO FROM stok WHERE BARKOD = ? OR KOD = ? ORDER BY STOKNO"))
        , m_oe(db.prepare("SELECT DISTINCT STOKNO FROM stok_oe WHERE OEARAMA = ? ORDER BY STOKNO"))
    {
    }

    // Each folded code is resolved once, however many lines share it: first by our own code, then
    // in a single stock pass by maker and finish codes, then by OE number. Lines whose folded code
    // is empty never get an entry, so the check reports them as not found.
    std::map<std::string, std::vector<qint32>> match(const std::vector<CheckLine> &lines)
    {
        std::map<std::string, std::vector<qint32>> found;
        std::set<std::string> unresolved;
        for (const CheckLine &l : lines) {
            if (l.folded.empty() || found.count(l.folded) || unresolved.count(l.folded))
                continue;
            std::vector<qint32> items;
            // The code is tried as written and then in Turkish upper case; the first form that
            // returns any item is the one used.
            for (const QString &form : {l.code, turkishUpper(l.code)}) {
                m_own.reset();
                m_own.bind(1, form).bind(2, form);
                while (m_own.step())
                    items.push_back(m_own.int32(0));
                if (!items.empty())
                    break;
            }
            if (items.empty())
                unresolved.insert(l.folded);
            else
                found[l.folded] = std::move(items);
        }
        // The full-stock scan runs only when some code was not our own code.
        if (!unresolved.empty())
            matchMakerCodes(unresolved, found);
        // Every code still unmatched gets an OE lookup, and its entry is stored even when empty,
        // so each non-empty folded code of the call ends up in the map.
        for (const std::string &code : unresolved) {
            if (found.count(code))
                continue;
            m_oe.reset();
            m_oe.bind(1, code);
            std::vector<qint32> items;
            while (m_oe.step())
                items.push_back(m_oe.int32(0));
            found[code] = std::move(items);
        }
        return found;
    }

private:
    // The maker's and finish codes are compared folded, which no index serves: one pass over
    // the stock for every code of the call that is not our own code.
    void matchMakerCodes(const std::set<std::string> &codes,
                         std::map<std::string, std::vector<qint32>> &found)
    {
        // Rows come in STOKNO order, so an item whose maker and finish codes fold to the same text
        // is added once: the second match finds that item already last in the list.
        Statement st =
            m_db.prepare("SELECT STOKNO, URETICIKODU, FINISHKOD FROM stok ORDER BY STOKNO");
        while (st.step()) {
            for (int c : {1, 2}) {
                const std::string_view text = st.text(c);
                if (text.empty())
                    continue;
                const std::string folded = foldOeNumber(text);
                if (!folded.empty() && codes.count(folded)) {
                    auto &items = found[folded];
                    if (items.empty() || items.back() != st.int32(0))
                        items.push_back(st.int32(0));
                }
            }
        }
    }

    Database &m_db;
    Statement m_own;
    Statement m_oe;
};

// One stock item with its prices worked out for the session's customer; vatRate is replaced by the
// value read from the price fields.
struct ItemRow
{
    qint32 stokno = 0;
    QString barkod, adi, marka, uretici;
    ItemPricing pricing;
    double vatRate = 18;
    int durum = 0;
    bool active = false;
};

class ItemReader
{
public:
    // Rates are read once per reader, and the session is held by reference, so the SessionContext
    // must outlive the reader.
    ItemReader(Database &db, const SessionContext &s)
        : m_st(db.prepare("SELECT STOKNO, BARKOD, ADI, MARKA, OZELKOD, KDV, KUR, LISTEFIYATI,"
                          " INDIRIM, KAMPANYALI, KAMPANYAFIYATI, MALIYET, DURUM, AKTIF FROM stok"
                          " WHERE STOKNO = ?"))
        , m_rates(currentRates(db))
        , m_session(s)
    {
    }
    // Each item is read at most once per check and then served from the cache. The pointer stays
    // valid while later items are added, because unordered_map never moves its elements on
    // insertion; nullptr means no stock row has that number.
    const ItemRow *item(qint32 stokno)
    {
        auto it = m_items.find(stokno);
        if (it != m_items.end())
            return &it->second;
        m_st.reset();
        m_st.bind(1, stokno);
        if (!m_st.step())
            return nullptr;
        ItemRow r;
        r.stokno = stokno;
        r.barkod = m_st.qstring(1);
        r.adi = m_st.qstring(2);
        r.marka = m_st.qstring(3);
        r.uretici = m_st.qstring(4);
        const ItemPriceFields f = readPriceFields(m_st, 6, 5);
        r.vatRate = f.vatRate;
        r.pricing = priceItem(f, m_session.customerDiscount, m_session.bdm, m_rates);
        r.durum = m_st.int32(12);
        r.active = m_st.int32(13) != 0;
        return &m_items.emplace(stokno, r).first->second;
    }

private:
    Statement m_st;
    Rates m_rates;
    const SessionContext &m_session;
    std::unordered_map<qint32, ItemRow> m_items;
};

void writeQuickOrderCheck(TableWriter &out, Database &db, const SessionContext &s,
                          const QString &text)
{
    // The order of these 16 columns must match the add calls in the row lambda: five describe the
    // line, and eleven, STOKNO to DURUM, describe the item.
    static const ColumnSpec columns[] = {
        {"SATIR", ColumnType::Int32},     {"KOD", ColumnType::String},
        {"MIKTAR", ColumnType::Double},   {"SONUC", ColumnType::Int32},
        {"ACIKLAMA", ColumnType::String}, {"STOKNO", ColumnType::Int32},
        {"BARKOD", ColumnType::String},   {"ADI", ColumnType::String},
        {"MARKA", ColumnType::String},    {"URETICI", ColumnType::String},
        {"FIYAT", ColumnType::Double},    {"INDIRIM", ColumnType::Double},
        {"NETFIYAT", ColumnType::Double}, {"KDVDAHIL", ColumnType::Double},
        {"TUTAR", ColumnType::Double},    {"DURUM", ColumnType::Int32},
    };
    for (const ColumnSpec &c : columns)
        out.addColumn(c.name, c.type);

    const std::vector<CheckLine> lines = checkLines(text);
    CodeMatcher matcher(db);
    const auto found = matcher.match(lines);
    ItemReader reader(db, s);

    // An item-less row still writes 11 nulls so every row has all 16 columns. TUTAR is the net
    // price times the quantity, rounded, for example 12.5 × 4 = 50, and 0 when the quantity is
    // invalid.
    const auto row = [&](int satir, const CheckLine &l, int state, const QString &note,
                         const ItemRow *item) {
        out.beginRow();
        out.addInt(satir);
        out.addString(l.code);
        out.addDouble(l.quantity);
        out.addInt(state);
        out.addString(note);
        if (!item) {
            for (int i = 0; i < 11; ++i) // STOKNO to DURUM
                out.addNull();
        } else {
            out.addInt(item->stokno);
            out.addString(item->barkod);
            out.addString(item->adi);
            out.addString(item->marka);
            out.addString(item->uretici);
            out.addDouble(item->pricing.listPrice);
            out.addDouble(item->pricing.discountRate);
            out.addDouble(item->pricing.netPrice);
            out.addDouble(item->pricing.withVat);
            out.addDouble(
                validQuantity(l.quantity) ? roundMoney(item->pricing.netPrice * l.quantity) : 0.0);
            out.addInt(item->durum);
        }
        out.endRow();
    };

    int satir = 0;
    for (const CheckLine &l : lines) {
        ++satir;
        const auto it = found.find(l.folded);
        // Numbers the reader cannot find are dropped, so a code whose items have all disappeared
        // is reported as not found.
        std::vector<const ItemRow *> active, inactive;
        if (it != found.end()) {
            for (qint32 no : it->second) {
                if (const ItemRow *item = reader.item(no))
                    (item->active ? active : inactive).push_back(item);
            }
        }
        // The checks run in this order: no item, only inactive items, a bad quantity, exactly one
        // active item, then several active items.
        if (active.empty() && inactive.empty()) {
            row(satir, l, kNotFound, QStringLiteral("Bulunamadı"), nullptr);
        } else if (active.empty()) {
            row(satir, l, kNotOrderable, QStringLiteral("Satışta değil"), inactive.front());
        } else if (!validQuantity(l.quantity)) {
            row(satir, l, kNotOrderable, QStringLiteral("Miktar geçersiz"), active.front());
        } else if (active.size() == 1) {
            row(satir, l, kFound, QString(), active.front());
        } else {
            // All candidate rows share one SATIR. The note gives the full count, so 23 matches
            // show "23 ürün" on each of the 20 rows written.
            for (size_t i = 0; i < active.size() && i < kMaxCandidates; ++i)
                row(satir, l, kAmbiguous, QStringLiteral("%1 ürün").arg(active.size()), active[i]);
        }
    }
}

// Raised inside a transaction to undo what it stored.
struct Refused
{
};

// HizliSiparisEkle: "stokno<TAB>quantity" lines, every one into the basket or none.
qint32 addQuickOrder(Database &db, const SessionContext &s, const QString &text)
{
    // Every line is parsed before the database is touched; one bad stock number, a part count
    // other than two, or an invalid quantity answers 0 and adds nothing.
    std::vector<std::pair<qint32, double>> lines;
    for (const QString &raw : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = raw.trimmed().split(u'\t');
        bool ok = false;
        const qint32 stokno = parts.value(0).trimmed().toInt(&ok);
        const double q = quantityOf(parts.value(1));
        if (!ok || parts.size() != 2 || !validQuantity(q))
            return 0;
        lines.emplace_back(stokno, q);
    }
    if (lines.empty())
        return 0;
    try {
        // The rates are read once for all lines. Any line that addItemAtOwnPrice does not answer
        // with 1 throws Refused, so a list of three with a failing second line answers 0 rather
        // than 1.
        return db.transaction([&]() -> qint32 {
            const Rates rates = currentRates(db);
            for (const auto &[stokno, q] : lines)
                if (addItemAtOwnPrice(db, s, stokno, q, rates) != 1)
                    throw Refused();
            return qint32(lines.size());
        });
    } catch (const Refused &) {
        return 0;
    }
}

// TekrarSiparis: the order's lines (or those named, by order line number) into the basket at
// today's prices; the answer names every line and what became of it.
void reorder(TableWriter &out, Database &db, const SessionContext &s, qint32 idno,
             const QString &chosen)
{
    out.addColumn("SIRANO", ColumnType::Int32);
    out.addColumn("STOKNO", ColumnType::Int32);
    out.addColumn("BARKOD", ColumnType::String);
    out.addColumn("STOKADI", ColumnType::String);
    out.addColumn("MIKTAR", ColumnType::Double);
    out.addColumn("SONUC", ColumnType::Int32);
    out.addColumn("ACIKLAMA", ColumnType::String);

    // The order must belong to the session's customer, so an order number of another customer is
    // refused in the same way as an unknown one.
    Statement order = db.prepare("SELECT 1 FROM siparis WHERE IDNO = ? AND CARINO = ?");
    order.bind(1, idno).bind(2, s.carino);
    if (!order.step())
        throw MethodError("EKervoSiparis", "Sipariş bulunamadı / no such order");

    // Line numbers may be separated by blanks, commas or semicolons; an empty choice takes every
    // line, and any word that is no number stops the call before anything is stored.
    std::set<qint32> wanted;
    for (const QString &part :
         chosen.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 n = part.toInt(&ok);
        if (!ok)
            throw MethodError("EKervoSatir", "Satır numarası değil / not a line number");
        wanted.insert(n);
    }

    struct Line
    {
        qint32 sirano, stokno;
        QString barkod, adi;
        double quantity;
        bool active;
        int state = kFound;
    };
    std::vector<Line> lines;
    // The LEFT JOIN keeps lines whose item no longer exists in stok; COALESCE makes them inactive,
    // so they are reported rather than silently skipped.
    Statement st =
        db.prepare("SELECT l.SIRANO, l.STOKNO, l.BARKOD, l.STOKADI, l.MIKTAR, COALESCE(s.AKTIF, 0)"
                   " FROM siparis_satir l LEFT JOIN stok s ON s.STOKNO = l.STOKNO WHERE l.IDNO = ?"
                   " ORDER BY l.SIRANO");
    st.bind(1, idno);
    while (st.step()) {
        if (!wanted.empty() && !wanted.count(st.int32(0)))
            continue;
        lines.push_back(
            {st.int32(0), st.int32(1), st.qstring(2), st.qstring(3), st.real(4), st.int32(5) != 0});
    }

    // Unlike HizliSiparisEkle, a refused line is only marked and the other lines are still added.
    // A quantity below 1 is raised to 1, for example 0.5 to 1, while the answer shows the order's
    // original quantity.
    db.transaction([&] {
        const Rates rates = currentRates(db);
        for (Line &l : lines) {
            if (!l.active)
                l.state = kNotOrderable;
            else if (addItemAtOwnPrice(db, s, l.stokno, std::max(1.0, l.quantity), rates) != 1)
                l.state = kNotOrderable;
        }
    });
    for (const Line &l : lines) {
        out.beginRow();
        out.addInt(l.sirano);
        out.addInt(l.stokno);
        out.addString(l.barkod);
        out.addString(l.adi);
        out.addDouble(l.quantity);
        out.addInt(l.state);
        // The note follows from state and activity: added, active but not added by
        // addItemAtOwnPrice, or no longer active.
        out.addString(l.state == kFound ? QStringLiteral("Sepete eklendi")
                      : l.active        ? QStringLiteral("Miktar sınırı aşıldı")
                                        : QStringLiteral("Artık satılmıyor"));
        out.endRow();
    }
}

// The equivalents of an item: those named outright (either way round) and those sharing one of
// its OE numbers.
std::vector<qint32> equivalents(Database &db, qint32 stokno)
{
    // UNION removes duplicates between the three sources. The OE self-join also returns the item
    // itself, which the loop below leaves out.
    Statement st = db.prepare("SELECT MUADILSTOKNO FROM stok_muadil WHERE STOKNO = ?"
                              " UNION SELECT STOKNO FROM stok_muadil WHERE MUADILSTOKNO = ?"
                              " UNION SELECT b.STOKNO FROM stok_oe a"
                              " JOIN stok_oe b ON b.OEARAMA = a.OEARAMA WHERE a.STOKNO = ?");
    st.bind(1, stokno).bind(2, stokno).bind(3, stokno);
    std::set<qint32> found;
    // The set both removes duplicates and returns the numbers in ascending STOKNO order.
    while (st.step() && found.size() <= kMaxEquivalents)
        if (st.int32(0) != stokno)
            found.insert(st.int32(0));
    return {found.begin(), found.end()};
}

// The items of several OE numbers (or our own codes), separated by commas or semicolons, or by
// blanks: OE numbers are written with blanks too, so a piece between commas that names no item
// as a whole is taken word by word.
std::vector<qint32> itemsOfNumbers(Database &db, const QString &text)
{
    std::set<qint32> found;
    Statement oe = db.prepare("SELECT STOKNO FROM stok_oe WHERE OEARAMA = ?");
    Statement own = db.prepare("SELECT STOKNO FROM stok WHERE BARKOD = ? OR KOD = ?");
    // lookUp reports whether a number named any item. Folded numbers shorter than three characters
    // are skipped before any query, so "12" finds nothing.
    const auto lookUp = [&](const QString &number) {
        const size_t before = found.size();
        const std::string folded = foldOeNumber(number.toStdString());
        if (folded.size() < 3)
            return false;
        oe.reset();
        oe.bind(1, folded);
        bool any = false;
        while (oe.step()) {
            found.insert(oe.int32(0));
            any = true;
        }
        // Our own codes are compared in Turkish upper case of the trimmed text, not in the folded
        // OE form.
        const QString upper = turkishUpper(number.trimmed());
        own.reset();
        own.bind(1, upper).bind(2, upper);
        while (own.step()) {
            found.insert(own.int32(0));
            any = true;
        }
        return any || found.size() > before;
    };
    // Pieces are cut at commas, semicolons and newlines. For "A 12345, XY9", "A 12345" is looked
    // up whole first, and only if it names nothing are "A" and "12345" looked up on their own.
    for (const QString &piece :
         text.split(QRegularExpression(QStringLiteral("[,;\n]+")), Qt::SkipEmptyParts)) {
        if (lookUp(piece))
            continue;
        for (const QString &word :
             piece.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            lookUp(word);
        if (found.size() > kMaxEquivalents)
            break;
    }
    return {found.begin(), found.end()};
}

// KrediDurumuVer: the credit figures of a customer on one row. The balance is the statement's
// running balance; payments close the oldest debts first, so what is owed are the newest debts,
// and of those the ones due before today (a statement row's due date VADE, else its date) are
// overdue, as the receivables report counts them.
void writeCredit(TableWriter &out, Database &db, qint32 carino)
{
    out.addColumn("KREDILIMITI", ColumnType::Double);
    out.addColumn("BAKIYE", ColumnType::Double);
    out.addColumn("ACIKSIPARIS", ColumnType::Double);
    out.addColumn("KALANLIMIT", ColumnType::Double);
    out.addColumn("VADESIGECEN", ColumnType::Double);
    out.addColumn("ENESKIVADE", ColumnType::String);
    out.addColumn("ENESKIEVRAK", ColumnType::String);
    out.addColumn("GECIKMEGUN", ColumnType::Int32);

    Statement card = db.prepare("SELECT KREDILIMITI FROM cariler WHERE CARINO = ?");
    card.bind(1, carino);
    // A customer without a card row gets a limit of 0, which also makes KALANLIMIT 0 below.
    const double limit = card.step() ? card.real(0) : 0;

    struct Debt
    {
        QDate due;
        QString evrak;
        double amount;
    };
    std::vector<Debt> debts;
    double balance = 0;
    Statement st = db.prepare("SELECT BORC, ALACAK, VADE, TARIH, EVRAK FROM ekstre"
                              " WHERE CARINO = ? ORDER BY TARIH, SIRANO");
    st.bind(1, carino);
    // The balance is built up in date order. Every row with a debit is kept as a debt due on VADE,
    // or on TARIH when VADE is empty, taking its first ten characters as an ISO date; a date that
    // cannot be parsed never counts as overdue.
    while (st.step()) {
        balance = roundMoney(balance + st.real(0) - st.real(1));
        if (st.real(0) > 0) {
            const QString due = st.qstring(2).isEmpty() ? st.qstring(3) : st.qstring(2);
            debts.push_back(
                {QDate::fromString(due.left(10), Qt::ISODate), st.qstring(4), st.real(0)});
        }
    }

    const QDate today = serverNow().date();
    double overdue = 0;
    const Debt *oldest = nullptr;
    // Debts are walked from the newest. For a balance of 250 with a past-due 100 followed by a
    // future 200, the 200 absorbs 200 and is not overdue, and the 100 absorbs the remaining 50,
    // which is overdue. A balance in the customer's favour leaves nothing owed.
    double left = std::max(0.0, balance);
    for (auto it = debts.rbegin(); it != debts.rend() && left > 0; ++it) {
        const double part = std::min(left, it->amount);
        left = roundMoney(left - part);
        if (it->due.isValid() && it->due < today) {
            overdue = roundMoney(overdue + part);
            // The walk runs backwards, so the last overdue debt met is the earliest one still
            // owed. The pointer stays valid because debts is not changed after this loop.
            oldest = &*it;
        }
    }
    overdue = roundMoney(overdue + left); // owed from before the statement's first row

    // Open orders add the amount of each line the kOpenBalanceLine condition selects, computed by
    // lineAmounts from its remaining quantity, net unit price and VAT rate.
    double open = 0;
    Statement lines = db.prepare("SELECT l.KALAN, l.NETBIRIMFIYAT, l.KDV FROM siparis_satir l"
                                 " JOIN siparis o ON o.IDNO = l.IDNO WHERE o.CARINO = ? AND" +
                                 std::string(kOpenBalanceLine) + " ORDER BY l.SIRANO");
    lines.bind(1, carino);
    while (lines.step())
        open = roundMoney(open + lineAmounts(lines.real(0), lines.real(1), 0, lines.real(2)).total);

    out.beginRow();
    out.addDouble(limit);
    out.addDouble(balance);
    out.addDouble(open);
    // With a limit of 10000, a balance of 6000 and open orders of 1500, the remaining limit is
    // 2500; it can go negative, and it is 0 when no limit is set.
    out.addDouble(limit > 0 ? roundMoney(limit - balance - open) : 0.0);
    out.addDouble(overdue);
    out.addString(oldest ? oldest->due.toString(Qt::ISODate) : QString());
    out.addString(oldest ? oldest->evrak : QString());
    // Days late count from the oldest overdue due date to today, so a debt due ten days ago gives
    // 10.
    out.addInt(oldest ? oldest->due.daysTo(today) : 0);
    out.endRow();
}

} // namespace

// Every method here first goes through customerSession, so each one fails with EKervoCari unless
// the call names the caller's own customer.
void registerHizliMethods(MethodRegistry &registry)
{
    registry.add("HizliSiparisKontrol", [](const CallArgs &args, CallResult &result, Database &db) {
        const SessionContext s = customerSession(args, db);
        result.table.emplace();
        writeQuickOrderCheck(*result.table, db, s, args.string("satirlar"));
    });
    registry.add("HizliSiparisEkle", [](const CallArgs &args, CallResult &result, Database &db) {
        const SessionContext s = customerSession(args, db);
        // The value is the number of lines put into the basket, or 0 when nothing was added.
        result.value = addQuickOrder(db, s, args.string("satirlar"));
    });
    registry.add("TekrarSiparis", [](const CallArgs &args, CallResult &result, Database &db) {
        const SessionContext s = customerSession(args, db);
        result.table.emplace();
        reorder(*result.table, db, s, args.int32("idnosu"), args.string("satirlar"));
    });
    registry.add("MuadilleriVer", [](const CallArgs &args, CallResult &result, Database &db) {
        const SessionContext s = customerSession(args, db);
        result.table.emplace();
        writeStockItems(*result.table, db, equivalents(db, args.int32("stokno")),
                        s.customerDiscount, s.bdm, s.seesCost());
    });
    registry.add("OeNoAra", [](const CallArgs &args, CallResult &result, Database &db) {
        const SessionContext s = customerSession(args, db);
        result.table.emplace();
        writeStockItems(*result.table, db, itemsOfNumbers(db, args.string("numaralar")),
                        s.customerDiscount, s.bdm, s.seesCost());
    });
    registry.add("KrediDurumuVer", [](const CallArgs &args, CallResult &result, Database &db) {
        const SessionContext s = customerSession(args, db);
        result.table.emplace();
        writeCredit(*result.table, db, s.carino);
    });
}

} // namespace kervo::appserver
