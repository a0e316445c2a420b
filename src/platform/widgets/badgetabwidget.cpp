/*
 * Draws a tab bar whose rounded tabs each hold an optional icon, a bold caption and a count badge
 * at the top right; a tab widget installs it. m_badges holds one entry per tab, kept index-aligned
 * by tabInserted and tabRemoved. In it, -1 means no badge, and 0 or more shows a number.
 * tabSizeHint and paintEvent share the layout constants below, so changing one constant changes
 * both. Hover is followed through mouse tracking and m_hovered.
 */
#include "platform/widgets/badgetabwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kervo {

namespace {
constexpr int kPadding = 6;
constexpr int kIconSize = 28;
constexpr int kGap = 5;
constexpr int kBadgeRoom = 6;
constexpr int kInset = 2;     // the body of a tab stands this far inside its rectangle
constexpr int kTopMargin = 6; // room above each tab for the badge to stand out
constexpr int kMinHeight = 54;
} // namespace

BadgeTabBar::BadgeTabBar(QWidget *parent)
    : QTabBar(parent)
{
    // Mouse tracking delivers moves with no button pressed, which the hover highlight needs.
    setMouseTracking(true);
    // paintEvent draws its own baseline instead.
    setDrawBase(false);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setIconSize(QSize(kIconSize, kIconSize));
}

QFont BadgeTabBar::captionFont() const
{
    QFont f = font();
    f.setBold(true);
    return f;
}

void BadgeTabBar::setBadge(int index, int count)
{
    // Out-of-range indexes are ignored, and negative counts become 0, so only clearBadge hides a
    // badge.
    if (index < 0 || index >= m_badges.size())
        return;
    count = qMax(0, count);
    // An unchanged count neither repaints nor emits badgeChanged.
    if (m_badges[index] == count)
        return;
    m_badges[index] = count;
    updateGeometry();
    update();
    emit badgeChanged(index, count);
}

void BadgeTabBar::clearBadge(int index)
{
    if (index < 0 || index >= m_badges.size() || m_badges[index] < 0)
        return;
    m_badges[index] = -1;
    update();
    emit badgeChanged(index, -1);
}

int BadgeTabBar::badge(int index) const
{
    return (index >= 0 && index < m_badges.size()) ? m_badges[index] : -1;
}

QString BadgeTabBar::badgeText(int index) const
{
    const int count = badge(index);
    if (count < 0)
        return QString();
    // 1500 shows "999+", 42 shows "42".
    return count > 999 ? QStringLiteral("999+") : QString::number(count);
}

void BadgeTabBar::tabInserted(int index)
{
    // A new tab starts without a badge, inserted at the same index so that m_badges stays aligned
    // with the tabs.
    m_badges.insert(index, -1);
    QTabBar::tabInserted(index);
}

void BadgeTabBar::tabRemoved(int index)
{
    if (index >= 0 && index < m_badges.size())
        m_badges.removeAt(index);
    QTabBar::tabRemoved(index);
}

QSize BadgeTabBar::tabSizeHint(int index) const
{
    const QFontMetrics fm(captionFont());
    const QSize text = fm.size(0, tabText(index));
    const int iconWidth = tabIcon(index).isNull() ? 0 : kIconSize + kGap;
    // With no icon and a caption 50 pixels wide: 4 + 6 + 0 + 50 + 2 + 6 + 6 = 74. An icon adds 33.
    const int width = 2 * kInset + kPadding + iconWidth + text.width() + 2 + kBadgeRoom + kPadding;
    // A caption 16 pixels high gives max(28, 16) + 12 = 40, raised to 54, plus 6 for the badge
    // margin: 60.
    const int height = qMax(kMinHeight, qMax(kIconSize, text.height()) + 2 * kPadding) + kTopMargin;
    return QSize(width, height);
}

QSize BadgeTabBar::minimumTabSizeHint(int index) const
{
    // The minimum equals the full hint, so tabs never shrink, and with eliding off, captions are
    // not cut.
    return tabSizeHint(index);
}

void BadgeTabBar::mouseMoveEvent(QMouseEvent *event)
{
    const int hovered = tabAt(event->position().toPoint());
    // Repaints only when the pointer moves to another tab or off the tabs, where tabAt gives -1.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    QTabBar::mouseMoveEvent(event);
}

void BadgeTabBar::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    update();
    QTabBar::leaveEvent(event);
}

void BadgeTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_border);
    p.drawLine(0, height() - 1, width(), height() - 1);

    const QFont caption = captionFont();
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        const QRect tab = tabRect(i);
        if (!tab.isValid() || !tab.intersects(rect()))
            continue;
        const bool selected = i == currentIndex();
        const bool enabled = isTabEnabled(i);
        const QRectF body =
            QRectF(tab).adjusted(kInset - 0.5, kTopMargin + 0.5, -kInset + 0.5, selected ? 1 : -2);

        QPainterPath path;
        path.addRoundedRect(body, 6, 6);
        QColor fill = selected ? m_selected : (i == m_hovered && enabled ? m_hover : m_tab);
        p.setPen(QPen(selected ? m_selected.darker(115) : m_border, 1));
        p.setBrush(fill);
        p.drawPath(path);

        // The caption area leaves kBadgeRoom free on the right.
        QRect content =
            tab.adjusted(kInset + kPadding, kTopMargin, -kInset - kPadding - kBadgeRoom, 0);
        const QIcon icon = tabIcon(i);
        if (!icon.isNull()) {
            const QRect iconRect(content.left(), content.center().y() - kIconSize / 2 + 1,
                                 kIconSize, kIconSize);
            icon.paint(&p, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
            content.setLeft(iconRect.right() + 1 + kGap);
        }
        p.setFont(caption);
        p.setPen(selected ? m_selectedText : (enabled ? m_text : m_text.lighter(180)));
        p.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, tabText(i));

        const QString number = badgeText(i);
        if (!number.isEmpty()) {
            QFont bf = font();
            bf.setBold(true);
            bf.setPixelSize(11);
            p.setFont(bf);
            const QFontMetrics bm(bf);
            const int h = 18;
            // At least as wide as it is high, so a short number gets an 18-pixel circle and a
            // longer one a pill; a radius of half the height rounds the ends.
            const int w = qMax(h, bm.horizontalAdvance(number) + 10);
            // Starts at the tab's top, above the body's top edge, so the badge stands out of the
            // tab.
            const QRectF badgeRect(tab.right() - w - 1, tab.top(), w, h);
            p.setPen(QPen(Qt::white, 1.5));
            // A count of 0 uses the empty-badge colour.
            p.setBrush(badge(i) > 0 ? m_badge : m_emptyBadge);
            p.drawRoundedRect(badgeRect, h / 2.0, h / 2.0);
            p.setPen(Qt::white);
            p.drawText(badgeRect, Qt::AlignCenter, number);
        }
    }
}

BadgeTabWidget::BadgeTabWidget(QWidget *parent)
    : QTabWidget(parent)
    , m_bar(new BadgeTabBar(this))
{
    setTabBar(m_bar);
    setDocumentMode(true);
}

} // namespace kervo
