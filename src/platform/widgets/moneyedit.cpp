/*
 * Sets up two Turkish-locale spin boxes. The money box has two decimals, a range of about ±10^12,
 * group separators and no buttons, and its keypad decimal key is remapped to the locale's
 * separator. The whole-number box is limited to 0..999999.
 */
#include "platform/widgets/moneyedit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace kervo {

MoneyEdit::MoneyEdit(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    setDecimals(2);
    setRange(-999999999999.99, 999999999999.99);
    setGroupSeparatorShown(true);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // valueChanged fires only on Enter or focus loss, not on each keystroke.
    setKeyboardTracking(false);
}

void MoneyEdit::keyPressEvent(QKeyEvent *event)
{
    // The keypad's period is replaced with the locale decimal point, a comma in Turkish, so keypad
    // entry parses in this locale.
    if (event->key() == Qt::Key_Period && event->modifiers().testFlag(Qt::KeypadModifier)) {
        lineEdit()->insert(locale().decimalPoint());
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
}

SpinEdit::SpinEdit(QWidget *parent)
    : QSpinBox(parent)
{
    setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setRange(0, 999999);
}

} // namespace kervo
