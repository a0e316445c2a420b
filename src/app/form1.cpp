/*
 * Builds the program's main window and routes its screens through it. The constructor stacks five
 * bands: identity labels, banner and menu on top; the search box, busy indicators and rates;
 * eleven tab pages; a stock-status legend; and two scrolling lines. ekranlariKur then creates each
 * screen on its page and wires their signals, and baslangicAdimlari sets the theme, machine
 * identity and server address. Acilis must follow: it runs sign-in, applies the account's rules
 * and starts loading the start-up notices in the background. Screens reach the window only through
 * AnaKabuk, which maps a Sekme value to m_sayfa at the same index.
 */
#include "app/form1.h"

#include "account/bakiyeler.h"
#include "account/bakiyesiparisler.h"
#include "account/cariekstre.h"
#include "account/kredidurumu.h"
#include "basket/hizlisiparis.h"
#include "basket/sepetekrani.h"
#include "basket/siparisdurumlari.h"
#include "buildconfig.h"
#include "catalogue/orjinalfiyatlar.h"
#include "catalogue/stokaramasi.h"
#include "catalogue/urunsecimi.h"
#include "common/kimlik.h"
#include "common/menuekleri.h"
#include "common/mesajgoster.h"
#include "common/oturum.h"
#include "content/baslangicbildirimleri.h"
#include "content/dosyalar.h"
#include "content/duyurular.h"
#include "content/kalemlistesi.h"
#include "platform/rpc/connection.h"
#include "platform/system/systemservices.h"
#include "platform/system/ui/realsystemservices.h"
#include "platform/table/localtable.h"
#include "platform/tasks/backgroundtask.h"
#include "platform/widgets/artwork.h"
#include "platform/widgets/badgetabwidget.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/elidedlabel.h"
#include "platform/widgets/marqueeline.h"
#include "platform/widgets/uppercaselineedit.h"
#include "salesperson/seccari.h"
#include "server/sunucuadresi.h"
#include "signin/ayardosyasi.h"
#include "signin/girisform.h"
#include "signin/kullanicikayit.h"
#include "web/mailform.h"
#include "web/sanalpos.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace kervo {

namespace {

// One tab: the page's object name, its caption (a "\n" splits it over two lines) and the artwork
// name of its icon.
struct SekmeTanimi
{
    const char *nesneAdi;
    QString baslik;
    const char *ikon;
};

// The order here fixes the page indexes: sekmeleriKur stores page i in m_sayfa[i], and AnaKabuk
// reads m_sayfa[int(sekme)], so a Sekme value picks the entry at that position.
const SekmeTanimi kSekmeler[11] = {
    {"sstoklistesi", QStringLiteral("Stok\nListesi"), "stok"},
    {"ssepet", QStringLiteral("Sepet"), "sepet"},
    {"sonceki", QStringLiteral("Sipariş\nDurumları"), "siparis"},
    {"sccariekstre", QStringLiteral("Cari Ekstre"), "ekstre"},
    {"syeniler", QStringLiteral("Yeni\nStoklar"), "yeni"},
    {"skampanyali", QStringLiteral("Kampanyalı"), "kampanya"},
    {"sTabSheetduyuru", QStringLiteral("Duyurular"), "duyuru"},
    {"sTabbakiyeler", QStringLiteral("Bakiyeler"), "bakiye"},
    {"sTabSheet2", QStringLiteral("Orjinal\nFiyatlar"), "orjinal"},
    {"tabdosyalar", QStringLiteral("Dosyalar"), "dosya"},
    {"sanalkart", QStringLiteral("Sanal Pos"), "sanalpos"},
};

// Object names of the nine busy indicators. m_gif[int(hangi)] is shown for a Mesgul value, so
// position i belongs to the Mesgul value i.
const char *const kMesgulIsaretleri[9] = {
    "gifstokara",   "gifyeniler",  "gifkampanyali", "gifduyuru",   "gifekstre",
    "gifoncekiler", "gifsanalpos", "gifdosyalar",   "gifkervoara",
};

// Legend pairs, left to right: caption and the stock status code whose icon it explains.
struct DurumAciklamasi
{
    QString yazi;
    int kod;
};
// The codes are not in numeric order. Each icon is looked up as "durum" followed by the code, so
// the Yok entry uses "durum0".
const DurumAciklamasi kDurumlar[6] = {
    {QStringLiteral(" Stok mevcut  "), 1},  {QStringLiteral(" Telefon Açınız  "), 2},
    {QStringLiteral(" Yolda  "), 3},        {QStringLiteral(" Tedarik Sürecinde "), 5},
    {QStringLiteral(" Özel Sipariş  "), 4}, {QStringLiteral(" Yok  "), 0},
};

QIcon ikon(const QString &name)
{
    return artworkIcon(name);
}

// Lets call sites pass string literals.
QIcon ikon(const char *name)
{
    return ikon(QLatin1String(name));
}

// Plain-text format keeps names that come from the server from being read as markup. The boolean
// dynamic property, named by the caller, marks the label's role ("degeretiketi" or
// "basliketiketi").
QLabel *etiket(const QString &text, const char *property, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty(property, true);
    return label;
}

// The strip the picture line scrolls: the drawn strip repeated to 5000 x 100 pixels.
QPixmap resimSeridiCiz()
{
    // The background colour is all that shows when the "resimserit" artwork is missing.
    QImage image(5000, 100, QImage::Format_RGB32);
    image.fill(QColor(0xD4, 0xE1, 0xF2));
    const QImage drawn = artworkImage(QStringLiteral("resimserit"));
    if (!drawn.isNull()) {
        // The artwork is fitted into 5000 x 100 keeping its aspect ratio. A 1000 x 200 drawing
        // becomes 500 x 100 and is drawn 10 times across the strip.
        const QSize size = drawn.size().scaled(QSize(5000, 100), Qt::KeepAspectRatio);
        const QImage tile = artworkImage(QStringLiteral("resimserit"), size);
        QPainter p(&image);
        // The width check stops the loop from running forever on an empty tile.
        for (int x = 0; x < image.width() && tile.width() > 0; x += tile.width())
            p.drawImage(x, 0, tile);
    }
    return QPixmap::fromImage(image);
}

} // namespace

