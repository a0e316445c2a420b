/*
 * The account request window: a fixed-size form of company and user boxes that sends either a
 * new-user request or a password-change request to the server as a mail. The constructor is
 * private, so windows come only from Yeni (an empty form) or Ac (pre-filled from the copied
 * session record and the customer card); each factory also sets m_durum, which later picks the
 * mail subject. Every remote call follows the same path: close con, reopen it through baglan, call
 * the server, then close it again. A BeklemeImleci is lifted before any message box.
 */
#include "signin/kullanicikayit.h"

#include "common/baglantiac.h"
#include "common/kimlik.h"
#include "common/mesajgoster.h"
#include "common/metin.h"
#include "platform/rpc/connection.h"
#include "platform/widgets/uppercaselineedit.h"
#include "server/servermethods1client.h"
#include "wire/mobilcaribilgisi.h"
#include "wire/sonucbilgisi.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kervo {

namespace {

const QString kYeniBaslik = QStringLiteral("B2B İstek Formu");
const QString kSifreBaslik = QStringLiteral("Şifre Değiştirme İsteği");
const QString kYeniKonu = QStringLiteral("B2B Yeni Kullanıcı İstek");
const QString kSifreKonu = QStringLiteral("Şifre Değiştirme İsteği");
const QString kGonderildi = QStringLiteral("İsteğiniz Gönderildi!");

// The remote calls of this window run on the UI thread; the wait cursor shows that the window
// is busy, and goes before any message box.
} // namespace

// Holds one application override cursor for its lifetime. birak may be called early, before a
// message box; the flag makes the destructor skip a second restore, so each instance pops the
// override cursor stack exactly once.
class BeklemeImleci
{
public:
    BeklemeImleci() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BeklemeImleci() { birak(); }
    void birak()
    {
        if (m_aktif)
            QGuiApplication::restoreOverrideCursor();
        m_aktif = false;
    }

private:
    bool m_aktif = true;
};

// BaglantiAc with its message, shown after the wait cursor has gone.
bool Tkullanicikayit::baglan(BeklemeImleci &imlec)
{
    // On failure the cursor is lifted before the error box, and the caller must return without
    // using con.
    if (BaglantiAc(*con, 0))
        return true;
    imlec.birak();
    MesajGoster(baglantiKurulamiyorMesaji(), MessageKind::Error, MessageButton::Ok,
                MessageButton::Ok);
    return false;
}

