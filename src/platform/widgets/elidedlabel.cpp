/*
 * Paints the label's text cut with a trailing ellipsis to the contents width, and answers tooltip
 * events itself. The full text is shown as a tooltip only when it is cut, and a tooltip set
 * explicitly on the label takes precedence.
 */
#include "platform/widgets/elidedlabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace kervo {

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // The Ignored width policy lets layouts shrink the label below its text width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Leaves room for three ellipsis widths, so some text always shows.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3,
                 QLabel::minimumSizeHint().height());
}

bool ElidedLabel::isElided() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
    style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (isElided())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // The event counts as handled either way, so QLabel's own tooltip handling never runs for
        // it.
        return true;
    }
    return QLabel::event(event);
}

} // namespace kervo
