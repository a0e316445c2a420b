#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QMenu;

namespace kervo {

class DataGrid;
class SekmeYukleyici;
class Kabuk;
class LocalTable;
class Oturum;
class Tayrinti_siparis;
class Ttumsiparisler;

// The "Sipariş Durumları" tab: every order of the session's customer (ONCEKILER), loaded in the
// background each time the tab is shown, with its pop-up menu poponceki. From here the user
// opens one order (Tayrinti_siparis) and the order lines of all items (Ttumsiparisler); the
// stock list opens the order lines of one item through siparisleriGoster.
//
// A showing while a load runs starts no second load at once: it asks for one more load, which
// starts when the running one has ended, so two loads never fill ONCEKILER together and the
// list is never older than the last showing.
class SiparisDurumlari : public QWidget
{
    Q_OBJECT
public:
    // The screen fills the page (its layout, when it has one).
    SiparisDurumlari(Oturum &oturum, Kabuk &kabuk, QWidget *page);
    ~SiparisDurumlari() override;

    // The tab was shown: loads the order list in the background.
    void soncekiShow();
    // True while a load runs.
    bool yukleniyor() const;

    // "Siparişi İncele" and a double click: the detail window of the focused order; nothing
    // without a focused row.
    void SiparisiIncele1Click();
    // "Tüm Siparişler": the order lines of every item.
    void TumSiparisler1Click();
    // The order lines of one stock item (0: every item).
    void siparisleriGoster(int stokno);

    LocalTable *ONCEKILER() const { return m_ONCEKILER; }
    DataGrid *cxGridDBTableView2() const { return m_grid; }
    QMenu *poponceki() const { return m_popup; }
    QAction *siparisiIncele() const { return m_incele; }
    QAction *siparisBakiyeleri() const { return m_bakiyeler; }
    QAction *tumSiparisler() const { return m_tumu; }
    // "Tekrar Sipariş Et" of the pop-up menu: the focused order again (TekrarSiparisEt).
    QAction *tekrarSiparis() const { return m_tekrar; }
    void TekrarSiparisEt1Click();

    // Shows a prepared window modally; replaceable so that a test can look at it instead.
    std::function<void(Tayrinti_siparis &)> ayrintiGoster;
    std::function<void(Ttumsiparisler &)> hareketlerGoster;

signals:
    // A load ended (after the grid was attached again); failed when it could not be made.
    void yuklemeBitti(bool hata);
    // "Sipariş Bakiyeleriniz": the open order balances of the customer.
    void siparisBakiyeleriIstendi();

private:
    void yukle();
    void saticiNotuKurali();

    Oturum &m_oturum;
    Kabuk &m_kabuk;
    LocalTable *m_ONCEKILER;
    DataGrid *m_grid;
    QMenu *m_popup;
    QAction *m_incele;
    QAction *m_bakiyeler;
    QAction *m_tumu;
    QAction *m_tekrar;
    SekmeYukleyici *m_yukleyici;
};

} // namespace kervo
