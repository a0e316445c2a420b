#pragma once

#include <QChar>
#include <QString>

// The business rules client and application server must apply alike: whatever one side shows,
// the other stores and checks.
namespace kervo {

// --- accounts

// MusteriTipi 1 and 2 are salesperson accounts (they choose the customer they work for and may
// edit prices); 0, 3 and 4 are dealers.
inline bool saticiHesabi(int musteriTipi)
{
    return musteriTipi == 1 || musteriTipi == 2;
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

// --- letter case

// Upper case with the Turkish letter pairs (i -> İ, ı -> I), one character for one so that a
// cursor position stays valid; a letter whose upper case needs more characters (ß) stays.
QChar turkceBuyukHarf(QChar c);
QString turkceBuyukHarf(const QString &text);

} // namespace kervo
