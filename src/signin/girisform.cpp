/*
 * Runs the sign-in window. Giris looks up the server host on a background task; Devamet then signs
 * in and fetches the account record on a cloned connection in a second background task; karariVer
 * decides, on the window's side, between an update download, registration, a wrong-login message,
 * a customer choice for seller accounts, and acceptance. The attempts that end while the window
 * still exists emit girisDenemesiBitti. The window is frameless, shaped by a mask drawn from the
 * artwork and dragged with the mouse, and ayar.ini both pre-fills the fields and stores what was
 * typed.
 */
#include "signin/girisform.h"

#include "buildconfig.h"
#include "common/baglantiac.h"
#include "common/kimlik.h"
#include "common/mesajgoster.h"
#include "common/metin.h"
#include "platform/rpc/connection.h"
#include "platform/system/systemservices.h"
#include "platform/tasks/backgroundtask.h"
#include "platform/widgets/artwork.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/uppercaselineedit.h"
#include "server/servermethods1client.h"
#include "server/sunucuadresi.h"
#include "signin/ayardosyasi.h"
#include "signin/kullanicikayit.h"
#include "web/dosyaindir.h"
#include "wire/kurallar.h"
#include "wire/sonucbilgisi.h"

#if defined(Q_OS_WIN)
#include "platform/system/win32services.h"
#endif

#include <QBitmap>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <memory>

namespace kervo {

namespace {

const QString kGirisBasligi = QStringLiteral("Giriş");
const QString kBaglaniyor = QStringLiteral("Bağlanıyor...");
// Put on the button after the host lookup; nothing shown here sets the first title back after an
// attempt.
const QString kGirisTekrar = QStringLiteral("Giriş!");
const QString kBaglantiKurulamadi = QStringLiteral("Bağlantı Kurulamadı !");
const QString kHostYok = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyiniz !");
const QString kHataliGiris =
    QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !");
const QString kAdiBos = QStringLiteral("Lütfen kullanıcı adını giriniz !");
const QString kSifreBos = QStringLiteral("Lütfen kullanıcı şifresini giriniz !");

// The window's size in logical pixels; both the artwork and the mask are drawn to it.
constexpr QSize kResimBoyu(460, 340);

// The dealer service host the application server runs on (this build's host, or the one that
// KERVO_SERVER names for the demo and the tests).
QString bayiServisHostu()
{
    // A connection that is only pointed, never opened, so the host is read from its parameters; an
    // empty host makes Devamet stop.
    Connection c;
    pointAtApplicationServer(c);
    return c.param(QStringLiteral("HostName"));
}

QImage resmiCiz(qreal oran)
{
    // QSize times oran scales both sides: at 2.0 the image is 920 by 680 pixels, and
    // setDevicePixelRatio presents it as 460 by 340 to a painter.
    QImage image(kResimBoyu * oran, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QImage resim = artworkImage(QStringLiteral("giris"), image.size());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (!resim.isNull()) {
        p.drawImage(0, 0, resim);
    } else {
        p.setBrush(QColor(0xE9, 0xEF, 0xF6));
        p.setPen(QColor(0x0F, 0x2D, 0x52));
        p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(image.size())).adjusted(1, 1, -1, -1),
                          20 * oran, 20 * oran);
    }
    p.end();
    image.setDevicePixelRatio(oran);
    return image;
}

} // namespace

int istemciSurumu()
{
#if defined(Q_OS_WIN)
    // The release the program file carries in its version resource, as Windows shows it.
    static const int surum = win32::fileVersionMajor(QCoreApplication::applicationFilePath());
    // Read once per run; a result of 0 or less falls back to the build's KERVO_RELEASE.
    if (surum > 0)
        return surum;
#endif
    return KERVO_RELEASE;
}

