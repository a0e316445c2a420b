#pragma once

#include "basket/sepettoplam.h"

class QGroupBox;
class QLabel;
class QWidget;

namespace kervo {

class LocalTable;

// The "Tutar" box of the windows that list an order's lines or the open balances: five amounts
// worked out from every line of their table, whatever its selection.
struct SiparisTutarlari
{
    QLabel *toplam = nullptr;
    QLabel *indirim = nullptr;
    QLabel *ara = nullptr;
    QLabel *vergi = nullptr;
    QLabel *genel = nullptr;

    // Makes the box; its labels are named toplaml, indirimtoplaml, aratoplaml, vergil and
    // geneltoplaml.
    QGroupBox *kutu(QWidget *parent);
    // The totals of every line of the table (TUTAR, INDIRIMTUTAR, VERGITUTARI; the order total
    // rule of the basket, SepetToplamiHesapla), shown in the labels.
    SepetToplami hesaplaGoster(const LocalTable &satirlar);
};

} // namespace kervo
