/*
 * Draws the grid's vector glyphs with a QPainter inside a given box, scaling every point by the
 * box's size so they stay sharp at any size. It also builds menu icons from the same kind of
 * drawing code. Each draw function saves and restores the painter, so callers keep their pen,
 * brush and render hints. The icon builders render one drawing callback into transparent 16 and 32
 * pixel pixmaps and bundle them in a QIcon, which picks the size closer to the one requested when
 * shown.
 */
#include "platform/grid/gridglyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace kervo::GridGlyphs {

void drawFunnel(QPainter *p, const QRectF &box, const QColor &color, bool filled)
{
    const qreal w = box.width();
    const qreal h = box.height();
    // The outline runs across the top, then down the cone's right side to the stem, down the
    // stem's right edge to the bottom, and back up a shorter left edge. It closes up the cone's
    // left side. The stem's left edge starts at 82% of the height, so the bottom slants.
    QPainterPath path;
    path.moveTo(box.left(), box.top());
    path.lineTo(box.left() + w, box.top());
    path.lineTo(box.left() + w * 0.62, box.top() + h * 0.5);
    path.lineTo(box.left() + w * 0.62, box.top() + h);
    path.lineTo(box.left() + w * 0.38, box.top() + h * 0.82);
    path.lineTo(box.left() + w * 0.38, box.top() + h * 0.5);
    path.closeSubpath();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // When filled is set, the inside takes the outline's colour; otherwise only the outline shows.
    p->setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
    p->drawPath(path);
    p->restore();
}

void drawSortArrow(QPainter *p, const QRectF &box, const QColor &color, bool ascending)
{
    QPainterPath path;
    // An ascending arrow points up, with its apex at the top centre. A descending arrow points
    // down, with its apex at the bottom centre.
    if (ascending) {
        path.moveTo(box.center().x(), box.top());
        path.lineTo(box.right(), box.bottom());
        path.lineTo(box.left(), box.bottom());
    } else {
        path.moveTo(box.left(), box.top());
        path.lineTo(box.right(), box.top());
        path.lineTo(box.center().x(), box.bottom());
    }
    path.closeSubpath();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawPath(path);
    p->restore();
}

void drawCheckMark(QPainter *p, const QRectF &box, const QColor &color)
{
    QPainterPath path;
    path.moveTo(box.left() + box.width() * 0.18, box.top() + box.height() * 0.52);
    path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.76);
    path.lineTo(box.left() + box.width() * 0.84, box.top() + box.height() * 0.26);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The stroke scales with the box but never drops below 1.6: a 15-wide box gives 2.0, while a
    // 9-wide box stays at 1.6.
    p->setPen(QPen(color, qMax<qreal>(1.6, box.width() / 7.5), Qt::SolidLine, Qt::RoundCap,
                   Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
    p->restore();
}

namespace {
QIcon paintedIcon(const std::function<void(QPainter *, const QRectF &)> &draw)
{
    QIcon icon;
    // Both sizes come from the same callback, which gets the whole pixmap as its box and must
    // scale everything from that box.
    for (int size : {16, 32}) {
        QPixmap pm(size, size);
        // A new QPixmap's content is undefined, so it is made transparent before drawing.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(&p, QRectF(0, 0, size, size));
        // The painter ends before the pixmap is added to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
} // namespace

QIcon columnsIcon()
{
    return paintedIcon([](QPainter *p, const QRectF &r) {
        // u is one unit of a 16-unit grid: 1 at 16 pixels and 2 at 32. All coordinates below are
        // in those units.
        const qreal u = r.width() / 16.0;
        p->setPen(QPen(GridColors::mutedText, 1.2 * u));
        p->setBrush(GridColors::base);
        // A rounded frame with an accent band across its top and two vertical lines that split the
        // body into three columns.
        p->drawRoundedRect(QRectF(1.5 * u, 2.5 * u, 13 * u, 11 * u), 1.5 * u, 1.5 * u);
        p->fillRect(QRectF(2 * u, 3 * u, 12 * u, 3 * u), GridColors::accent);
        p->drawLine(QPointF(6 * u, 6 * u), QPointF(6 * u, 13 * u));
        p->drawLine(QPointF(10 * u, 6 * u), QPointF(10 * u, 13 * u));
    });
}

QIcon bestFitIcon()
{
    return paintedIcon([](QPainter *p, const QRectF &r) {
        // The same 16-unit scaling as the columns icon is used here.
        const qreal u = r.width() / 16.0;
        p->setPen(QPen(GridColors::mutedText, 1.4 * u, Qt::SolidLine, Qt::RoundCap));
        // Two bars at the edges, with a double-headed arrow in the accent colour between them.
        p->drawLine(QPointF(2 * u, 3 * u), QPointF(2 * u, 13 * u));
        p->drawLine(QPointF(14 * u, 3 * u), QPointF(14 * u, 13 * u));
        p->setPen(QPen(GridColors::accent, 1.4 * u, Qt::SolidLine, Qt::RoundCap));
        p->drawLine(QPointF(4.5 * u, 8 * u), QPointF(11.5 * u, 8 * u));
        p->drawLine(QPointF(4.5 * u, 8 * u), QPointF(6.5 * u, 6 * u));
        p->drawLine(QPointF(4.5 * u, 8 * u), QPointF(6.5 * u, 10 * u));
        p->drawLine(QPointF(11.5 * u, 8 * u), QPointF(9.5 * u, 6 * u));
        p->drawLine(QPointF(11.5 * u, 8 * u), QPointF(9.5 * u, 10 * u));
    });
}

QIcon funnelIcon()
{
    return paintedIcon([](QPainter *p, const QRectF &r) {
        // The funnel is inset by 15% at each side, 20% at the top and 15% at the bottom. At 16
        // pixels that leaves an 11.2 by 10.4 box.
        drawFunnel(
            p,
            r.adjusted(r.width() * 0.15, r.height() * 0.2, -r.width() * 0.15, -r.height() * 0.15),
            GridColors::mutedText, false);
    });
}

} // namespace kervo::GridGlyphs
