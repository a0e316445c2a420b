#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kervo {

// Grids whose columns depend on the kind of account that logged in.
enum class HesapIzgarasi { StokListesi, Sepet, YeniStoklar, Kampanyali };

// What the account kind decides for one column: shown, and offered in the column chooser.
struct SutunKurali
{
    bool gorunur = false;
    bool secilebilir = false;
    bool operator==(const SutunKurali &) const = default;
};

// Columns and tabs by account kind, decided once after the login and applied by the main window
// (button and tab) and by each grid when it builds its columns.
struct HesapTuruKurallari
{
    // A salesperson account (MusteriTipi 1 or 2) or a dealer whose carikod contains "BDM".
    bool saticiGibi = false;
    // "Başka Cari Seç" in the search bar: salesperson accounts only. A dealer's console holds no
    // customer (the server lists a salesperson's own customers only), so a BDM dealer has none.
    bool musteriTusuGorunur = false;
    // The "Kampanyalı" tab.
    bool kampanyaSekmesiGorunur = true;

    // The rule for a column of a grid; empty when the account kind does not concern the column
    // (it keeps the grid's own setting).
    std::optional<SutunKurali> sutun(HesapIzgarasi izgara, const QString &alan) const;
    // The fields of a grid that the account kind concerns.
    QStringList ilgiliSutunlar(HesapIzgarasi izgara) const;

    int musteriTipi = 0;
};

HesapTuruKurallari hesapTuruKurallari(int musteriTipi, const QString &carikod);

} // namespace kervo
