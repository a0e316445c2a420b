#pragma once

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;
class QPushButton;

namespace kervo {

class Connection;
class DataGrid;
class LocalTable;
class TServerMethods1Client;
class TSonucBilgisi;
class Ttarihsec;
class UpperCaseLineEdit;

// "Cari Seçimi": the salesperson's customer console. It finds customers by a text (CariAra) or
// lists those with basket lines or orders in a stage (CariSepetVer), shows the focused customer's
// card, opens the customer's open order balances, fetches three PDF reports, and on "Seç" writes
// the chosen customer into the opener's session record. The opener sets bag and bilgim, calls
// SepetSayisiYaz and TusSonuclari, and shows the console modally (MusteriSec does all of it).
// Every call opens bag once (no retry) and closes it again; a failing call is not caught here.
class Tseccari : public QDialog
{
    Q_OBJECT
public:
    explicit Tseccari(QWidget *parent = nullptr);
    ~Tseccari() override;

    // Set by the opener: the connection (the main one itself) and the opener's own session
    // record, into which "Seç" writes the chosen customer.
    Connection *bag = nullptr;
    TSonucBilgisi *bilgim = nullptr;

    // The customer choice as both openers make it: the console with owner sahip on bag and
    // bilgim, the counts read, hazirla (the opener's hooks) applied, shown modally and freed.
    // True when a customer was chosen. When the counts cannot be read the error leaves here and
    // the console does not open.
    static bool MusteriSec(QWidget *sahip, Connection &bag, TSonucBilgisi &bilgim,
                           const std::function<void(Tseccari &)> &hazirla = {});

    // The basket button's count (SepetSayisi; no number below 1) and the six stage counts
    // (TusSonuclariVer with a fresh session record). Errors are the caller's.
    void SepetSayisiYaz();
    void TusSonuclari();

    // Enter in NEdit1: the customers the text finds; "Tüm Carileri Listeler": all of them.
    void Ara();
    void TumCariler();
    // A stage button: the customers with basket lines (1) or orders in stage 2 to 7.
    void AsamaListele(int asama);
    // "Seç" and a double click: the focused customer becomes the session's (a customer number of
    // 0 or less keeps the console open).
    void Sec();
    // "Vazgeç": on the choice after the login ends the program at once; opened from "Başka Cari
    // Seç" (vazgecProgramiBitirir false) closes the console and keeps the customer in use.
    void Vazgec();
    bool vazgecProgramiBitirir = true;
    // "Bakiyelerini Göster": bakiyeleriGoster with a copy of bilgim for the focused customer.
    void BakiyeleriniGoster();
    // The three reports of the popup menu: the date window, then RaporAl.
    void CariOzetiGoster();
    void AlisSatisTablosu();
    void TopluAlacakVadeleri();

    // One report fetch: rapor<raporno + carino>.pdf in the local application data folder,
    // deleted first, written only when the whole announced size arrived, then opened with the
    // system's viewer when it exists. Errors of the transfer are swallowed; a failing connection
    // open is not.
    void RaporAl(int raporno, int carino, const QString &saticiadi, const QDate &tarih1,
                 const QDate &tarih2);
    static QString raporDosyasi(int raporno, int carino);

    // The open order balances window of the focused customer; set by the application, which
    // shows it maximised and modally (bilgi is the copy of bilgim with the row's CARINO).
    std::function<void(Tseccari &konsol, std::unique_ptr<TSonucBilgisi> bilgi)> bakiyeleriGoster;
    // Shows the date window modally; true when accepted. Replaceable so that a test can answer.
    std::function<bool(Ttarihsec &pencere)> tarihSor;

    LocalTable &CARILER() const { return *m_cariler; }
    DataGrid *cxGrid1DBTableView1() const { return m_grid; }
    UpperCaseLineEdit *NEdit1() const { return m_arama; }
    QToolButton *sBitBtn2() const { return m_tuslar[0]; }
    QToolButton *sepettus() const { return m_tuslar[1]; }
    QToolButton *alinditus() const { return m_tuslar[2]; }
    QToolButton *onaylanditus() const { return m_tuslar[3]; }
    QToolButton *goruldutus() const { return m_tuslar[4]; }
    QToolButton *parcalihazirlandi() const { return m_tuslar[5]; }
    QToolButton *hazirlanditus() const { return m_tuslar[6]; }
    QToolButton *sevktus() const { return m_tuslar[7]; }
    QGroupBox *cariBilgileri() const { return m_kart; }
    // The value label of a card caption ("Cari Adı:", "Bakiye:", ...); nullptr for another text.
    QLabel *kartDegeri(const QString &baslik) const;
    QPushButton *secTusu() const { return m_sec; }
    QPushButton *vazgecTusu() const { return m_vazgec; }
    QMenu *popupMenu() const { return m_popup; }
    QAction *cariOzeti() const { return m_cariOzeti; }
    QAction *bakiyeler() const { return m_bakiyeler; }
    QAction *alisSatis() const { return m_alisSatis; }
    QAction *alacakVadeleri() const { return m_alacakVadeleri; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *ustPanelKur();
    QWidget *kartKur();
    void tabloYukle(const std::function<LocalTable *(TServerMethods1Client &)> &cagri);
    void kartiDoldur(int satir);
    void aramaAlaniniSec();
    // The focused row's CARINO (0 without one) and SATICISI.
    int odakCarino() const;
    QString odakSaticisi() const;
    bool tarihlerSor(bool ikiTarih, QDate &tarih1, QDate &tarih2);

    LocalTable *m_cariler = nullptr;
    DataGrid *m_grid = nullptr;
    UpperCaseLineEdit *m_arama = nullptr;
    QToolButton *m_tuslar[8] = {};
    QSplitter *m_ayirici = nullptr;
    QGroupBox *m_kart = nullptr;
    QList<std::pair<QString, QLabel *>> m_kartDegerleri;
    QPushButton *m_sec = nullptr;
    QPushButton *m_vazgec = nullptr;
    QMenu *m_popup = nullptr;
    QAction *m_cariOzeti = nullptr;
    QAction *m_bakiyeler = nullptr;
    QAction *m_alisSatis = nullptr;
    QAction *m_alacakVadeleri = nullptr;
};

} // namespace kervo
