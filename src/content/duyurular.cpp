/*
 * Fills the announcements tab. SekmeYukleyici runs AcilisEkranlarVer on a cloned connection and
 * collects each screen's picture text, title and search text into a vector that m_gelen also
 * holds. On the UI thread, the placement step tabloyaYaz decodes the pictures with HexCoz into the
 * table's blob column. The end step then frees the vector and reports at most one decode error per
 * load. A double-click on a row applies that row's search through aramayiUygula, which the opening
 * advert window uses as well: the campaign and new-product markers switch tabs, and any other
 * non-blank text starts a stock search.
 */
#include "content/duyurular.h"

#include "common/kabuk.h"
#include "common/mesajgoster.h"
#include "common/metin.h"
#include "common/oturum.h"
#include "common/sekmeyukleyici.h"
#include "content/hexcoz.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "wire/acilisekranlar.h"

#include <QLayout>
#include <QVBoxLayout>

#include <QVBoxLayout>
#include <optional>

namespace kervo {

struct Duyurular::Ekran
{
    QString resim;
    QString baslik;
    QString arama;
};

AramaIstegi aramaIstegi(const QString &arama)
{
    // Blank or whitespace-only text asks for nothing.
    if (kirp(arama).isEmpty())
        return AramaIstegi::Hicbiri;
    // The markers are compared exactly and case-sensitively, so "#kampanya#" becomes an ordinary
    // stock search.
    if (arama == QLatin1String("#KAMPANYA#"))
        return AramaIstegi::Kampanya;
    // QStringLiteral is used because "İ" is outside Latin-1 and cannot be held by a QLatin1String.
    if (arama == QStringLiteral("#YENİ#"))
        return AramaIstegi::Yeniler;
    return AramaIstegi::StokArama;
}

void aramayiUygula(Kabuk &kabuk, const QString &arama)
{
    switch (aramaIstegi(arama)) {
    case AramaIstegi::Hicbiri:
        break;
    case AramaIstegi::Kampanya:
        kabuk.sekmeyeGec(Sekme::Kampanyali);
        break;
    case AramaIstegi::Yeniler:
        kabuk.sekmeyeGec(Sekme::Yeniler);
        break;
    case AramaIstegi::StokArama:
        // As "Ara" does: nothing while a search runs.
        kabuk.araeditAra(arama);
        break;
    }
}

Duyurular::Duyurular(Oturum &oturum, Kabuk &kabuk, QWidget *page)
    : QWidget(page)
    , m_oturum(oturum)
    , m_kabuk(kabuk)
    , m_tablo(new LocalTable(this))
{
    setObjectName(QStringLiteral("duyuruekrani"));
    m_tablo->setObjectName(QStringLiteral("duyurular"));
    // The fields are defined here because the loader is given no table; the rows are written only
    // by tabloyaYaz.
    m_tablo->defineFields({{QStringLiteral("BASLIK"), FieldType::String},
                           {QStringLiteral("ARAMA"), FieldType::String},
                           {QStringLiteral("RESIM"), FieldType::Blob}});
    if (page && page->layout())
        page->layout()->addWidget(this);
    auto *dikey = new QVBoxLayout(this);
    dikey->setContentsMargins(0, 0, 0, 0);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGridduyuruBandedDuyuru"));
    GridColumn resim;
    resim.field = QStringLiteral("RESIM");
    resim.kind = CellKind::Picture;
    resim.width = 605;
    resim.filterable = false;
    resim.offered = false;
    GridColumn baslik;
    baslik.field = QStringLiteral("BASLIK");
    baslik.visible = false;
    baslik.offered = false;
    GridColumn arama;
    arama.field = QStringLiteral("ARAMA");
    arama.visible = false;
    arama.offered = false;
    m_grid->setColumns({resim, baslik, arama});
    m_grid->setReadOnly(true);
    m_grid->setHeaderVisible(false);
    m_grid->setRowHeight(405);
    m_grid->setPixelScrolling(true);
    m_grid->setFocusCellVisible(false);
    m_grid->setSortingAllowed(false);
    m_grid->setFilterButtonsVisible(false);
    m_grid->setFooterVisible(false);
    m_grid->setTable(m_tablo);
    dikey->addWidget(m_grid);

    connect(m_grid, &DataGrid::rowDoubleClicked, this,
            &Duyurular::cxGridduyuruBandedDuyuruDblClick);
    connect(&kabuk, &Kabuk::sekmeDegisti, this, [this](Sekme s) {
        if (s == Sekme::Duyurular)
            sTabSheetduyuruShow();
    });
    // The list is filled in the end step (its pictures decoded there), the grid kept attached
    // with its repainting held meanwhile.
    m_yukleyici = new SekmeYukleyici(kabuk, Mesgul::Duyuru, *m_grid, nullptr, this);
    connect(m_yukleyici, &SekmeYukleyici::yerlesiyor, this, [this](bool hata) {
        // Rows are written only when the call succeeded; on an error the table keeps its previous
        // rows.
        if (!hata)
            tabloyaYaz();
    });
    connect(m_yukleyici, &SekmeYukleyici::bitti, this, [this](bool hata) {
        // The collected screens are freed once they have been placed, or once the load has failed.
        m_gelen.reset();
        // std::exchange empties m_cozulemedi, so an error is reported once and the next load
        // starts clear.
        if (const std::optional<HexCozHatasi> cozulemedi = std::exchange(m_cozulemedi, {}))
            HataRaporu(*cozulemedi);
        emit yuklemeBitti(hata);
    });
}

Duyurular::~Duyurular() = default;

void Duyurular::sTabSheetduyuruShow()
{
    yukle();
}

void Duyurular::yukle()
{
    m_yukleyici->yukle([this]() -> SekmeYukleyici::Cagri {
        std::shared_ptr<const Connection> sablon = m_oturum.bagc().cloneConnection();
        // The same vector is filled by the call and read by tabloyaYaz through m_gelen; each load
        // replaces m_gelen with a new vector.
        auto ekranlar = std::make_shared<std::vector<Ekran>>();
        m_gelen = ekranlar;
        return [sablon, ekranlar](LocalTable &) {
            return SunucuCagrisi(*sablon, 0, [&](TServerMethods1Client &client) -> LocalTable * {
                if (const TAcilisEkranlar *liste = client.AcilisEkranlarVer()) {
                    for (int i = 0; i < liste->Count(); ++i) {
                        const TAcilisEkran *e = liste->Items(i);
                        ekranlar->push_back({e->Resim(), e->Baslik(), e->Arama()});
                    }
                }
                // No table is returned, because the results travel through the vector.
                return nullptr;
            });
        };
    });
}

bool Duyurular::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

void Duyurular::tabloyaYaz()
{
    const int resim = m_tablo->fieldIndex(QStringLiteral("RESIM"));
    const int baslik = m_tablo->fieldIndex(QStringLiteral("BASLIK"));
    const int arama = m_tablo->fieldIndex(QStringLiteral("ARAMA"));
    // The table is emptied first, so each load replaces the previous list instead of adding to it.
    m_tablo->emptyTable();
    for (const Ekran &e : *m_gelen) {
        const int r = m_tablo->appendRow();
        // A screen with an empty picture text keeps its row, with no picture.
        if (!e.resim.isEmpty()) {
            try {
                m_tablo->setValue(r, resim, HexCoz(e.resim));
            } catch (const HexCozHatasi &h) {
                // The rows before this one stay.
                m_tablo->removeRow(r);
                m_cozulemedi = h;
                break;
            }
        }
        m_tablo->setValue(r, arama, e.arama);
        m_tablo->setValue(r, baslik, e.baslik);
    }
}

void Duyurular::cxGridduyuruBandedDuyuruDblClick()
{
    // With no focused row, a double-click does nothing.
    if (m_grid->focusedRow() < 0)
        return;
    aramayiUygula(m_kabuk, m_grid->focusedValue(QStringLiteral("ARAMA")).toString());
}

} // namespace kervo