// The window owns the connection that cloneConnection returns and its own copy of the session
// record made by Kopyala, so the arguments need not outlive it.
Tkullanicikayit::Tkullanicikayit(QWidget *owner, const TSonucBilgisi &bilgi,
                                 const Connection &baglanti)
    : QDialog(owner)
    , con(baglanti.cloneConnection())
    , Bilgim(std::make_unique<TSonucBilgisi>())
{
    Bilgim->Kopyala(bilgi);
    setObjectName(QStringLiteral("kullanicikayit"));
    // The client area keeps its size whatever the screen's text size.
    setFixedSize(705, 514);
    setStyleSheet(QStringLiteral(
        "QDialog#kullanicikayit { background: #F3F6FA; }"
        "QLabel#lblid { color: #53647A; font-size: 9pt; }"
        "QLabel[baslik=\"true\"] { color: white; font-weight: bold; font-size: 10.5pt;"
        "  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1F5796,"
        "  stop:1 #2B6CB0); border-radius: 4px; padding: 4px; }"
        "QLabel { color: #24364D; }"
        "QLineEdit { border: 1px solid #A9B9CD; border-radius: 4px; padding: 2px 6px;"
        "  background: white; min-height: 22px; }"
        "QLineEdit:focus { border: 1px solid #2B6CB0; background: #FBFDFF; }"
        "QPushButton { min-width: 110px; min-height: 30px; border-radius: 5px;"
        "  font-weight: bold; }"
        "QPushButton#Button2 { background: #1F5796; color: white; border: 1px solid #174578; }"
        "QPushButton#Button2:hover { background: #2B6CB0; }"
        "QPushButton#Button1 { background: #FFFFFF; color: #24364D;"
        "  border: 1px solid #A9B7C9; }"
        "QPushButton#Button1:hover { background: #E6ECF3; }"));

    // Each box is parented to the dialog, so Qt deletes it with the window. The object name lets
    // it be looked up with findChild.
    auto kutu = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    m_firmaadi = kutu("firmaadi");
    m_adres1 = kutu("adres1");
    m_adres2 = kutu("adres2");
    m_ilce = kutu("ilce");
    m_sehir = kutu("sehir");
    m_telefon = kutu("telefon");
    m_fax = kutu("fax");
    m_vd = kutu("vd");
    m_vn = kutu("vn");
    m_yetkili = kutu("yetkili");
    // Name and password become capitals as typed, as in the login's boxes: a password asked for
    // in small letters could never be typed there.
    auto buyukHarfKutusu = [this](const char *name) {
        auto *edit = new UpperCaseLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    m_kullaniciadi = buyukHarfKutusu("kullaniciadi");
    m_sifre = buyukHarfKutusu("sifre");
    m_mail = kutu("mail");
    m_kargoambar = kutu("kargoambar");

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(18, 10, 18, 14);
    duzen->setSpacing(6);

    m_lblid = new QLabel(this);
    m_lblid->setObjectName(QStringLiteral("lblid"));
    m_lblid->setTextInteractionFlags(Qt::TextSelectableByMouse);
    duzen->addWidget(m_lblid);

    auto baslik = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        label->setProperty("baslik", true);
        return label;
    };

    auto izgaraYap = [] {
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(5);
        // Column 0 holds the right-aligned captions. Columns 1 and 2 stretch equally, so a pair
        // such as İlçe/Şehir splits the width in half.
        grid->setColumnMinimumWidth(0, 150);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(2, 1);
        return grid;
    };
    // Adds a row below the grid's current rows and makes the caption the buddy of the first box.
    // With one box, that box spans both columns. With two boxes, each takes one column.
    auto satir = [this](QGridLayout *grid, const QString &text, QLineEdit *a,
                        QLineEdit *b = nullptr) {
        const int row = grid->rowCount();
        auto *label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(a);
        grid->addWidget(label, row, 0);
        if (b) {
            grid->addWidget(a, row, 1);
            grid->addWidget(b, row, 2);
        } else {
            grid->addWidget(a, row, 1, 1, 2);
        }
    };

    duzen->addWidget(baslik(QStringLiteral("Firma Bilgileri")));
    QGridLayout *firma = izgaraYap();
    satir(firma, QStringLiteral("Firma Adı:"), m_firmaadi);
    satir(firma, QStringLiteral("Adres:"), m_adres1);
    satir(firma, QStringLiteral("Adres2:"), m_adres2);
    satir(firma, QStringLiteral("İlçe/Şehir:"), m_ilce, m_sehir);
    satir(firma, QStringLiteral("Telefon/Fax:"), m_telefon, m_fax);
    satir(firma, QStringLiteral("Vergi Dairesi / No:"), m_vd, m_vn);
    duzen->addLayout(firma);

    duzen->addSpacing(4);
    duzen->addWidget(baslik(QStringLiteral("Kullanıcı Bilgileri")));
    QGridLayout *kullanici = izgaraYap();
    satir(kullanici, QStringLiteral("Yetkili:"), m_yetkili);
    satir(kullanici, QStringLiteral("Kullanıcı Adı:"), m_kullaniciadi);
    satir(kullanici, QStringLiteral("Şifre:"), m_sifre);
    satir(kullanici, QStringLiteral("Mail:"), m_mail);
    satir(kullanici, QStringLiteral("Kargo Ambar:"), m_kargoambar);
    duzen->addLayout(kullanici);
    duzen->addStretch(1);

    m_gonder = new QPushButton(QStringLiteral("Gönder"), this);
    m_gonder->setObjectName(QStringLiteral("Button2"));
    m_kapat = new QPushButton(QStringLiteral("Kapat"), this);
    m_kapat->setObjectName(QStringLiteral("Button1"));
    // Enter in a box must not send the form: only the buttons themselves act.
    m_gonder->setAutoDefault(false);
    m_kapat->setAutoDefault(false);
    auto *dugmeler = new QHBoxLayout;
    dugmeler->addWidget(m_gonder);
    dugmeler->addStretch(1);
    dugmeler->addWidget(m_kapat);
    duzen->addLayout(dugmeler);

    // The tab order follows the reading order, with pairs left to right, and ends on the two
    // buttons. The 16 widgets give 15 setTabOrder calls, one per adjacent pair.
    const QList<QWidget *> sira{
        m_firmaadi, m_adres1,  m_adres2,       m_ilce,  m_sehir, m_telefon,    m_fax,    m_vd,
        m_vn,       m_yetkili, m_kullaniciadi, m_sifre, m_mail,  m_kargoambar, m_gonder, m_kapat};
    for (int i = 1; i < sira.size(); ++i)
        setTabOrder(sira[i - 1], sira[i]);

    connect(m_gonder, &QPushButton::clicked, this, &Tkullanicikayit::Button2Click);
    connect(m_kapat, &QPushButton::clicked, this, &Tkullanicikayit::Button1Click);

    // The identifier is read once and shown in a selectable label, so the user can copy it.
    _idsi = BilgisayarIDAl();
    m_lblid->setText(QStringLiteral("Bilgisayar ID: ") + _idsi);
    m_firmaadi->setFocus();
}

