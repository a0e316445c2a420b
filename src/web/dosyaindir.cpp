#include "web/dosyaindir.h"

#include "buildconfig.h"
#include "common/klasorler.h"
#include "common/mesajgoster.h"
#include "platform/system/systemservices.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QVBoxLayout>

#include <zlib.h>

#include <limits>

namespace kervo {

namespace {

constexpr int kZamanAsimiMs = 60000;
constexpr int kIstemciSurumu = KERVO_RELEASE;

QString sayi(const QLocale &locale, double value)
{
    return locale.toString(value, 'f', 2);
}

} // namespace

QUrl surumAdresi()
{
    const QByteArray env = qgetenv("KERVO_RELEASE_URL").trimmed();
    if (!env.isEmpty())
        return QUrl(QString::fromUtf8(env));
    return QUrl(QStringLiteral("https://" KERVO_WEB_HOST "/program/") + kKurulumDosyasi);
}

// The request announces "gzip, deflate" itself, so Qt hands the body over as it came; a web
// server that compresses the setup program is decoded here.
struct Tdosyaindir::Cozucu
{
    z_stream z{};
    bool acik = false;
    bool sonu = false;

    // True when an encoded body arrived up to its end.
    bool tamam() const { return !acik || sonu; }

    ~Cozucu()
    {
        if (acik)
            inflateEnd(&z);
    }
    // False for an encoding that was not asked for.
    bool baslat(const QByteArray &kodlama)
    {
        const QByteArray k = kodlama.trimmed().toLower();
        if (k.isEmpty() || k == "identity")
            return true;
        if (k != "gzip" && k != "x-gzip" && k != "deflate")
            return false;
        // 32 + 15: zlib or gzip header, detected from the data.
        acik = inflateInit2(&z, 32 + 15) == Z_OK;
        return acik;
    }
    // Decodes a piece into out; false on corrupt data.
    bool coz(const QByteArray &in, QByteArray &out)
    {
        if (!acik) {
            out = in;
            return true;
        }
        out.clear();
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        z.avail_in = uInt(in.size());
        char buffer[64 * 1024];
        while (z.avail_in > 0) {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return false;
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
            if (rc == Z_STREAM_END) {
                sonu = true;
                break;
            }
            if (rc == Z_BUF_ERROR && z.avail_out != 0)
                break;
        }
        return true;
    }
};

Tdosyaindir::Tdosyaindir(QWidget *owner, int surum)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("dosyaindir"));
    setWindowTitle(QStringLiteral("Dosya İndir"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(543, 309);
    setStyleSheet(QStringLiteral(
        "QDialog#dosyaindir { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        "  stop:0 #FFFFFF, stop:1 #E8EEF5); }"
        "QLabel#bilgi { color: #24364D; }"
        "QProgressBar { border: 1px solid #9DB0C8; border-radius: 6px; background: #F7F9FC;"
        "  text-align: center; color: #24364D; }"
        "QProgressBar::chunk { border-radius: 5px; background: qlineargradient(x1:0, y1:0,"
        "  x2:0, y2:1, stop:0 #3A86D4, stop:1 #1F5796); }"));

    m_sLabel1 = new QLabel(this);
    m_sLabel1->setObjectName(QStringLiteral("sLabel1"));
    m_sLabel1->setAlignment(Qt::AlignCenter);
    m_sLabel1->setWordWrap(true);
    QFont yazi(QStringLiteral("Tahoma"));
    yazi.setPixelSize(27);
    m_sLabel1->setFont(yazi);
    QPalette renk = m_sLabel1->palette();
    renk.setColor(QPalette::WindowText, QColor(0x43, 0x4C, 0x58));
    m_sLabel1->setPalette(renk);
    m_sLabel1->setText(QStringLiteral("KERVO Otomotiv Online Sipariş Programı (Dalvire) "
                                      "Programının\nYeni versiyonu indirilecektir\n"
                                      "Lütfen Bekleyiniz...!\nVersion: ") +
                       QString::number(surum) + QLatin1Char('-') + QString::number(kIstemciSurumu));

    m_bilgi = new QLabel(QStringLiteral("bilgi"), this);
    m_bilgi->setObjectName(QStringLiteral("bilgi"));
    QFont kalin = m_bilgi->font();
    kalin.setBold(true);
    m_bilgi->setFont(kalin);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setFixedHeight(30);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(12, 10, 12, 12);
    duzen->setSpacing(6);
    duzen->addWidget(m_sLabel1, 1);
    duzen->addWidget(m_bilgi);
    duzen->addWidget(m_progress);

    m_adres = surumAdresi();
    m_basladi = false;
}

Tdosyaindir::~Tdosyaindir()
{
    if (m_cevap) {
        m_cevap->disconnect(this);
        m_cevap->abort();
    }
}

std::unique_ptr<Tdosyaindir> Tdosyaindir::Yeni(QWidget *owner, int surum)
{
    return std::unique_ptr<Tdosyaindir>(new Tdosyaindir(owner, surum));
}

QString Tdosyaindir::kayitYolu()
{
    return YerelVeriKlasoru() + QLatin1Char('/') + kKurulumDosyasi;
}

QString Tdosyaindir::ilerlemeMetni(qint64 toplam, qint64 alinan)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const double p = double(alinan) / double(toplam) * 100.0;
    return QStringLiteral("Bilgi: %") + sayi(locale, p) + QStringLiteral("  İndirilen: ") +
           sayi(locale, double(alinan) / 1048576.0) + QLatin1Char('/') +
           sayi(locale, double(toplam) / 1048576.0) + QStringLiteral(" Mb");
}

