/*
 * Builds the order confirmation dialog. It is a fixed-size tool window showing the summary in a
 * bold fixed-pitch font, so the equal-width labels from ozetMetni line up. Below the summary come
 * an optional credit warning, the question, and the Evet and Hayır buttons. Callers build the text
 * with ozetMetni, pass it to setOzet and may set a warning before showing. showEvent then centres
 * the window and focuses Evet; Evet accepts and Hayır rejects.
 */
#include "basket/onaysip.h"

#include "platform/widgets/artwork.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kervo {

TONAYSIP::TONAYSIP(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ONAYSIP"));
    setWindowTitle(QStringLiteral("Sipariş Onay"));
    setFixedSize(527, 334);

    auto *dikey = new QVBoxLayout(this);
    dikey->setContentsMargins(8, 8, 8, 8);
    dikey->setSpacing(6);

    auto *cerceve = new QFrame(this);
    cerceve->setObjectName(QStringLiteral("ozetcercevesi"));
    cerceve->setFrameShape(QFrame::StyledPanel);
    cerceve->setFrameShadow(QFrame::Sunken);
    auto *cerceveYerlesim = new QVBoxLayout(cerceve);
    cerceveYerlesim->setContentsMargins(8, 6, 8, 6);
    m_ozetEtiketi = new QLabel(cerceve);
    m_ozetEtiketi->setObjectName(QStringLiteral("Label2"));
    // Plain text stops characters such as < or & in the summary from being read as markup.
    m_ozetEtiketi->setTextFormat(Qt::PlainText);
    m_ozetEtiketi->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont sabit(QStringLiteral("Courier New"));
    sabit.setStyleHint(QFont::TypeWriter);
    sabit.setFixedPitch(true);
    sabit.setBold(true);
    sabit.setPixelSize(16);
    m_ozetEtiketi->setFont(sabit);
    cerceveYerlesim->addWidget(m_ozetEtiketi, 1);
    dikey->addWidget(cerceve, 1);

    // Ours: the credit warning, shown only when the order goes over the customer's limit.
    m_krediUyarisi = new QLabel(this);
    m_krediUyarisi->setObjectName(QStringLiteral("krediuyarisi"));
    m_krediUyarisi->setTextFormat(Qt::PlainText);
    m_krediUyarisi->setWordWrap(true);
    m_krediUyarisi->setStyleSheet(QStringLiteral("color: #B01E1E; font-weight: bold;"));
    m_krediUyarisi->hide();
    dikey->addWidget(m_krediUyarisi);

    m_soru =
        new QLabel(QStringLiteral("Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"), this);
    m_soru->setObjectName(QStringLiteral("Label1"));
    m_soru->setAlignment(Qt::AlignCenter);
    m_soru->setWordWrap(true);
    QFont soruYazisi(QStringLiteral("Tahoma"));
    soruYazisi.setBold(true);
    soruYazisi.setPixelSize(20);
    m_soru->setFont(soruYazisi);
    dikey->addWidget(m_soru);

    auto *tuslar = new QHBoxLayout;
    m_evet = new QPushButton(artworkIcon(QStringLiteral("evet")), QStringLiteral("Evet"), this);
    m_evet->setObjectName(QStringLiteral("evet"));
    m_hayir = new QPushButton(artworkIcon(QStringLiteral("hayir")), QStringLiteral("Hayır"), this);
    m_hayir->setObjectName(QStringLiteral("hayir"));
    // With autoDefault a button becomes the default while it has focus, so Enter presses the
    // focused one.
    for (QPushButton *b : {m_evet, m_hayir}) {
        b->setMinimumSize(120, 36);
        b->setAutoDefault(true);
    }
    tuslar->addWidget(m_evet);
    tuslar->addStretch(1);
    tuslar->addWidget(m_hayir);
    dikey->addLayout(tuslar);
    connect(m_evet, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_hayir, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(m_evet, m_hayir);
}

void TONAYSIP::setOzet(const QString &ozet)
{
    // ozet() returns the text as given, CR LF included; only the label's copy is changed.
    m_ozet = ozet;
    // A label breaks lines at LF; the CR of each CR LF would show as a box.
    QString gosterilen = ozet;
    gosterilen.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_ozetEtiketi->setText(gosterilen);
}

QString TONAYSIP::ozetMetni(const QString &kullanici, const QString &cari, const QString &teslim,
                            const QString &kargoTuru, const QString &tutar, const QString &kargo,
                            const QString &aciklama)
{
    // Every label is 11 characters wide, colon and blank included. "Kargo" appears twice, first
    // with kargoTuru and then with kargo.
    const QStringList satirlar = {
        QStringLiteral("Kullanıcı: ") + kullanici, QStringLiteral("Cari     : ") + cari,
        QStringLiteral("Teslim   : ") + teslim,    QStringLiteral("Kargo    : ") + kargoTuru,
        QStringLiteral("Tutar    : ") + tutar,     QStringLiteral("Kargo    : ") + kargo,
        QStringLiteral("Açıklama : ") + aciklama,
    };
    return satirlar.join(QLatin1String("\r\n"));
}

void TONAYSIP::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring waits for the show so the frame size is known. It uses the parent's top-level
    // window, so a dialog opened from a child widget still sits over the whole window.
    if (QWidget *p = parentWidget()) {
        QRect cerceve = frameGeometry();
        cerceve.moveCenter(p->window()->frameGeometry().center());
        move(cerceve.topLeft());
    }
    // With Evet focused, Enter confirms the order.
    m_evet->setFocus(Qt::OtherFocusReason);
}

void TONAYSIP::setKrediUyarisi(const QString &uyari)
{
    m_krediUyarisi->setText(uyari);
    // An empty text hides the label, so passing an empty string removes an earlier warning.
    m_krediUyarisi->setVisible(!uyari.isEmpty());
}

} // namespace kervo
