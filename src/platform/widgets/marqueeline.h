#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kervo {

// A line that scrolls its items from right to left, end to end with a spacing between them:
// texts (rendered as simple HTML) and pictures (scaled to the line's height). A picture item can
// take its picture from a provider that is asked each time the item is drawn. Scrolls while it is
// started, visible and its window not minimised.
//
// Smoothness: every frame moves the line by exactly one pixel (the frame interval follows from
// the speed), so there are no uneven steps; a late frame slows the line for a moment instead of
// making it jump. Texts are laid out once into a picture, so a frame only copies pictures.
class MarqueeLine : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
public:
    explicit MarqueeLine(QWidget *parent = nullptr);

    void clearItems();
    void addTextItem(const QString &html);
    void addPictureItem(const QPixmap &picture);
    void addPictureItem(std::function<QPixmap()> provider);
    int itemCount() const { return int(m_items.size()); }
    // The text of a text item, empty for a picture.
    QString itemText(int index) const;
    // Pixels the line has moved in the current cycle.
    int offset() const { return m_offset; }
    // Milliseconds between two frames.
    int frameInterval() const { return m_timer.interval(); }

    void start();
    void stop();
    bool isActive() const { return m_active; }

    void setSpacing(int pixels);
    int spacing() const { return m_spacing; }
    void setSpeed(int pixelsPerSecond);
    int speed() const { return m_speed; }

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &c)
    {
        m_background = c;
        measure();
        update();
    }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &c);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item
    {
        QString html;
        QPixmap picture;
        std::function<QPixmap()> provider;
        bool isText = false;
        int width = 0;
        QPixmap rendered; // a text laid out once for the line's font, colour and height
        // The picture scaled to the line's height, kept until the picture or the height changes.
        mutable QPixmap scaled;
        mutable qint64 scaledKey = 0;
        mutable int scaledHeight = -1;
    };
    void tick();
    void updateTimer();
    void measure();
    QPixmap pictureOf(const Item &item) const;
    int contentWidth() const;

    QList<Item> m_items;
    QTimer m_timer;
    int m_offset = 0;
    QWidget *m_watchedWindow = nullptr;
    bool m_active = false;
    int m_spacing = 5;
    int m_speed = 60;
    QColor m_background{0xD4, 0xE1, 0xF2};
    QColor m_textColor{0x1D, 0x33, 0x4D};
};

} // namespace kervo
