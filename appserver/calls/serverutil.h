#pragma once

#include "calls/methodregistry.h"
#include "wire/kurallar.h"

#include <QString>
#include <QStringView>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace kervo {
class TSonucBilgisi;
}

namespace kervo::appserver {

class Database;
class Statement;

// Upper case of stored and searched texts (buyukHarf of the shared rules: i and ı -> I).
QString turkishUpper(const QString &text);

// The form in which search texts are stored and compared: Turkish upper case, then the Turkish
// letters without their marks (İ -> I, Ç -> C, Ğ -> G, Ö -> O, Ş -> S, Ü -> U; also Â, Î, Û).
// So i, ı, İ and I all fold to I, "keçe" and "KECE" fold alike, and the unaccented text that the
// client's search box sends still finds "DEBRİYAJ SETİ".
QString searchFold(const QString &text);

// The stored search text of a record: the folded parts joined with " | ", so that a search never
// matches across two fields.
QString searchText(std::initializer_list<QString> parts);

// OLE Automation dates (days since 1899-12-30, the fraction being the time of day) to and from
// the ISO text the database stores ("YYYY-MM-DDTHH:MM:SS", to the nearest second).
QString oleDateToIso(double oleDate);
// Accepts "YYYY-MM-DD", "YYYY-MM-DDTHH:MM:SS" and "YYYY-MM-DD HH:MM:SS"; nothing for other text.
std::optional<double> isoToOleDate(QStringView iso);

// Money rounded to two decimals, halves away from zero, taking the number as the decimal it was
// written as (1.005 -> 1.01, -0.125 -> -0.13): the rounding the client applies too.
using kervo::roundMoney;

// Amounts of one line and the totals of an order's lines: the shared rules (wire/kurallar.h).
using kervo::LineAmounts;
using kervo::lineAmounts;
using kervo::OrderTotals;

// The condition on an order line l of order o that makes it an open balance: what the
// "Bakiyeler" tab lists and its badge counts.
constexpr const char *kOpenBalanceLine = " l.KALAN > 0 AND o.DURUM NOT IN (8, 9)";

// Writes an order's totals (TUTAR, INDIRIMTUTAR, NETTUTAR, VERGI, KDVDAHIL) as OrderTotals of its
// stored lines in line order: what the order list shows is what its detail window sums.
void storeOrderTotals(Database &db, qint64 idno);

// A customer's discounts: INDIRIM, taken when it is greater than the item's own, and the extra
// discounts INDIRIM2 and INDIRIM3 the ERP gives it, taken one after the other on what is left.
// From a single rate (no extras) as before.
struct CustomerDiscount
{
    double rate = 0;   // cariler.INDIRIM
    double extra2 = 0; // cariler.INDIRIM2
    double extra3 = 0; // cariler.INDIRIM3
    CustomerDiscount(double mainRate = 0, double second = 0, double third = 0)
        : rate(mainRate)
        , extra2(second)
        , extra3(third)
    {
    }
};

// cariler.FIYATTURU: 0 (the default) prices from the list price less the discounts; 1 prices at
// cost, as the accounts whose code contains "BDM" are.
inline constexpr qint64 kFiyatTuruListe = 0;
inline constexpr qint64 kFiyatTuruMaliyet = 1;

// The session of a call: the account of the caller's session token (session.h), never the
// record's own fields. The customer in use is the user's own customer for dealer accounts and the
// record's CARINO for salesperson accounts (the customer they chose, when it is one of theirs).
struct SessionContext
{
    qint32 userNo = 0;      // kullanicilar.SIRANO
    QString userName;       // kullanicilar.ADI
    qint32 musteriTipi = 0; // 0, 3, 4 dealer; 1, 2 salesperson
    qint32 saticiNo = 0;    // the salesperson of the account (0 when none)
    qint32 carino = 0;      // customer in use (0 when a salesperson has not chosen one)
    QString carikod;
    CustomerDiscount customerDiscount; // cariler.INDIRIM, INDIRIM2, INDIRIM3 of the customer
    // Priced at cost: the customer code contains "BDM", or its price kind FIYATTURU is 1.
    bool bdm = false;
    bool isSalesperson() const { return saticiHesabi(musteriTipi); }
    // Whether the cost price (MALIYET) may be sent: to salespeople and accounts priced at cost.
    // The other figures salespeople work with go with it (withheldColumns).
    bool seesCost() const { return isSalesperson() || bdm; }
    // Whether the salesperson's note of an order (SATICINOTU) may be sent: to salespeople only.
    bool seesSalespersonNote() const { return isSalesperson(); }
};

// Column names of a result table that the caller may not see: writeTable leaves them out
// altogether (they are not sent empty), as the stock list leaves out the cost.
using WithheldColumns = std::vector<std::string_view>;

// What of the order and stock columns salespeople work with the session may not see: the cost
// (MALIYET), the stock in hand (ELDEKI), the quantities on customers' and on suppliers' orders
// (ALINANSIPARIS, VERILENSIPARIS) and the price an order line was first ordered with (ILKFIYAT)
// reach salespeople and accounts priced at cost only (seesCost); the salesperson's note
// (SATICINOTU) salespeople only. Empty for a salesperson.
WithheldColumns withheldColumns(const SessionContext &session);

// One column of a result table written by writeTable.
struct ColumnSpec
{
    const char *name;
    ColumnType type;
};

// Declares the columns and writes every row of the statement as a row of the result table; the
// statement's columns are taken in order, one per column description. SQL NULL is written as an
// empty cell; DateTime columns take the stored ISO text. A withheld column is read from the
// statement but neither declared nor written. Returns the number of rows.
int writeTable(TableWriter &out, Statement &statement, std::initializer_list<ColumnSpec> columns,
               const WithheldColumns &withheld = {});

} // namespace kervo::appserver