// The window as its screens see it.
class TForm1::AnaKabuk : public Kabuk
{
public:
    // The form becomes the adapter's QObject parent, so the adapter is deleted with the window.
    explicit AnaKabuk(TForm1 &form)
        : Kabuk(&form)
        , m_form(form)
    {
    }
    QWidget *pencere() override { return &m_form; }
    QWidget *sayfa(Sekme sekme) override { return m_form.m_sayfa[int(sekme)]; }
    void sekmeyeGec(Sekme sekme) override { m_form.sekmeyeGec(sayfa(sekme)); }
    // True only when the page of that Sekme is the current widget of the tab control.
    bool etkinSekme(Sekme sekme) const override
    {
        return m_form.m_sayfalar->currentWidget() == m_form.m_sayfa[int(sekme)];
    }
    void setRozet(Sekme sekme, int sayi) override { m_form.setRozet(sayfa(sekme), sayi); }
    void setSekmeBasligi(Sekme sekme, const QString &baslik) override
    {
        m_form.setSekmeBasligi(sayfa(sekme), baslik);
    }
    UpperCaseLineEdit *araedit() override { return m_form.m_araedit; }
    void araeditAra(const QString &metin) override { m_form.araeditAra(metin); }
    void SepetYukle() override { m_form.SepetYukle(); }
    void BilgileriYaz() override { m_form.BilgileriYaz(); }

private:
    TForm1 &m_form;
};

// The bands are built before ekranlariKur because the screens need the pages, the scanner action
// and the marquee. baslangicAdimlari comes last because it writes into the menu's web-site action.
TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
    , m_oturum(new Oturum(this))
{
    setObjectName(QStringLiteral("Form1"));
    m_kabuk = new AnaKabuk(*this);
    auto *merkez = new QWidget(this);
    auto *dikey = new QVBoxLayout(merkez);
    dikey->setContentsMargins(0, 0, 0, 0);
    dikey->setSpacing(0);
    dikey->addWidget(ustBantKur());
    dikey->addWidget(aramaCubuguKur());
    dikey->addWidget(sekmeleriKur(), 1);
    dikey->addWidget(durumBandiKur());
    dikey->addWidget(altBantKur());
    setCentralWidget(merkez);
    ekranlariKur();
    setMinimumSize(1000, 640);
    resize(1280, 760);

    baslangicAdimlari();
}

TForm1::~TForm1() = default;

