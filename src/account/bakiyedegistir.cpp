/*
 * Builds the balance-change dialog in two group boxes. The top group holds read-only labels for
 * the stock item; the bottom group holds labels for the ordered, delivered, in-hand and old
 * quantities, plus a SpinEdit for the new balance, with Değiştir and Vazgeç buttons below. The
 * caller fills the labels through the accessors, runs the dialog and reads adet after it is
 * accepted. The event filter catches Enter in adet and accepts after the typed text has been read.
 * showEvent sizes the window to its contents and centres it over the owner's top-level window.
 */
#include "account/bakiyedegistir.h"

#include "platform/widgets/moneyedit.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace kervo {

Tbakiyedegistir::Tbakiyedegistir(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("bakiyedegistir"));
    setWindowTitle(QStringLiteral("Bakiye Değiştir"));
    auto *dikey = new QVBoxLayout(this);

    // Creates a grid on the panel and adds one row per entry: the caption in column 0 and a new
    // empty label in column 1. Each new label is stored through the given pointer into its member.
    // The grid is returned so the caller can add more rows.
    auto satirlar = [](QGroupBox *panel,
                       std::initializer_list<std::tuple<QString, const char *, QLabel **>> l) {
        auto *izgara = new QGridLayout(panel);
        int satir = 0;
        for (const auto &[baslik, ad, etiket] : l) {
            izgara->addWidget(new QLabel(baslik, panel), satir, 0);
            *etiket = new QLabel(panel);
            (*etiket)->setObjectName(QLatin1String(ad));
            (*etiket)->setTextFormat(Qt::PlainText);
            (*etiket)->setMinimumWidth(220);
            izgara->addWidget(*etiket, satir, 1);
            ++satir;
        }
        return izgara;
    };
    auto *ust = new QGroupBox(this);
    ust->setObjectName(QStringLiteral("ustpanel"));
    satirlar(ust, {{QStringLiteral("Barkod:"), "barkod", &m_barkod},
                   {QStringLiteral("Açıklama:"), "aciklama", &m_aciklama},
                   {QStringLiteral("Finish Kod:"), "finishkod", &m_finishKod},
                   {QStringLiteral("Marka:"), "marka", &m_marka},
                   {QStringLiteral("Model:"), "model", &m_model}});
    dikey->addWidget(ust);

    auto *alt = new QGroupBox(this);
    alt->setObjectName(QStringLiteral("altpanel"));
    // The four rows given here occupy rows 0 to 3, so the new-balance row goes into row 4.
    QGridLayout *altIzgara =
        satirlar(alt, {{QStringLiteral("Alınan sipariş:"), "alinansiparis", &m_alinan},
                       {QStringLiteral("Teslim Edilen:"), "teslimedilen", &m_teslimEdilen},
                       {QStringLiteral("Elimizde:"), "elimizde", &m_elimizde},
                       {QStringLiteral("Eski bakiye:"), "eskibakiye", &m_eskiBakiye}});
    auto *yeniBaslik = new QLabel(QStringLiteral("Yeni bakiye:"), alt);
    m_adet = new SpinEdit(alt);
    m_adet->setObjectName(QStringLiteral("adet"));
    // The accepted value is always between 1 and 1000. It starts at 1, not at the old balance
    // shown above it.
    m_adet->setRange(1, 1000);
    m_adet->setValue(1);
    yeniBaslik->setBuddy(m_adet);
    altIzgara->addWidget(yeniBaslik, 4, 0);
    altIzgara->addWidget(m_adet, 4, 1);
    dikey->addWidget(alt);

    auto *tuslar = new QHBoxLayout;
    tuslar->addStretch(1);
    m_degistir = new QPushButton(QStringLiteral("Değiştir"), this);
    m_degistir->setObjectName(QStringLiteral("degistir"));
    m_vazgec = new QPushButton(QStringLiteral("Vazgeç"), this);
    m_vazgec->setObjectName(QStringLiteral("vazgec"));
    for (QPushButton *b : {m_degistir, m_vazgec}) {
        // With autoDefault off, Enter in the dialog presses neither button; the event filter
        // handles Enter in adet instead.
        b->setAutoDefault(false);
        b->setMinimumSize(110, 36);
        tuslar->addWidget(b);
    }
    dikey->addLayout(tuslar);
    connect(m_degistir, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_vazgec, &QPushButton::clicked, this, &QDialog::reject);
    // The filter sees the keys in adet before the spin box handles them.
    m_adet->installEventFilter(this);
    setTabOrder(m_adet, m_degistir);
    setTabOrder(m_degistir, m_vazgec);
    // Focus starts in adet, so the user can type the new balance and press Enter straight away.
    m_adet->setFocus();
}

Tbakiyedegistir::~Tbakiyedegistir() = default;

bool Tbakiyedegistir::eventFilter(QObject *watched, QEvent *event)
{
    // Only Return and Enter in adet are taken here; every other key and object goes on to the base
    // class.
    if (watched == m_adet && event->type() == QEvent::KeyPress) {
        const int tus = static_cast<QKeyEvent *>(event)->key();
        if (tus == Qt::Key_Return || tus == Qt::Key_Enter) {
            // interpretText runs before value() is read, so the check sees what was typed and not
            // an earlier value.
            m_adet->interpretText();
            // The range starts at 1, so a read value passes this check. Either way the key is
            // consumed and never reaches the dialog's own handling.
            if (m_adet->value() > 0)
                accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tbakiyedegistir::showEvent(QShowEvent *event)
{
    // Centred over the main window.
    if (QWidget *sahip = parentWidget()) {
        // The caller sets the label texts after construction, and those texts can change the size
        // the window needs, so the window is sized before centring.
        adjustSize();
        const QRect s = sahip->window()->frameGeometry();
        // Example: an owner frame centred at (683, 384) with a 400×300 window places the top-left
        // corner at (483, 234).
        move(s.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

} // namespace kervo