void Tdosyaindir::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Indir();
}

void Tdosyaindir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    // Where the window system activates no window (offscreen), showing it is the activation.
    QMetaObject::invokeMethod(this, &Tdosyaindir::Indir, Qt::QueuedConnection);
}

void Tdosyaindir::Indir()
{
    if (m_basladi)
        return;
    m_basladi = true;

    const QString yol = kayitYolu();
    if (QFile::exists(yol))
        QFile::remove(yol);

    m_dosya = std::make_unique<QSaveFile>(yol);
    if (!m_dosya->open(QIODevice::WriteOnly)) {
        kaydetmeHatasi(m_dosya->errorString());
        m_dosya.reset();
        return;
    }
    m_yazmaHatasi.clear();
    m_aktarimHatasi.clear();
    m_cozucu.reset();
    m_alinan = 0;
    m_beklenenUzunluk.clear();

    QNetworkRequest istek(m_adres);
    istek.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,"
                                 "image/apng,*/*;q=0.8");
    istek.setRawHeader("Accept-Encoding", "gzip, deflate");
    istek.setRawHeader("Accept-Language", "en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4");
    istek.setRawHeader("User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                                     "(KHTML, like Gecko) Chrome/60.0.3112.32 Safari/537.36");
    istek.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
    istek.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    istek.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    istek.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Both the connect and every wait for the next bytes of the answer.
    istek.setTransferTimeout(kZamanAsimiMs);

    if (!m_ag)
        m_ag = new QNetworkAccessManager(this);
    m_cevap = m_ag->get(istek);
    // The length is the one the answer announces: Qt reports a total at the end of an answer
    // without one, which must not move the bar.
    connect(m_cevap, &QNetworkReply::downloadProgress, this, [this](qint64 alinan, qint64) {
        const QVariant uzunluk =
            m_cevap ? m_cevap->header(QNetworkRequest::ContentLengthHeader) : QVariant();
        NetHTTPClient1ReceiveData(uzunluk.isValid() ? uzunluk.toLongLong() : -1, alinan);
    });
    connect(m_cevap, &QNetworkReply::readyRead, this, &Tdosyaindir::veriGeldi);
    connect(m_cevap, &QNetworkReply::finished, this, &Tdosyaindir::bitti);
}

void Tdosyaindir::veriGeldi()
{
    if (!m_cevap || !m_dosya)
        return;
    const int durum = m_cevap->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body of a redirect or an error page is no part of the setup program.
    if (durum >= 300 || !m_yazmaHatasi.isEmpty() || !m_aktarimHatasi.isEmpty()) {
        m_cevap->readAll();
        return;
    }
    if (!m_cozucu) {
        m_cozucu = std::make_unique<Cozucu>();
        if (!m_cozucu->baslat(m_cevap->rawHeader("Content-Encoding"))) {
            m_aktarimHatasi = QStringLiteral("Desteklenmeyen içerik kodlaması: ") +
                              QString::fromLatin1(m_cevap->rawHeader("Content-Encoding"));
            m_cevap->abort();
            return;
        }
    }
    // Taken with the bytes of the body: after a redirect, Qt may still report the redirect's own
    // length (0) for a while, and a body that is arriving has no length of 0.
    if (!m_beklenenUzunluk.isValid() || m_beklenenUzunluk.toLongLong() == 0) {
        const QVariant uzunluk = m_cevap->header(QNetworkRequest::ContentLengthHeader);
        m_beklenenUzunluk = uzunluk.isValid() && uzunluk.toLongLong() > 0 ? uzunluk : QVariant();
    }
    const QByteArray gelen = m_cevap->readAll();
    m_alinan += gelen.size();
    QByteArray parca;
    if (!m_cozucu->coz(gelen, parca)) {
        m_aktarimHatasi = QStringLiteral("Bozuk sıkıştırılmış veri");
        m_cevap->abort();
        return;
    }
    if (!parca.isEmpty() && m_dosya->write(parca) != parca.size())
        m_yazmaHatasi = m_dosya->errorString();
}

