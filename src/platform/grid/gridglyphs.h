#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace kervo {

// Small vector glyphs the grid draws itself (crisp at any scale) and the colours of its look.
namespace GridGlyphs {

void drawFunnel(QPainter *p, const QRectF &box, const QColor &color, bool filled);
void drawSortArrow(QPainter *p, const QRectF &box, const QColor &color, bool ascending);
void drawCheckMark(QPainter *p, const QRectF &box, const QColor &color);
// Icons for menus: the column chooser and best fit.
QIcon columnsIcon();
QIcon bestFitIcon();
QIcon funnelIcon();

} // namespace GridGlyphs

// Colours of the grid; one place so the header, cells and footer agree.
namespace GridColors {
inline const QColor text{0x1f, 0x29, 0x33};
inline const QColor mutedText{0x5b, 0x6b, 0x7f};
inline const QColor base{0xff, 0xff, 0xff};
inline const QColor gridLine{0xd9, 0xe0, 0xea};
inline const QColor headerTop{0xf8, 0xfa, 0xfc};
inline const QColor headerBottom{0xe8, 0xed, 0xf4};
inline const QColor headerBorder{0xb4, 0xc0, 0xd0};
inline const QColor headerSeparator{0xd0, 0xd8, 0xe3};
inline const QColor selection{0xcc, 0xe0, 0xfa};
inline const QColor selectionInactive{0xe1, 0xe7, 0xef};
inline const QColor focusedCell{0xa9, 0xca, 0xf4};
inline const QColor accent{0x1f, 0x6f, 0xd1};
inline const QColor progressDone{0x2e, 0x9d, 0x58};
inline const QColor track{0xe3, 0xe8, 0xef};
inline const QColor searchHit{0xff, 0xd8, 0x66};
inline const QColor footerBack{0xee, 0xf2, 0xf7};
inline const QColor footerCell{0xfb, 0xfc, 0xfe};
inline const QColor footerBorder{0xc6, 0xd0, 0xdd};
inline const QColor buttonTop{0xff, 0xff, 0xff};
inline const QColor buttonBottom{0xe9, 0xee, 0xf5};
inline const QColor buttonBorder{0xa7, 0xb5, 0xc7};
} // namespace GridColors

} // namespace kervo
