/*
 * Opens the open-balances window for the session's customer in two ways. When Kabuk reports a tab
 * change, showing Bakiyeler destroys any earlier embedded window and builds a new one inside the
 * tab page; any other tab destroys it. gomuluDegisti reports each change. SiparisBakiyeleriniz
 * builds a window on the stack over the main window and hands it to modalGoster.
 */
#include "account/bakiyeler.h"

#include "account/bakiyesiparisler.h"
#include "common/kabuk.h"
#include "common/oturum.h"

#include <QWidget>

namespace kervo {

Bakiyeler::Bakiyeler(Oturum &oturum, Kabuk &kabuk, QObject *parent)
    : QObject(parent)
    , m_oturum(oturum)
    , m_kabuk(kabuk)
{
    setObjectName(QStringLiteral("bakiyeler"));
    modalGoster = [](Tbakiyesiparisler &w) { w.exec(); };
    connect(&kabuk, &Kabuk::sekmeDegisti, this, [this](Sekme sekme) {
        if (sekme == Sekme::Bakiyeler)
            sTabbakiyelerShow();
        else
            sTabbakiyelerHide();
    });
}

Bakiyeler::~Bakiyeler() = default;

Tbakiyesiparisler *Bakiyeler::gomulu() const
{
    return m_gomulu;
}

void Bakiyeler::sTabbakiyelerShow()
{
    sTabbakiyelerHide();
    QWidget *sayfa = m_kabuk.sayfa(Sekme::Bakiyeler);
    auto *w = new Tbakiyesiparisler(sayfa);
    w->bagim = &m_oturum.bagc();
    w->bilgi = &m_oturum.sbilgi();
    w->Kurallar(Tbakiyesiparisler::Acan::Sekme);
    w->Gom(sayfa);
    m_gomulu = w;
    emit gomuluDegisti(w);
    w->BakiyeAlalim();
    w->show();
}

void Bakiyeler::sTabbakiyelerHide()
{
    if (!m_gomulu)
        return;
    // m_gomulu is a QPointer, so a window already destroyed along with its page reads as empty
    // above, and the delete is skipped.
    delete m_gomulu.data();
    m_gomulu.clear();
    emit gomuluDegisti(nullptr);
}

void Bakiyeler::SiparisBakiyeleriniz()
{
    Tbakiyesiparisler w(m_kabuk.pencere());
    w.bagim = &m_oturum.bagc();
    w.bilgi = &m_oturum.sbilgi();
    w.Kurallar(Tbakiyesiparisler::Acan::Liste);
    w.BakiyeAlalim();
    w.Goster();
    modalGoster(w);
}

} // namespace kervo
