#pragma once

#include "basket/siparistutari.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace kervo {

class Connection;
class DataGrid;
class LocalTable;
class TSiparisDipAyrinti;
class TServerMethods1Client;
class TSonucBilgisi;
class Tbakiyedegistir;
class Tfiyatdegistir;

// "Bakiye Siparişler": the open order balances of one customer (bakiyesepet) with their totals,
// the footer of the order of the focused line (asagi), and the changes of a balance: close it
// ("Bakiyeyi Sil"), change its quantity ("Bakiye Değiştir") and, where the opener allows it, its
// price and discount rate ("Fiyat Değiştir"). Every change is followed by a reload.
//
// The opener sets bagim and bilgi, applies the column rules of its place (Kurallar), and either
// embeds the window in a tab (Gom) or calls Goster and shows it modally; BakiyeAlalim loads it.
// A failing call never ends the action unannounced: the user sees why and the window stays
// usable.
class Tbakiyesiparisler : public QDialog
{
    Q_OBJECT
public:
    // Where the window was opened from: the "Bakiyeler" tab, the "Sipariş Bakiyeleriniz" item of
    // the order list or stock list, or the salesperson console.
    enum class Acan { Sekme, Liste, SaticiKonsolu };

    explicit Tbakiyesiparisler(QWidget *parent = nullptr);
    ~Tbakiyesiparisler() override;

    // The connection the window opens and closes around every call (not owned).
    Connection *bagim = nullptr;
    // The session record whose CARINO selects the customer; a copy of it travels with every
    // change (not owned).
    TSonucBilgisi *bilgi = nullptr;

    // The columns and menu items by bilgi's account kind and the opener: kind 2 sees "İlk Fiyat"
    // and "Fiyat Değiştir"; salespeople see "Eldeki" (and, in the tab and from the console, the
    // order quantities of the item); kind 3 sees no availability. From the console every
    // salesperson rule applies.
    void Kurallar(Acan acan);
    // Embeds the window in a page: no border, no "Kapat", the page's whole area.
    void Gom(QWidget *sayfa);

    // Loads the list, computes the totals and refreshes the footer; false (after telling the
    // user) when the server could not be reached or refused.
    bool BakiyeAlalim();
    // 50, 50 from the screen's top-left corner, the screen's width less 100 and height less 150.
    void Goster();

    // The actions of the pop-up menu on the focused line; nothing without one.
    void BakiyeyiSil1Click();
    void BakiyeDegistir1Click();
    void FiyatDegistir1Click();
    // "Excel Kaydet": every line to a spreadsheet file the user names.
    void excelKaydet();
    // Closes the modal window; the embedded one stays (Escape included).
    void reject() override;

    // Opens the window for a salesperson's chosen customer, modal and maximised: the window
    // works on a copy of bilgim with carino as its customer, over the console's connection bag.
    // goster replaces the modal showing (tests); the window is freed afterwards.
    static void SaticiKonsolundanAc(QWidget *sahip, Connection &bag, const TSonucBilgisi &bilgim,
                                    qint32 carino,
                                    const std::function<void(Tbakiyesiparisler &)> &goster = {});

    LocalTable &bakiyesepet() const { return *m_bakiyesepet; }
    TSiparisDipAyrinti &asagi() const { return *m_asagi; }
    std::optional<SepetToplami> toplamlar() const { return m_toplam; }

    DataGrid *cxGridDBTableView1() const { return m_grid; }
    QMenu *popup() const { return m_popup; }
    QAction *bakiyeyiSil() const { return m_sil; }
    QAction *bakiyeDegistir() const { return m_degistir; }
    QAction *fiyatDegistir() const { return m_fiyat; }
    QWidget *durumSeridi() const { return m_durumSeridi; }
    QLabel *durumu() const { return m_durumu; }
    QLabel *teslimCinsi() const { return m_teslimCinsi; }
    QLabel *kargoCinsi() const { return m_kargoCinsi; }
    QLabel *kargo() const { return m_kargo; }
    QLabel *veren() const { return m_veren; }
    QPlainTextEdit *sizinMesaj() const { return m_sizinMesaj; }
    QPlainTextEdit *bizimMesaj() const { return m_bizimMesaj; }
    QLabel *toplaml() const { return m_tutarlar.toplam; }
    QLabel *indirimToplaml() const { return m_tutarlar.indirim; }
    QLabel *araToplaml() const { return m_tutarlar.ara; }
    QLabel *vergil() const { return m_tutarlar.vergi; }
    QLabel *genelToplaml() const { return m_tutarlar.genel; }
    QPushButton *kapat() const { return m_kapat; }
    QPushButton *excel() const { return m_excel; }

    // Shows the change dialogs modally and answers their result; replaceable so that a test can
    // fill and answer them instead.
    std::function<int(Tbakiyedegistir &)> degistirGoster;
    std::function<int(Tfiyatdegistir &)> fiyatGoster;

signals:
    // A load ended; failed when the list could not be read.
    void yuklendi(bool hata);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *durumSeridiKur();
    QWidget *altPanelKur();
    // One call: bagim opened (one attempt), the call, bagim closed. An error is told to the user
    // and answers false.
    bool cagir(const std::function<void(TServerMethods1Client &)> &cagri);
    void sutunGoster(const QString &alan, bool goster);
    void toplamlariHesapla();
    void dipYenile();
    void odakDegisti(int satir);
    QVariant odak(const char *alan) const;
    std::unique_ptr<TSonucBilgisi> kopya() const;

    LocalTable *m_bakiyesepet;
    std::unique_ptr<TSiparisDipAyrinti> m_asagi;
    std::unique_ptr<TSonucBilgisi> m_kendiBilgisi; // the console's copy, when it opened the window
    std::optional<SepetToplami> m_toplam;
    DataGrid *m_grid = nullptr;
    QSplitter *m_bolucu = nullptr;
    QMenu *m_popup = nullptr;
    QAction *m_sil = nullptr;
    QAction *m_degistir = nullptr;
    QAction *m_fiyatAyirac = nullptr;
    QAction *m_fiyat = nullptr;
    QWidget *m_durumSeridi = nullptr;
    QLabel *m_durumu = nullptr;
    QLabel *m_teslimCinsi = nullptr;
    QLabel *m_kargoCinsi = nullptr;
    QLabel *m_kargo = nullptr;
    QLabel *m_veren = nullptr;
    QPlainTextEdit *m_sizinMesaj = nullptr;
    QPlainTextEdit *m_bizimMesaj = nullptr;
    SiparisTutarlari m_tutarlar;
    QPushButton *m_kapat = nullptr;
    QPushButton *m_excel = nullptr;
    int m_odakIdno = -1;
    bool m_gomulu = false;
    bool m_yukleniyor = false;
};

} // namespace kervo
