#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

namespace kervo {

// Edit box for an amount of money: Turkish number format (1.234,50), two decimals, right
// aligned, no arrows. The keypad's decimal key types the decimal comma.
class MoneyEdit : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Edit box for a whole number with arrows, right aligned, Turkish format.
class SpinEdit : public QSpinBox
{
    Q_OBJECT
public:
    explicit SpinEdit(QWidget *parent = nullptr);
};

} // namespace kervo