Tkullanicikayit::~Tkullanicikayit() = default;

// An empty form, sent with the new-user subject.
std::unique_ptr<Tkullanicikayit> Tkullanicikayit::Yeni(QWidget *owner, const TSonucBilgisi &bilgi,
                                                       const Connection &baglanti)
{
    std::unique_ptr<Tkullanicikayit> w(new Tkullanicikayit(owner, bilgi, baglanti));
    w->setWindowTitle(kYeniBaslik);
    w->m_durum = TIstek::tyeni;
    return w;
}

// Fills the name and company from the copied record, then calls the server for the card while
// still inside the factory. It blocks the UI thread until the server answers. If the connection or
// the call fails, the window is still returned, with only those two boxes filled.
std::unique_ptr<Tkullanicikayit> Tkullanicikayit::Ac(QWidget *owner, const TSonucBilgisi &bilgi,
                                                     const Connection &baglanti)
{
    std::unique_ptr<Tkullanicikayit> w(new Tkullanicikayit(owner, bilgi, baglanti));
    w->m_kullaniciadi->setText(w->Bilgim->ADI());
    w->m_firmaadi->setText(w->Bilgim->CariAdi());
    w->CariBilgileriDoldur();
    w->setWindowTitle(kSifreBaslik);
    w->m_durum = TIstek::teski;
    return w;
}

void Tkullanicikayit::CariBilgileriDoldur()
{
    BeklemeImleci imlec;
    // The connection is closed first, so each call starts from a fresh BaglantiAc even if an
    // earlier one left it open.
    con->close();
    if (!baglan(imlec))
        return;
    try {
        TServerMethods1Client client(*con);
        // When no card comes back, the boxes keep their current text and no message is shown.
        if (const TMobilCariBilgisi *kart = client.MobilCariBilgisiGetir(0, _idsi)) {
            m_adres1->setText(kart->ADRES1());
            m_adres2->setText(kart->ADRES2());
            m_ilce->setText(kart->ILCE());
            m_sehir->setText(kart->SEHIR());
            m_telefon->setText(kart->TEL1());
            m_fax->setText(kart->FAX1());
            m_vd->setText(kart->VERGIDAIRESI());
            m_vn->setText(kart->VERGINO());
        }
    } catch (const std::exception &e) {
        // Boxes set before the exception keep their text. The connection is closed and the cursor
        // lifted before HataRaporu shows the error.
        con->close();
        imlec.birak();
        HataRaporu(e);
        return;
    }
    con->close();
}

