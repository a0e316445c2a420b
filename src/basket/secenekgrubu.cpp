/*
 * Keeps a group box of exclusive radio buttons, each paired with a caller's id. A button's id in
 * the QButtonGroup is its position, so secili returns a position, or -1 when nothing is chosen.
 * The position-based getters map that position to text, caller id or button, giving an empty text,
 * 0 or null for -1.
 */
#include "basket/secenekgrubu.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kervo {

SecenekGrubu::SecenekGrubu(const QString &baslik, QWidget *parent)
    : QGroupBox(baslik, parent)
    , m_grup(new QButtonGroup(this))
    , m_yerlesim(new QVBoxLayout(this))
{
    m_yerlesim->setContentsMargins(8, 4, 8, 4);
    m_yerlesim->setSpacing(2);
    // The stretch stays last because ekle inserts each button at the current count, before it.
    m_yerlesim->addStretch(1);
    connect(m_grup, &QButtonGroup::idClicked, this, [this](int) { emit tiklandi(); });
}

void SecenekGrubu::temizle()
{
    for (const Secenek &s : std::as_const(m_secenekler)) {
        m_grup->removeButton(s.dugme);
        // removeButton runs before delete so the group holds no dangling button, and positions
        // restart at 0 afterwards.
        delete s.dugme;
    }
    m_secenekler.clear();
}

void SecenekGrubu::ekle(const QString &metin, int id)
{
    auto *dugme = new QRadioButton(metin, this);
    dugme->setObjectName(QStringLiteral("secenek%1").arg(m_secenekler.size()));
    m_grup->addButton(dugme, int(m_secenekler.size()));
    m_yerlesim->insertWidget(int(m_secenekler.size()), dugme);
    m_secenekler.append({dugme, id});
}

QString SecenekGrubu::metin(int sira) const
{
    return sira >= 0 && sira < sayi() ? m_secenekler[sira].dugme->text() : QString();
}

int SecenekGrubu::id(int sira) const
{
    return sira >= 0 && sira < sayi() ? m_secenekler[sira].id : 0;
}

QRadioButton *SecenekGrubu::dugme(int sira) const
{
    return sira >= 0 && sira < sayi() ? m_secenekler[sira].dugme : nullptr;
}

int SecenekGrubu::secili() const
{
    return m_grup->checkedId();
}

void SecenekGrubu::setSecili(int sira)
{
    // An out-of-range position, such as -1, clears the choice instead.
    if (sira >= 0 && sira < sayi()) {
        m_secenekler[sira].dugme->setChecked(true);
        return;
    }
    // An exclusive group keeps its choice; clearing needs the exclusivity lifted for a moment.
    if (QAbstractButton *b = m_grup->checkedButton()) {
        m_grup->setExclusive(false);
        b->setChecked(false);
        m_grup->setExclusive(true);
    }
}

QString SecenekGrubu::seciliMetin() const
{
    return metin(secili());
}

int SecenekGrubu::seciliId() const
{
    return id(secili());
}

} // namespace kervo
