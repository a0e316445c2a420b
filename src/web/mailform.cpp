/*
 * Builds the mail window and sends its subject and text to the server together with the sender's
 * customer card. Button2Click checks both boxes and disables the send button. It then hands a copy
 * of the connection, the computer ID, the subject and the joined text to a pool thread, where
 * MailGonder opens the connection, fetches the card and calls the server. The completion step runs
 * on the UI thread: it shows the outcome, re-enables the button and emits gonderimBitti. The
 * disabled send button is the only sign that a send is running: gonderiliyor reads it,
 * Button1Click and reject refuse to close while it is set, and closeEvent closes regardless.
 */
#include "web/mailform.h"

#include "common/baglantiac.h"
#include "common/kimlik.h"
#include "common/mesajgoster.h"
#include "common/metin.h"
#include "platform/rpc/connection.h"
#include "platform/tasks/backgroundtask.h"
#include "server/servermethods1client.h"
#include "wire/mobilcaribilgisi.h"
#include "wire/sonucbilgisi.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kervo {

namespace {

const QString kBaslik = QStringLiteral("Mail Gönder");
const QString kGonderildi = QStringLiteral("Mail Gönderildi !");
const QString kHata = QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !");

// True when the line holds a space, a control character (code 0x20 or below), a double quote or a
// comma; an empty line gives false and is written bare.
bool tirnakGerekir(const QString &satir)
{
    for (QChar c : satir) {
        if (c.unicode() <= 0x20 || c == QLatin1Char('"') || c == QLatin1Char(','))
            return true;
    }
    return false;
}

// The result of one send starts as failed, so any path that does not reach the server call (no
// card, an exception, no connection) reports failure.
struct GonderimSonucu
{
    bool basarisiz = true;
    bool baglantiYok = false;
};

// The body of a send, on a pool thread. It sees only what it was given: the window may be gone
// by the time it ends, the connection copy stays alive through its shared owner.
GonderimSonucu MailGonder(Connection &con, const QString &idsi, const QString &baslik,
                          const QString &konu)
{
    GonderimSonucu sonuc;
    // The connection message is shown by the completion step, on the UI thread.
    if (!BaglantiAc(con, 0)) {
        // basarisiz stays true here as well, so the completion step shows the connection message
        // and then the send error too.
        sonuc.baglantiYok = true;
        return sonuc;
    }
    try {
        TServerMethods1Client client(con);
        // A null card means no customer card for this computer ID; the send is skipped and the
        // result stays failed.
        if (const TMobilCariBilgisi *kart = client.MobilCariBilgisiGetir(0, idsi)) {
            // The card's password field is left out: it has no place in a mail.
            client.MailGonserCariNormal(
                idsi, baslik, kart->CARIADI(), kart->ADRES1(), kart->ADRES2(), kart->ILCE(),
                kart->SEHIR(), kart->TEL1(), kart->FAX1(), kart->VERGIDAIRESI(), kart->VERGINO(),
                kart->YETKILI(), kart->KULLANICIADI(), QString(), kart->MAIL(), QString(), konu);
            sonuc.basarisiz = false;
        }
    } catch (...) {
        sonuc.basarisiz = true;
    }
    // Reached after a send, after a missing card and after an exception alike; only the early
    // return when opening failed skips it.
    con.close();
    return sonuc;
}

} // namespace

QString satirlariBirlestir(const QStringList &satirlar)
{
    // Only exactly one empty line becomes two quotes; an empty list gives an empty string and
    // ["a", "", "b"] gives a,,b.
    if (satirlar.size() == 1 && satirlar.first().isEmpty())
        return QStringLiteral("\"\"");
    QString out;
    for (qsizetype i = 0; i < satirlar.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        const QString &s = satirlar[i];
        // A quoted line has each inner quote doubled: the line say "hi", x becomes "say ""hi"",
        // x".
        if (tirnakGerekir(s)) {
            QString ic = s;
            ic.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out += QLatin1Char('"') + ic + QLatin1Char('"');
        } else {
            out += s;
        }
    }
    return out;
}

