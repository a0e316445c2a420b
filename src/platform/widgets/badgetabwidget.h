/*
 * Declares a QTabBar subclass that keeps a badge count per tab and eight colours, and a QTabWidget
 * that hands its badge calls to such a bar. Each colour setter stores its value and calls
 * update(), so a new colour shows at the next repaint. The bar also overrides sizing, painting,
 * tab insertion and removal, and the mouse move and leave events. Its private fields m_badges and
 * m_hovered hold the badge counts and a hovered index that starts at -1.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QTabBar>
#include <QTabWidget>

namespace kervo {

// Tab bar drawn as large buttons: an icon at the left, a caption that may have two lines
// ("Stok\nListesi"), and an optional number badge in the top right corner. Colours are
// properties, so style sheets set them with qproperty-<name>.
class BadgeTabBar : public QTabBar
{
    Q_OBJECT
    Q_PROPERTY(QColor tabColor READ tabColor WRITE setTabColor)
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor)
    Q_PROPERTY(QColor selectedColor READ selectedColor WRITE setSelectedColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor selectedTextColor READ selectedTextColor WRITE setSelectedTextColor)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor badgeColor READ badgeColor WRITE setBadgeColor)
    Q_PROPERTY(QColor emptyBadgeColor READ emptyBadgeColor WRITE setEmptyBadgeColor)
public:
    explicit BadgeTabBar(QWidget *parent = nullptr);

    // A badge shows its count, also 0; a tab without a badge answers -1.
    void setBadge(int index, int count);
    void clearBadge(int index);
    int badge(int index) const;

    QColor tabColor() const { return m_tab; }
    // Every colour setter repaints at once, so a qproperty- value from a style sheet replaces the
    // default below as soon as it is applied.
    void setTabColor(const QColor &c)
    {
        m_tab = c;
        update();
    }
    QColor hoverColor() const { return m_hover; }
    void setHoverColor(const QColor &c)
    {
        m_hover = c;
        update();
    }
    QColor selectedColor() const { return m_selected; }
    void setSelectedColor(const QColor &c)
    {
        m_selected = c;
        update();
    }
    QColor textColor() const { return m_text; }
    void setTextColor(const QColor &c)
    {
        m_text = c;
        update();
    }
    QColor selectedTextColor() const { return m_selectedText; }
    void setSelectedTextColor(const QColor &c)
    {
        m_selectedText = c;
        update();
    }
    QColor borderColor() const { return m_border; }
    void setBorderColor(const QColor &c)
    {
        m_border = c;
        update();
    }
    QColor badgeColor() const { return m_badge; }
    void setBadgeColor(const QColor &c)
    {
        m_badge = c;
        update();
    }
    QColor emptyBadgeColor() const { return m_emptyBadge; }
    void setEmptyBadgeColor(const QColor &c)
    {
        m_emptyBadge = c;
        update();
    }

signals:
    // Carries the tab's index and the count it now has.
    void badgeChanged(int index, int count);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    // Insertion and removal are overridden beside m_badges, which is read by tab index through
    // badge(index).
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont captionFont() const;
    QString badgeText(int index) const;
    // Badge counts by tab index, as answered by badge(index).
    QList<int> m_badges;
    // -1 means no tab is marked as hovered; mouseMoveEvent and leaveEvent are the overrides that
    // follow the pointer.
    int m_hovered = -1;
    // Defaults used until a property or style sheet sets another colour.
    QColor m_tab{0xE9, 0xF0, 0xF8};
    QColor m_hover{0xD6, 0xE4, 0xF5};
    QColor m_selected{0x1F, 0x5F, 0xA8};
    QColor m_text{0x1D, 0x33, 0x4D};
    QColor m_selectedText{Qt::white};
    QColor m_border{0xA7, 0xBE, 0xDA};
    QColor m_badge{0xD9, 0x30, 0x25};
    QColor m_emptyBadge{0x8A, 0x97, 0xA8};
};

// Tab widget over a BadgeTabBar.
class BadgeTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit BadgeTabWidget(QWidget *parent = nullptr);

    // Gives access to the bar itself for its colour properties and its badgeChanged signal.
    BadgeTabBar *badgeTabBar() const { return m_bar; }
    // Each badge call passes straight to the bar with the same tab index.
    void setBadge(int index, int count) { m_bar->setBadge(index, count); }
    void clearBadge(int index) { m_bar->clearBadge(index); }
    int badge(int index) const { return m_bar->badge(index); }

private:
    // Dereferenced without a check by the badge forwarders, so it must be set before any of them
    // is called.
    BadgeTabBar *m_bar;
};

} // namespace kervo