void TForm1::ekranlariKur()
{
    Oturum &o = *m_oturum;
    Kabuk &k = *m_kabuk;
    // UrunSecimi comes first because the basket, stock and list screens take it by reference. Its
    // basket and stock list are set only after those screens exist.
    m_urunSecimi = new UrunSecimi(o, k, this);
    m_sepetEkrani = new SepetEkrani(o, k, *m_urunSecimi, ssepet());
    m_stokAramasi = new StokAramasi(o, k, *m_urunSecimi, sstoklistesi());
    // The stock search starts from the saved scanner setting and then follows each toggle of the
    // menu action.
    m_stokAramasi->setBarkodSepeteEkle(m_barkodSepeteEkle->isChecked());
    connect(m_barkodSepeteEkle, &QAction::toggled, m_stokAramasi,
            &StokAramasi::setBarkodSepeteEkle);
    m_orjinalFiyatlar = new OrjinalFiyatlar(o, k, sTabSheet2());
    m_siparisDurumlari = new SiparisDurumlari(o, k, sonceki());
    connect(m_stokAramasi, &StokAramasi::siparisleriGosterIstendi, m_siparisDurumlari,
            &SiparisDurumlari::siparisleriGoster);
    m_cariEkstre = new CariEkstre(o, k, sccariekstre());
    m_bakiyeler = new Bakiyeler(o, k, this);
    // benimbakiyesiparisler always holds the last widget Bakiyeler reported as embedded.
    connect(m_bakiyeler, &Bakiyeler::gomuluDegisti, this,
            [this](QWidget *w) { benimbakiyesiparisler = w; });
    connect(m_siparisDurumlari, &SiparisDurumlari::siparisBakiyeleriIstendi, m_bakiyeler,
            &Bakiyeler::SiparisBakiyeleriniz);
    connect(m_stokAramasi, &StokAramasi::siparisBakiyeleriIstendi, m_bakiyeler,
            &Bakiyeler::SiparisBakiyeleriniz);
    m_urunSecimi->setSepet(&m_sepetEkrani->sepet());
    m_urunSecimi->setListe(UrunSecimi::Liste::Stok, m_stokAramasi->stok());
    m_sanalPos = new SanalPos(o, k, sanalkart());
    connect(this, &TForm1::webSitesiIstendi, m_sanalPos, &SanalPos::webSitesiAc);
    connect(this, &TForm1::mailGonderIstendi, this, &TForm1::M1Click);
    m_yeniler = new KalemListesi(KalemListesi::Tur::Yeniler, o, k, *m_urunSecimi, syeniler());
    m_kampanyalilar =
        new KalemListesi(KalemListesi::Tur::Kampanyali, o, k, *m_urunSecimi, skampanyali());
    m_duyuruEkrani = new Duyurular(o, k, sTabSheetduyuru());
    m_dosyalar = new Dosyalar(o, k, tabdosyalar());
    // The notice loader writes into the marquee and the rates label and shows banners through
    // bannerGoster. It counts openings in _acilisadet through the pointer.
    BaslangicBildirimleri::Hedefler hedefler;
    hedefler.kayanyazi = m_kayanyazi;
    hedefler.kurlar = m_kurlar;
    hedefler.bannerGoster = [this](const QByteArray &gif) { return bannerGoster(gif); };
    hedefler.acilisAdet = &_acilisadet;
    m_bildirimler = new BaslangicBildirimleri(o, k, std::move(hedefler), this);

    // The tab index is turned back into a Sekme by finding its page in m_sayfa. An index with no
    // matching page emits nothing.
    connect(m_sayfalar, &QTabWidget::currentChanged, m_kabuk, [this](int index) {
        for (int i = 0; i < 11; ++i) {
            if (m_sayfalar->widget(index) == m_sayfa[i])
                emit m_kabuk->sekmeDegisti(Sekme(i));
        }
    });
    // The search text travels with the request; a running search shows in the search bar and
    // takes the box's input until it ends.
    connect(this, &TForm1::aramaIstendi, m_kabuk,
            [this] { emit m_kabuk->aramaIstendi(m_araedit->text()); });
    connect(this, &TForm1::temizlemeIstendi, m_kabuk, &Kabuk::temizlemeIstendi);
    // An indicator is visible while its task is busy. A running stock search also disables the
    // search box, which is why Ara and Temizle check aramaSuruyor.
    connect(m_kabuk, &Kabuk::mesgulDegisti, this, [this](Mesgul hangi, bool mesgul) {
        m_gif[int(hangi)]->setVisible(mesgul);
        if (hangi == Mesgul::StokAra)
            m_araedit->setEnabled(!mesgul);
    });
}

Kabuk &TForm1::kabuk() const
{
    return *m_kabuk;
}

Connection &TForm1::bagc() const
{
    return m_oturum->bagc();
}

TSonucBilgisi &TForm1::sbilgi() const
{
    return m_oturum->sbilgi();
}

const HesapTuruKurallari &TForm1::hesapKurallari() const
{
    return m_oturum->hesapKurallari();
}

void TForm1::baslangicAdimlari()
{
    SystemServices &sistem = SystemServices::instance();

    // The theme is chosen from today's date and applied to the whole application through its style
    // sheet.
    m_tema = temaSec(sistem.today());
    qApp->setStyleSheet(temaStilleri(m_tema));

    _acilisadet = 0;
    RealSystemServices::setMessageFontPointSize(15);

    // No application display name: the toolkit would append it to every window's title ("Uyarı
    // — KERVO ..."). The taskbar shows the main window's caption.
    setWindowTitle(kPencereBasligi);
    setWindowIcon(ikon("logo"));

    // Both exchange rates start at 1.0.
    m_oturum->_USDKUR = 1.0;
    m_oturum->_EURKUR = 1.0;

    // The machine's name, user, local IP and id are stored in the session's result info before any
    // server call is made.
    TSonucBilgisi &bilgi = sbilgi();
    bilgi.SetBilgiSayarAdi(BilgisayarAdiAl());
    bilgi.SetBilgisayarKullanici(KullaniciAdiAl());
    bilgi.SetIcip(YerelIPAl());
    bilgi.SetBILGISAYARID(BilgisayarIDAl());

    pointAtApplicationServer(bagc());

    m_webSitesi->setText(QStringLiteral(KERVO_WEB_HOST));
}

