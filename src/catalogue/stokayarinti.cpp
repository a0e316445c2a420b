/*
 * Builds the modal "Sepete Ekle" dialog: bold item labels, a framed picture, and a grid holding
 * the quantity box, price and total boxes and two buttons. The caller writes prepared values with
 * degerleriYaz and then shows the dialog; showEvent centres it over the parent's window, writes
 * the first total with TutarYaz and selects the quantity. After that, a quantity change runs
 * TutarYaz and then Hesapla, and a key release in any other box runs Hesapla; both read the
 * kdvlifiyat and kdvoran the caller set. eventFilter routes Enter, and accept refuses a quantity
 * that adetDegeri cannot read.
 */
#include "catalogue/stokayarinti.h"

#include "catalogue/fiyathesap.h"
#include "catalogue/orantiliresim.h"
#include "platform/system/systemservices.h"
#include "platform/widgets/moneyedit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace kervo {

namespace {

// A bold, plain-text label whose text the user can select with the mouse, so item texts such as
// the barcode can be copied.
QLabel *yaziEtiketi(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel *baslikEtiketi(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

MoneyEdit *paraKutusu(const char *name, QWidget *parent)
{
    auto *m = new MoneyEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setRange(0, 999999999.99);
    // The recompute on key release reads what is typed, before the box is left.
    m->setKeyboardTracking(true);
    m->setMinimumWidth(130);
    m->setMinimumHeight(30);
    return m;
}

// True only for a key press of Return or keypad Enter; releases and all other events give false,
// so each Enter is handled once.
bool enterTusu(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

Tstokayarinti::Tstokayarinti(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("stokayarinti"));
    setWindowTitle(QStringLiteral("Sepete Ekle"));
    setModal(true);
    resize(760, 640);
    // The selector matches the readOnly property, which is why setFiyatDegistirilebilir repolishes
    // the boxes after changing it.
    setStyleSheet(QStringLiteral(
        "kervo--MoneyEdit[readOnly=\"true\"] { background: #EEF3F9; color: #1B2B40; }"));

    auto *dikey = new QVBoxLayout(this);
    dikey->setContentsMargins(14, 12, 14, 12);
    dikey->setSpacing(10);

    auto *bilgiler = new QGridLayout;
    bilgiler->setHorizontalSpacing(8);
    bilgiler->setVerticalSpacing(4);
    m_barkod = yaziEtiketi("barkod", this);
    m_adi = yaziEtiketi("adi", this);
    m_finishkod = yaziEtiketi("finishkod", this);
    m_marka = yaziEtiketi("marka", this);
    m_model = yaziEtiketi("model", this);
    const QString basliklar[5] = {QStringLiteral("Barkod:"), QStringLiteral("Açıklama:"),
                                  QStringLiteral("Finish Kod:"), QStringLiteral("Marka:"),
                                  QStringLiteral("Model:")};
    QLabel *yazilar[5] = {m_barkod, m_adi, m_finishkod, m_marka, m_model};
    // Each of the five rows puts a right-aligned caption in column 0 and its value label in column
    // 1; column 1 takes the spare width.
    for (int i = 0; i < 5; ++i) {
        bilgiler->addWidget(baslikEtiketi(basliklar[i], this), i, 0);
        bilgiler->addWidget(yazilar[i], i, 1);
    }
    bilgiler->setColumnStretch(1, 1);
    dikey->addLayout(bilgiler);

    auto *resimCercevesi = new QFrame(this);
    resimCercevesi->setObjectName(QStringLiteral("resimcercevesi"));
    resimCercevesi->setFrameShape(QFrame::StyledPanel);
    auto *resimYerlesimi = new QVBoxLayout(resimCercevesi);
    resimYerlesimi->setContentsMargins(4, 4, 4, 4);
    m_image = new OrantiliResim(resimCercevesi);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setMinimumSize(320, 240);
    resimYerlesimi->addWidget(m_image);
    // Stretch 1 gives the picture frame all of the dialog's spare height.
    dikey->addWidget(resimCercevesi, 1);

    auto *giris = new QFrame(this);
    giris->setObjectName(QStringLiteral("girisalani"));
    giris->setFrameShape(QFrame::StyledPanel);
    auto *yatay = new QHBoxLayout(giris);
    yatay->setContentsMargins(10, 8, 10, 8);
    yatay->setSpacing(16);
    auto *kutular = new QGridLayout;
    kutular->setHorizontalSpacing(8);
    kutular->setVerticalSpacing(6);

    m_adet = new SpinEdit(giris);
    m_adet->setObjectName(QStringLiteral("adet"));
    // adetDegeri reads these bounds back through minimum() and maximum(), so changing them here
    // changes what accept allows.
    m_adet->setRange(1, 10000);
    m_adet->setValue(1);
    m_adet->setMinimumWidth(110);
    m_adet->setMinimumHeight(30);
    m_birimfiyat = paraKutusu("birimfiyat", giris);
    m_indoran = paraKutusu("indoran", giris);
    // The rate box is narrowed from paraKutusu's default range to 0–100, as a per cent value.
    m_indoran->setRange(0, 100);
    m_indtutar = paraKutusu("indtutar", giris);
    m_kdvdahiltutar = paraKutusu("kdvdahiltutar", giris);
    m_geneltutar = paraKutusu("geneltutar", giris);
    m_indirimoran = baslikEtiketi(QStringLiteral("İndirim:"), giris);
    m_indirimoran->setObjectName(QStringLiteral("indirimoran"));

    // Puts the caption at (satir, sutun) and its box in the next column, and makes the box the
    // caption's buddy.
    auto cift = [&](QLabel *baslik, QWidget *kutu, int satir, int sutun) {
        baslik->setBuddy(kutu);
        kutular->addWidget(baslik, satir, sutun);
        kutular->addWidget(kutu, satir, sutun + 1);
    };
    cift(baslikEtiketi(QStringLiteral("Adet:"), giris), m_adet, 0, 0);
    cift(baslikEtiketi(QStringLiteral("Fiyat:"), giris), m_birimfiyat, 0, 2);
    // m_indirimoran is the rate box's caption; degerleriYaz replaces its text and Hesapla may
    // rewrite it.
    cift(m_indirimoran, m_indoran, 1, 0);
    // The discounted amount sits on the rate's row in column 3 and has no caption of its own.
    kutular->addWidget(m_indtutar, 1, 3);
    cift(baslikEtiketi(QStringLiteral("KDV Dahil:"), giris), m_kdvdahiltutar, 2, 0);
    cift(baslikEtiketi(QStringLiteral("Tutar:"), giris), m_geneltutar, 2, 2);
    kutular->setColumnStretch(1, 1);
    kutular->setColumnStretch(3, 1);
    yatay->addLayout(kutular, 1);

    auto *tuslar = new QVBoxLayout;
    tuslar->setSpacing(8);
    m_tamam = new QPushButton(QStringLiteral("Sipariş ekle"), giris);
    m_tamam->setObjectName(QStringLiteral("ParcaliTus1"));
    m_vazgec = new QPushButton(QStringLiteral("Vazgeç"), giris);
    m_vazgec->setObjectName(QStringLiteral("ParcaliTus2"));
    for (QPushButton *b : {m_tamam, m_vazgec}) {
        // Enter belongs to the boxes (confirm in Adet, move between price and rate).
        b->setAutoDefault(false);
        b->setDefault(false);
        // A click leaves the focus in the box, so a quantity the box refuses is not swapped for
        // its previous value behind the user's back (the box would restore it on losing focus).
        b->setFocusPolicy(Qt::TabFocus);
        b->setMinimumSize(130, 40);
        tuslar->addWidget(b);
    }
    tuslar->addStretch(1);
    yatay->addLayout(tuslar);
    dikey->addWidget(giris);

    connect(m_tamam, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_vazgec, &QPushButton::clicked, this, &QDialog::reject);
    // TutarYaz writes geneltutar from kdvlifiyat first, then Hesapla overwrites it along with the
    // net and VAT amounts, so after a quantity change the total shown is the one Hesapla computed.
    connect(m_adet, &QSpinBox::valueChanged, this, [this] {
        TutarYaz();
        Hesapla();
    });
    // Keys reach a spin box or, when it forwards them, its line edit: both are watched, and a
    // key handled on one is swallowed there.
    for (QAbstractSpinBox *box : std::initializer_list<QAbstractSpinBox *>{
             m_adet, m_birimfiyat, m_indoran, m_indtutar, m_kdvdahiltutar, m_geneltutar}) {
        box->installEventFilter(this);
        if (QLineEdit *edit = box->findChild<QLineEdit *>())
            edit->installEventFilter(this);
    }

    // Tab moves from quantity to price, then rate, then the two buttons.
    setTabOrder(m_adet, m_birimfiyat);
    setTabOrder(m_birimfiyat, m_indoran);
    setTabOrder(m_indoran, m_tamam);
    setTabOrder(m_tamam, m_vazgec);
    m_adet->setFocus(Qt::OtherFocusReason);
}

// The other boxes have no valueChanged connection, so setting them here starts no recompute.
void Tstokayarinti::degerleriYaz(const DiyalogDegerleri &d)
{
    {
        // Only the user's changes of the quantity recompute; the prepared values stay as given.
        const QSignalBlocker blocker(m_adet);
        m_adet->setValue(d.adet);
    }
    m_birimfiyat->setValue(d.birimfiyat);
    m_indoran->setValue(d.indoran);
    m_indtutar->setValue(d.indtutar);
    m_kdvdahiltutar->setValue(d.kdvdahiltutar);
    m_indirimoran->setText(d.indirimoran);
    kdvlifiyat = d.kdvlifiyat;
    kdvoran = d.kdvoran;
}

// Both boxes are switched together; the computed boxes stay read-only whatever is passed.
void Tstokayarinti::setFiyatDegistirilebilir(bool editable)
{
    for (MoneyEdit *m : {m_birimfiyat, m_indoran}) {
        m->setReadOnly(!editable);
        // The read-only look follows the property.
        m->style()->unpolish(m);
        m->style()->polish(m);
    }
}

void Tstokayarinti::satirDegistirmeIcin()
{
    setWindowTitle(QStringLiteral("Sepet Satırı Değiştir"));
    m_tamam->setText(QStringLiteral("Değiştir"));
}

// Reads cleanText, not value(), so text that is typed but not yet committed counts. For example,
// "25" gives 25.0, while "0" parses but is below the minimum of 1, and "abc" does not parse; both
// of these give nullopt.
std::optional<double> Tstokayarinti::adetDegeri() const
{
    bool ok = false;
    const int n = m_adet->locale().toInt(m_adet->cleanText(), &ok);
    // A text the box would not accept (0, beyond 10000) is no quantity.
    if (!ok || n < m_adet->minimum() || n > m_adet->maximum())
        return std::nullopt;
    return double(n);
}

// On a refused quantity it plays the warning sound, returns focus to Adet and selects the text so
// the next keystroke replaces it.
void Tstokayarinti::accept()
{
    if (!adetDegeri()) {
        SystemServices::instance().playSound(MessageKind::Warning);
        m_adet->setFocus(Qt::OtherFocusReason);
        m_adet->selectAll();
        return;
    }
    QDialog::accept();
}

void Tstokayarinti::TutarYaz()
{
    // The optional is passed on as it is, so tutarYaz decides what an unreadable quantity gives.
    m_geneltutar->setValue(tutarYaz(adetDegeri(), kdvlifiyat));
}

void Tstokayarinti::Hesapla()
{
    // When the typed quantity cannot be read, this falls back to the box's last accepted value(),
    // so the totals still come from a quantity within range.
    const Hesaplama h = hesapla(m_birimfiyat->value(), m_indoran->value(), kdvoran,
                                adetDegeri().value_or(m_adet->value()));
    m_indtutar->setValue(h.indtutar);
    m_kdvdahiltutar->setValue(h.kdvdahiltutar);
    m_geneltutar->setValue(h.geneltutar);
    // The rate label names the rate the line is computed with, as typed.
    const QString onEk = QStringLiteral("İndirim:  % ");
    // Only a caption beginning with this exact prefix (two spaces before the %) is rewritten; any
    // other caption from degerleriYaz stays. The rate is written in the box's locale in the
    // shortest form, so 12.50 appears as 12.5.
    if (m_indirimoran->text().startsWith(onEk))
        m_indirimoran->setText(onEk + m_indoran->locale().toString(m_indoran->value(), 'f',
                                                                   QLocale::FloatingPointShortest));
}

// degerleriYaz does not recompute, so the first total is written here from the prepared kdvlifiyat
// once the dialog is visible and centred.
void Tstokayarinti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ortala();
    TutarYaz();
    m_adet->setFocus(Qt::OtherFocusReason);
    m_adet->selectAll();
}

bool Tstokayarinti::event(QEvent *event)
{
    // Coming back to the dialog selects the quantity again, so typing replaces it.
    if (event->type() == QEvent::WindowActivate)
        m_adet->selectAll();
    return QDialog::event(event);
}

// Returning true swallows the Enter, whether it reached the spin box or its inner line edit, so
// the box's own Enter handling never runs.
bool Tstokayarinti::eventFilter(QObject *watched, QEvent *event)
{
    // The line edit inside a box stands for the box.
    if (watched->parent() && qobject_cast<QLineEdit *>(watched) &&
        qobject_cast<QAbstractSpinBox *>(watched->parent()))
        watched = watched->parent();
    if (watched == m_adet && enterTusu(event)) {
        accept();
        return true;
    }
    if (watched == m_birimfiyat && enterTusu(event)) {
        m_indoran->setFocus(Qt::OtherFocusReason);
        m_indoran->selectAll();
        return true;
    }
    if (watched == m_indoran && enterTusu(event)) {
        m_birimfiyat->setFocus(Qt::OtherFocusReason);
        m_birimfiyat->selectAll();
        return true;
    }
    // Any key release in a watched box other than Adet recomputes, Tab included; Adet is covered
    // by its valueChanged connection.
    if (event->type() == QEvent::KeyRelease && watched != m_adet)
        Hesapla();
    return QDialog::eventFilter(watched, event);
}

// The dialog is centred over the top-level window of its parent; without a parent it keeps its
// default position.
void Tstokayarinti::ortala()
{
    QWidget *ana = parentWidget() ? parentWidget()->window() : nullptr;
    if (!ana)
        return;
    const QRect alan = ana->frameGeometry();
    move(alan.center() - rect().center());
}

} // namespace kervo
