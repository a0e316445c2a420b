/*
 * Shows the server's start-up adverts one at a time in a fixed-size dialog, fetching each page in
 * the background on a cloned connection. Ac opens it on advert 1; the buttons and the left and
 * right keys move sirasi and start another load, and m_yukleniyor blocks navigation until that
 * load ends. A failed load puts the counter back to the advert still shown. Any other key rejects
 * the dialog, and a left click on the picture accepts it only when the advert has a search text.
 */
#include "content/acilisreklam.h"

#include "common/baglantiac.h"
#include "common/mesajgoster.h"
#include "common/metin.h"
#include "content/hexcoz.h"
#include "platform/rpc/connection.h"
#include "platform/tasks/backgroundtask.h"
#include "platform/widgets/artwork.h"
#include "platform/widgets/busyindicator.h"
#include "server/servermethods1client.h"
#include "wire/acilisekran.h"
#include "wire/sonucbilgisi.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kervo {

namespace {

QIcon ikon(const char *name)
{
    return artworkIcon(QLatin1String(name));
}

// What one page load brought.
struct Sayfa
{
    // Set only when the connection could not be opened; the finish step then shows the connection
    // message.
    bool baglanamadi = false;
    // True when the page may replace the one on screen.
    bool tamam = false;
    int adet = 0;
    QString baslik;
    QString arama;
    QImage resim;
};

} // namespace

std::unique_ptr<Tacilisreklam> Tacilisreklam::Ac(QWidget *owner, const TSonucBilgisi &bilgi,
                                                 const Connection &sablon)
{
    // The first page is requested before the caller shows the dialog, so the picture may still be
    // loading when the window appears.
    std::unique_ptr<Tacilisreklam> w(new Tacilisreklam(owner, bilgi, sablon));
    w->sirasi = 1;
    w->REsimGoster(1);
    return w;
}

Tacilisreklam::Tacilisreklam(QWidget *owner, const TSonucBilgisi &bilgi, const Connection &sablon)
    : QDialog(owner)
    , m_con(sablon.cloneConnection())
    , m_bilgim(std::make_unique<TSonucBilgisi>())
{
    m_bilgim->Kopyala(bilgi);
    setObjectName(QStringLiteral("acilisreklam"));
    setWindowTitle(QStringLiteral("Duyurular"));
    // The 600-pixel-wide picture plus the 3-pixel margins on both sides gives the 606 width.
    setFixedSize(606, 480);

    auto *dikey = new QVBoxLayout(this);
    dikey->setContentsMargins(3, 3, 3, 3);
    dikey->setSpacing(3);
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setTextFormat(Qt::PlainText);
    m_label1->setAlignment(Qt::AlignCenter);
    QFont baslikYazisi = m_label1->font();
    baslikYazisi.setPointSizeF(baslikYazisi.pointSizeF() * 1.3);
    baslikYazisi.setBold(true);
    m_label1->setFont(baslikYazisi);
    dikey->addWidget(m_label1);

    m_resim = new QLabel(this);
    m_resim->setObjectName(QStringLiteral("cxImage1"));
    m_resim->setAlignment(Qt::AlignCenter);
    m_resim->setMinimumSize(600, 400);
    m_resim->setCursor(Qt::PointingHandCursor);
    m_resim->setStyleSheet(QStringLiteral("background: white;"));
    dikey->addWidget(m_resim, 1);

    auto *alt = new QHBoxLayout;
    alt->setSpacing(6);
    auto tus = [this](const char *name, const char *icon, const QString &ipucu) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(ikon(icon));
        b->setIconSize(QSize(22, 22));
        b->setToolTip(ipucu);
        b->setFixedSize(40, 32);
        return b;
    };
    m_onceki = tus("Button1", "onceki", QStringLiteral("Önceki"));
    m_sonraki = tus("Button2", "sonraki", QStringLiteral("Sonraki"));
    alt->addWidget(m_onceki);
    alt->addWidget(m_sonraki);
    m_gif = new BusyIndicator(this);
    m_gif->setObjectName(QStringLiteral("gifstokara"));
    m_gif->setVisible(false);
    alt->addWidget(m_gif);
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setTextFormat(Qt::PlainText);
    alt->addWidget(m_label2);
    alt->addStretch(1);
    m_kapat = new QPushButton(ikon("clear"), QStringLiteral("Kapat"), this);
    m_kapat->setObjectName(QStringLiteral("Button1xxx"));
    alt->addWidget(m_kapat);
    dikey->addLayout(alt);

    connect(m_onceki, &QToolButton::clicked, this, &Tacilisreklam::Button1Click);
    connect(m_sonraki, &QToolButton::clicked, this, &Tacilisreklam::Button2Click);
    connect(m_kapat, &QPushButton::clicked, this, &Tacilisreklam::Button1xxxClick);
    // The window sees every key before its controls, and the clicks on the picture.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // The dialog filters its own events too, for keys pressed while no control has focus; controls
    // added after this constructor are not filtered.
    installEventFilter(this);
}

Tacilisreklam::~Tacilisreklam() = default;

