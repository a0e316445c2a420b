#pragma once

#include <QCache>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

namespace kervo {

class GridColumnModel;
class GridView;

// Draws the cells of a grid by their column's kind: text (elided or wrapped), money, icons by
// value, check boxes, progress bars, buttons and pictures, on the row's background (selection,
// the screen's row colour, or alternating colours), with the incremental search text marked.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    GridDelegate(GridView *view, GridColumnModel *columns, QObject *parent = nullptr);

    // Alternating row colours: visual rows 0, 2, 4, ... take the first, the others the second.
    void setAlternatingColors(const QColor &even, const QColor &odd);
    void clearAlternatingColors();
    // A screen's colour for a table row; an invalid colour falls back to the alternating ones.
    void setRowColorHandler(std::function<QColor(int tableRow)> handler);
    void clearPictureCache() { m_pictures.clear(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QColor rowBackground(int visualRow, int tableRow) const;
    void drawText(QPainter *p, const QRect &rect, const QModelIndex &index, const QString &text,
                  bool wrap, bool current) const;
    void drawIcon(QPainter *p, const QRect &rect, const QModelIndex &index, int column) const;
    void drawCheckBox(QPainter *p, const QRect &rect, const QModelIndex &index) const;
    void drawProgress(QPainter *p, const QRect &rect, const QModelIndex &index) const;
    void drawButton(QPainter *p, const QRect &rect, const QModelIndex &index, int column) const;
    void drawPicture(QPainter *p, const QRect &rect, const QModelIndex &index, int tableRow,
                     int column) const;

    struct Picture
    {
        QImage image;
        QPixmap scaled;
    };

    GridView *m_view;
    GridColumnModel *m_columns;
    QColor m_even;
    QColor m_odd;
    std::function<QColor(int)> m_rowColor;
    mutable QCache<quint64, Picture> m_pictures;
};

} // namespace kervo
