/*
 * Provides the price-change dialog: a price field and a discount-rate field, with two bold labels
 * showing the net price and the price with VAT in m_kdvOrani. A key released in either field
 * recomputes both labels through the event filter. fiyat and iskonto parse the fields' current
 * text by locale, so they follow uncommitted typing. "Değiştir" commits both fields with
 * interpretText before accepting. The dialog is a tool window centred over its owner's window when
 * shown.
 */
#include "account/fiyatdegistir.h"

#include "platform/table/localtable.h"
#include "platform/widgets/moneyedit.h"
#include "wire/kurallar.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kervo {

namespace {

// At least two integer digits: 5 shows as 05,00.
const QString kSonucBicimi = QStringLiteral("#,###,##00.00");
// The result labels start with this text, and hesapla replaces it with numbers.
const QString kTasarimMetni = QStringLiteral("Net Fiyat:");

double okunan(const MoneyEdit &m)
{
    bool ok = false;
    const double v = m.locale().toDouble(m.cleanText(), &ok);
    // Text that does not parse, such as an empty field, reads as 0.
    return ok ? v : 0.0;
}

} // namespace

Tfiyatdegistir::Tfiyatdegistir(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("fiyatdegistir"));
    setWindowTitle(QStringLiteral("Fiyat Değiştir"));
    setSizeGripEnabled(true);
    auto *dikey = new QVBoxLayout(this);
    auto *izgara = new QGridLayout;

    auto alan = [this](const char *ad, double enFazla) {
        auto *m = new MoneyEdit(this);
        m->setObjectName(QLatin1String(ad));
        // Price ranges from 0 to 999999999.99 and the rate from 0 to 100.
        m->setRange(0, enFazla);
        m->setMinimumWidth(160);
        // Key events go to whichever widget has focus, so the filter sits on both the field and
        // its inner line edit; eventFilter maps the line edit back to its field.
        m->installEventFilter(this);
        m->findChild<QLineEdit *>()->installEventFilter(this);
        return m;
    };
    m_fiyat = alan("_fiyat", 999999999.99);
    // The price as ",0.00 TL", while editing too; the rate is a plain number.
    m_fiyat->setSuffix(QStringLiteral(" TL"));
    m_iskonto = alan("_iskonto", 100);
    auto *fiyatBaslik = new QLabel(QStringLiteral("Fiyat:"), this);
    fiyatBaslik->setBuddy(m_fiyat);
    auto *iskontoBaslik = new QLabel(QStringLiteral("İndirim Oranı %:"), this);
    iskontoBaslik->setBuddy(m_iskonto);
    izgara->addWidget(fiyatBaslik, 0, 0);
    izgara->addWidget(m_fiyat, 0, 1);
    izgara->addWidget(iskontoBaslik, 1, 0);
    izgara->addWidget(m_iskonto, 1, 1);

    auto sonuc = [this](const char *ad) {
        auto *l = new QLabel(kTasarimMetni, this);
        l->setObjectName(QLatin1String(ad));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont kalin = l->font();
        kalin.setBold(true);
        l->setFont(kalin);
        return l;
    };
    m_net = sonuc("LBLNET");
    m_kdv = sonuc("LABELKDV");
    izgara->addWidget(new QLabel(QStringLiteral("Net Fiyat:"), this), 2, 0);
    izgara->addWidget(m_net, 2, 1);
    izgara->addWidget(new QLabel(QStringLiteral("KDV Dahil Fiyat:"), this), 3, 0);
    izgara->addWidget(m_kdv, 3, 1);
    dikey->addLayout(izgara);

    auto *tuslar = new QHBoxLayout;
    tuslar->addStretch(1);
    m_degistir = new QPushButton(QStringLiteral("Değiştir"), this);
    m_degistir->setObjectName(QStringLiteral("degistir"));
    m_vazgec = new QPushButton(QStringLiteral("Vazgeç"), this);
    m_vazgec->setObjectName(QStringLiteral("vazgec"));
    for (QPushButton *b : {m_degistir, m_vazgec}) {
        b->setMinimumSize(110, 36);
        tuslar->addWidget(b);
    }
    m_degistir->setDefault(true);
    dikey->addLayout(tuslar);
    // interpretText commits the typed text as each field's value before accept, so what was typed
    // but not yet confirmed is kept.
    connect(m_degistir, &QPushButton::clicked, this, [this] {
        m_fiyat->interpretText();
        m_iskonto->interpretText();
        accept();
    });
    connect(m_vazgec, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(m_fiyat, m_iskonto);
    setTabOrder(m_iskonto, m_degistir);
    setTabOrder(m_degistir, m_vazgec);
}

Tfiyatdegistir::~Tfiyatdegistir() = default;

double Tfiyatdegistir::netFiyat(double fiyat, double oran)
{
    // A rate of 0 returns the price unchanged, for example 200 at 0 % stays 200; netUnitPrice is
    // called only for a positive rate.
    return oran > 0 ? netUnitPrice(fiyat, oran) : fiyat;
}

double Tfiyatdegistir::fiyat() const
{
    return okunan(*m_fiyat);
}

double Tfiyatdegistir::iskonto() const
{
    return okunan(*m_iskonto);
}

void Tfiyatdegistir::hesapla()
{
    const double net = netFiyat(fiyat(), iskonto());
    const QLocale yerel;
    m_net->setText(formatNumber(net, kSonucBicimi, yerel));
    m_kdv->setText(formatNumber(priceWithVat(net, m_kdvOrani), kSonucBicimi, yerel));
}

bool Tfiyatdegistir::eventFilter(QObject *watched, QEvent *event)
{
    // A key released in either field (the field or its text box, whichever receives it).
    if (event->type() == QEvent::KeyRelease) {
        QObject *alan = watched;
        if (qobject_cast<QLineEdit *>(watched))
            alan = watched->parent();
        if (alan == m_fiyat || alan == m_iskonto)
            hesapla();
    }
    // The event is never consumed, so the fields still handle every key.
    return QDialog::eventFilter(watched, event);
}

void Tfiyatdegistir::showEvent(QShowEvent *event)
{
    // Centred over its owner.
    if (QWidget *sahip = parentWidget()) {
        // adjustSize runs first so that width and height are the final size before centring over
        // the owner's top-level frame. Without an owner, Qt's default placement is kept.
        adjustSize();
        const QRect s = sahip->window()->frameGeometry();
        move(s.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

} // namespace kervo
