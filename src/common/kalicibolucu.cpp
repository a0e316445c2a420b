#include "common/kalicibolucu.h"

#include "common/klasorler.h"

#include <QEvent>
#include <QSettings>
#include <QSplitter>

namespace kervo {

KaliciBolucu::KaliciBolucu(QSplitter &bolucu, QString anahtar, std::function<QString()> kullanici)
    : QObject(&bolucu)
    , m_bolucu(bolucu)
    , m_anahtar(std::move(anahtar))
    , m_kullanici(std::move(kullanici))
{
    bolucu.installEventFilter(this);
    // splitterMoved comes from the user's drag only, never from a restore.
    connect(&bolucu, &QSplitter::splitterMoved, this, [this] { kaydet(); });
}

QString KaliciBolucu::dosya()
{
    return ProgramKlasoru() + QStringLiteral("/ekran.ini");
}

QString KaliciBolucu::tamAnahtar() const
{
    QString kullanici = m_kullanici ? m_kullanici() : QString();
    if (kullanici.isEmpty())
        kullanici = QStringLiteral("_");
    // A user name is a settings group of its own; "/" would nest it.
    kullanici.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("bolucu/%1/%2").arg(kullanici, m_anahtar);
}

void KaliciBolucu::yukle()
{
    const QString anahtar = tamAnahtar();
    if (anahtar == m_yuklenen)
        return;
    m_yuklenen = anahtar;
    const QSettings ayarlar(dosya(), QSettings::IniFormat);
    const QByteArray durum = ayarlar.value(anahtar).toByteArray();
    if (!durum.isEmpty())
        m_bolucu.restoreState(durum);
}

void KaliciBolucu::kaydet()
{
    m_yuklenen = tamAnahtar();
    QSettings ayarlar(dosya(), QSettings::IniFormat);
    ayarlar.setValue(m_yuklenen, m_bolucu.saveState());
}

bool KaliciBolucu::eventFilter(QObject *watched, QEvent *event)
{
    // Shown again after another user signed in, the splitter takes that user's position.
    if (watched == &m_bolucu && event->type() == QEvent::Show)
        yukle();
    return QObject::eventFilter(watched, event);
}

} // namespace kervo
