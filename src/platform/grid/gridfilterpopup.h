#pragma once

#include <QFrame>

class QListWidget;
class QListWidgetItem;

namespace kervo {

// The value list a header filter button opens: "(Tümü)" to clear the column's filter, "(Boşlar)"
// when some cells are empty, then the column's values. Picking one closes the list.
class GridFilterPopup : public QFrame
{
    Q_OBJECT
public:
    // values: the distinct non-empty texts in display order; current: the active filter value
    // (a null text for the empty cells), or nothing when the column is not filtered.
    GridFilterPopup(const QStringList &values, bool hasBlanks, bool filtered,
                    const QString &current, QWidget *parent);

    QListWidget *list() const { return m_list; }
    static QString allText();
    static QString blanksText();

signals:
    void cleared();
    // value: the text to keep; a null text keeps the empty cells.
    void picked(const QString &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(QListWidgetItem *item);

    QListWidget *m_list;
};

} // namespace kervo