void Tdosyaindir::NetHTTPClient1ReceiveData(qint64 toplam, qint64 alinan)
{
    if (toplam <= 0)
        return;
    m_bilgi->setText(ilerlemeMetni(toplam, alinan));
    if (toplam <= std::numeric_limits<int>::max()) {
        m_progress->setRange(0, int(toplam));
        m_progress->setValue(int(qMin(alinan, toplam)));
    } else {
        m_progress->setRange(0, 1000000);
        m_progress->setValue(int(double(alinan) / double(toplam) * 1000000.0));
    }
}

void Tdosyaindir::bitti()
{
    QNetworkReply *cevap = m_cevap;
    const bool hatasiz = cevap->error() == QNetworkReply::NoError;
    if (hatasiz)
        veriGeldi();
    m_cevap = nullptr;
    cevap->deleteLater();

    const int durum = cevap->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QVariant uzunluk = m_beklenenUzunluk.isValid()
                           ? m_beklenenUzunluk
                           : cevap->header(QNetworkRequest::ContentLengthHeader);
    // A length of 0 beside bytes received is the redirect's own, not the file's.
    if (m_alinan > 0 && uzunluk.isValid() && uzunluk.toLongLong() == 0)
        uzunluk = QVariant();
    QString hata;
    if (!m_aktarimHatasi.isEmpty())
        hata = m_aktarimHatasi;
    else if (!hatasiz)
        hata = cevap->errorString();
    else if (durum < 200 || durum >= 300)
        hata = QStringLiteral("HTTP %1 %2")
                   .arg(durum)
                   .arg(QString::fromLatin1(
                       cevap->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
    // Qt ends an answer whose connection broke off like one that had no length and was ended by
    // the close, without an error. With a length (what web servers send for a file) the short
    // body shows here; a chunked answer that breaks off between chunks cannot be told from a
    // complete one through Qt, unless it was compressed (the decoder misses its end).
    else if (uzunluk.isValid() && uzunluk.toLongLong() != m_alinan)
        hata = QStringLiteral("Bağlantı kesildi: %1 / %2 bayt alındı")
                   .arg(m_alinan)
                   .arg(uzunluk.toLongLong());
    else if (m_cozucu && !m_cozucu->tamam())
        hata = QStringLiteral("Sıkıştırılmış veri eksik geldi");

    if (!hata.isEmpty()) {
        m_dosya->cancelWriting();
        m_dosya.reset();
        NetHTTPClient1RequestError(hata);
        return;
    }
    const QString yol = m_dosya->fileName();
    if (!m_yazmaHatasi.isEmpty() || !m_dosya->commit()) {
        const QString neden = m_yazmaHatasi.isEmpty() ? m_dosya->errorString() : m_yazmaHatasi;
        m_dosya->cancelWriting();
        m_dosya.reset();
        kaydetmeHatasi(neden);
        return;
    }
    m_dosya.reset();
    // A setup program saved on a Unix file system needs the execute bits to start.
    QFile::setPermissions(yol,
                          QFile::permissions(yol) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    KurulumuBaslat(yol);
}

void Tdosyaindir::reject()
{
    if (m_basladi && !m_kapanabilir)
        return;
    QDialog::reject();
}

void Tdosyaindir::NetHTTPClient1RequestError(const QString &hata)
{
    m_kapanabilir = true;
    MesajGoster(QStringLiteral("Hata Oluştu !\nHata: ") + hata, MessageKind::Error,
                MessageButton::Ok, MessageButton::Ok);
    emit indirmeBitti(false);
    SystemServices::instance().endProcess(0);
    // Only reached where ending the process is merely recorded (tests).
    reject();
}

void Tdosyaindir::kaydetmeHatasi(const QString &hata)
{
    // The window stays open; closing it lets the login go on with the running release.
    m_kapanabilir = true;
    MesajGoster(QStringLiteral("Dosya kaydedilemedi: ") + kayitYolu() + QStringLiteral("\n") + hata,
                MessageKind::Error, MessageButton::Ok, MessageButton::Ok);
    emit indirmeBitti(false);
}

void Tdosyaindir::KurulumuBaslat(const QString &yol)
{
    SystemServices &services = SystemServices::instance();
    services.startProgram(yol, {QStringLiteral("/silent")});
    emit indirmeBitti(true);
    services.endProcess(0);
    accept();
}

} // namespace kervo
