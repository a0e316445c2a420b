#pragma once

#include <QWidget>

class QAction;
class QMenu;

namespace kervo {

class DataGrid;
class HesapTuruKurallari;
class Kabuk;
class LocalTable;
class Oturum;
class SekmeYukleyici;
class UrunSecimi;

// The "Stok Listesi" tab: the stock search started from the main window's search box (letters
// replaced as typed, at least three characters, run in the background) and the grid over its
// table stok with its pop-up menu. A double click or "Sepete Ekle" hands the row
// to the product pick.
class StokAramasi : public QWidget
{
    Q_OBJECT
public:
    // The screen fills the page (its layout, when it has one); picks go to secim.
    StokAramasi(Oturum &oturum, Kabuk &kabuk, UrunSecimi &secim, QWidget *page);
    ~StokAramasi() override;

    // Enter in the search box and "Ara": the search of metin, the box's text (nothing while a
    // search runs).
    void Ara(const QString &metin);
    // "Temizle": empties the list and the box (nothing while a search runs).
    void Temizle();
    // Column widths by weight (margin: a scroll bar's height + 10).
    void GenislikleriDagit();
    // Applies the account kind to the grid's columns (shown, offered in the chooser).
    void hesapKurallariniUygula(const HesapTuruKurallari &kurallar);
    // True while a search runs.
    bool araniyor() const;

    DataGrid *grid() const { return m_grid; }
    LocalTable *stok() const { return m_stok; }
    QMenu *popupMenu() const { return m_popup; }
    QAction *sepeteEkle() const { return m_sepeteEkle; }
    QAction *siparisBakiyeleri() const { return m_bakiyeler; }
    QAction *siparisleriGoster() const { return m_siparisler; }

    // The letter replacement of the search box: Turkish letters typed become unaccented ones.
    static QString harfDegistir(const QString &typed);

signals:
    // A search ended (after the grid was attached again); failed when it could not be made.
    void aramaBitti(bool hata);
    // "Sipariş Bakiyeleriniz" and "Siparişleri Göster" on the row of a stock number.
    void siparisBakiyeleriIstendi(int stokno);
    void siparisleriGosterIstendi(int stokno);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sekmeGosterildi();
    int odakStokNo() const;

    Oturum &m_oturum;
    Kabuk &m_kabuk;
    UrunSecimi &m_secim;
    LocalTable *m_stok;
    DataGrid *m_grid;
    QMenu *m_popup;
    QAction *m_sepeteEkle;
    QAction *m_bakiyeler;
    QAction *m_siparisler;
    SekmeYukleyici *m_yukleyici;
};

} // namespace kervo
