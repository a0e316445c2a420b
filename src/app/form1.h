#pragma once

#include "app/tema.h"
#include "common/hesapturu.h"
#include "common/kabuk.h"

#include <QMainWindow>

#include <QPixmap>
#include <QPointer>
#include <functional>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace kervo {

class Bakiyeler;
class BadgeTabWidget;
class BaslangicBildirimleri;
class BusyIndicator;
class CariEkstre;
class Connection;
class Dosyalar;
class Duyurular;
class KalemListesi;
class MarqueeLine;
class OrjinalFiyatlar;
class Oturum;
class SanalPos;
class SepetEkrani;
class SiparisDurumlari;
class StokAramasi;
class THizliSiparis;
class TKrediDurumu;
class TSonucBilgisi;
class Tseccari;
class UpperCaseLineEdit;
class UrunSecimi;

// Caption of the main window (the taskbar shows it too).
inline const QString kPencereBasligi =
    QStringLiteral("KERVO Otomotiv Online Sipariş Programı (Dalvire)");
inline const QString kCikisSorusu = QStringLiteral("Programdan Çıkmak İstiyor musunuz ?");

// The main window of the program: header with the session's identity, search bar, the tab
// control whose pages the screens fill, the status legend and the two scrolling lines. It owns
// the session and composes the screens, each of which owns its table and grid; to them it is
// only their shell (Kabuk). Creating it runs the start-up up to the login; Acilis() continues
// from there.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // --- start-up after creation
    // Login, columns by account kind, start-up task. When the login is not accepted the process
    // end is requested and false is answered.
    bool Acilis();
    // Shows the login window modally; true when it closed with OK.
    virtual bool GirisGoster();
    // Applies the account kind of the session record (button, tab; grids read hesapKurallari()).
    void SutunlariUyarla();
    // Starts the start-up task on the pool: header labels, then the start-up notice loaders.
    // baslangicGoreviBitti() follows on the UI thread.
    void BaslangicGoreviniBaslat();
    // Header labels from the session record.
    void BilgileriYaz();

    // --- state for the whole run
    Oturum &oturum() const { return *m_oturum; }
    Connection &bagc() const;
    TSonucBilgisi &sbilgi() const;
    const HesapTuruKurallari &hesapKurallari() const;
    // The window as the screens see it.
    Kabuk &kabuk() const;
    Tema tema() const { return m_tema; }

    int _acilisadet = 0;
    // The open-balances window while it is embedded in the "Bakiyeler" tab.
    QPointer<QWidget> benimbakiyesiparisler;

    // --- header band
    QLabel *kullanicilbl() const { return m_kullanicilbl; }
    QLabel *cariadilbl() const { return m_cariadilbl; }
    QLabel *saticilbl() const { return m_saticilbl; }
    // The banner at the right of the header (a picture until the server's GIF replaces it).
    QLabel *RxGIFAnimator1() const { return m_banner; }
    // Shows an animated GIF as the banner; false (banner unchanged) when the bytes are no picture.
    bool bannerGoster(const QByteArray &gif);
    QMenu *Genelmenu() const { return m_genelmenu; }
    QAction *webSitesiMenusu() const { return m_webSitesi; }
    // "Hızlı Sipariş" of the general menu (Ctrl+H): the quick-order window for the customer in
    // use, shown by hizliSiparisGoster (exec; a test looks at the window instead).
    QAction *hizliSiparisMenusu() const { return m_hizliSiparis; }
    void hizliSiparisAc();
    std::function<void(THizliSiparis &)> hizliSiparisGoster;
    // "Kredi Durumu" of the general menu: the credit figures of the customer in use.
    QAction *krediDurumuMenusu() const { return m_krediDurumu; }
    void krediDurumuAc();
    std::function<void(TKrediDurumu &)> krediDurumuGoster;
    // "Okutulan Barkodu Sepete Ekle" of the general menu (checkable, kept in ayar.ini): a barcode
    // scanned into the search box puts one piece into the basket.
    QAction *barkodSepeteEkleMenusu() const { return m_barkodSepeteEkle; }

    // --- search bar
    UpperCaseLineEdit *araedit() const { return m_araedit; }
    QToolButton *SpeedButton2() const { return m_ara; }     // "Ara"
    QToolButton *SpeedButton1() const { return m_temizle; } // "Temizle"
    QPushButton *musteritus() const { return m_musteritus; }
    QLabel *kurlar() const { return m_kurlar; }
    // Puts a text into the search box and starts the stock search as "Ara" does (nothing while a
    // search runs).
    void araeditAra(const QString &text);

    // --- tabs
    BadgeTabWidget *sPageControl1() const { return m_sayfalar; }
    QWidget *sstoklistesi() const { return m_sayfa[0]; }
    QWidget *ssepet() const { return m_sayfa[1]; }
    QWidget *sonceki() const { return m_sayfa[2]; }
    QWidget *sccariekstre() const { return m_sayfa[3]; }
    QWidget *syeniler() const { return m_sayfa[4]; }
    QWidget *skampanyali() const { return m_sayfa[5]; }
    QWidget *sTabSheetduyuru() const { return m_sayfa[6]; }
    QWidget *sTabbakiyeler() const { return m_sayfa[7]; }
    QWidget *sTabSheet2() const { return m_sayfa[8]; }
    QWidget *tabdosyalar() const { return m_sayfa[9]; }
    QWidget *sanalkart() const { return m_sayfa[10]; }
    // The screen of the "Sepet" tab; SepetYukle reloads the basket, its badge and totals.
    SepetEkrani *sepetEkrani() const { return m_sepetEkrani; }
    // The screen of the "Sipariş Durumları" tab: the order list, order detail and order lines.
    SiparisDurumlari *siparisDurumlari() const { return m_siparisDurumlari; }
    // The screens of the "Stok Listesi" and "Orjinal Fiyatlar" tabs, and the product pick.
    StokAramasi *stokAramasi() const { return m_stokAramasi; }
    OrjinalFiyatlar *orjinalFiyatlar() const { return m_orjinalFiyatlar; }
    UrunSecimi *urunSecimi() const { return m_urunSecimi; }
    // The "Sanal Pos" tab and the web site item.
    SanalPos *sanalPos() const { return m_sanalPos; }
    // The screens of the "Yeni Stoklar", "Kampanyalı", "Duyurular" and "Dosyalar" tabs, and the
    // start-up notices (news line, banner, rates, badges, opening adverts).
    KalemListesi *yeniler() const { return m_yeniler; }
    KalemListesi *kampanyalilar() const { return m_kampanyalilar; }
    Duyurular *duyuruEkrani() const { return m_duyuruEkrani; }
    Dosyalar *dosyalar() const { return m_dosyalar; }
    BaslangicBildirimleri *baslangicBildirimleri() const { return m_bildirimler; }
    // The screen of the "Cari Ekstre" tab, and the open balances of the "Bakiyeler" tab and of
    // "Sipariş Bakiyeleriniz".
    CariEkstre *cariEkstre() const { return m_cariEkstre; }
    Bakiyeler *bakiyeler() const { return m_bakiyeler; }
    void SepetYukle();
    // Badge of a tab given by its page (-1: none); setting works on hidden tabs too.
    void setRozet(QWidget *page, int count);
    int rozet(QWidget *page) const;
    void sekmeyeGec(QWidget *page);
    // Caption of a tab given by its page ("Stok\nListesi" shows on two lines).
    void setSekmeBasligi(QWidget *page, const QString &caption);
    QString sekmeBasligi(QWidget *page) const;

    // --- bottom band
    MarqueeLine *kayanyazi() const { return m_kayanyazi; }
    MarqueeLine *RealTimeMarquee1() const { return m_resimSeridi; }
    // The picture strip the picture line scrolls.
    const QPixmap &Image1() const { return m_image1; }

