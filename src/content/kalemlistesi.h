#pragma once

#include <QWidget>

#include <functional>

namespace kervo {

class DataGrid;
class SekmeYukleyici;
class HesapTuruKurallari;
class Kabuk;
class LocalTable;
class Oturum;
class UrunSecimi;

// The "Yeni Stoklar" tab (new items, table YENILER, KervoYenilerVer) or the "Kampanyalı" tab
// (campaign items with old and new price, table kampstok, KervoKampanyaliVer): the list is
// loaded in the background every time the tab is shown, the tab's badge shows its rows, and a
// double click hands the row to the product pick (an item already in the basket opens the change
// of its line).
//
// A showing while a load runs asks for one more load after it, so two loads never fill the table
// together. A failed load keeps the rows the table held.
class KalemListesi : public QWidget
{
    Q_OBJECT
public:
    enum class Tur { Yeniler, Kampanyali };

    // The screen fills the page (its layout, when it has one); picks go to secim.
    KalemListesi(Tur tur, Oturum &oturum, Kabuk &kabuk, UrunSecimi &secim, QWidget *page);
    ~KalemListesi() override;

    Tur tur() const { return m_tur; }
    // The tab was shown: loads the list in the background.
    void sekmeGosterildi();
    bool yukleniyor() const;
    // Column widths for the grid's size: by weight (margin 30) on a screen wider than 1152
    // pixels, else every column to its content. Runs on each resize of the enabled grid.
    void SutunlariSigdir();
    // Applies the account kind to the salesperson columns.
    void hesapKurallariniUygula(const HesapTuruKurallari &kurallar);

    LocalTable *tablo() const { return m_tablo; }
    DataGrid *grid() const { return m_grid; }

    // The width of the screen the window is on; tests replace it.
    std::function<int()> ekranGenisligi;

signals:
    // A load ended (after the grid was attached again); failed when it could not be made.
    void yuklemeBitti(bool hata);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void yukle();

    Tur m_tur;
    Oturum &m_oturum;
    Kabuk &m_kabuk;
    UrunSecimi &m_secim;
    LocalTable *m_tablo;
    DataGrid *m_grid;
    SekmeYukleyici *m_yukleyici;
};

} // namespace kervo