bool TForm1::Acilis()
{
    // Cancelling sign-in ends the process with code 0; false is returned only for that path.
    if (!GirisGoster()) {
        SystemServices::instance().endProcess(0);
        return false;
    }
    // UniqueConnection keeps a repeated Acilis from opening the password request twice per menu
    // click.
    connect(this, &TForm1::sifreDegistirmeIstendi, this, &TForm1::N4Click, Qt::UniqueConnection);
    SutunlariUyarla();
    BaslangicGoreviniBaslat();
    return true;
}

bool TForm1::GirisGoster()
{
    Tgirisform giris;
    giris.bagim = &bagc();
    giris.Bilgim = &sbilgi();
    // During sign-in the customer console opens as the first choice, so cancelling it ends the
    // program. An exception is reported and counts as no choice.
    giris.musteriSecimi = [this](Tgirisform &g, Connection &bag, TSonucBilgisi &bilgi) {
        try {
            return cariKonsoluAc(&g, bag, bilgi, true);
        } catch (const std::exception &e) {
            HataRaporu(e);
            return false;
        }
    };
    return giris.exec() == QDialog::Accepted;
}

// ilkSecim decides whether cancelling the console ends the program. cariKonsoluAcilacak is emitted
// from the console's set-up callback with the console itself.
bool TForm1::cariKonsoluAc(QWidget *sahip, Connection &bag, TSonucBilgisi &bilgi, bool ilkSecim)
{
    return Tseccari::MusteriSec(sahip, bag, bilgi, [this, &bag, ilkSecim](Tseccari &konsol) {
        konsol.vazgecProgramiBitirir = ilkSecim;
        // "Bakiyelerini Göster": the chosen customer's open balances, modal and maximised, with
        // the salesperson's column rules, over the console's connection.
        konsol.bakiyeleriGoster = [&bag](Tseccari &k, std::unique_ptr<TSonucBilgisi> secilen) {
            Tbakiyesiparisler::SaticiKonsolundanAc(&k, bag, *secilen, secilen->CARINO());
        };
        emit cariKonsoluAcilacak(&konsol);
    });
}

void TForm1::BaskaCariSec()
{
    // The result of the console is not checked: CariSecimiSonrasi runs after it whether or not a
    // customer was chosen.
    EylemCalistir([this] {
        cariKonsoluAc(this, bagc(), sbilgi(), false);
        CariSecimiSonrasi();
    });
}

// After a customer change the labels, basket and badges are reloaded. An open stock list is
// emptied and its badge set to 0, and the user is put back on the stock tab with the search text
// selected.
void TForm1::CariSecimiSonrasi()
{
    BilgileriYaz();
    SepetYukle();
    // Every badge of the customer now in use ("Bakiyeler" among them).
    m_bildirimler->BalonlarAl();
    if (LocalTable *liste = m_stokAramasi->stok(); liste->isActive())
        liste->emptyTable();
    setRozet(sstoklistesi(), 0);
    sekmeyeGec(sstoklistesi());
    m_araedit->selectAll();
    m_araedit->setFocus(Qt::OtherFocusReason);
}

void TForm1::N4Click()
{
    std::unique_ptr<Tkullanicikayit> kayit = Tkullanicikayit::Ac(this, sbilgi(), bagc());
    kayit->exec();
}

void TForm1::M1Click()
{
    std::unique_ptr<Tmailform> mail = Tmailform::Ac(this, sbilgi(), bagc());
    mail->exec();
}

void TForm1::SutunlariUyarla()
{
    // The rules come from the customer type and customer code. They show or hide the customer
    // button and the campaign tab, and the session then sets its own copy of the rules.
    const HesapTuruKurallari kurallar =
        hesapTuruKurallari(sbilgi().MusteriTipi(), sbilgi().carikod());
    m_musteritus->setVisible(kurallar.musteriTusuGorunur);
    m_sayfalar->setTabVisible(sekmeIndeksi(skampanyali()), kurallar.kampanyaSekmesiGorunur);
    m_oturum->hesapKurallariniBelirle();
}

void TForm1::BaslangicGoreviniBaslat()
{
    // The first function runs in the background and the second when it has finished. The start-up
    // advert therefore shows only after every notice loader has run.
    runInBackground(
        this,
        [this] {
            // Steps that touch widgets are handed to the UI thread; the start-up notice loaders
            // follow here, each on its own connection copy.
            QMetaObject::invokeMethod(
                this, [this] { BilgileriYaz(); }, Qt::QueuedConnection);
            m_bildirimler->yukle();
        },
        [this] {
            emit baslangicGoreviBitti();
            m_bildirimler->AcilisReklamGoster();
        });
}

void TForm1::BilgileriYaz()
{
    const TSonucBilgisi &b = sbilgi();
    m_kullanicilbl->setText(b.ADI());
    m_cariadilbl->setText(b.CariAdi());
    m_saticilbl->setText(b.SaticiAdi() + QStringLiteral(" Telefonu: ") + b.SaticiTelefon() +
                         QStringLiteral(" email: ") + b.SaticiMail());
}