QStringList kutuSatirlari(const QString &metin)
{
    // Empty text gives no lines at all, which satirlariBirlestir turns into an empty string rather
    // than two quotes.
    if (metin.isEmpty())
        return {};
    QStringList satirlar = metin.split(QLatin1Char('\n'));
    // A final line end leaves one empty piece that is dropped: "a\nb\n" gives [a, b], while "\n"
    // alone gives one empty line.
    if (satirlar.last().isEmpty())
        satirlar.removeLast();
    return satirlar;
}

Tmailform::Tmailform(QWidget *owner, const TSonucBilgisi &bilgi, const Connection &baglanti)
    : QDialog(owner)
    , m_con(baglanti.cloneConnection())
    , m_bilgim(std::make_unique<TSonucBilgisi>())
{
    // The window keeps its own copy of the result record and its own connection clone, so it does
    // not depend on the caller's objects after construction.
    m_bilgim->Kopyala(bilgi);
    setObjectName(QStringLiteral("mailform"));
    setWindowTitle(kBaslik);
    // The client area keeps its size whatever the screen's text size; a dialog with an owner is
    // centred on it.
    setFixedSize(671, 451);
    setStyleSheet(QStringLiteral(
        "QDialog#mailform { background: #F3F6FA; }"
        "QLabel { color: #24364D; font-weight: bold; }"
        "QLineEdit, QPlainTextEdit { border: 1px solid #A9B9CD; border-radius: 4px;"
        "  background: white; }"
        "QLineEdit { padding: 2px 6px; min-height: 24px; }"
        "QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid #2B6CB0; }"
        "QPushButton { min-width: 110px; min-height: 30px; border-radius: 5px;"
        "  font-weight: bold; }"
        "QPushButton#Button2 { background: #1F5796; color: white; border: 1px solid #174578; }"
        "QPushButton#Button2:hover { background: #2B6CB0; }"
        "QPushButton#Button2:disabled { background: #9FB3CC; border: 1px solid #8DA2BC; }"
        "QPushButton#Button1 { background: #FFFFFF; color: #24364D;"
        "  border: 1px solid #A9B7C9; }"
        "QPushButton#Button1:hover { background: #E6ECF3; }"));

    m_baslik = new QLineEdit(this);
    m_baslik->setObjectName(QStringLiteral("baslik"));
    m_baslik->setFixedWidth(560);
    m_konu = new QPlainTextEdit(this);
    m_konu->setObjectName(QStringLiteral("konu"));
    m_konu->setFixedSize(560, 324);
    // Lines end only where the user breaks them.
    m_konu->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_konu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_konu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus out of the text box instead of typing a tab, so the tab order set below
    // holds.
    m_konu->setTabChangesFocus(true);

    auto etiket = [this](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, this);
        label->setBuddy(buddy);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        return label;
    };
    auto *izgara = new QGridLayout;
    izgara->setHorizontalSpacing(10);
    izgara->setVerticalSpacing(10);
    QLabel *konuEtiketi = etiket(QStringLiteral("Konu:"), m_baslik);
    // The subject label sits beside a single-line box, so it is centred vertically instead of
    // top-aligned.
    konuEtiketi->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    izgara->addWidget(konuEtiketi, 0, 0);
    izgara->addWidget(m_baslik, 0, 1);
    QLabel *mailEtiketi = etiket(QStringLiteral("Mail:"), m_konu);
    // The text label keeps the top alignment; the 4-pixel top margin lines it up with the first
    // line of the text box.
    mailEtiketi->setContentsMargins(0, 4, 0, 0);
    izgara->addWidget(mailEtiketi, 1, 0);
    izgara->addWidget(m_konu, 1, 1);
    // Column 0 takes any spare width, which pushes the right-aligned labels against the
    // fixed-width boxes.
    izgara->setColumnStretch(0, 1);

    m_gonder = new QPushButton(QStringLiteral("Gönder"), this);
    m_gonder->setObjectName(QStringLiteral("Button2"));
    m_kapat = new QPushButton(QStringLiteral("Kapat"), this);
    m_kapat->setObjectName(QStringLiteral("Button1"));
    // Enter in the subject box does not send: only the buttons act.
    m_gonder->setAutoDefault(false);
    m_kapat->setAutoDefault(false);
    auto *dugmeler = new QHBoxLayout;
    dugmeler->addWidget(m_gonder);
    dugmeler->addStretch(1);
    dugmeler->addWidget(m_kapat);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(18, 18, 18, 16);
    duzen->setSpacing(14);
    duzen->addLayout(izgara);
    duzen->addStretch(1);
    duzen->addLayout(dugmeler);

    setTabOrder(m_baslik, m_konu);
    setTabOrder(m_konu, m_gonder);
    setTabOrder(m_gonder, m_kapat);

    connect(m_gonder, &QPushButton::clicked, this, &Tmailform::Button2Click);
    connect(m_kapat, &QPushButton::clicked, this, &Tmailform::Button1Click);
    m_baslik->setFocus();
}

