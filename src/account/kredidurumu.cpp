/*
 * Builds a fixed-size dialog with the credit figures of the customer currently in the session, and
 * fills it on demand. The constructor only lays out the caption labels, the value labels and two
 * buttons, so nothing is fetched until yenile runs. yenile reads the customer number and name from
 * the session's result info and asks the server through KorumaliCagri for a one-row table. It then
 * writes each figure as an amount in TL. Yenile repeats that request; Kapat accepts the dialog.
 */
#include "account/kredidurumu.h"

#include "common/oturum.h"
#include "common/parabicimle.h"
#include "platform/table/localtable.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "wire/sonucbilgisi.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace kervo {

TKrediDurumu::TKrediDurumu(Oturum &oturum, QWidget *parent)
    : QDialog(parent)
    , m_oturum(oturum)
{
    setObjectName(QStringLiteral("KrediDurumu"));
    setWindowTitle(QStringLiteral("Kredi Durumu"));
    auto *dikey = new QVBoxLayout(this);
    m_cari = new QLabel(this);
    m_cari->setObjectName(QStringLiteral("cari"));
    QFont kalin = m_cari->font();
    kalin.setBold(true);
    m_cari->setFont(kalin);
    dikey->addWidget(m_cari);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    // Each value label is right-aligned, selectable with the mouse and at least 160 pixels wide.
    // It goes into the form as a row beside its caption and is returned so the constructor can
    // keep it in its member.
    const auto deger = [this, form](const QString &baslik, const char *ad) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(ad));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setMinimumWidth(160);
        form->addRow(baslik, l);
        return l;
    };
    m_limit = deger(QStringLiteral("Kredi Limiti:"), "limit");
    m_bakiye = deger(QStringLiteral("Bakiye:"), "bakiye");
    m_acik = deger(QStringLiteral("Açık Siparişler:"), "aciksiparis");
    m_kalan = deger(QStringLiteral("Sipariş Verilebilecek:"), "kalanlimit");
    m_gecen = deger(QStringLiteral("Vadesi Geçen:"), "vadesigecen");
    m_enEski = deger(QStringLiteral("En Eski Vadesi Geçen Fatura:"), "eneskifatura");
    // The oldest invoice is a sentence, not an amount, so unlike the other values it is
    // left-aligned.
    m_enEski->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dikey->addLayout(form);

    auto *tuslar = new QHBoxLayout;
    tuslar->addStretch(1);
    m_yenile = new QPushButton(QStringLiteral("&Yenile"), this);
    m_yenile->setObjectName(QStringLiteral("yenile"));
    m_kapat = new QPushButton(QStringLiteral("Kapat"), this);
    m_kapat->setObjectName(QStringLiteral("kapat"));
    m_kapat->setDefault(true);
    tuslar->addWidget(m_yenile);
    tuslar->addWidget(m_kapat);
    dikey->addLayout(tuslar);
    // A small window of figures: as large as its contents, the amounts beside their captions.
    dikey->setSizeConstraint(QLayout::SetFixedSize);
    // Called from the button, yenile's false result is dropped; the labels then keep what the last
    // successful refresh wrote.
    connect(m_yenile, &QPushButton::clicked, this, &TKrediDurumu::yenile);
    connect(m_kapat, &QPushButton::clicked, this, &QDialog::accept);
}

bool TKrediDurumu::yenile()
{
    const TSonucBilgisi &b = m_oturum.sbilgi();
    // The customer name is written before the request, so it changes even when the figures cannot
    // be fetched.
    m_cari->setText(b.CariAdi());
    LocalTable t;
    const qint32 carino = b.CARINO();
    // The result is false when the guarded call fails or when the server table does not have
    // exactly one row; no label below is touched in either case.
    if (!KorumaliCagri(m_oturum.bagc(), 0,
                       [&](TServerMethods1Client &client) {
                           const LocalTable *sonuc =
                               client.KrediDurumuVer(carino); // the client's own
                           t.copyFrom(*sonuc);
                       }) ||
        t.rowCount() != 1)
        return false;
    const QLocale yerel;
    // Reads a numeric field of row 0, formats it with kParaBicimi in the default locale and
    // appends " TL".
    const auto para = [&](const char *ad) {
        return formatNumber(t.asDouble(0, t.fieldIndex(QLatin1String(ad))), kParaBicimi, yerel) +
               QStringLiteral(" TL");
    };
    // A limit of 0 or less counts as no limit. Limit then shows "Limit yok", the remaining amount
    // shows "-", and the red marking below cannot apply.
    const bool limitli = t.asDouble(0, t.fieldIndex(QStringLiteral("KREDILIMITI"))) > 0;
    m_limit->setText(limitli ? para("KREDILIMITI") : QStringLiteral("Limit yok"));
    m_bakiye->setText(para("BAKIYE"));
    m_acik->setText(para("ACIKSIPARIS"));
    m_kalan->setText(limitli ? para("KALANLIMIT") : QStringLiteral("-"));
    // With a limit of 10000 and KALANLIMIT -250 the remaining amount turns red and bold. The empty
    // style sheet in the other case clears the red left by an earlier refresh.
    const bool asildi = limitli && t.asDouble(0, t.fieldIndex(QStringLiteral("KALANLIMIT"))) < 0;
    m_kalan->setStyleSheet(asildi ? QStringLiteral("color: #B01E1E; font-weight: bold;")
                                  : QString());
    m_gecen->setText(para("VADESIGECEN"));
    const QString evrak = t.asString(0, t.fieldIndex(QStringLiteral("ENESKIEVRAK")));
    const QDate vade =
        QDate::fromString(t.asString(0, t.fieldIndex(QStringLiteral("ENESKIVADE"))), Qt::ISODate);
    // "Yok" appears only when the document number is empty and the due date cannot be read as an
    // ISO date. The first arg fills %1 and %2 and the second fills %3 with the days overdue.
    m_enEski->setText(evrak.isEmpty() && !vade.isValid()
                          ? QStringLiteral("Yok")
                          : QStringLiteral("%1, vadesi %2 (%3 gün geçti)")
                                .arg(evrak, yerel.toString(vade, QStringLiteral("dd.MM.yyyy")))
                                .arg(t.asInt(0, t.fieldIndex(QStringLiteral("GECIKMEGUN")))));
    return true;
}

} // namespace kervo
