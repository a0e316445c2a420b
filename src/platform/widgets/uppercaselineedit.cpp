#include "platform/widgets/uppercaselineedit.h"

#include <QKeyEvent>

namespace kervo {

namespace {
// Turkish letter pairs, one character for one so that the cursor stays valid.
QChar upperTurkish(QChar c)
{
    if (c == QLatin1Char('i'))
        return QChar(0x0130);
    if (c == QChar(0x0131))
        return QLatin1Char('I');
    const QChar upper = c.toUpper();
    return upper.isNull() ? c : upper;
}

QString upperTurkish(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = upperTurkish(c);
    return out;
}
} // namespace

UpperCaseLineEdit::UpperCaseLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &UpperCaseLineEdit::makeUpperCase);
}

void UpperCaseLineEdit::setTypedCharacterMap(std::function<QString(const QString &)> map)
{
    m_map = std::move(map);
}

void UpperCaseLineEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QString mapped = upperTurkish(m_map ? m_map(text) : text);
        if (mapped != text) {
            QKeyEvent replaced(event->type(), event->key(), event->modifiers(), mapped,
                               event->isAutoRepeat(), ushort(event->count()));
            QLineEdit::keyPressEvent(&replaced);
            event->setAccepted(replaced.isAccepted());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void UpperCaseLineEdit::makeUpperCase()
{
    const QString current = text();
    const QString upper = upperTurkish(current);
    if (upper == current)
        return;
    // Same length, so cursor and selection stay where they were.
    const int cursor = cursorPosition();
    setText(upper);
    setCursorPosition(cursor);
}

} // namespace kervo
