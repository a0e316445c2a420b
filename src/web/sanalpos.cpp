/*
 * Builds the card payment page's address and opens it each time the Sanal Pos tab becomes active.
 * The constructor adds a WebGorunumu to the tab page and listens for the shell's tab change.
 * sanalkartShow then fetches the balance through CariDurumAl and builds the address with
 * odemeSayfasiAdresi. It hands the address to the embedded view, or else starts Chrome and falls
 * back to the default browser. A failed balance fetch shows an error and switches to the stock
 * list tab, and webSitesiAc opens the public web site and returns to the search box.
 */
#include "web/sanalpos.h"

#include "buildconfig.h"
#include "common/kabuk.h"
#include "common/mesajgoster.h"
#include "common/metin.h"
#include "common/oturum.h"
#include "common/tarayici.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "wire/sonucbilgisi.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kervo {

namespace {

const QString kBakiyeHatasi = QStringLiteral("Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !");
const QString kTarayicidaAcildi =
    QStringLiteral("Ödeme sayfası internet tarayıcınızda açıldı:\r\n");

QString degerKodla(const QString &deger)
{
    // Each value is encoded on its own, with these characters left as they are: a firm name "A&B
    // Ltd" becomes A%26B%20Ltd, and a balance "1.234,56" stays 1.234,56.
    return QString::fromLatin1(QUrl::toPercentEncoding(deger, QByteArrayLiteral(",;:@!$'()*/")));
}

} // namespace

QString odemeSayfasiAdresi(qint32 carino, const QString &firmaAdi, const QString &bakiye)
{
    return QStringLiteral("https://") + QStringLiteral(KERVO_DEALER_WEB_HOST) +
           QStringLiteral("/velkart.html?carino=") + degerKodla(QString::number(carino)) +
           QStringLiteral("&sube=") + degerKodla(kSube) + QStringLiteral("&firmasi=") +
           degerKodla(firmaAdi) + QStringLiteral("&bakiye=") + degerKodla(bakiye);
}

bool gomuluGorunumKullanilir(int motorSurumu)
{
    // An engine version of 109 gives false; 110 and above give true.
    return motorSurumu >= kGomuluMotorSurumu;
}

QUrl webSitesiAdresi()
{
    return QUrl(QStringLiteral("http://") + QStringLiteral(KERVO_WEB_HOST) + QStringLiteral("/"));
}

WebGorunumu::WebGorunumu(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto *duzen = new QVBoxLayout(this);
    m_etiket = new QLabel(this);
    m_etiket->setObjectName(QStringLiteral("sitemadres"));
    m_etiket->setTextFormat(Qt::PlainText);
    m_etiket->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_etiket->setAlignment(Qt::AlignCenter);
    m_etiket->setWordWrap(true);
    duzen->addWidget(m_etiket);
}

void WebGorunumu::navigate(const QString &adres)
{
    m_adres = adres;
    m_etiket->setText(adres);
}

void WebGorunumu::bilgiGoster(const QString &metin)
{
    m_etiket->setText(metin);
}

QString WebGorunumu::bilgi() const
{
    return m_etiket->text();
}

SanalPos::SanalPos(Oturum &oturum, Kabuk &kabuk, QWidget *sayfa)
    : QObject(sayfa)
    , motorSurumu(IESurumu)
    , chromeYolu(ChromeYolu)
    , m_oturum(oturum)
    , m_kabuk(kabuk)
{
    setObjectName(QStringLiteral("sanalpos"));
    m_sitem = new WebGorunumu(sayfa);
    m_sitem->setObjectName(QStringLiteral("sitem"));
    // A page without a layout gets the view only as a child widget, not placed in any layout.
    if (sayfa->layout())
        sayfa->layout()->addWidget(m_sitem);
    connect(&kabuk, &Kabuk::sekmeDegisti, this, [this](Sekme sekme) {
        if (sekme == Sekme::SanalPos)
            sanalkartShow();
    });
}

SanalPos::~SanalPos() = default;

QString SanalPos::CariDurumAl()
{
    QString bakiye;
    const qint32 carino = m_oturum.sbilgi().CARINO();
    // The lambda only records the balance and returns no table; if it does not complete, bakiye
    // stays empty, which sanalkartShow reads as failure.
    SunucuCagrisi(m_oturum.bagc(), 0, [&](TServerMethods1Client &client) -> LocalTable * {
        bakiye = client.CariDurumVer(carino);
        return nullptr;
    });
    return bakiye;
}

void SanalPos::sanalkartShow()
{
    const QString bakiye = CariDurumAl();
    // An empty answer from the server is treated the same way, and in either case the user is
    // moved off this tab to the stock list.
    if (bakiye.isEmpty()) {
        MesajGoster(kBakiyeHatasi, MessageKind::Error, MessageButton::Ok, MessageButton::Ok);
        m_kabuk.sekmeyeGec(Sekme::StokListesi);
        return;
    }
    const TSonucBilgisi &b = m_oturum.sbilgi();
    const QString adres = odemeSayfasiAdresi(b.CARINO(), b.CariAdi(), bakiye);
    if (gomuluGorunumKullanilir(motorSurumu())) {
        m_sitem->navigate(adres);
        return;
    }
    // A path of only blanks counts as no Chrome, and a failed start also falls through to the
    // default browser.
    const QString chrome = chromeYolu();
    // The address is already encoded value by value; encoding it once more as a whole would
    // turn the "%" of those values into "%25".
    bool acildi =
        !kirp(chrome).isEmpty() && SystemServices::instance().startProgram(
                                       chrome, {QStringLiteral("--start-maximized"), adres});
    // Without Chrome or Chromium: the system's default browser, or a message when it has none.
    if (!acildi)
        acildi = DisaridaAc(QUrl::fromEncoded(adres.toLatin1()));
    // The tab says where the page is instead of staying blank.
    if (acildi)
        m_sitem->bilgiGoster(kTarayicidaAcildi + adres);
}

void SanalPos::webSitesiAc()
{
    DisaridaAc(webSitesiAdresi());
    m_kabuk.aramaKutusunaDon();
}

} // namespace kervo
