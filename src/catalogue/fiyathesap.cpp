#include "catalogue/fiyathesap.h"

#include "common/yuvarla.h"

#include <stdexcept>

namespace kervo {

namespace {

double kdvCarpani(double kdv)
{
    return 1.0 + kdv / 100.0;
}

void maliyetleFiyatla(DiyalogDegerleri &d, double maliyet)
{
    d.birimfiyat = maliyet;
    d.kdvdahiltutar = IkiHaneYuvarla(maliyet * kdvCarpani(d.kdvoran));
    d.kdvlifiyat = d.kdvdahiltutar;
    d.indirimoran = QStringLiteral("İndirim:  % 0");
    d.indtutar = maliyet;
    // The label says 0 % and the net shown is the cost: a discount rate left from the list
    // pricing would be sent with it and make the stored line cheaper than the one confirmed.
    d.indoran = 0;
}

} // namespace

double maliyetCevir(const QString &text, double usdKur, double eurKur, const QLocale &locale)
{
    double kur = 1.0;
    if (text.contains(u'$'))
        kur = usdKur;
    if (text.contains(QChar(0x20AC)))
        kur = eurKur;
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            s += c;
    s.replace(u'.', locale.decimalPoint());
    s.remove(QStringLiteral("TL"));
    s.remove(u'$');
    s.remove(QChar(0x20AC));
    bool ok = false;
    const double v = locale.toDouble(s, &ok);
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("'%1' geçerli bir sayı değil").arg(s).toStdString());
    return IkiHaneYuvarla(v / 1.18 * kur);
}

DiyalogDegerleri stoktanEkleDegerleri(const ListeSatiri &satir, std::optional<double> maliyet)
{
    DiyalogDegerleri d;
    d.kdvoran = satir.KDV;
    if (satir.K && *satir.K == 0) {
        d.birimfiyat = satir.FIYAT;
        d.kdvdahiltutar = satir.KDVDAHIL;
        d.indirimoran = QStringLiteral("İndirim:  % ") + satir.indirimGosterilen;
        d.indoran = satir.INDIRIM;
        d.indtutar = satir.NETFIYAT;
        d.kdvlifiyat = satir.KDVDAHIL;
    } else if (satir.K && *satir.K > 0) {
        d.birimfiyat = satir.FIYAT;
        d.kdvdahiltutar = satir.KDVDAHIL;
        d.indirimoran = QStringLiteral("Kampanyalı");
        d.indtutar = satir.NETFIYAT;
        d.kdvlifiyat = satir.KDVDAHIL;
    }
    if (maliyet)
        maliyetleFiyatla(d, *maliyet);
    return d;
}

DiyalogDegerleri yenidenEkleDegerleri(const ListeSatiri &satir)
{
    DiyalogDegerleri d;
    d.kdvoran = satir.KDV;
    d.birimfiyat = satir.FIYAT;
    d.kdvdahiltutar = IkiHaneYuvarla(satir.NETFIYAT * kdvCarpani(satir.KDV));
    d.indirimoran = QStringLiteral("İndirim:  % ") + satir.indirimGosterilen;
    d.indoran = satir.INDIRIM;
    d.indtutar = satir.NETFIYAT;
    d.kdvlifiyat = satir.KDVDAHIL;
    if (satir.K && *satir.K > 0) {
        d.kdvdahiltutar = satir.KDVDAHIL;
        d.indirimoran = QStringLiteral("Kampanyalı");
    }
    return d;
}

DiyalogDegerleri kampanyadanEkleDegerleri(const ListeSatiri &satir, std::optional<double> maliyet)
{
    DiyalogDegerleri d;
    d.kdvoran = satir.KDV;
    d.birimfiyat = satir.FIYAT;
    d.kdvdahiltutar = IkiHaneYuvarla(satir.NETFIYAT * kdvCarpani(satir.KDV));
    d.indoran = satir.INDIRIM;
    d.indtutar = satir.NETFIYAT;
    d.kdvlifiyat = satir.KDVDAHIL;
    if (maliyet)
        maliyetleFiyatla(d, *maliyet);
    return d;
}

DiyalogDegerleri sepetSatiriDegerleri(const SepetSatiri &satir)
{
    DiyalogDegerleri d;
    d.kdvoran = satir.KDV;
    d.birimfiyat = satir.BIRIMFIYAT;
    d.kdvdahiltutar = IkiHaneYuvarla(satir.NETBIRIMFIYAT * kdvCarpani(satir.KDV));
    d.indoran = satir.INDIRIMORANI1;
    d.indtutar = satir.NETBIRIMFIYAT;
    // The first total is the line's: the net unit price with VAT, as for the adds. The unit price
    // before its discount would show a total above the one the line is stored with.
    d.kdvlifiyat = d.kdvdahiltutar;
    d.adet = qRound(satir.MIKTAR);
    return d;
}

double tutarYaz(std::optional<double> adet, double kdvlifiyat)
{
    return IkiHaneYuvarla(adet.value_or(1.0) * kdvlifiyat);
}

Hesaplama hesapla(double birimfiyat, double indoran, double kdvoran, double adet)
{
    // The price rule every list, the basket and the order share (net: the rounded discount
    // subtracted; with VAT: rounded), so the dialog shows the kuruş the server stores.
    Hesaplama h;
    h.indtutar = netUnitPrice(birimfiyat, indoran);
    h.kdvdahiltutar = priceWithVat(h.indtutar, kdvoran);
    h.geneltutar = IkiHaneYuvarla(h.kdvdahiltutar * adet);
    return h;
}

} // namespace kervo
