#include "testkabuk.h"

#include "common/oturum.h"
#include "platform/widgets/uppercaselineedit.h"
#include "server/sunucuadresi.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace kervo {

TestKabuk::TestKabuk(QObject *parent)
    : Kabuk(parent)
    , m_pencere(std::make_unique<QWidget>())
    , m_oturum(new Oturum(this))
{
    m_pencere->setObjectName(QStringLiteral("testkabuk"));
    auto *dikey = new QVBoxLayout(m_pencere.get());
    dikey->setContentsMargins(0, 0, 0, 0);
    m_araedit = new UpperCaseLineEdit(m_pencere.get());
    m_araedit->setObjectName(QStringLiteral("araedit"));
    // Return asks for a search only while none is running.
    connect(m_araedit, &QLineEdit::returnPressed, this, [this] {
        if (!aramaSuruyor())
            emit aramaIstendi(m_araedit->text());
    });
    dikey->addWidget(m_araedit);
    m_sayfalar = new QStackedWidget(m_pencere.get());
    // The loop goes through references, so each slot of m_sayfa is filled. Pages are added in
    // array order, so a stack index equals int(Sekme).
    for (QWidget *&sayfa : m_sayfa) {
        sayfa = new QWidget(m_sayfalar);
        auto *yerlesim = new QVBoxLayout(sayfa);
        yerlesim->setContentsMargins(0, 0, 0, 0);
        m_sayfalar->addWidget(sayfa);
    }
    dikey->addWidget(m_sayfalar, 1);
    // currentChanged fires only on an actual change, so switching to the tab already shown
    // announces nothing.
    connect(m_sayfalar, &QStackedWidget::currentChanged, this,
            [this](int i) { emit sekmeDegisti(Sekme(i)); });
    // As in the main window, a running search takes the search box's input.
    connect(this, &Kabuk::mesgulDegisti, this, [this](Mesgul hangi, bool mesgul) {
        if (hangi == Mesgul::StokAra)
            m_araedit->setEnabled(!mesgul);
    });
    m_pencere->resize(1024, 600);
    // This runs after the session exists.
    pointAtApplicationServer(m_oturum->bagc());
}

TestKabuk::~TestKabuk() = default;

TSonucBilgisi &TestKabuk::sbilgi() const
{
    return m_oturum->sbilgi();
}

void TestKabuk::girisYap(const QString &user)
{
    sbilgi().Kopyala(*TestServer::signIn(m_oturum->bagc(), user));
    m_oturum->hesapKurallariniBelirle();
}

QWidget *TestKabuk::pencere()
{
    return m_pencere.get();
}

QWidget *TestKabuk::sayfa(Sekme sekme)
{
    // There is no range check, so sekme must stay below the array's 11 slots.
    return m_sayfa[int(sekme)];
}

void TestKabuk::sekmeyeGec(Sekme sekme)
{
    m_sayfalar->setCurrentIndex(int(sekme));
}

bool TestKabuk::etkinSekme(Sekme sekme) const
{
    return m_sayfalar->currentIndex() == int(sekme);
}

Sekme TestKabuk::etkin() const
{
    return Sekme(m_sayfalar->currentIndex());
}

void TestKabuk::setRozet(Sekme sekme, int sayi)
{
    m_rozetler[sekme] = sayi;
}

void TestKabuk::setSekmeBasligi(Sekme sekme, const QString &baslik)
{
    m_basliklar[sekme] = baslik;
}

void TestKabuk::SepetYukle()
{
    ++sepetYuklemeleri;
    // The callback is optional, but the counter always counts.
    if (sepetYukle)
        sepetYukle();
}

} // namespace kervo