Tgirisform::Tgirisform(QWidget *parent)
    : QDialog(parent)
{
    // A top-level window of its own (taskbar entry) whatever the parent, without a frame.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(kGirisBasligi);
    setObjectName(QStringLiteral("girisform"));
    setFixedSize(kResimBoyu);

    // The painted image is made at twice the resolution so it stays sharp on dense screens, while
    // the mask needs one bit per logical pixel and is drawn at 1.0.
    m_resim = resmiCiz(2.0);
    const QImage maske = resmiCiz(1.0);
    // Transparent pixels fall outside the window's shape, so the corners outside the artwork are
    // neither painted nor take mouse clicks.
    setMask(QBitmap::fromImage(maske.createAlphaMask(Qt::ThresholdAlphaDither)));

    setStyleSheet(artworkStyleSheet(QStringLiteral(
        "QLabel#adiEtiket, QLabel#sifreEtiket { color: #24364D; font-size: 10.5pt; }"
        "QLineEdit { border: 1px solid #9DB0C8; border-radius: 5px; padding: 3px 8px;"
        "  background: white; color: #15253A; font-size: 11pt;"
        "  selection-background-color: #2B6CB0; lineedit-password-character: 42; }"
        "QLineEdit:focus { border: 2px solid #2B6CB0; padding: 2px 7px; }"
        "QCheckBox { color: #24364D; font-size: 10pt; background: transparent; spacing: 7px; }"
        "QCheckBox::indicator { width: 15px; height: 15px; border: 1px solid #8FA3BD;"
        "  border-radius: 3px; background: white; }"
        "QCheckBox::indicator:checked { background: #2B6CB0; border-color: #1F5796;"
        "  image: url(:/images/onay.svg); }"
        "QCheckBox::indicator:focus { border-color: #2B6CB0; }"
        "QPushButton { border-radius: 6px; padding: 6px 14px; font-size: 10.5pt;"
        "  font-weight: bold; }"
        "QPushButton#Button1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        "  stop:0 #347BC4, stop:1 #1F5796); color: white; border: 1px solid #174578; }"
        "QPushButton#Button1:hover { background: #3A86D4; }"
        "QPushButton#Button1:disabled { background: #8AA5C4; color: #EEF3F9;"
        "  border-color: #7D98B8; }"
        "QPushButton#Button2 { background: #F4F6F9; color: #24364D;"
        "  border: 1px solid #A9B7C9; }"
        "QPushButton#Button2:hover { background: #E6ECF3; }"
        "QPushButton:focus { outline: none; border-width: 2px; }")));

    auto *adiEtiket = new QLabel(QStringLiteral(" Kullanıcı Adı:"), this);
    adiEtiket->setObjectName(QStringLiteral("adiEtiket"));
    adiEtiket->setGeometry(44, 176, 116, 30);
    m_adi = new UpperCaseLineEdit(this);
    m_adi->setObjectName(QStringLiteral("adi"));
    m_adi->setGeometry(164, 174, 240, 32);
    adiEtiket->setBuddy(m_adi);

    auto *sifreEtiket = new QLabel(QStringLiteral(" Şifre:"), this);
    sifreEtiket->setObjectName(QStringLiteral("sifreEtiket"));
    sifreEtiket->setGeometry(44, 218, 116, 30);
    m_sifre = new UpperCaseLineEdit(this);
    m_sifre->setObjectName(QStringLiteral("sifre"));
    m_sifre->setEchoMode(QLineEdit::Password);
    m_sifre->setGeometry(164, 216, 240, 32);
    sifreEtiket->setBuddy(m_sifre);

    m_benihatirla = new QCheckBox(QStringLiteral("Beni hatırla"), this);
    m_benihatirla->setObjectName(QStringLiteral("benihatirla"));
    m_benihatirla->setGeometry(166, 254, 200, 22);
    // Checked by default; AyarlariOku may uncheck it from the file.
    m_benihatirla->setChecked(true);

    m_giris = new QPushButton(kGirisBasligi, this);
    m_giris->setObjectName(QStringLiteral("Button1"));
    m_giris->setGeometry(164, 282, 114, 34);
    m_vazgec = new QPushButton(QStringLiteral("Vazgeç"), this);
    m_vazgec->setObjectName(QStringLiteral("Button2"));
    m_vazgec->setGeometry(290, 282, 114, 34);

    m_animasyon = new BusyIndicator(this);
    m_animasyon->setObjectName(QStringLiteral("RxGIFAnimator1"));
    m_animasyon->setGeometry(126, 288, 22, 22);
    m_animasyon->hide();

    setTabOrder(m_adi, m_sifre);
    setTabOrder(m_sifre, m_benihatirla);
    setTabOrder(m_benihatirla, m_giris);
    setTabOrder(m_giris, m_vazgec);

    // The filter lets Enter in the name field move on to the password, and Enter in the password
    // field start the sign-in.
    m_adi->installEventFilter(this);
    m_sifre->installEventFilter(this);
    connect(m_giris, &QPushButton::clicked, this, &Tgirisform::Giris);
    connect(m_vazgec, &QPushButton::clicked, this, &Tgirisform::Vazgec);

    // The machine identity that SunucuyaBaglan sends to BuyukGetir, read once when the window is
    // built.
    idsi = BilgisayarIDAl();
    AyarlariOku();
    m_adi->setFocus();
}

