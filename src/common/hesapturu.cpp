/*
 * Turns the account's MusteriTipi and carikod into column and tab rules. hesapTuruKurallari sets
 * the flags once, and sutun and ilgiliSutunlar answer per grid from those flags plus two columns
 * tied to types 3 and 4.
 */
#include "common/hesapturu.h"

#include "wire/kurallar.h"

namespace kervo {

namespace {
// Fields that are shown and offered only when saticiGibi is set; a grid value outside the switch
// gets no fields.
QStringList saticiSutunlari(HesapIzgarasi izgara)
{
    switch (izgara) {
    case HesapIzgarasi::StokListesi:
        return {QStringLiteral("MALIYET"), QStringLiteral("KALAN"), QStringLiteral("ALINANSIPARIS"),
                QStringLiteral("VERILENSIPARIS")};
    case HesapIzgarasi::Sepet:
        return {QStringLiteral("KALAN")};
    case HesapIzgarasi::YeniStoklar:
    case HesapIzgarasi::Kampanyali:
        return {QStringLiteral("KALAN"), QStringLiteral("ALINANSIPARIS"),
                QStringLiteral("VERILENSIPARIS")};
    }
    return {};
}
} // namespace

HesapTuruKurallari hesapTuruKurallari(int musteriTipi, const QString &carikod)
{
    HesapTuruKurallari k;
    k.musteriTipi = musteriTipi;
    k.saticiGibi = saticiHesabi(musteriTipi) || maliyetliCari(carikod);
    k.musteriTusuGorunur = saticiHesabi(musteriTipi);
    k.kampanyaSekmesiGorunur = kampanyaListesiGorur(musteriTipi);
    return k;
}

QStringList HesapTuruKurallari::ilgiliSutunlar(HesapIzgarasi izgara) const
{
    QStringList fields = saticiSutunlari(izgara);
    if (izgara == HesapIzgarasi::Sepet && musteriTipi == 3)
        fields << QStringLiteral("DURUM");
    if (izgara == HesapIzgarasi::StokListesi && musteriTipi == 4)
        fields << QStringLiteral("K");
    return fields;
}

std::optional<SutunKurali> HesapTuruKurallari::sutun(HesapIzgarasi izgara,
                                                     const QString &alan) const
{
    // Upper-casing lets "kalan" match "KALAN"; for type 1, MALIYET on the stock list answers
    // {true, true}.
    const QString name = alan.toUpper();
    if (saticiSutunlari(izgara).contains(name))
        return SutunKurali{saticiGibi, saticiGibi};
    // DURUM for type 3 and K for type 4 are hidden and not offered; for other types they fall
    // through to nullopt.
    if (izgara == HesapIzgarasi::Sepet && name == QLatin1String("DURUM") && musteriTipi == 3)
        return SutunKurali{false, false};
    if (izgara == HesapIzgarasi::StokListesi && name == QLatin1String("K") && musteriTipi == 4)
        return SutunKurali{false, false};
    return std::nullopt;
}

} // namespace kervo
