#pragma once

#include <QFrame>

class QListWidget;

namespace kervo {

// The column chooser: the columns a grid offers, each with a check box that shows or hides it.
class GridColumnChooser : public QFrame
{
    Q_OBJECT
public:
    struct Entry
    {
        int column;
        QString caption;
        bool visible;
    };

    GridColumnChooser(const QList<Entry> &entries, QWidget *parent);

    QListWidget *list() const { return m_list; }

signals:
    void visibilityChanged(int column, bool visible);

private:
    QListWidget *m_list;
};

} // namespace kervo