bool TForm1::bannerGoster(const QByteArray &gif)
{
    // Buffer and movie are children of the banner label. When the data is not a valid animation
    // both are deleted, the current animation keeps playing and false is returned.
    auto *buffer = new QBuffer(m_banner);
    buffer->setData(gif);
    buffer->open(QIODevice::ReadOnly);
    auto *movie = new QMovie(buffer, QByteArray(), m_banner);
    if (!movie->isValid()) {
        delete movie;
        delete buffer;
        return false;
    }
    // The old movie is stopped and deleted later rather than at once, while the label still refers
    // to it until setMovie replaces it.
    if (QMovie *old = m_banner->movie()) {
        old->stop();
        old->deleteLater();
    }
    // Frames are scaled to the label's fixed 405 x 70.
    movie->setScaledSize(m_banner->size());
    m_banner->setMovie(movie);
    movie->start();
    return true;
}

void TForm1::araeditAra(const QString &text)
{
    // While a search runs, the request is dropped, so the box text is not overwritten either.
    if (m_kabuk->aramaSuruyor())
        return;
    m_araedit->setText(text);
    Ara();
}

void TForm1::Ara()
{
    // The search text itself is added by the lambda in ekranlariKur, which reads the box when the
    // signal arrives.
    if (!m_kabuk->aramaSuruyor())
        emit aramaIstendi();
}

void TForm1::hizliSiparisAc()
{
    THizliSiparis pencere(*m_oturum, *m_kabuk, this);
    // A set hizliSiparisGoster takes the place of the modal exec; the window still lives only
    // until this method returns.
    if (hizliSiparisGoster)
        hizliSiparisGoster(pencere);
    else
        pencere.exec();
}

void TForm1::krediDurumuAc()
{
    TKrediDurumu pencere(*m_oturum, this);
    // When the figures cannot be fetched the window is never shown.
    if (!pencere.yenile())
        return;
    if (krediDurumuGoster)
        krediDurumuGoster(pencere);
    else
        pencere.exec();
}

void TForm1::Temizle()
{
    if (!m_kabuk->aramaSuruyor())
        emit temizlemeIstendi();
}

// -1 for a widget that is not one of the tab control's pages.
int TForm1::sekmeIndeksi(QWidget *page) const
{
    return m_sayfalar->indexOf(page);
}

void TForm1::SepetYukle()
{
    m_sepetEkrani->SepetYukle();
}

void TForm1::setRozet(QWidget *page, int count)
{
    m_sayfalar->setBadge(sekmeIndeksi(page), count);
}

int TForm1::rozet(QWidget *page) const
{
    return m_sayfalar->badge(sekmeIndeksi(page));
}

void TForm1::sekmeyeGec(QWidget *page)
{
    // A tab the account does not have (kind 4's "Kampanyalı") is never shown, whatever leads
    // there (an announcement, an opening advert).
    const int i = m_sayfalar->indexOf(page);
    // A page with no tab (index -1) is still passed on to setCurrentWidget.
    if (i >= 0 && !m_sayfalar->isTabVisible(i))
        return;
    m_sayfalar->setCurrentWidget(page);
}

void TForm1::setSekmeBasligi(QWidget *page, const QString &caption)
{
    m_sayfalar->setTabText(sekmeIndeksi(page), caption);
}

QString TForm1::sekmeBasligi(QWidget *page) const
{
    return m_sayfalar->tabText(sekmeIndeksi(page));
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The window never closes by itself: either the process ends here or nothing happens.
    event->ignore();
    // Yes ends the process with code 0. Menu "Çıkış" also arrives here through close(), so it asks
    // the same question.
    if (MesajGoster(kCikisSorusu, MessageKind::Confirmation, MessageButton::Yes | MessageButton::No,
                    MessageButton::Yes) == MessageButton::Yes)
        SystemServices::instance().endProcess(0);
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only on the first show: the stock list tab becomes current and the keyboard goes to the
    // search box.
    if (m_ilkGosterim) {
        m_ilkGosterim = false;
        m_sayfalar->setCurrentWidget(sstoklistesi());
        m_araedit->setFocus(Qt::OtherFocusReason);
    }
}

// ------------------------------------------------------------------ building the window

