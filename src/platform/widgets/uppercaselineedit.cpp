/*
 * Upper-cases text in two places. keyPressEvent passes printable keystrokes through the optional
 * map and buyukHarf before QLineEdit sees them. The textEdited handler re-upper-cases the whole
 * text after pastes and other user edits while keeping the cursor.
 */
#include "platform/widgets/uppercaselineedit.h"

#include "wire/kurallar.h"

#include <QKeyEvent>

namespace kervo {

UpperCaseLineEdit::UpperCaseLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // textEdited is emitted for user edits only, not for setText, so the setText in makeUpperCase
    // does not re-enter.
    connect(this, &QLineEdit::textEdited, this, &UpperCaseLineEdit::makeUpperCase);
}

void UpperCaseLineEdit::setTypedCharacterMap(std::function<QString(const QString &)> map)
{
    m_map = std::move(map);
}

void UpperCaseLineEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Keys with Ctrl, Alt or Meta pass unchanged, so shortcuts such as copy and paste keep
    // working.
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QString mapped = buyukHarf(m_map ? m_map(text) : text);
        if (mapped != text) {
            // A copy of the event carries the mapped text, and its acceptance is copied back to
            // the original.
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
    const QString upper = buyukHarf(current);
    if (upper == current)
        return;
    // Same length, so cursor and selection stay where they were.
    const int cursor = cursorPosition();
    setText(upper);
    setCursorPosition(cursor);
}

} // namespace kervo
