/*
 * Fills the main window's notice areas from the server. yukle runs four loaders in sequence, and
 * each one opens its own connection cloned from the session's. Every change to a control is posted
 * through arayuzde to this object's thread, where the changes run in the order they were handed
 * over. When a connection fails, the loader shows the connection message, waits until it is
 * closed, and the next loader then runs. AcilisReklamAdetAl stores the advert count that
 * AcilisReklamGoster later checks before it shows the advert dialog and applies the search of the
 * advert that was picked.
 */
#include "content/baslangicbildirimleri.h"

#include "common/baglantiac.h"
#include "common/kabuk.h"
#include "common/mesajgoster.h"
#include "common/metin.h"
#include "common/oturum.h"
#include "content/acilisreklam.h"
#include "content/duyurular.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "platform/widgets/marqueeline.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "wire/sonucbilgisi.h"

#include <QLabel>
#include <QLocale>
#include <QThread>

#include <cmath>

namespace kervo {

BaslangicBildirimleri::BaslangicBildirimleri(Oturum &oturum, Kabuk &kabuk, Hedefler hedefler,
                                             QObject *parent)
    : QObject(parent)
    , m_oturum(oturum)
    , m_kabuk(kabuk)
    , m_hedef(std::move(hedefler))
{
    // By default the dialog runs modally; AcilisReklamGoster only goes on when the result equals
    // QDialog::Accepted.
    reklamGoster = [](Tacilisreklam &w) { return w.exec(); };
}

BaslangicBildirimleri::~BaslangicBildirimleri() = default;

void BaslangicBildirimleri::arayuzde(std::function<void()> adim)
{
    // On this object's own thread the step runs at once; from elsewhere it is queued, and queued
    // calls to the same receiver run in posting order, so later steps never overtake earlier ones.
    if (QThread::currentThread() == thread())
        adim();
    else
        QMetaObject::invokeMethod(this, std::move(adim), Qt::QueuedConnection);
}

void BaslangicBildirimleri::baglantiMesaji()
{
    // The loader waits for the message, so that the next one's does not stack on it.
    const auto goster = [] {
        MesajGoster(baglantiKurulamiyorMesaji(), MessageKind::Error, MessageButton::Ok,
                    MessageButton::Ok);
    };
    // A BlockingQueuedConnection would deadlock if called from this object's own thread, so that
    // case calls the box directly.
    if (QThread::currentThread() == thread())
        goster();
    else
        QMetaObject::invokeMethod(this, goster, Qt::BlockingQueuedConnection);
}

QString BaslangicBildirimleri::kurYazisi(double usd, double eur, const QLocale &locale)
{
    QLocale l = locale;
    // Without group separators, 1234.5 gives "1234,5" in a Turkish locale rather than "1.234,5";
    // 'g' with 15 significant digits turns 18.65 into "18,65" with no trailing zeros.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral("           Kurlar: $: ") + l.toString(usd, 'g', 15) +
           QStringLiteral("          €: ") + l.toString(eur, 'g', 15) + QStringLiteral("   ");
}

void BaslangicBildirimleri::yukle()
{
    KayanYaziAl();
    BannerREsimAl();
    AcilisReklamAdetAl();
    BalonlarAl();
}

void BaslangicBildirimleri::KayanYaziAl()
{
    std::unique_ptr<Connection> con = m_oturum.bagc().cloneConnection();
    if (!BaglantiAc(*con, 0)) {
        baglantiMesaji();
        return;
    }
    QString yazi;
    try {
        TServerMethods1Client client(*con);
        yazi = client.KayanYaziGetir();
    } catch (const std::exception &) {
        // The news line keeps its state.
        con->close();
        return;
    }
    con->close();
    // yazi is captured by value because the step may run after this function has returned.
    arayuzde([this, yazi] {
        MarqueeLine *satir = m_hedef.kayanyazi;
        if (!satir)
            return;
        satir->stop();
        satir->clearItems();
        // A text of only blanks leaves the line empty, but the line is still restarted.
        if (!kirp(yazi).isEmpty())
            satir->addTextItem(yazi);
        satir->start();
    });
}

void BaslangicBildirimleri::BannerREsimAl()
{
    std::unique_ptr<Connection> con = m_oturum.bagc().cloneConnection();
    if (!BaglantiAc(*con, 0)) {
        baglantiMesaji();
        return;
    }
    // A size of 0, a short transfer or any error keeps the banner; no message.
    try {
        TServerMethods1Client client(*con);
        qint64 boyut = 0;
        const QByteArray *akis = client.BannerResimVer(boyut);
        // The picture is used only when the declared size is positive and the bytes received match
        // it. It is copied into gif so the queued step keeps its own bytes after the client goes
        // out of scope.
        if (boyut > 0 && akis && akis->size() == boyut) {
            const QByteArray gif = *akis;
            arayuzde([this, gif] {
                if (m_hedef.bannerGoster)
                    m_hedef.bannerGoster(gif);
            });
        }
    } catch (const std::exception &) {
    }
    con->close();
}

void BaslangicBildirimleri::AcilisReklamAdetAl()
{
    // The count is cleared first, so a failed connection or call leaves no adverts to offer.
    arayuzde([this] {
        if (m_hedef.acilisAdet)
            *m_hedef.acilisAdet = 0;
    });
    std::unique_ptr<Connection> con = m_oturum.bagc().cloneConnection();
    if (!BaglantiAc(*con, 0)) {
        baglantiMesaji();
        return;
    }
    try {
        TServerMethods1Client client(*con);
        const qint32 adet = client.AcilisReklamAdet();
        arayuzde([this, adet] {
            if (m_hedef.acilisAdet)
                *m_hedef.acilisAdet = adet;
            // The advert count doubles as the badge of the Duyurular tab.
            m_kabuk.setRozet(Sekme::Duyurular, adet);
        });
        double usd = 1.0, eur = 1.0;
        client.KurlariAl(usd, eur);
        arayuzde([this, usd, eur] {
            m_oturum._USDKUR = usd;
            m_oturum._EURKUR = eur;
            if (m_hedef.kurlar)
                m_hedef.kurlar->setText(kurYazisi(usd, eur, QLocale()));
        });
    } catch (const std::exception &) {
        // No adverts without their count; rates already taken stay.
        arayuzde([this] {
            if (m_hedef.acilisAdet)
                *m_hedef.acilisAdet = 0;
        });
    }
    con->close();
}

void BaslangicBildirimleri::BalonlarAl()
{
    std::unique_ptr<Connection> con = m_oturum.bagc().cloneConnection();
    if (!BaglantiAc(*con, 0)) {
        baglantiMesaji();
        return;
    }
    struct Rozetler
    {
        // Each badge starts at -1, but the values are only used when var is set, and by then a row
        // has set all four.
        int sepet = -1, yeniler = -1, kampanyali = -1, bakiyeler = -1;
    };
    Rozetler r;
    bool var = false;
    try {
        TServerMethods1Client client(*con);
        const LocalTable *t = client.BalonGetir(kopya(m_oturum.sbilgi()));
        // Read by position; with several rows the last one wins.
        if (t && t->fieldCount() >= 5) {
            // With zero rows, var stays false and no badge changes.
            for (int row = 0; row < t->rowCount(); ++row) {
                r.sepet = int(t->asInt(row, 0));
                r.yeniler = int(t->asInt(row, 1));
                r.kampanyali = int(t->asInt(row, 2));
                // Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
                r.bakiyeler = int(std::nearbyint(t->asDouble(row, 4)));
                var = true;
            }
        }
    } catch (const std::exception &) {
    }
    con->close();
    // On a failed call, a missing table, fewer than five fields or no rows, the badges are left as
    // they were.
    if (!var)
        return;
    arayuzde([this, r] {
        m_kabuk.setRozet(Sekme::Sepet, r.sepet);
        m_kabuk.setRozet(Sekme::Yeniler, r.yeniler);
        m_kabuk.setRozet(Sekme::Kampanyali, r.kampanyali);
        m_kabuk.setRozet(Sekme::Bakiyeler, r.bakiyeler);
    });
}

void BaslangicBildirimleri::AcilisReklamGoster()
{
    // The count is written on the UI thread by AcilisReklamAdetAl's queued steps; when there is no
    // count target or it is 0, no window is shown.
    if (!m_hedef.acilisAdet || *m_hedef.acilisAdet == 0)
        return;
    std::unique_ptr<Tacilisreklam> w =
        Tacilisreklam::Ac(m_kabuk.pencere(), m_oturum.sbilgi(), m_oturum.bagc());
    if (reklamGoster(*w) != QDialog::Accepted)
        return;
    // The search text is copied out before the window is destroyed, so the dialog is gone before
    // any tab switch or search starts.
    const QString arama = w->arama;
    w.reset();
    aramayiUygula(m_kabuk, arama);
}

} // namespace kervo
