#pragma once

#include "content/hexcoz.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace kervo {

class DataGrid;
class Kabuk;
class LocalTable;
class Oturum;
class SekmeYukleyici;

// What a search text of an announcement or an opening advert asks for: the campaign tab
// ("#KAMPANYA#"), the new items tab ("#YENİ#", with the dotted capital İ), a stock search with
// the text (any other text that is not blank), or nothing. Tags are compared exactly.
enum class AramaIstegi { Hicbiri, Kampanya, Yeniler, StokArama };
AramaIstegi aramaIstegi(const QString &arama);
// Carries out what the text asks for through the window: a tab made active, or the text put into
// the search box and the stock search started as "Ara" does.
void aramayiUygula(Kabuk &kabuk, const QString &arama);

// The "Duyurular" tab: the announcements (opening screens, AcilisEkranlarVer) as one column of
// pictures 405 pixels high, loaded in the background every time the tab is shown. A double click
// acts on the announcement's search text (aramayiUygula). The rows are kept in the table
// duyurular (BASLIK, ARAMA, RESIM); a picture string that is not hexadecimal stops the filling
// with an error, the rows before it stay.
class Duyurular : public QWidget
{
    Q_OBJECT
public:
    Duyurular(Oturum &oturum, Kabuk &kabuk, QWidget *page);
    ~Duyurular() override;

    void sTabSheetduyuruShow();
    // Double click: acts on the focused row's search text; nothing without a focused row.
    void cxGridduyuruBandedDuyuruDblClick();
    bool yukleniyor() const;

    LocalTable *duyurular() const { return m_tablo; }
    DataGrid *grid() const { return m_grid; }

signals:
    void yuklemeBitti(bool hata);

private:
    void yukle();
    // The announcements as the server sent them, in the table in the end step.
    void tabloyaYaz();
    struct Ekran;

    Oturum &m_oturum;
    Kabuk &m_kabuk;
    LocalTable *m_tablo;
    DataGrid *m_grid;
    SekmeYukleyici *m_yukleyici;
    // What the running load receives, and the error its pictures gave in the end step.
    std::shared_ptr<std::vector<Ekran>> m_gelen;
    std::optional<HexCozHatasi> m_cozulemedi;
};

} // namespace kervo
