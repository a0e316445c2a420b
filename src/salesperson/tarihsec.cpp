#include "salesperson/tarihsec.h"

#include "platform/system/systemservices.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace kervo {

Ttarihsec::Ttarihsec(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("tarihsec"));
    setWindowTitle(QStringLiteral("Tarih Seç"));
    const QDate bugun = SystemServices::instance().today();
    auto *izgara = new QGridLayout(this);
    auto secici = [this, bugun](const char *ad) {
        auto *d = new QDateEdit(bugun, this);
        d->setObjectName(QLatin1String(ad));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setMinimumWidth(140);
        return d;
    };
    m_tarih1 = secici("DateTimePicker1");
    m_tarih2 = secici("DateTimePicker2");
    m_label1 = new QLabel(QStringLiteral("Tarih 1:"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setBuddy(m_tarih1);
    m_label2 = new QLabel(QStringLiteral("Tarih 1:"), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setBuddy(m_tarih2);
    m_sec = new QPushButton(QStringLiteral("Seç"), this);
    m_sec->setObjectName(QStringLiteral("Button1"));
    m_sec->setDefault(true);
    izgara->addWidget(m_label1, 0, 0);
    izgara->addWidget(m_tarih1, 0, 1);
    izgara->addWidget(m_label2, 1, 0);
    izgara->addWidget(m_tarih2, 1, 1);
    izgara->addWidget(m_sec, 2, 1, Qt::AlignRight);
    setTabOrder(m_tarih1, m_tarih2);
    setTabOrder(m_tarih2, m_sec);
    connect(m_sec, &QPushButton::clicked, this, &QDialog::accept);
}

Ttarihsec::~Ttarihsec() = default;

void Ttarihsec::tekTarih()
{
    m_label2->hide();
    m_tarih2->hide();
}

QDate Ttarihsec::tarih1() const
{
    return m_tarih1->date();
}

QDate Ttarihsec::tarih2() const
{
    return m_tarih2->date();
}

void Ttarihsec::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    adjustSize();
    if (const QWidget *sahip = parentWidget()) {
        const QRect alan = sahip->frameGeometry();
        move(alan.center() - rect().center());
    }
    m_tarih1->setFocus(Qt::OtherFocusReason);
}

} // namespace kervo
