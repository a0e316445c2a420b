#pragma once

#include "common/kabuk.h"

#include <QObject>

#include <functional>
#include <optional>

namespace kervo {

class DataGrid;
class LocalTable;

// Loads a tab's data in the background: once runs now on the UI thread, cagri runs on the global
// thread pool (false or an exception counts as failure), then on the thread of baglam the
// caller's bitti step runs with the failure flag, and after it, on failure, the message
// "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!". Nothing runs afterwards when baglam is gone
// by then.
void SekmeYukle(QObject *baglam, const std::function<void()> &once, std::function<bool()> cagri,
                std::function<void(bool hata)> bitti);

// The background load of one tab's list, as every such tab makes it:
//   - the busy animation on (the shell's busy state), the grid disabled (unless the screen says
//     otherwise) and detached from its list;
//   - the call on the thread pool, filling a table of its own (the list is not touched there);
//   - on the UI thread: on success the result takes the place of the list and the tab's badge
//     shows its row count (a failed load keeps the rows the list held), the screen's own step
//     before the grid is attached again (yerlesiyor), the grid attached and enabled, the busy
//     animation off, then the screen's step after it (bitti) and, on failure, the message of
//     SekmeYukle.
// A load asked for while one runs is made once more after it (Tekrar::SonraYeniden, for lists
// that show the server's state when the tab is shown again) or is not made (Tekrar::Yoksay, for
// searches whose input is locked while they run and for the files list, loaded once).
class SekmeYukleyici : public QObject
{
    Q_OBJECT
public:
    enum class Tekrar { SonraYeniden, Yoksay };

    // The work of one load on the thread pool: fills sonuc and answers true, or answers false
    // (or throws) when the load failed.
    using Cagri = std::function<bool(LocalTable &sonuc)>;
    // Takes on the UI thread what the work needs (copies of the connection, the customer
    // number, the search text) and answers it; an empty answer: nothing to load now.
    using Hazirlik = std::function<Cagri()>;

    // liste: the list the result replaces; nullptr when the screen fills its list itself in
    // yerlesiyor, in which case the grid stays attached with its repainting held.
    SekmeYukleyici(Kabuk &kabuk, Mesgul mesgul, DataGrid &grid, LocalTable *liste, QObject *parent);
    ~SekmeYukleyici() override;

    void setTekrar(Tekrar tekrar) { m_tekrar = tekrar; }
    // The tab whose badge shows the row count after a successful load.
    void setRozet(Sekme sekme) { m_rozet = sekme; }
    // Whether the grid is disabled while loading (true by default; the stock list keeps its
    // grid enabled, its search box is what the busy state locks).
    void setIzgaraKapanir(bool kapanir) { m_izgaraKapanir = kapanir; }

    // Starts a load prepared by hazirlik now, or, while one runs, as the Tekrar says (the last
    // preparation asked for is the one made after it).
    void yukle(Hazirlik hazirlik);
    bool yukleniyor() const { return m_yukleniyor; }

signals:
    // On the UI thread, once the grid is detached (and disabled) and before the work starts.
    void basliyor();
    // After the result took the place of the list (on success), before the grid is attached.
    void yerlesiyor(bool hata);
    // At the end, with the grid attached and enabled and the busy animation off; before the
    // failure message and before a load asked for meanwhile starts.
    void bitti(bool hata);

private:
    void baslat(const Hazirlik &hazirlik);
    void bitir(bool hata, LocalTable &sonuc);

    Kabuk &m_kabuk;
    Mesgul m_mesgul;
    DataGrid &m_grid;
    LocalTable *m_liste;
    Tekrar m_tekrar = Tekrar::SonraYeniden;
    std::optional<Sekme> m_rozet;
    bool m_izgaraKapanir = true;
    bool m_yukleniyor = false;
    Hazirlik m_yeniden;
};

} // namespace kervo
