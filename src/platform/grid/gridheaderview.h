#pragma once

#include <QHeaderView>

#include <functional>

namespace kervo {

// Column header of a grid: fixed height, the grid's own look, a sort arrow, and a filter button
// at the right end of every filterable section (drawn filled while that column is filtered).
class GridHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeaderView(QWidget *parent = nullptr);

    void setFixedSectionHeight(int height);
    int fixedSectionHeight() const { return m_height; }
    void setFilterButtonsVisible(bool on);
    bool filterButtonsVisible() const { return m_filterButtons; }
    // Which sections have a button and which are filtered; asked at paint time.
    void setFilterState(std::function<bool(int)> filterable, std::function<bool(int)> filtered);
    // Rectangle of a section's filter button in this header's coordinates (empty when none).
    QRect filterButtonRect(int logicalIndex) const;
    // Alignment of a section's caption.
    void setCaptionAlignment(std::function<Qt::Alignment(int)> alignment);

    QSize sizeHint() const override;

signals:
    // The filter button of a section was pressed; pos is the button's bottom-left, global.
    void filterButtonClicked(int logicalIndex, const QPoint &globalPos);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool hasFilterButton(int logicalIndex) const;
    int filterButtonAt(const QPoint &pos) const;

    int m_height = 30;
    bool m_filterButtons = true;
    std::function<bool(int)> m_filterable;
    std::function<bool(int)> m_filtered;
    std::function<Qt::Alignment(int)> m_alignment;
    int m_hoverButton = -1;
    int m_hoverSection = -1;
    bool m_swallowRelease = false;
};

} // namespace kervo
