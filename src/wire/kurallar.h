#pragma once

#include <QChar>
#include <QString>

// The business rules client and application server must apply alike: whatever one side shows,
// the other stores and checks.
namespace kervo {

// --- accounts

// MusteriTipi 1 and 2 are salesperson accounts (they choose the customer they work for); 0, 3 and
// 4 are dealers.
inline bool saticiHesabi(int musteriTipi)
{
    return musteriTipi == 1 || musteriTipi == 2;
}

// Of the salespeople only MusteriTipi 2 may set a price or discount other than the list's (in
// the add-to-basket dialog, on an open balance).
inline bool fiyatDegistirebilir(int musteriTipi)
{
    return musteriTipi == 2;
}

// MusteriTipi 4 has no campaign list: neither the "Kampanyalı" tab nor anything that leads to
// it, and the server answers it no campaign items.
inline bool kampanyaListesiGorur(int musteriTipi)
{
    return musteriTipi != 4;
}

// A customer whose code contains "BDM" is priced at cost.
inline bool maliyetliCari(const QString &carikod)
{
    return carikod.contains(QLatin1String("BDM"));
}

// --- money

// Two decimals, half away from zero, on the decimal value the user sees rather than on its
// binary neighbour: 2.535 -> 2.54 and 59.295 -> 59.30 even when a product lands just below the
// half; -0.125 -> -0.13. Not finite: returned as it is.
double roundMoney(double value);

// The net unit price of a price at a discount rate: the discount amount is rounded, then
// subtracted (9.99 at 12.5 % -> 9.99 - 1.25 = 8.74); a rate of 0.0001 or less is no discount.
// Every list, the add-to-basket dialog, the basket line and the order use it.
double netUnitPrice(double price, double discountRate);
// A net price with its VAT, rounded: round(net x (1 + VAT rate / 100)).
double priceWithVat(double netPrice, double vatRate);

// Amounts of one basket, order or invoice line, from the unit prices of the price rule above
// (netUnitPrice, priceWithVat), each rounded with roundMoney: gross = quantity x unit price;
// net = quantity x net unit price; discount = gross - net; total = quantity x unit price with
// VAT; VAT = total - net. The server stores them with the line; the VAT is at the line's own rate.
struct LineAmounts
{
    double gross = 0;        // TUTAR
    double discount = 0;     // INDIRIMTUTAR
    double net = 0;          // NETTUTAR
    double netUnitPrice = 0; // NETBIRIMFIYAT
    double vat = 0;          // VERGITUTARI
    double total = 0;        // KDVLITUTAR
};
LineAmounts lineAmounts(double quantity, double unitPrice, double discountRate, double vatRate);

// The five totals of a set of lines (a basket's selected lines, an order, the open balances, an
// invoice), the one rule every total the user sees and every stored total follows: the lines'
// own amounts (TUTAR, INDIRIMTUTAR, VERGITUTARI) added in order, each running sum rounded after
// every line; net = gross - discount; VAT = the sum of the lines' own VAT, each at its own rate
// (8, 18, 20 ...) and rounded per line; total = net + VAT. So a basket with lines at 8 % and 20 %
// shows the VAT that the order stores, to the kuruş.
struct OrderTotals
{
    double gross = 0;    // TUTAR, "Toplam"
    double discount = 0; // INDIRIMTUTAR, "İndirim Toplam"
    double net = 0;      // NETTUTAR, "Ara Toplam"
    double vat = 0;      // VERGI, "Vergi"
    double total = 0;    // KDVDAHIL, "Genel Toplam"

    void add(double lineGross, double lineDiscount, double lineVat);
    void add(const LineAmounts &line) { add(line.gross, line.discount, line.vat); }
};

// --- letter case

// The upper case of the boxes that turn typed letters to capitals (names, passwords, searches):
// the plain rule, not the Turkish-locale one, so i -> I and ı -> I (a dealer who types "bayi"
// is BAYI), and every other letter to its capital (ş -> Ş, ç -> Ç, ğ -> Ğ, ü -> Ü, ö -> Ö). One
// character for one, so that a cursor position stays valid; a letter whose capital needs more
// characters (ß) stays as it is.
QChar buyukHarf(QChar c);
QString buyukHarf(const QString &text);

} // namespace kervo
