#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace kervo {

// A small spinning busy sign. It turns while it is shown and rests while hidden, so a screen only
// shows or hides it around its work.
class BusyIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    explicit BusyIndicator(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &c)
    {
        m_color = c;
        update();
    }
    bool isSpinning() const { return m_timer.isActive(); }
    QSize sizeHint() const override { return QSize(22, 22); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
    QColor m_color{0x1F, 0x5F, 0xA8};
};

} // namespace kervo