void Tacilisreklam::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the dialog over its owner on every show.
    if (QWidget *p = parentWidget())
        move(p->geometry().center() - rect().center());
}

void Tacilisreklam::sayacYaz()
{
    m_label2->setText(QStringLiteral("%1 / %2").arg(sirasi).arg(adet));
}

void Tacilisreklam::REsimGoster(int i)
{
    // The flag and the disabled buttons stop a second load until the finish step clears them.
    m_yukleniyor = true;
    m_onceki->setEnabled(false);
    m_sonraki->setEnabled(false);
    m_gif->setVisible(true);
    // The work holds its own shared reference to the connection and never touches the dialog; only
    // the finish step uses this.
    std::shared_ptr<Connection> con = m_con;
    auto sayfa = std::make_shared<Sayfa>();
    runInBackground(
        this,
        [con, sayfa, i] {
            if (!BaglantiAc(*con, 0)) {
                sayfa->baglanamadi = true;
                return;
            }
            // Any error of the page leaves the window as it was.
            try {
                TServerMethods1Client client(*con);
                // The count is fetched again with each page, so the next button's limit follows
                // the server's current number of adverts.
                sayfa->adet = client.AcilisReklamAdet();
                // The server counts the adverts from 0.
                const TAcilisEkran *e = client.AcilisREklamVer(i - 1);
                if (e) {
                    sayfa->baslik = e->Baslik();
                    sayfa->arama = e->Arama();
                    const QByteArray baytlar = HexCoz(e->Resim());
                    sayfa->resim = QImage::fromData(baytlar, "JPG");
                    // A picture that cannot be decoded does not replace the advert on screen.
                    sayfa->tamam = baytlar.isEmpty() || !sayfa->resim.isNull();
                }
            } catch (const std::exception &) {
            }
            con->close();
        },
        [this, sayfa, i] {
            // With advert 3 shown and next pressed, sirasi is 4; if that page fails, sirasi goes
            // back to 3 and the counter reads "3 / N", while before any advert was shown sirasi
            // keeps the requested number.
            if (sayfa->tamam) {
                adet = sayfa->adet;
                m_label1->setText(sayfa->baslik);
                // The picture is fitted to the label's current size keeping its proportions, e.g.
                // 800 x 600 in 600 x 400 becomes 533 x 400; an empty picture clears the area.
                m_resim->setPixmap(QPixmap::fromImage(sayfa->resim.scaled(
                    m_resim->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
                arama = sayfa->arama;
                // m_gosterilen tracks the advert actually on screen, while sirasi moves ahead as
                // soon as a button is pressed.
                m_gosterilen = i;
                sayacYaz();
            } else if (m_gosterilen > 0) {
                // The counter goes back to the advert still on screen.
                sirasi = m_gosterilen;
                sayacYaz();
            }
            m_onceki->setEnabled(true);
            m_sonraki->setEnabled(true);
            m_gif->setVisible(false);
            m_yukleniyor = false;
            // Only a failed connection is reported; a missing advert or a server error fails
            // silently.
            if (sayfa->baglanamadi)
                MesajGoster(baglantiKurulamiyorMesaji(), MessageKind::Error, MessageButton::Ok,
                            MessageButton::Ok);
            emit sayfaYuklendi(sayfa->tamam);
        });
}

void Tacilisreklam::Button1Click()
{
    // Ignored while a page loads, so sirasi moves one step per finished load and loads never
    // overlap.
    if (m_yukleniyor || sirasi == 1)
        return;
    --sirasi;
    REsimGoster(sirasi);
    sayacYaz();
}

void Tacilisreklam::Button2Click()
{
    if (m_yukleniyor || sirasi == adet)
        return;
    ++sirasi;
    REsimGoster(sirasi);
    sayacYaz();
}

void Tacilisreklam::Button1xxxClick()
{
    reject();
}

void Tacilisreklam::cxImage1Click()
{
    // Blanks and control characters alone count as no search text; the dialog's result tells the
    // caller whether the advert has one.
    if (kirp(arama).isEmpty())
        reject();
    else
        accept();
}

// Answers true when the key was used, so the filter stops it before the focused control.
bool Tacilisreklam::tusaBas(int key)
{
    switch (key) {
    case Qt::Key_Left:
        Button1Click();
        return true;
    case Qt::Key_Right:
        Button2Click();
        return true;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        // A modifier alone is no key of its own (Alt+Tab must not close the window).
        return false;
    default:
        // Any other key, such as Escape, Enter or a letter, closes the dialog as rejected.
        reject();
        return true;
    }
}

bool Tacilisreklam::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Accepting ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
        // firing a shortcut, so the key press branch sees it.
        if (event->type() == QEvent::ShortcutOverride) {
            // Keys that would be shortcuts of a button still reach the window first.
            if (k->key() != Qt::Key_Shift && k->key() != Qt::Key_Control &&
                k->key() != Qt::Key_Alt && k->key() != Qt::Key_Meta) {
                event->accept();
                return true;
            }
            return false;
        }
        if (tusaBas(k->key()))
            return true;
    }
    // Only a left-button release on the picture counts as a click; other buttons and widgets fall
    // through.
    if (watched == m_resim && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            cxImage1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kervo
