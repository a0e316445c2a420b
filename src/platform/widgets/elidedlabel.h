#pragma once

#include <QLabel>

namespace kervo {

// A one-line plain-text label that never asks for more width than it gets: a text too long for
// it ends in "…" and the whole text is its tooltip. text() is always the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // Whether the text is cut at the label's present width.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};

} // namespace kervo
