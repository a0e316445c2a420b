#pragma once

#include "platform/grid/gridcolumn.h"

#include <QList>

namespace kervo {

// Which window shows order lines: the order detail, or the order lines of a customer for all
// items or one ("Sipariş Hareketleri").
enum class SiparisSatirIzgarasi { Ayrinti, Hareketler };

// The columns of an order line grid, in order, with captions, width weights, visibility and
// what the column chooser offers. The order lines window has no CARINO, offers no SIPARISNO,
// has ILKFIYAT after BIRIMFIYAT, the OEM columns in the order 1, 3, 2, 4, and after KALAN the
// stock movement number, the stock in hand (ELDEKI, hidden), the availability icon (DURUM) and
// the order quantities of the item. Both footers count the lines under "Sipariş Tarihi" and sum
// MIKTAR and KALAN.
QList<GridColumn> SiparisSatirSutunlari(SiparisSatirIzgarasi izgara);

} // namespace kervo