Tgirisform::~Tgirisform() = default;

void Tgirisform::AyarlariOku()
{
    const std::optional<GirisAyarlari> ayarlar = girisAyarlariniOku();
    if (!ayarlar)
        return;
    m_benihatirla->setChecked(ayarlar->hatirla);
    // The saved name and password fill the fields only when the file's hatırla flag is set;
    // otherwise the box ends unchecked and the fields stay empty.
    if (m_benihatirla->isChecked()) {
        m_adi->setText(ayarlar->isim);
        m_sifre->setText(ayarlar->sifre);
    }
}

void Tgirisform::AyarlariYaz()
{
    GirisAyarlari ayarlar;
    // The fields are saved as they are even when the box is unchecked; the box only decides
    // whether AyarlariOku fills them next time.
    ayarlar.isim = m_adi->text();
    ayarlar.sifre = m_sifre->text();
    ayarlar.hatirla = m_benihatirla->isChecked();
    // The settings only pre-fill the next start; a folder that cannot be written must not stop
    // a correct login.
    QString hata;
    if (!girisAyarlariniYaz(ayarlar, &hata))
        qWarning("ayar.ini yazılamadı: %s", qPrintable(hata));
}

void Tgirisform::bosAlanUyarisi(UpperCaseLineEdit *edit, const QString &text)
{
    SystemServices &services = SystemServices::instance();
    // The error sound plays with a warning-kind message; selecting the field afterwards lets the
    // next keystroke replace its text.
    services.playSound(MessageKind::Error);
    services.showMessage(text, MessageKind::Warning, MessageButton::Ok, MessageButton::Ok);
    edit->selectAll();
    edit->setFocus();
}