public slots:
    // "Ara" and Enter in the search box: asks for the stock search unless one runs (the shell's
    // busy state, which also disables the box).
    void Ara();
    // "Temizle": asks for clearing the stock list unless a search runs.
    void Temizle();
    // "Şifre Değiştirme İsteği": the password change request form, modal (wired after login).
    void N4Click();
    // "Mail Gönder": the mail window, modal, freed when it closes.
    void M1Click();
    // "Başka Cari Seç": the customer console on the main connection and session record, then the
    // refresh for the customer in use (also when the console closed without a choice).
    void BaskaCariSec();
    // What follows a customer console opened here: header labels, the basket, the stock list
    // emptied with its badge at 0 and made the active tab, the search text selected and focused.
    void CariSecimiSonrasi();

signals:
    void aramaIstendi();
    void temizlemeIstendi();
    void musteriSecimiIstendi();   // "Başka Cari Seç"
    void mailGonderIstendi();      // "Mail Gönder"
    void sifreDegistirmeIstendi(); // "Şifre Değiştirme İsteği"
    void webSitesiIstendi();       // the web site item
    void baslangicGoreviBitti();
    // A customer console is about to be shown (after the login or from "Başka Cari Seç").
    void cariKonsoluAcilacak(kervo::Tseccari *konsol);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void baslangicAdimlari();
    void ekranlariKur();
    QWidget *ustBantKur();
    QWidget *aramaCubuguKur();
    QWidget *sekmeleriKur();
    QWidget *durumBandiKur();
    QWidget *altBantKur();
    int sekmeIndeksi(QWidget *page) const;
    // Ctrl+Tab, Ctrl+PgDown (1) and Ctrl+Shift+Tab, Ctrl+PgUp (-1): the next shown tab that way.
    void sekmeKaydir(int yon);
    // The customer console of both openings: the window's hooks, then cariKonsoluAcilacak.
    // "Vazgeç" ends the program on the first choice (ilkSecim), otherwise keeps the customer.
    bool cariKonsoluAc(QWidget *sahip, Connection &bag, TSonucBilgisi &bilgi, bool ilkSecim);
    class AnaKabuk;

    Oturum *m_oturum = nullptr;
    AnaKabuk *m_kabuk = nullptr;
    Tema m_tema = Tema::Standart;
    bool m_ilkGosterim = true;

    QLabel *m_kullanicilbl = nullptr;
    QLabel *m_cariadilbl = nullptr;
    QLabel *m_saticilbl = nullptr;
    QLabel *m_banner = nullptr;
    QMenu *m_genelmenu = nullptr;
    QAction *m_webSitesi = nullptr;
    QAction *m_hizliSiparis = nullptr;
    QAction *m_krediDurumu = nullptr;
    QAction *m_barkodSepeteEkle = nullptr;
    UpperCaseLineEdit *m_araedit = nullptr;
    QToolButton *m_ara = nullptr;
    QToolButton *m_temizle = nullptr;
    QPushButton *m_musteritus = nullptr;
    QLabel *m_kurlar = nullptr;
    BusyIndicator *m_gif[9] = {};
    BadgeTabWidget *m_sayfalar = nullptr;
    QWidget *m_sayfa[11] = {};
    MarqueeLine *m_kayanyazi = nullptr;
    MarqueeLine *m_resimSeridi = nullptr;
    QPixmap m_image1;
    SepetEkrani *m_sepetEkrani = nullptr;
    SiparisDurumlari *m_siparisDurumlari = nullptr;
    StokAramasi *m_stokAramasi = nullptr;
    OrjinalFiyatlar *m_orjinalFiyatlar = nullptr;
    UrunSecimi *m_urunSecimi = nullptr;
    SanalPos *m_sanalPos = nullptr;
    KalemListesi *m_yeniler = nullptr;
    KalemListesi *m_kampanyalilar = nullptr;
    Duyurular *m_duyuruEkrani = nullptr;
    Dosyalar *m_dosyalar = nullptr;
    BaslangicBildirimleri *m_bildirimler = nullptr;
    CariEkstre *m_cariEkstre = nullptr;
    Bakiyeler *m_bakiyeler = nullptr;
};

} // namespace kervo
