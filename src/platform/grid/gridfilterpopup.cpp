/*
 * Builds a popup list of filter choices and turns a click, an activation or Enter on one item into
 * a cleared() or picked() signal, after which the popup closes itself. Each item stores its kind
 * in a private data role, so choose() tells the clear item, the blanks item and value items apart
 * by that role and not by their text. A value whose text equals either caption still counts as a
 * value. The constructor also picks the row to highlight from the active filter and sizes the
 * frame from the text widths.
 */
#include "platform/grid/gridfilterpopup.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace kervo {

namespace {
// KindRole starts after Qt::UserRole, so it stays clear of the roles the list uses for its own
// text and decoration.
enum ItemRole { KindRole = Qt::UserRole + 1 };
enum ItemKind { AllItem, BlanksItem, ValueItem };
} // namespace

QString GridFilterPopup::allText()
{
    return QStringLiteral("(Tümü)");
}

QString GridFilterPopup::blanksText()
{
    return QStringLiteral("(Boşlar)");
}

GridFilterPopup::GridFilterPopup(const QStringList &values, bool hasBlanks, bool filtered,
                                 const QString &current, QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("filterPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("filterList"));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_list);

    auto add = [this](const QString &text, ItemKind kind) {
        auto *item = new QListWidgetItem(text, m_list);
        item->setData(KindRole, int(kind));
        return item;
    };
    QListWidgetItem *selected = add(allText(), AllItem);
    if (hasBlanks) {
        QListWidgetItem *blanks = add(blanksText(), BlanksItem);
        // A null current stands for the blanks filter. The blanks item is preselected only when
        // the column is filtered; an unfiltered column keeps the clear item selected.
        if (filtered && current.isNull())
            selected = blanks;
    }
    for (const QString &v : values) {
        QListWidgetItem *item = add(v, ValueItem);
        // Only a non-null current can match a value. If several values were equal to it, the last
        // one would win.
        if (filtered && !current.isNull() && v == current)
            selected = item;
    }
    m_list->setCurrentItem(selected);
    connect(m_list, &QListWidget::itemClicked, this, &GridFilterPopup::choose);
    connect(m_list, &QListWidget::itemActivated, this, &GridFilterPopup::choose);

    const QFontMetrics fm = m_list->fontMetrics();
    int widest = fm.horizontalAdvance(allText());
    // Only the first 500 values are measured, which keeps the cost bounded for long lists.
    for (int i = 0; i < qMin<qsizetype>(values.size(), 500); ++i)
        widest = qMax(widest, fm.horizontalAdvance(values[i]));
    const int rows = qMin(m_list->count(), 16);
    const int rowHeight = qMax(m_list->sizeHintForRow(0), fm.height() + 4);
    // The width is the widest text plus 48, clamped to 160..420: a widest text of 80 gives 160,
    // and one of 300 gives 348. The height shows at most 16 rows, each at least the font height
    // plus 4, plus 8.
    resize(qBound(160, widest + 48, 420), rows * rowHeight + 8);
    m_list->setFocus();
}

void GridFilterPopup::choose(QListWidgetItem *item)
{
    if (!item)
        return;
    switch (ItemKind(item->data(KindRole).toInt())) {
    case AllItem:
        emit cleared();
        break;
    case BlanksItem:
        emit picked(QString());
        break;
    case ValueItem:
        emit picked(item->text());
        break;
    }
    // With WA_DeleteOnClose set, close() schedules the popup's deletion, so slots connected to the
    // signals must not keep the popup pointer.
    close();
}

void GridFilterPopup::keyPressEvent(QKeyEvent *event)
{
    // Enter and Return that reach the frame choose the list's current row. Other keys get the
    // frame's default handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose(m_list->currentItem());
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace kervo
