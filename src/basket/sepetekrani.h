#pragma once

#include "basket/sepettoplam.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QSplitter;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;

namespace kervo {

class DataGrid;
class HesapTuruKurallari;
class LocalTable;
class Kabuk;
class Oturum;
class SecenekGrubu;
class TONAYSIP;
class UrunSecimi;

// The "Sepet" tab: the customer's basket on the server shown over its table sepet, the totals of
// the selected lines, the line actions (change, delete, delete all, selection, export) and the
// order submission with delivery, carrier type, carrier and message. Every basket change is a
// remote call followed by a reload; only the selection flag is changed locally as well. Everything
// runs on the UI thread.
class SepetEkrani : public QWidget
{
    Q_OBJECT
public:
    // The screen fills the page (its layout, when it has one); line changes go to secim.
    SepetEkrani(Oturum &oturum, Kabuk &kabuk, UrunSecimi &secim, QWidget *page);
    ~SepetEkrani() override;

    // The basket's lines and the carriers, both owned by the screen.
    LocalTable &sepet() const;
    LocalTable &kargo() const;

    // --- basket
    // Reloads sepet from the server, sets the tab's badge and recomputes the totals. A
    // connection failure has shown its message and leaves everything as it was; a failed call
    // is reported like any error of a user action.
    void SepetYukle();
    // Totals of the selected lines into the five value labels.
    void SepetToplamHesapla();
    // Stores a line's selection on the server on a connection of its own; false (no message
    // beyond the connection message) when it could not.
    bool SecimGuncelle(int sirano, int deger);
    // The tab became visible: basket, then the delivery and carrier type choices.
    void ssepetShow();
    // "Satır Değiştir" and a double click: the product pick's change dialog of the line, or on
    // the "Seç" column the toggle of its selection (0 -> 1, anything else -> 0).
    void Deitir1Click();
    void SatrSil1Click();    // "Satır Sil"
    void HepsiniSil1Click(); // "Hepsini Sil"
    void Button4Click();     // "Hepsini Seç"
    void Button5Click();     // "Seçimleri Kaldır"
    void Button2Click();     // "Excel Kaydet"
    // Column widths: weights on screens wider than 1152 pixels, best fit otherwise.
    void cxGrid2Resize();

    // --- order submission
    // The delivery options (the second one chosen) and the carrier types (none chosen). A
    // connection failure has shown its message and leaves both as they were; an error of a call
    // reaches the caller, as it does from KargolarYukle and SiparisGonder.
    void TeslimKargoYukle();
    // The user chose a carrier type: its carriers, the warning cleared.
    void boxkargoClick();
    // The carriers of a type into kargo and kargocombo (a blank entry first, none chosen).
    void KargolarYukle(int kargoTurId);
    // The chosen carrier's warning, or nothing.
    void kargocomboChange();
    // "Gönder": the checks, the confirmation window, the order and the reload.
    void Button1Click();
    // SiparisKaydet on the main connection; false when it cannot be opened or the server refuses.
    bool SiparisGonder(int kargoNo, int kargoTurId, int teslimId);
    // The seven-line summary of the order as the confirmation window shows it.
    QString siparisOzeti() const;

    // Totals of the last computation; empty before the first.
    std::optional<SepetToplami> toplamlar() const { return m_toplam; }

    // --- widgets
    DataGrid *cxGrid2() const { return m_grid; }
    // Between the list and the bottom panel; its position is kept for each user.
    QSplitter *bolucu() const { return m_bolucu; }
    QMenu *PopupMenu1() const { return m_popup; }
    QAction *Deitir1() const { return m_degistir; }
    QAction *SatrSil1() const { return m_satirSil; }
    QAction *HepsiniSil1() const { return m_hepsiniSil; }
    QFrame *panelsec() const { return m_panelsec; }
    QPushButton *Button4() const { return m_hepsiniSec; }
    QPushButton *Button5() const { return m_secimleriKaldir; }
    QPushButton *Button1() const { return m_gonder; }
    QPushButton *Button2() const { return m_excel; }
    QLabel *aratoplaml() const { return m_aratoplam; }
    QLabel *indiriml() const { return m_indirim; }
    QLabel *nettutarl() const { return m_nettutar; }
    QLabel *vergil() const { return m_vergi; }
    QLabel *geneltoplaml() const { return m_geneltoplam; }
    SecenekGrubu *teslimbox() const { return m_teslim; }
    SecenekGrubu *boxkargo() const { return m_kargoTur; }
    QComboBox *kargocombo() const { return m_kargocombo; }
    QLabel *uyarikargo() const { return m_uyari; }
    QPlainTextEdit *aciklamagir() const { return m_aciklama; }

    // Width of the screen the resize rule compares with 1152 pixels (the widget's screen unless
    // replaced, for example by tests).
    std::function<int()> ekranGenisligi;
    // Shows the confirmation window modally and answers its result (QDialog::Accepted on
    // "Evet"); replaceable so that a test can answer it.
    std::function<int(TONAYSIP &)> onayGoster;
    // The confirmation's warning when the order's grand total goes over what is left of the
    // customer's credit limit (KrediDurumuVer); empty otherwise or without the figures.
    QString krediUyarisi();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reload without catching the call's error: the actions that reload report it themselves.
    void sepetYukle();
    // Runs a user action; an error of an unguarded remote call ends it with a message.
    void eylem(const std::function<void()> &adim);
    // Makes the sepet row of the focused grid row current; its SIRANO, or nothing.
    std::optional<int> odaktakiSatir();
    void secimleriAyarla(int deger);
    void hesapKurallariniUygula(const HesapTuruKurallari &kurallar);
    QWidget *altPanelKur();
    void sekmeSirasiniKur();

    Oturum &m_oturum;
    Kabuk &m_kabuk;
    UrunSecimi &m_secim;
    LocalTable *m_sepet;
    LocalTable *m_kargo;
    std::optional<SepetToplami> m_toplam;

    DataGrid *m_grid = nullptr;
    QSplitter *m_bolucu = nullptr;
    QMenu *m_popup = nullptr;
    QAction *m_degistir = nullptr;
    QAction *m_satirSil = nullptr;
    QAction *m_hepsiniSil = nullptr;
    QFrame *m_panelsec = nullptr;
    QPushButton *m_hepsiniSec = nullptr;
    QPushButton *m_secimleriKaldir = nullptr;
    QPushButton *m_gonder = nullptr;
    QPushButton *m_excel = nullptr;
    QLabel *m_aratoplam = nullptr;
    QLabel *m_indirim = nullptr;
    QLabel *m_nettutar = nullptr;
    QLabel *m_vergi = nullptr;
    QLabel *m_geneltoplam = nullptr;
    SecenekGrubu *m_teslim = nullptr;
    SecenekGrubu *m_kargoTur = nullptr;
    QComboBox *m_kargocombo = nullptr;
    QLabel *m_uyari = nullptr;
    QPlainTextEdit *m_aciklama = nullptr;
};

} // namespace kervo
