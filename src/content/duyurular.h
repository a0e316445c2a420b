#pragma once

#include <QWidget>

namespace kervo {

class DataGrid;
class Kabuk;
class LocalTable;
class Oturum;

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
    bool yukleniyor() const { return m_yukleniyor; }

    LocalTable *duyurular() const { return m_tablo; }
    DataGrid *grid() const { return m_grid; }

signals:
    void yuklemeBitti(bool hata);

private:
    void yukle();

    Oturum &m_oturum;
    Kabuk &m_kabuk;
    LocalTable *m_tablo;
    DataGrid *m_grid;
    bool m_yukleniyor = false;
    bool m_yeniden = false;
};

} // namespace kervo
