/*
 * Builds the five-amount Tutar box and fills it from a table. Every row is passed on as selected,
 * so the basket's total rule sums all lines. The grand total gets a format with at least two
 * integer digits, while the other four use the common money format.
 */
#include "basket/siparistutari.h"

#include "common/parabicimle.h"
#include "common/tutarpaneli.h"
#include "platform/table/localtable.h"

#include <QGroupBox>
#include <QLabel>
#include <QLocale>

namespace kervo {

namespace {

// Two integer digits at least: 5.9 shows as 05,90.
const QString kGenelToplamBicimi = QStringLiteral("#,###,##00.00");

} // namespace

QGroupBox *SiparisTutarlari::kutu(QWidget *parent)
{
    // The label members are passed by address so that the box can store the labels it makes in
    // them; hesaplaGoster writes to these labels, so kutu must be called first.
    return tutarKutusu(QStringLiteral("Tutar"), "tutar",
                       {{QStringLiteral("Toplam:"), "toplaml", &toplam},
                        {QStringLiteral("İndirim Toplam:"), "indirimtoplaml", &indirim},
                        {QStringLiteral("Ara Toplam:"), "aratoplaml", &ara},
                        {QStringLiteral("Vergi:"), "vergil", &vergi},
                        {QStringLiteral("Genel Toplam:"), "geneltoplaml", &genel}},
                       120, parent);
}

SepetToplami SiparisTutarlari::hesaplaGoster(const LocalTable &t)
{
    QList<SepetSatirTutari> satirlar;
    if (t.isActive()) {
        const int tutar = t.fieldIndex(QStringLiteral("TUTAR"));
        const int indirimAlani = t.fieldIndex(QStringLiteral("INDIRIMTUTAR"));
        const int vergiAlani = t.fieldIndex(QStringLiteral("VERGITUTARI"));
        for (int r = 0; r < t.rowCount(); ++r)
            satirlar.append(SepetSatirTutari{1, tutar >= 0 ? t.asDouble(r, tutar) : 0.0,
                                             indirimAlani >= 0 ? t.asDouble(r, indirimAlani) : 0.0,
                                             vergiAlani >= 0 ? t.asDouble(r, vergiAlani) : 0.0});
    }
    const SepetToplami sonuc = SepetToplamiHesapla(satirlar);
    const QLocale yerel;
    toplam->setText(formatNumber(sonuc.toplam, kParaBicimi, yerel));
    indirim->setText(formatNumber(sonuc.indirim, kParaBicimi, yerel));
    ara->setText(formatNumber(sonuc.net, kParaBicimi, yerel));
    vergi->setText(formatNumber(sonuc.vergi, kParaBicimi, yerel));
    genel->setText(formatNumber(sonuc.genel, kGenelToplamBicimi, yerel));
    return sonuc;
}

} // namespace kervo
