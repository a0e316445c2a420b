#include "platform/widgets/marqueeline.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

namespace kervo {

MarqueeLine::MarqueeLine(QWidget *parent)
    : QWidget(parent)
{
    m_timer.setInterval(25);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MarqueeLine::tick);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MarqueeLine::clearItems()
{
    m_items.clear();
    m_position = 0;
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
    update();
}

QSize MarqueeLine::sizeHint() const
{
    return QSize(400, 51);
}

void MarqueeLine::updateTimer()
{
    const bool run = m_active && isVisible();
    if (run && !m_timer.isActive()) {
        m_clock.start();
        m_timer.start();
    } else if (!run && m_timer.isActive()) {
        m_timer.stop();
    }
}

QPixmap MarqueeLine::pictureOf(const Item &item) const
{
    const QPixmap pm = item.provider ? item.provider() : item.picture;
    if (pm.isNull() || pm.height() == height())
        return pm;
    if (item.scaledKey != pm.cacheKey() || item.scaledHeight != height()) {
        item.scaled = pm.scaledToHeight(qMax(1, height()), Qt::SmoothTransformation);
        item.scaledKey = pm.cacheKey();
        item.scaledHeight = height();
    }
    return item.scaled;
}

void MarqueeLine::measure()
{
    for (Item &item : m_items) {
        if (item.isText) {
            QTextDocument doc;
            doc.setDefaultFont(font());
            doc.setDocumentMargin(0);
            doc.setHtml(item.html);
            item.width = qCeil(doc.idealWidth());
        } else {
            item.width = pictureOf(item).width();
        }
    }
}

int MarqueeLine::contentWidth() const
{
    int total = 0;
    for (const Item &item : m_items)
        total += item.width + m_spacing;
    return total;
}

void MarqueeLine::tick()
{
    const qint64 elapsed = m_clock.restart();
    const int cycle = qMax(contentWidth(), width());
    if (cycle <= 0)
        return;
    m_position += m_speed * elapsed / 1000.0;
    while (m_position >= cycle)
        m_position -= cycle;
    update();
}

void MarqueeLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    if (m_items.isEmpty())
        return;
    const int cycle = qMax(contentWidth(), width());
    const int origin = width() - int(m_position);
    for (int k = -1; k <= 1; ++k) {
        int x = origin + k * cycle;
        for (const Item &item : m_items) {
            if (x + item.width >= 0 && x < width()) {
                if (item.isText) {
                    QTextDocument doc;
                    doc.setDefaultFont(font());
                    doc.setDocumentMargin(0);
                    doc.setDefaultStyleSheet(
                        QStringLiteral("body { color: %1; }").arg(m_textColor.name()));
                    doc.setHtml(item.html);
                    const qreal h = doc.size().height();
                    p.save();
                    p.translate(x, (height() - h) / 2.0);
                    QAbstractTextDocumentLayout::PaintContext ctx;
                    ctx.palette.setColor(QPalette::Text, m_textColor);
                    doc.documentLayout()->draw(&p, ctx);
                    p.restore();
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
    measure();
}

void MarqueeLine::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        measure();
}

} // namespace kervo
