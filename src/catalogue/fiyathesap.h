#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace kervo {

// The values the add-to-basket dialog starts with: unit price, discount rate, net unit price,
// net unit price with VAT, the VAT-inclusive price of the first total, the VAT rate, the text
// before the rate and the quantity.
struct DiyalogDegerleri
{
    double birimfiyat = 0;
    double indoran = 0;
    double indtutar = 0;
    double kdvdahiltutar = 0;
    double kdvlifiyat = 0;
    double kdvoran = 0;
    QString indirimoran = QStringLiteral("İndirim:");
    int adet = 1;
    bool operator==(const DiyalogDegerleri &) const = default;
};

// The price columns of a row of the stock, new-items or campaign list.
struct ListeSatiri
{
    double FIYAT = 0;
    double INDIRIM = 0;
    QString indirimGosterilen; // INDIRIM as the grid shows it ("25,00")
    double NETFIYAT = 0;
    double KDVDAHIL = 0;
    double KDV = 0;
    std::optional<double> K; // campaign flag; empty when the cell is empty
};

// The price columns of a basket line.
struct SepetSatiri
{
    double BIRIMFIYAT = 0;
    double INDIRIMORANI1 = 0;
    double NETBIRIMFIYAT = 0;
    double MIKTAR = 0;
    double KDV = 0;
};

// A cost text ("118.00 TL", "11.80 $", "9.50 €"; blanks allowed, "." as decimal point) as a
// VAT-exclusive price in TL: the amount without its 18 % VAT, times the USD or EUR rate when it
// carries "$" or "€" (the euro when both), rounded to two decimals. The number is read under the
// given number settings after its "." became their decimal separator. Throws
// std::invalid_argument with a Turkish message when no number remains.
double maliyetCevir(const QString &text, double usdKur, double eurKur,
                    const QLocale &locale = QLocale());

// Start values of the three adds. maliyet is the converted cost of an account priced at cost
// (the cost replaces the list pricing, with no discount); empty otherwise.
DiyalogDegerleri stoktanEkleDegerleri(const ListeSatiri &satir, std::optional<double> maliyet);
DiyalogDegerleri yenidenEkleDegerleri(const ListeSatiri &satir);
DiyalogDegerleri kampanyadanEkleDegerleri(const ListeSatiri &satir, std::optional<double> maliyet);
// Start values of the change of a basket line; its first total is quantity x net unit price
// with VAT, so a discounted line opens with the total it is stored with.
DiyalogDegerleri sepetSatiriDegerleri(const SepetSatiri &satir);

// The dialog's first total: quantity x VAT-inclusive price, rounded; a quantity that cannot be
// read counts as 1.
double tutarYaz(std::optional<double> adet, double kdvlifiyat);

// The dialog's recompute from unit price, discount rate, VAT rate and quantity.
struct Hesaplama
{
    double indtutar = 0;      // net unit price: the rounded discount subtracted
    double kdvdahiltutar = 0; // with VAT, rounded
    double geneltutar = 0;    // line total with VAT, rounded
};
Hesaplama hesapla(double birimfiyat, double indoran, double kdvoran, double adet);

} // namespace kervo