bool Tkullanicikayit::IstekKontrol()
{
    // These nine boxes are checked in this order, and only the first empty one is reported.
    // Adres2, Fax, the tax office and number, and Kargo Ambar may stay empty. For example, with
    // Adres and Mail both empty, only the Adres warning appears, and its text is selected with the
    // focus on it.
    const struct
    {
        QLineEdit *kutu;
        const char16_t *mesaj;
    } zorunlu[] = {
        {m_firmaadi, u"Firma Adı boş olamaz !"},
        {m_adres1, u"Adres boş olamaz !"},
        {m_ilce, u"İlçe Adı boş olamaz !"},
        {m_sehir, u"Şehir Adı boş olamaz !"},
        {m_telefon, u"Telefon  boş olamaz !"},
        {m_yetkili, u"Yetkili  boş olamaz !"},
        {m_kullaniciadi, u"Kullanıcı  boş olamaz !"},
        {m_sifre, u"Şifre  boş olamaz !"},
        {m_mail, u"Mail  boş olamaz !"},
    };
    for (const auto &z : zorunlu) {
        // A box counts as empty when kirp of its text is empty, so what kirp removes does not
        // count as input.
        if (kirp(z.kutu->text()).isEmpty()) {
            z.kutu->selectAll();
            z.kutu->setFocus();
            MesajGoster(QString::fromUtf16(z.mesaj), MessageKind::Warning, MessageButton::Ok,
                        MessageButton::Ok);
            return false;
        }
    }
    return true;
}

void Tkullanicikayit::Button2Click()
{
    if (!IstekKontrol())
        return;
    // m_durum comes from the factory. Anything but tyeni sends the password-change subject.
    if (m_durum == TIstek::tyeni)
        YeniKullaniciIstekGonder();
    else
        SifreIstekGonder();
}

void Tkullanicikayit::Button1Click()
{
    // Closes the window with Rejected. Sending never closes it.
    reject();
}

void Tkullanicikayit::YeniKullaniciIstekGonder()
{
    istekGonder(kYeniKonu);
}

void Tkullanicikayit::SifreIstekGonder()
{
    istekGonder(kSifreKonu);
}

// Both request kinds send every box, including the password as typed. Only the subject differs
// between them.
void Tkullanicikayit::istekGonder(const QString &baslik)
{
    BeklemeImleci imlec;
    con->close();
    if (!baglan(imlec))
        return;
    try {
        TServerMethods1Client client(*con);
        // The identifier is read here again, not taken from _idsi.
        client.MailGonserCari(BilgisayarIDAl(), baslik, m_firmaadi->text(), m_adres1->text(),
                              m_adres2->text(), m_ilce->text(), m_sehir->text(), m_telefon->text(),
                              m_fax->text(), m_vd->text(), m_vn->text(), m_yetkili->text(),
                              m_kullaniciadi->text(), m_sifre->text(), m_mail->text(),
                              m_kargoambar->text());
    } catch (const std::exception &e) {
        // A failed call shows only the error report. The success message appears only when
        // MailGonserCari returns without throwing.
        con->close();
        imlec.birak();
        HataRaporu(e);
        return;
    }
    con->close();
    // The cursor is lifted before the confirmation box. The window stays open, so the user can
    // send again or close it with Kapat.
    imlec.birak();
    MesajGoster(kGonderildi, MessageKind::Information, MessageButton::Ok, MessageButton::Ok);
}

} // namespace kervo
