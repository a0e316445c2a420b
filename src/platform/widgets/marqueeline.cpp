/*
 * Scrolls a row of text and picture items leftwards by one pixel per timer tick, with the tick
 * interval derived from the speed. measure() fixes each item's width and pre-renders text items
 * into pixmaps for the current font, colours and height. For that reason every change to those,
 * including adding items, calls measure() before repainting. paintEvent places the items from the
 * right edge minus m_offset and draws neighbouring copies of the sequence so the wrap-around stays
 * filled. updateTimer alone starts or stops the timer, from the active flag, visibility and the
 * window's minimised state.
 */
#include "platform/widgets/marqueeline.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QTextDocument>
#include <QWindow>

#include <cmath>

namespace kervo {

MarqueeLine::MarqueeLine(QWidget *parent)
    : QWidget(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MarqueeLine::tick);
    // Applies the default 60 px/s to the timer interval.
    setSpeed(m_speed);
    // paintEvent fills the whole rect with the background first, so Qt need not erase behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MarqueeLine::setSpeed(int pixelsPerSecond)
{
    m_speed = qMax(1, pixelsPerSecond);
    // For example, 60 px/s gives round(16.67) = 17 ms. Above 133 px/s the 8 ms floor holds, so the
    // actual rate stays near 125 px/s.
    m_timer.setInterval(qMax(8, int(std::lround(1000.0 / m_speed))));
}

void MarqueeLine::clearItems()
{
    m_items.clear();
    // With offset 0, a new set of items starts entering at the right edge.
    m_offset = 0;
    update();
}

void MarqueeLine::addTextItem(const QString &html)
{
    Item item;
    item.html = html;
    item.isText = true;
    m_items.append(item);
    measure();
    update();
}

void MarqueeLine::addPictureItem(const QPixmap &picture)
{
    Item item;
    item.picture = picture;
    m_items.append(item);
    measure();
    update();
}

// The width is taken from the provider's picture at measure time; a later picture of another width
// keeps the old width until the next measure.
void MarqueeLine::addPictureItem(std::function<QPixmap()> provider)
{
    Item item;
    item.provider = std::move(provider);
    m_items.append(item);
    measure();
    update();
}

QString MarqueeLine::itemText(int index) const
{
    return (index >= 0 && index < m_items.size()) ? m_items[index].html : QString();
}

void MarqueeLine::start()
{
    m_active = true;
    updateTimer();
}

void MarqueeLine::stop()
{
    m_active = false;
    updateTimer();
}

void MarqueeLine::setSpacing(int pixels)
{
    m_spacing = qMax(0, pixels);
    update();
}

void MarqueeLine::setTextColor(const QColor &c)
{
    m_textColor = c;
    measure();
    update();
}

QSize MarqueeLine::sizeHint() const
{
    return QSize(400, 51);
}

void MarqueeLine::updateTimer()
{
    const QWidget *w = window();
    // Runs only when started, visible and its top-level window is not minimised.
    const bool run = m_active && isVisible() && !(w && w->isMinimized());
    if (run && !m_timer.isActive())
        m_timer.start();
    else if (!run && m_timer.isActive())
        m_timer.stop();
}

QPixmap MarqueeLine::pictureOf(const Item &item) const
{
    // The provider is called on every use, including each paint of the item.
    const QPixmap pm = item.provider ? item.provider() : item.picture;
    // A picture already at the line's height is returned as is, without using the cache.
    if (pm.isNull() || pm.height() == height())
        return pm;
    // The cache is keyed on the source pixmap's cacheKey and the height; the mutable members let
    // this const method refill it.
    if (item.scaledKey != pm.cacheKey() || item.scaledHeight != height()) {
        item.scaled = pm.scaledToHeight(qMax(1, height()), Qt::SmoothTransformation);
        item.scaledKey = pm.cacheKey();
        item.scaledHeight = height();
    }
    return item.scaled;
}

void MarqueeLine::measure()
{
    const qreal ratio = devicePixelRatioF();
    for (Item &item : m_items) {
        if (!item.isText) {
            item.width = pictureOf(item).width();
            continue;
        }
        // Lays the text out with the widget font, no margin and the text colour as body colour;
        // idealWidth, rounded up, gives its one-line width.
        QTextDocument doc;
        doc.setDefaultFont(font());
        doc.setDocumentMargin(0);
        doc.setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(m_textColor.name()));
        doc.setHtml(item.html);
        item.width = qCeil(doc.idealWidth());
        const int h = qMax(1, height());
        // Sized in device pixels so text stays sharp on high-DPI screens, and at least 1 px each
        // way for an empty or zero-height line.
        QPixmap pm(QSize(qMax(1, item.width), h) * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(m_background);
        QPainter p(&pm);
        // Centres the laid-out text vertically within the line height.
        p.translate(0, (h - doc.size().height()) / 2.0);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette.setColor(QPalette::Text, m_textColor);
        doc.documentLayout()->draw(&p, ctx);
        item.rendered = pm;
    }
}

int MarqueeLine::contentWidth() const
{
    int total = 0;
    // Spacing follows every item, the last included, so the gap at the wrap from the last item to
    // the first is also m_spacing.
    for (const Item &item : m_items)
        total += item.width + m_spacing;
    return total;
}

void MarqueeLine::tick()
{
    // The cycle is at least the widget width, so short content crosses fully before re-entering;
    // for example, 300 px of items in a 400 px line give a cycle of 400.
    const int cycle = qMax(contentWidth(), width());
    if (cycle <= 0 || m_items.isEmpty())
        return;
    m_offset = (m_offset + 1) % cycle;
    update();
}

void MarqueeLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    if (m_items.isEmpty())
        return;
    const int cycle = qMax(contentWidth(), width());
    const int origin = width() - m_offset;
    // For example, with 600 px of content, width 400 and offset 100, origin is 300: the k=0 copy
    // starts at 300 and the k=-1 copy spans -300..300, filling the left part.
    for (int k = -1; k <= 1; ++k) {
        int x = origin + k * cycle;
        for (const Item &item : m_items) {
            // Only items overlapping the widget are drawn, but x still advances past the skipped
            // ones.
            if (x + item.width >= 0 && x < width()) {
                if (item.isText) {
                    // A text pixmap already spans the full height, so it goes at y 0; pictures are
                    // centred instead.
                    p.drawPixmap(x, 0, item.rendered);
                } else {
                    const QPixmap pm = pictureOf(item);
                    p.drawPixmap(x, (height() - pm.height()) / 2, pm);
                }
            }
            x += item.width + m_spacing;
        }
    }
}

void MarqueeLine::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window's minimising stops the line, its restoring starts it again.
    if (QWidget *w = window(); w != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        // When the widget is its own window there is no filter; changeEvent's WindowStateChange
        // covers that case.
        if (w && w != this)
            w->installEventFilter(this);
    }
    updateTimer();
}

void MarqueeLine::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void MarqueeLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Height shapes the text pixmaps and scaled pictures, so widths and renders are rebuilt.
    measure();
}

void MarqueeLine::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        measure();
    if (event->type() == QEvent::WindowStateChange)
        updateTimer();
}

bool MarqueeLine::eventFilter(QObject *watched, QEvent *event)
{
    // Passes the base result on, so the window still gets the event.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        updateTimer();
    return QWidget::eventFilter(watched, event);
}

} // namespace kervo
