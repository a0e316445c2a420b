#pragma once

#include <QLineEdit>

#include <functional>

namespace kervo {

// Line edit that shows every letter in upper case, the Turkish way (i -> İ, ı -> I), typed or
// pasted. A screen may also map each typed character before it reaches the box (for example to
// replace accented letters); pasted text does not pass through that map.
class UpperCaseLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit UpperCaseLineEdit(QWidget *parent = nullptr);

    void setTypedCharacterMap(std::function<QString(const QString &)> map);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void makeUpperCase();
    std::function<QString(const QString &)> m_map;
};

} // namespace kervo
