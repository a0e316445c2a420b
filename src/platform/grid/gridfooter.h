#pragma once

#include <QWidget>

#include <functional>

class QHeaderView;

namespace kervo {

// The footer row of a grid: one cell under each shown column that has a summary, aligned with
// the header's sections as they scroll and resize. It only paints texts it is given; the grid
// computes and caches them.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    struct Cell
    {
        bool hasSummary = false;
        QString text;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    GridFooter(QHeaderView *header, std::function<Cell(int)> cellOf, QWidget *parent = nullptr);

    void setFixedRowHeight(int height);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHeaderView *m_header;
    std::function<Cell(int)> m_cellOf;
    int m_height = 30;
};

} // namespace kervo
