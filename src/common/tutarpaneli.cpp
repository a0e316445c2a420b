/*
 * Builds the widgets the detail windows share: plain-text value labels, a grid box of caption and
 * value lines whose value labels are handed back through the caller's pointers, and the Kapat and
 * Excel Kaydet button column. The widgets get parents, so they are deleted with them, while the
 * button layout is returned without one for the caller to insert.
 */
#include "tutarpaneli.h"

#include "platform/widgets/artwork.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kervo {

QLabel *degerEtiketi(const char *objectName, QWidget *parent, Qt::Alignment hiza)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(objectName));
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(hiza | Qt::AlignVCenter);
    return l;
}

QGroupBox *tutarKutusu(const QString &baslik, const char *objectName,
                       std::initializer_list<TutarSatiri> satirlar, int degerGenisligi,
                       QWidget *parent)
{
    auto *kutu = new QGroupBox(baslik, parent);
    kutu->setObjectName(QLatin1String(objectName));
    auto *izgara = new QGridLayout(kutu);
    int satir = 0;
    for (const TutarSatiri &s : satirlar) {
        auto *b = new QLabel(s.baslik, kutu);
        b->setTextFormat(Qt::PlainText);
        QLabel *deger = degerEtiketi(s.ad, kutu, Qt::AlignRight);
        deger->setMinimumWidth(degerGenisligi);
        if (satir == int(satirlar.size()) - 1) {
            QFont kalin = b->font();
            kalin.setBold(true);
            b->setFont(kalin);
            deger->setFont(kalin);
        }
        // Caption goes in column 0 and value in column 1; the value label is written back through
        // s.etiket, which must point at writable storage.
        izgara->addWidget(b, satir, 0);
        izgara->addWidget(deger, satir, 1);
        *s.etiket = deger;
        ++satir;
    }
    return kutu;
}

QVBoxLayout *kapatVeExcelTuslari(QDialog *dialog, QWidget *parent, QPushButton **kapat,
                                 QPushButton **excel)
{
    auto *tuslar = new QVBoxLayout;
    *kapat = new QPushButton(QStringLiteral("Kapat"), parent);
    (*kapat)->setObjectName(QStringLiteral("kapat"));
    *excel = new QPushButton(artworkIcon(QStringLiteral("dosya")), QStringLiteral("Excel Kaydet"),
                             parent);
    (*excel)->setObjectName(QStringLiteral("excelkaydet"));
    // Both buttons share one minimum size and stack Kapat first; the trailing stretch keeps them
    // at the top of their column.
    for (QPushButton *b : {*kapat, *excel}) {
        b->setMinimumSize(130, 40);
        tuslar->addWidget(b);
    }
    tuslar->addStretch(1);
    QObject::connect(*kapat, &QPushButton::clicked, dialog, &QDialog::reject);
    return tuslar;
}

} // namespace kervo