bool Tgirisform::eventFilter(QObject *watched, QEvent *event)
{
    // Only Enter and Return are taken here; other keys and events reach the fields as usual.
    if (event->type() == QEvent::KeyPress && (watched == m_adi || watched == m_sifre)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_adi) {
                if (kirp(m_adi->text()).isEmpty()) {
                    bosAlanUyarisi(m_adi, kAdiBos);
                } else {
                    m_sifre->selectAll();
                    m_sifre->setFocus();
                }
            } else if (kirp(m_sifre->text()).isEmpty()) {
                bosAlanUyarisi(m_sifre, kSifreBos);
            } else if (m_giris->isEnabled()) {
                Giris();
            }
            // The key is consumed in every Enter case, so neither the field nor the dialog acts on
            // it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tgirisform::Giris()
{
    // Guards against a second call, from Enter or the button, during an attempt; the button stays
    // disabled until a failure path enables it again.
    if (!m_giris->isEnabled())
        return;
    m_giris->setText(kBaglaniyor);
    m_giris->setEnabled(false);
    m_animasyon->show();
    // The shared string outlives both steps and carries the host from the worker step to the
    // completion step.
    auto host = std::make_shared<QString>();
    runInBackground(
        this, [host] { *host = bayiServisHostu(); },
        [this, host] {
            m_giris->setText(kGirisTekrar);
            Devamet(*host);
        });
}

void Tgirisform::Devamet(const QString &host)
{
    // An empty host ends the attempt here with a message, before any connection is made.
    if (kirp(host).isEmpty()) {
        m_animasyon->hide();
        MesajGoster(kHostYok, MessageKind::Error, MessageButton::Ok, MessageButton::Ok);
        m_giris->setEnabled(true);
        emit girisDenemesiBitti();
        return;
    }
    // The host goes into the session record before the connection is pointed at the server.
    Bilgim->SetDisip(host);
    pointAtApplicationServer(*bagim);

    // The worker gets its own connection and record: the completion step copies the answer into
    // the session record, so nothing of this window is touched off the UI thread.
    struct Sonuc
    {
        std::unique_ptr<Connection> baglanti;
        TSonucBilgisi bilgi;
        bool dogrusonuc = false;
    };
    // The sign-in carries the typed name and password; the server answers with a session token
    // only when they are the account's, and every later call (on any clone) carries it.
    bagim->identity().clear();
    bagim->identity().setCredentials(m_adi->text(), m_sifre->text());
    auto sonuc = std::make_shared<Sonuc>();
    // The clone is made here after the credentials are set, so the worker's connection carries
    // them.
    sonuc->baglanti = bagim->cloneConnection();
    // Copied so that the worker step reads nothing of this window.
    const QString id = idsi;
    runInBackground(
        this,
        [sonuc, id] {
            sonuc->dogrusonuc = SunucuyaBaglan(*sonuc->baglanti, id, sonuc->bilgi);
            // The connection is released on the worker that used it, before the completion step
            // runs.
            sonuc->baglanti.reset();
        },
        [this, sonuc] {
            m_animasyon->hide();
            if (!sonuc->dogrusonuc) {
                MesajGoster(kBaglantiKurulamadi, MessageKind::Error, MessageButton::Ok,
                            MessageButton::Ok);
                m_giris->setEnabled(true);
                m_adi->selectAll();
                m_adi->setFocus();
                emit girisDenemesiBitti();
                return;
            }
            // Only a successful answer reaches the session record; a failed attempt leaves it as
            // it was.
            Bilgim->Kopyala(sonuc->bilgi);
            karariVer();
        });
}

bool Tgirisform::SunucuyaBaglan(Connection &baglanti, const QString &id, TSonucBilgisi &bilgi)
{
    // A connection that fails to open returns before any remote call.
    if (!BaglantiAc(baglanti, 0))
        return false;
    // Each exit closes the connection: a null answer, any std::exception from the client, and
    // success.
    try {
        TServerMethods1Client client(baglanti);
        const TSonucBilgisi *cevap = client.BuyukGetir(id);
        if (!cevap) {
            baglanti.close();
            return false;
        }
        // The answer belongs to the client, which is destroyed at the end of this block, so it is
        // copied out first.
        bilgi.Kopyala(*cevap);
    } catch (const std::exception &) {
        baglanti.close();
        return false;
    }
    baglanti.close();
    // The local machine's name, user, address and id are set after the copy, replacing what the
    // server sent for them; the outer address becomes 127.0.0.1.
    bilgi.SetBilgiSayarAdi(BilgisayarAdiAl());
    bilgi.SetBilgisayarKullanici(KullaniciAdiAl());
    bilgi.SetIcip(YerelIPAl());
    bilgi.SetBILGISAYARID(BilgisayarIDAl());
    bilgi.SetDisip(QStringLiteral("127.0.0.1"));
    return true;
}

void Tgirisform::karariVer()
{
    // The update and registration dialogs run their own event loops, during which this window may
    // be destroyed; self turns null then, and the code returns without touching members.
    QPointer<Tgirisform> self(this);
    // Any server version other than this client's, higher or lower, opens the download dialog;
    // afterwards the checks go on with the same record.
    if (Bilgim->Version() != istemciSurumu()) {
        std::unique_ptr<Tdosyaindir> indir = Tdosyaindir::Yeni(this, Bilgim->Version());
        indir->bag = bagim;
        indir->exec();
        indir.reset();
        if (!self)
            return;
    }
    // When Varmi is false the registration dialog runs and the process is then ended, whatever the
    // dialog's result.
    if (!Bilgim->Varmi()) {
        std::unique_ptr<Tkullanicikayit> kayit = Tkullanicikayit::Yeni(this, *Bilgim, *bagim);
        kayit->exec();
        kayit.reset();
        SystemServices::instance().endProcess(0);
        // Only reached where ending the process is merely recorded (tests).
        if (self) {
            emit girisDenemesiBitti();
            reject();
        }
        return;
    }
    // The typed text must equal the record's name and password exactly, letter case included.
    if (m_adi->text() != Bilgim->ADI() || m_sifre->text() != Bilgim->SIFRE()) {
        hataliGiris();
        return;
    }
    // Written once the name and password match but before the AKTIF check, so an inactive
    // account's credentials are still stored.
    AyarlariYaz();
    // Any AKTIF value other than 1 is shown as a wrong login.
    if (Bilgim->AKTIF() != 1) {
        hataliGiris();
        return;
    }
    const int tip = Bilgim->MusteriTipi();
    if (saticiHesabi(tip)) {
        // For account types that saticiHesabi accepts, the musteriSecimi hook picks a customer;
        // with no hook set, the choice counts as made.
        const bool secildi = musteriSecimi ? musteriSecimi(*this, *bagim, *Bilgim) : true;
        if (!self)
            return;
        if (!secildi) {
            // Declining the choice ends the process; the emit and reject cover the case where
            // ending is only recorded.
            SystemServices::instance().endProcess(0);
            emit girisDenemesiBitti();
            reject();
            return;
        }
    }
    emit girisDenemesiBitti();
    accept();
}

void Tgirisform::hataliGiris()
{
    // Gives the button back but leaves the text it was given during the attempt.
    MesajGoster(kHataliGiris, MessageKind::Warning, MessageButton::Ok, MessageButton::Ok);
    m_giris->setEnabled(true);
    m_adi->selectAll();
    m_adi->setFocus();
    emit girisDenemesiBitti();
}

void Tgirisform::Vazgec()
{
    // Cancelling ends the whole process, not just this window.
    SystemServices::instance().endProcess(0);
    reject();
}

void Tgirisform::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The double-resolution image is drawn into the fixed 460 by 340 logical rectangle, with
    // smoothing for screens whose ratio is not 2.
    p.drawImage(QRect(QPoint(0, 0), kResimBoyu), m_resim);
}

void Tgirisform::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The window manager moves the window where it can; elsewhere it follows the mouse here.
    if (windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    m_surukleniyor = true;
    // The press point's offset from the window's top-left, kept so that the same point stays under
    // the cursor while moving.
    m_surukleBaslangici = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void Tgirisform::mouseMoveEvent(QMouseEvent *event)
{
    // Moves only while a drag started here is running and the left button is still held.
    if (m_surukleniyor && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_surukleBaslangici);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void Tgirisform::mouseReleaseEvent(QMouseEvent *event)
{
    // Any release ends a drag started here.
    m_surukleniyor = false;
    QDialog::mouseReleaseEvent(event);
}

void Tgirisform::showEvent(QShowEvent *event)
{
    // Centred on the primary screen's free area on the first show only, so a window the user has
    // moved keeps its place when shown again.
    if (!m_ortalandi) {
        m_ortalandi = true;
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect r(QPoint(0, 0), size());
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
    }
    QDialog::showEvent(event);
    // Focus is set after the base show, so the name field has it each time the window appears.
    m_adi->setFocus();
}

} // namespace kervo
