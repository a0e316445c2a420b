/*
 * Builds a popup frame that lists the columns it is given, each as a checkable row, under a title
 * label. Each check toggle is re-emitted as visibilityChanged with the grid column number stored
 * on the item. The frame sizes itself from the title and caption widths and deletes itself once
 * closed.
 */
#include "platform/grid/gridcolumnchooser.h"

#include "platform/grid/gridglyphs.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace kervo {

GridColumnChooser::GridColumnChooser(const QList<Entry> &entries, QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("columnChooser"));
    // Qt::Popup closes the frame on any click outside it, and this attribute then deletes it, so a
    // kept pointer to the chooser dangles after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Sütun Seçimi"), this);
    title->setObjectName(QStringLiteral("columnChooserTitle"));
    title->setContentsMargins(8, 6, 8, 6);
    QFont f = title->font();
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    title->setAutoFillBackground(true);
    QPalette pal = title->palette();
    pal.setColor(QPalette::Window, GridColors::headerBottom);
    pal.setColor(QPalette::WindowText, GridColors::text);
    title->setPalette(pal);
    layout->addWidget(title);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("columnChooserList"));
    m_list->setFrameShape(QFrame::NoFrame);
    for (const Entry &e : entries) {
        auto *item = new QListWidgetItem(e.caption, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(e.visible ? Qt::Checked : Qt::Unchecked);
        // The grid column is stored on the item because entries may skip columns that are not
        // offered, so a list row and a grid column can differ.
        item->setData(Qt::UserRole, e.column);
    }
    layout->addWidget(m_list);
    // Connected only after the items are filled, so setting the initial check states emits no
    // visibilityChanged.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        emit visibilityChanged(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
    });
    const QFontMetrics fm = m_list->fontMetrics();
    // +16 covers the title's side margins and +48 leaves room for the check box; for example, a
    // 100 px caption gives 148, which qBound then raises to 180.
    int widest = fm.horizontalAdvance(title->text()) + 16;
    for (const Entry &e : entries)
        widest = qMax(widest, fm.horizontalAdvance(e.caption) + 48);
    // sizeHintForRow gives -1 for an empty list, so the font height is the floor; at most 18 rows
    // are sized in, for example 25 entries at 20 px give 360 px plus the title and 10.
    const int rowHeight = qMax(m_list->sizeHintForRow(0), fm.height() + 6);
    resize(qBound(180, widest, 360),
           title->sizeHint().height() + qMin<int>(int(entries.size()), 18) * rowHeight + 10);
}

} // namespace kervo
