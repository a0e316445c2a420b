#pragma once

#include <QImage>
#include <QWidget>

namespace kervo {

// A picture area that shows its image centred and with its proportions kept, as large as the
// area allows; empty without an image.
class OrantiliResim : public QWidget
{
    Q_OBJECT
public:
    explicit OrantiliResim(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    void clear();
    const QImage &image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    // Where the image is drawn inside the area (empty without an image).
    QRect imageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

} // namespace kervo