QWidget *TForm1::ustBantKur()
{
    auto *bant = new QFrame(this);
    bant->setObjectName(QStringLiteral("ustbant"));
    auto *yatay = new QHBoxLayout(bant);
    yatay->setContentsMargins(14, 6, 10, 6);
    yatay->setSpacing(12);

    auto *kimlik = new QGridLayout;
    kimlik->setHorizontalSpacing(6);
    kimlik->setVerticalSpacing(4);
    m_kullanicilbl = etiket(QString(), "degeretiketi", bant);
    m_kullanicilbl->setObjectName(QStringLiteral("kullanicilbl"));
    m_cariadilbl = etiket(QString(), "degeretiketi", bant);
    m_cariadilbl->setObjectName(QStringLiteral("cariadilbl"));
    // The representative's line (name, telephone, mail) may be longer than a small screen has
    // room for: it ends in "…" and shows whole as its tooltip.
    m_saticilbl = new ElidedLabel(bant);
    m_saticilbl->setProperty("degeretiketi", true);
    m_saticilbl->setObjectName(QStringLiteral("saticilbl"));
    const QString basliklar[3] = {QStringLiteral("Kullanıcı: "), QStringLiteral("Firma: "),
                                  QStringLiteral("Temsilci: ")};
    QLabel *degerler[3] = {m_kullanicilbl, m_cariadilbl, m_saticilbl};
    for (int i = 0; i < 3; ++i) {
        QLabel *baslik = etiket(basliklar[i], "basliketiketi", bant);
        baslik->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Both values and the representative's line can be selected and copied.
        degerler[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        kimlik->addWidget(baslik, i, 0);
        kimlik->addWidget(degerler[i], i, 1);
    }
    kimlik->setColumnStretch(1, 1);
    yatay->addLayout(kimlik, 1);

    m_banner = new QLabel(bant);
    m_banner->setObjectName(QStringLiteral("RxGIFAnimator1"));
    // The fixed size matches the default pixmap and the size bannerGoster scales animations to.
    m_banner->setFixedSize(405, 70);
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setScaledContents(true);
    m_banner->setPixmap(artworkIcon(QStringLiteral("banner")).pixmap(QSize(405, 70)));
    yatay->addWidget(m_banner, 0, Qt::AlignVCenter);

    m_genelmenu = new QMenu(this);
    m_genelmenu->setObjectName(QStringLiteral("Genelmenu"));
    QAction *mail = m_genelmenu->addAction(QStringLiteral("Mail Gönder"));
    mail->setObjectName(QStringLiteral("M1"));
    connect(mail, &QAction::triggered, this, &TForm1::mailGonderIstendi);
    m_genelmenu->addSeparator();
    QAction *sifre = m_genelmenu->addAction(QStringLiteral("Şifre Değiştirme İsteği"));
    sifre->setObjectName(QStringLiteral("sifredegistirme"));
    connect(sifre, &QAction::triggered, this, &TForm1::sifreDegistirmeIstendi);
    m_genelmenu->addSeparator();
    m_webSitesi = m_genelmenu->addAction(QString());
    m_webSitesi->setObjectName(QStringLiteral("websitesi"));
    connect(m_webSitesi, &QAction::triggered, this, &TForm1::webSitesiIstendi);
    m_genelmenu->addSeparator();
    // Ours: the quick order (also by Ctrl+H anywhere in the window), the credit figures and the
    // scanner's setting, in the menu while it shows (menuyeEkle).
    m_hizliSiparis = new QAction(QStringLiteral("Hızlı Sipariş"), this);
    m_hizliSiparis->setObjectName(QStringLiteral("hizlisiparis"));
    m_hizliSiparis->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    m_hizliSiparis->setShortcutContext(Qt::WindowShortcut);
    // The action is added to the window as well as the menu, so Ctrl+H works without opening the
    // menu.
    addAction(m_hizliSiparis);
    connect(m_hizliSiparis, &QAction::triggered, this, &TForm1::hizliSiparisAc);
    m_krediDurumu = new QAction(QStringLiteral("Kredi Durumu"), this);
    m_krediDurumu->setObjectName(QStringLiteral("kredidurumu"));
    connect(m_krediDurumu, &QAction::triggered, this, &TForm1::krediDurumuAc);
    m_barkodSepeteEkle = new QAction(QStringLiteral("Okutulan Barkodu Sepete Ekle"), this);
    m_barkodSepeteEkle->setObjectName(QStringLiteral("barkodsepeteekle"));
    m_barkodSepeteEkle->setCheckable(true);
    {
        // The scanner setting is read once when the window is built. A missing key means off.
        AyarDosyasi ayar(girisAyarDosyasiYolu());
        ayar.load();
        m_barkodSepeteEkle->setChecked(
            ayar.boolValue(QStringLiteral("barkod"), QStringLiteral("sepeteekle"), false));
    }
    // Each toggle reloads the file before writing, so other keys on disk are kept. A failed save
    // is only logged, and the action stays toggled.
    connect(m_barkodSepeteEkle, &QAction::toggled, this, [](bool acik) {
        AyarDosyasi ayar(girisAyarDosyasiYolu());
        ayar.load();
        ayar.setBoolValue(QStringLiteral("barkod"), QStringLiteral("sepeteekle"), acik);
        QString hata;
        if (!ayar.save(&hata))
            qWarning("ayar.ini yazılamadı: %s", qPrintable(hata));
    });
    QAction *cikis = m_genelmenu->addAction(QStringLiteral("Çıkış"));
    cikis->setObjectName(QStringLiteral("cikis"));
    auto *ayirici = new QAction(this);
    ayirici->setSeparator(true);
    menuyeEkle(m_genelmenu, {m_hizliSiparis, m_krediDurumu, m_barkodSepeteEkle, ayirici}, cikis);
    connect(cikis, &QAction::triggered, this, &QWidget::close);

    auto *menuTusu = new QToolButton(bant);
    menuTusu->setObjectName(QStringLiteral("menutusu"));
    menuTusu->setIcon(ikon("menu"));
    menuTusu->setIconSize(QSize(30, 30));
    menuTusu->setPopupMode(QToolButton::InstantPopup);
    menuTusu->setMenu(m_genelmenu);
    yatay->addWidget(menuTusu, 0, Qt::AlignVCenter);
    return bant;
}

QWidget *TForm1::aramaCubuguKur()
{
    auto *cubuk = new QFrame(this);
    cubuk->setObjectName(QStringLiteral("aramacubugu"));
    auto *yatay = new QHBoxLayout(cubuk);
    yatay->setContentsMargins(12, 6, 12, 6);
    yatay->setSpacing(6);

    m_araedit = new UpperCaseLineEdit(cubuk);
    m_araedit->setObjectName(QStringLiteral("araedit"));
    m_araedit->setMinimumWidth(340);
    m_araedit->setMinimumHeight(34);
    connect(m_araedit, &QLineEdit::returnPressed, this, &TForm1::Ara);
    yatay->addWidget(m_araedit);

    auto tus = [cubuk](const char *name, const char *icon, const QString &hint) {
        auto *b = new QToolButton(cubuk);
        b->setObjectName(QLatin1String(name));
        b->setIcon(ikon(icon));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(hint);
        b->setText(hint);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setFixedSize(36, 34);
        // Clicking a search-bar button does not take the keyboard away from the search box.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_ara = tus("SpeedButton2", "search", QStringLiteral("Ara"));
    connect(m_ara, &QToolButton::clicked, this, &TForm1::Ara);
    yatay->addWidget(m_ara);
    m_temizle = tus("SpeedButton1", "clear", QStringLiteral("Temizle"));
    connect(m_temizle, &QToolButton::clicked, this, &TForm1::Temizle);
    yatay->addWidget(m_temizle);

    yatay->addSpacing(10);
    m_musteritus = new QPushButton(ikon("cari"), QStringLiteral("Başka Cari Seç"), cubuk);
    m_musteritus->setObjectName(QStringLiteral("musteritus"));
    m_musteritus->setIconSize(QSize(22, 22));
    // Hidden until SutunlariUyarla shows it for accounts whose rules allow it.
    m_musteritus->setVisible(false);
    connect(m_musteritus, &QPushButton::clicked, this, &TForm1::musteriSecimiIstendi);
    // The button goes through the signal, so emitting musteriSecimiIstendi from anywhere also
    // opens the customer console.
    connect(this, &TForm1::musteriSecimiIstendi, this, &TForm1::BaskaCariSec);
    yatay->addWidget(m_musteritus);

    // The nine indicators are hidden until a screen reports its task busy through mesgulDegisti.
    for (int i = 0; i < 9; ++i) {
        m_gif[i] = new BusyIndicator(cubuk);
        m_gif[i]->setObjectName(QLatin1String(kMesgulIsaretleri[i]));
        m_gif[i]->setVisible(false);
        yatay->addWidget(m_gif[i]);
    }
    yatay->addStretch(1);

    m_kurlar = new QLabel(QStringLiteral("Kurlar"), cubuk);
    m_kurlar->setObjectName(QStringLiteral("kurlar"));
    m_kurlar->setTextFormat(Qt::PlainText);
    yatay->addWidget(m_kurlar);
    return cubuk;
}

QWidget *TForm1::sekmeleriKur()
{
    m_sayfalar = new BadgeTabWidget(this);
    m_sayfalar->setObjectName(QStringLiteral("sPageControl1"));
    for (int i = 0; i < 11; ++i) {
        // Each page gets an empty zero-margin vertical layout that its screen fills.
        auto *sayfa = new QWidget(m_sayfalar);
        sayfa->setObjectName(QLatin1String(kSekmeler[i].nesneAdi));
        auto *yerlesim = new QVBoxLayout(sayfa);
        yerlesim->setContentsMargins(0, 0, 0, 0);
        m_sayfa[i] = sayfa;
        m_sayfalar->addTab(sayfa, ikon(kSekmeler[i].ikon), kSekmeler[i].baslik);
    }
    m_sayfalar->setCurrentIndex(0);

    // Keys of the whole window: the next and previous tab (hidden and disabled tabs skipped),
    // and the search box with its text selected.
    const auto kisayol = [this](const QList<QKeySequence> &tuslar, auto eylem) {
        for (const QKeySequence &tus : tuslar) {
            auto *k = new QShortcut(tus, this);
            k->setContext(Qt::WindowShortcut);
            connect(k, &QShortcut::activated, this, eylem);
        }
    };
    kisayol({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
            [this] { sekmeKaydir(1); });
    kisayol({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
             QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
            [this] { sekmeKaydir(-1); });
    kisayol({QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] {
        // The shortcut does nothing while a stock search has disabled the box or the box is
        // hidden.
        if (!m_araedit->isEnabled() || !m_araedit->isVisible())
            return;
        m_araedit->setFocus(Qt::ShortcutFocusReason);
        m_araedit->selectAll();
    });
    return m_sayfalar;
}

void TForm1::sekmeKaydir(int yon)
{
    // At most n steps: when no tab qualifies, the index returns to where it started and nothing
    // changes. With n = 11, current 0 and yon -1, (0 - 1 + 11) % 11 = 10 picks the last tab.
    const int n = m_sayfalar->count();
    int i = m_sayfalar->currentIndex();
    for (int adim = 0; adim < n; ++adim) {
        i = (i + yon + n) % n;
        if (m_sayfalar->isTabVisible(i) && m_sayfalar->isTabEnabled(i)) {
            QWidget *onceki = QApplication::focusWidget();
            m_sayfalar->setCurrentIndex(i);
            // The keyboard goes with the tab: to where the page put it (the stock list puts it
            // in the search box), else to the page's first control.
            QWidget *odak = QApplication::focusWidget();
            QWidget *sayfa = m_sayfalar->widget(i);
            // Focus set by the page's change is kept when it is inside the page, or when it newly
            // moved to the search box.
            if (odak && (sayfa->isAncestorOf(odak) || (odak == m_araedit && odak != onceki)))
                return;
            // Otherwise the focus chain is walked from the page to its first visible, enabled
            // control that accepts Tab focus. If there is none, the focus is left where the tab
            // change put it.
            for (QWidget *w = sayfa->nextInFocusChain(); w && w != sayfa;
                 w = w->nextInFocusChain()) {
                if (sayfa->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
                    (w->focusPolicy() & Qt::TabFocus)) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
            return;
        }
    }
}

QWidget *TForm1::durumBandiKur()
{
    auto *bant = new QFrame(this);
    bant->setObjectName(QStringLiteral("durumbandi"));
    auto *yatay = new QHBoxLayout(bant);
    yatay->setContentsMargins(12, 4, 12, 4);
    yatay->setSpacing(2);
    auto *baslik = new QLabel(QStringLiteral("Durum Açıklaması:    "), bant);
    baslik->setObjectName(QStringLiteral("durumbaslik"));
    baslik->setTextFormat(Qt::PlainText);
    yatay->addWidget(baslik);
    for (int i = 0; i < 6; ++i) {
        auto *resim = new QLabel(bant);
        // Object names are numbered by position (1 to 6), while the icon and the durumkodu
        // property follow the status code.
        resim->setObjectName(QStringLiteral("durumikon%1").arg(i + 1));
        resim->setProperty("durumkodu", kDurumlar[i].kod);
        resim->setPixmap(
            ikon(QStringLiteral("durum%1").arg(kDurumlar[i].kod)).pixmap(QSize(20, 20)));
        yatay->addWidget(resim);
        auto *yazi = new QLabel(kDurumlar[i].yazi, bant);
        yazi->setObjectName(QStringLiteral("durumyazi%1").arg(i + 1));
        yazi->setTextFormat(Qt::PlainText);
        yatay->addWidget(yazi);
    }
    yatay->addStretch(1);
    return bant;
}

QWidget *TForm1::altBantKur()
{
    auto *bant = new QFrame(this);
    bant->setObjectName(QStringLiteral("altbant"));
    auto *dikey = new QVBoxLayout(bant);
    dikey->setContentsMargins(0, 0, 0, 0);
    dikey->setSpacing(0);

    // The strip is drawn once and kept in m_image1; the marquee reads it through the lambda each
    // time.
    m_image1 = resimSeridiCiz();
    m_resimSeridi = new MarqueeLine(bant);
    m_resimSeridi->setObjectName(QStringLiteral("RealTimeMarquee1"));
    m_resimSeridi->setFixedHeight(72);
    m_resimSeridi->setSpacing(5);
    m_resimSeridi->addPictureItem([this] { return m_image1; });
    m_resimSeridi->start();
    dikey->addWidget(m_resimSeridi);

    // The text line is filled by the start-up notices, which receive this widget as
    // hedefler.kayanyazi.
    m_kayanyazi = new MarqueeLine(bant);
    m_kayanyazi->setObjectName(QStringLiteral("kayanyazi"));
    m_kayanyazi->setFixedHeight(51);
    m_kayanyazi->setSpacing(5);
    QFont yaziTipi(QStringLiteral("Arial"));
    yaziTipi.setPixelSize(24);
    m_kayanyazi->setFont(yaziTipi);
    m_kayanyazi->start();
    dikey->addWidget(m_kayanyazi);
    return bant;
}

} // namespace kervo
