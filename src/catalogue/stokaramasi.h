#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QAction;
class QDialog;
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

    // Ours. A search text of several OE numbers: separated by commas or semicolons, or by blanks
    // between words that each look like a part number (four characters or more, three digits or
    // more). Such a text is searched with OeNoAra (every item of any of them); with blanks only,
    // the usual search follows when OeNoAra finds nothing.
    static bool oeNumaralariMi(const QString &metin);
    // "Muadilleri" of the pop-up menu: the equivalents of the focused item in their window
    // (offered in bold on an item out of stock).
    QAction *muadilleri() const { return m_muadilleri; }
    void MuadilleriGoster();
    std::function<void(QDialog &)> muadillerGoster;
    // A barcode scanner types into the search box faster than a hand and ends with Enter: such a
    // code (eight characters or more without blanks, six digits or more) is looked up at once,
    // with a sound for found and another for not found, and with barkodSepeteEkle one piece of
    // the item goes into the basket (repeated scans add up on its line). The search runs too.
    void setBarkodSepeteEkle(bool ekle) { m_barkodSepeteEkle = ekle; }
    bool barkodSepeteEkle() const { return m_barkodSepeteEkle; }
    void barkodOkundu(const QString &kod);
    static bool barkodMu(const QString &metin);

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
    QAction *m_muadilleri;
    SekmeYukleyici *m_yukleyici;
    bool m_barkodSepeteEkle = false;
    // Keys of the search box typed in one quick run (a scanner's), since the box was empty.
    QElapsedTimer m_tusSaati;
    bool m_hizliYazim = false;
};

} // namespace kervo