Tmailform::~Tmailform() = default;

std::unique_ptr<Tmailform> Tmailform::Ac(QWidget *owner, const TSonucBilgisi &bilgi,
                                         const Connection &baglanti)
{
    return std::unique_ptr<Tmailform>(new Tmailform(owner, bilgi, baglanti));
}

// The send button is disabled from the start of a send until its completion step, so its state
// tells whether a send runs.
bool Tmailform::gonderiliyor() const
{
    return !m_gonder->isEnabled();
}

bool Tmailform::MailKontrol()
{
    // The trimmed text is tested, so a subject of only blanks counts as empty; the untrimmed text
    // is what gets sent.
    if (kirp(m_baslik->text()).isEmpty()) {
        m_baslik->selectAll();
        m_baslik->setFocus();
        MesajGoster(QStringLiteral("Lütfen Başlık Giriniz !"), MessageKind::Warning,
                    MessageButton::Ok, MessageButton::Ok);
        return false;
    }
    if (kirp(m_konu->toPlainText()).isEmpty()) {
        m_konu->selectAll();
        m_konu->setFocus();
        MesajGoster(QStringLiteral("Lütfen Konu Giriniz !"), MessageKind::Warning,
                    MessageButton::Ok, MessageButton::Ok);
        return false;
    }
    return true;
}

void Tmailform::Button2Click()
{
    // A second click while a send runs is ignored, and nothing starts while a box is empty.
    if (gonderiliyor() || !MailKontrol())
        return;
    m_gonder->setEnabled(false);
    // Everything the send needs is taken now, on the UI thread.
    auto sonuc = std::make_shared<GonderimSonucu>();
    // The text is split into lines and joined before the thread starts, so "a b\nc" is sent as "a
    // b",c.
    runInBackground(
        this,
        [sonuc, con = m_con, idsi = BilgisayarIDAl(), baslik = m_baslik->text(),
         konu = satirlariBirlestir(kutuSatirlari(m_konu->toPlainText()))] {
            *sonuc = MailGonder(*con, idsi, baslik, konu);
        },
        [this, sonuc] {
            if (sonuc->baglantiYok)
                MesajGoster(baglantiKurulamiyorMesaji(), MessageKind::Error, MessageButton::Ok,
                            MessageButton::Ok);
            if (sonuc->basarisiz)
                MesajGoster(kHata, MessageKind::Error, MessageButton::Ok, MessageButton::Ok);
            else
                MesajGoster(kGonderildi, MessageKind::Information, MessageButton::Ok,
                            MessageButton::Ok);
            // Re-enabling the button ends the running state, so Kapat and Escape work again; the
            // signal carries true on failure.
            m_gonder->setEnabled(true);
            emit gonderimBitti(sonuc->basarisiz);
        });
}

void Tmailform::Button1Click()
{
    // While a send runs, the click does nothing and the window stays open.
    if (!gonderiliyor())
        done(QDialog::Rejected);
}

void Tmailform::reject()
{
    // Escape goes through the same check, so it is refused during a send as well.
    Button1Click();
}

void Tmailform::closeEvent(QCloseEvent *event)
{
    // Unlike Kapat, this closes without checking gonderiliyor.
    done(QDialog::Rejected);
    event->accept();
}

} // namespace kervo
