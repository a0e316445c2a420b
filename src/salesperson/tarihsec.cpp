#include "salesperson/tarihsec.h"

#include "platform/system/systemservices.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace kervo {

namespace {

// A date typed digit by digit as in any date box: two digits of the day, two of the month, four
// of the year, each part in turn (01 06 2022 is 01.06.2022); "." or "/" ends a one-digit day or
// month (1.6.2022), and a first digit that cannot begin a two-digit day or month (4, or 2 for a
// month) is the whole part. The box shows the date as soon as the parts typed make a valid date
// with the rest of the one shown. Any other key (arrows, Backspace, the calendar) works as the
// box's own, and the typing starts again from the part the cursor is in.
class RakamlaTarih : public QObject
{
public:
    explicit RakamlaTarih(QDateEdit *kutu)
        : QObject(kutu)
        , m_kutu(kutu)
    {
        kutu->installEventFilter(this);
        if (QLineEdit *e = kutu->findChild<QLineEdit *>())
            e->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
            bastan();
            return false;
        case QEvent::KeyPress:
            break;
        default:
            return false;
        }
        auto *tus = static_cast<QKeyEvent *>(event);
        const QString metin = tus->text();
        if (tus->modifiers() & (Qt::ControlModifier | Qt::AltModifier) || metin.size() != 1) {
            bastan();
            return false;
        }
        const QChar c = metin.front();
        if (c.isDigit()) {
            rakam(c);
            return true;
        }
        if (c == u'.' || c == u'/' || c == u'-') {
            ayirac();
            return true;
        }
        bastan();
        return false;
    }

private:
    static constexpr std::array<QDateTimeEdit::Section, 3> kBolumler = {
        QDateTimeEdit::DaySection, QDateTimeEdit::MonthSection, QDateTimeEdit::YearSection};

    void bastan()
    {
        m_bolum = -1;
        m_parca = {};
    }

    void rakam(QChar c)
    {
        if (m_bolum < 0) {
            m_bolum = 0;
            for (int i = 0; i < 3; ++i)
                if (m_kutu->currentSection() == kBolumler[size_t(i)])
                    m_bolum = i;
        }
        QString &parca = m_parca[size_t(m_bolum)];
        const int uzunluk = m_bolum == 2 ? 4 : 2;
        if (parca.size() >= uzunluk)
            return;
        parca += c;
        const bool tek = m_bolum < 2 && parca.size() == 1 && c > (m_bolum == 0 ? u'3' : u'1');
        if (tek)
            parca.prepend(u'0');
        goster(parca.size() == uzunluk);
    }

    void ayirac()
    {
        if (m_bolum < 0 || m_bolum == 2 || m_parca[size_t(m_bolum)].size() != 1)
            return;
        m_parca[size_t(m_bolum)].prepend(u'0');
        goster(true);
    }

    // Shows the date of the parts typed, then the part to type next selected.
    void goster(bool bolumBitti)
    {
        const QDate simdiki = m_kutu->date();
        const int gun = m_parca[0].isEmpty() ? simdiki.day() : m_parca[0].toInt();
        const int ay = m_parca[1].isEmpty() ? simdiki.month() : m_parca[1].toInt();
        const int yil = m_parca[2].size() == 4 ? m_parca[2].toInt() : simdiki.year();
        const QDate yeni(yil, ay, gun);
        if (yeni.isValid() && yeni >= m_kutu->minimumDate() && yeni <= m_kutu->maximumDate())
            m_kutu->setDate(yeni);
        if (bolumBitti && m_bolum < 2)
            ++m_bolum;
        m_kutu->setSelectedSection(kBolumler[size_t(m_bolum)]);
    }

    QDateEdit *m_kutu;
    int m_bolum = -1; // the part being typed: 0 day, 1 month, 2 year; -1 not typing
    std::array<QString, 3> m_parca;
};

} // namespace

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
        new RakamlaTarih(d);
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
