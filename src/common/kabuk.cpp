/*
 * Keeps the shell's busy state as one bit per Mesgul value, and lets screens drive the search box.
 */
#include "common/kabuk.h"

#include "platform/widgets/uppercaselineedit.h"

namespace kervo {

Kabuk::~Kabuk() = default;

void Kabuk::setMesgul(Mesgul hangi, bool mesgul)
{
    const unsigned bit = 1u << unsigned(hangi);
    // An unchanged state returns early, so mesgulDegisti fires only on a real change;
    // Mesgul::Ekstre has value 4, so its bit is 0x10.
    if (mesgul == ((m_mesgul & bit) != 0))
        return;
    m_mesgul = mesgul ? m_mesgul | bit : m_mesgul & ~bit;
    emit mesgulDegisti(hangi, mesgul);
}

bool Kabuk::mesgul(Mesgul hangi) const
{
    return (m_mesgul & (1u << unsigned(hangi))) != 0;
}

void Kabuk::araeditAra(const QString &metin)
{
    // Nothing happens while StokAra is busy; the signal carries the box's text after setText, not
    // metin itself.
    if (aramaSuruyor())
        return;
    UpperCaseLineEdit *ara = araedit();
    ara->setText(metin);
    emit aramaIstendi(ara->text());
}

void Kabuk::aramaKutusunaDon()
{
    UpperCaseLineEdit *ara = araedit();
    ara->selectAll();
    ara->setFocus(Qt::OtherFocusReason);
}

void Kabuk::aramaKutusunuBosalt()
{
    UpperCaseLineEdit *ara = araedit();
    ara->clear();
    ara->setFocus(Qt::OtherFocusReason);
}

} // namespace kervo
