#include "basket/sepettoplam.h"

#include "common/yuvarla.h"
#include "platform/table/localtable.h"

namespace kervo {

namespace {

constexpr double kKdvCarpani = 1.18;

} // namespace

SepetToplami SepetToplamiHesapla(const QList<SepetSatirTutari> &satirlar, const QLocale &locale)
{
    SepetToplami t;
    for (const SepetSatirTutari &s : satirlar) {
        if (s.sec != 1)
            continue;
        t.toplam = IkiHaneYuvarla(t.toplam + s.tutar, locale);
        t.indirim = IkiHaneYuvarla(t.indirim + s.indirim, locale);
    }
    t.net = IkiHaneYuvarla(t.toplam - t.indirim, locale);
    t.vergi = IkiHaneYuvarla(t.net * kKdvCarpani, locale) - t.net;
    t.genel = IkiHaneYuvarla(t.net + t.vergi, locale);
    return t;
}

SepetToplami SepetToplamiHesapla(LocalTable &sepet, const QLocale &locale)
{
    QList<SepetSatirTutari> satirlar;
    const int sec = sepet.fieldIndex(QStringLiteral("SEC"));
    const int tutar = sepet.fieldIndex(QStringLiteral("TUTAR"));
    const int indirim = sepet.fieldIndex(QStringLiteral("INDIRIMTUTAR"));
    if (sepet.isActive()) {
        satirlar.reserve(sepet.rowCount());
        for (sepet.first(); !sepet.eof(); sepet.next()) {
            const int r = sepet.recNo();
            SepetSatirTutari s;
            // An empty selection counts as not selected, like any value but 1.
            s.sec = (sec >= 0 && !sepet.isNull(r, sec)) ? sepet.asInt(r, sec) : 0;
            s.tutar = tutar >= 0 ? sepet.asDouble(r, tutar) : 0;
            s.indirim = indirim >= 0 ? sepet.asDouble(r, indirim) : 0;
            satirlar.append(s);
        }
    }
    return SepetToplamiHesapla(satirlar, locale);
}

} // namespace kervo
