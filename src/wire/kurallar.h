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

// --- letter case

// The upper case of the boxes that turn typed letters to capitals (names, passwords, searches):
// the plain rule, not the Turkish-locale one, so i -> I and ı -> I (a dealer who types "bayi"
// is BAYI), and every other letter to its capital (ş -> Ş, ç -> Ç, ğ -> Ğ, ü -> Ü, ö -> Ö). One
// character for one, so that a cursor position stays valid; a letter whose capital needs more
// characters (ß) stays as it is.
QChar buyukHarf(QChar c);
QString buyukHarf(const QString &text);

} // namespace kervo
