#include "common/sekmeyukleyici.h"

#include "common/mesajgoster.h"
#include "platform/grid/datagrid.h"
#include "platform/table/localtable.h"
#include "platform/tasks/backgroundtask.h"

#include <memory>

namespace kervo {

void SekmeYukle(QObject *baglam, const std::function<void()> &once, std::function<bool()> cagri,
                std::function<void(bool hata)> bitti)
{
    if (once)
        once();
    auto hata = std::make_shared<bool>(true);
    runInBackground(
        baglam,
        [hata, cagri = std::move(cagri)] {
            // An exception must not leave the pool thread; it is a failed load like any other.
            try {
                *hata = !(cagri && cagri());
            } catch (...) {
                *hata = true;
            }
        },
        [hata, bitti = std::move(bitti)] {
            if (bitti)
                bitti(*hata);
            if (*hata)
                MesajGoster(baglantiKurulamiyorMesaji(), MessageKind::Error, MessageButton::Ok,
                            MessageButton::Ok);
        });
}

SekmeYukleyici::SekmeYukleyici(Kabuk &kabuk, Mesgul mesgul, DataGrid &grid, LocalTable *liste,
                               QObject *parent)
    : QObject(parent)
    , m_kabuk(kabuk)
    , m_mesgul(mesgul)
    , m_grid(grid)
    , m_liste(liste)
{
}

SekmeYukleyici::~SekmeYukleyici() = default;

void SekmeYukleyici::yukle(Hazirlik hazirlik)
{
    if (!m_yukleniyor) {
        baslat(hazirlik);
        return;
    }
    if (m_tekrar == Tekrar::SonraYeniden)
        m_yeniden = std::move(hazirlik);
}

void SekmeYukleyici::baslat(const Hazirlik &hazirlik)
{
    Cagri cagri = hazirlik ? hazirlik() : Cagri();
    if (!cagri)
        return;
    // The work fills a table of its own; the end step puts it in the place of the list, so a
    // failed load keeps what the list held.
    auto sonuc = std::make_shared<LocalTable>();
    SekmeYukle(
        this,
        [this] {
            m_yukleniyor = true;
            m_kabuk.setMesgul(m_mesgul, true);
            if (m_izgaraKapanir)
                m_grid.setEnabled(false);
            if (m_liste)
                m_grid.beginLoad();
            else
                m_grid.beginUpdate();
            emit basliyor();
        },
        [cagri = std::move(cagri), sonuc] { return cagri(*sonuc); },
        [this, sonuc](bool hata) { bitir(hata, *sonuc); });
}

void SekmeYukleyici::bitir(bool hata, LocalTable &sonuc)
{
    if (!hata && m_liste) {
        m_liste->swapContents(sonuc);
        if (m_rozet)
            m_kabuk.setRozet(*m_rozet, m_liste->rowCount());
    }
    emit yerlesiyor(hata);
    if (m_liste)
        m_grid.endLoad(m_liste);
    else
        m_grid.endUpdate();
    if (m_izgaraKapanir)
        m_grid.setEnabled(true);
    m_kabuk.setMesgul(m_mesgul, false);
    m_yukleniyor = false;
    if (m_yeniden) {
        // After this load's own steps and its message: the load asked for meanwhile.
        QMetaObject::invokeMethod(
            this, [this, hazirlik = std::exchange(m_yeniden, Hazirlik())] { yukle(hazirlik); },
            Qt::QueuedConnection);
    }
    emit bitti(hata);
}

} // namespace kervo
