#pragma once

#include <QList>

class QAction;
class QMenu;

namespace kervo {

// Items of our own in a menu the program describes: put in while the menu is about to show
// (before once, or at its end) and taken out again after it hid, so that the menu's own list of
// actions stays the described one. The actions stay their owner's; a separator is an action with
// setSeparator(true).
void menuyeEkle(QMenu *menu, const QList<QAction *> &ogeler, QAction *once = nullptr);

} // namespace kervo
