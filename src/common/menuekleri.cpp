#include "common/menuekleri.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace kervo {

void menuyeEkle(QMenu *menu, const QList<QAction *> &ogeler, QAction *once)
{
    QPointer<QAction> yer(once);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, ogeler, yer] {
        for (QAction *a : ogeler)
            menu->insertAction(yer, a);
    });
    // After the chosen action has been triggered: the menu hides before it triggers.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu, ogeler] {
        QTimer::singleShot(0, menu, [menu, ogeler] {
            if (menu->isVisible())
                return;
            for (QAction *a : ogeler)
                menu->removeAction(a);
        });
    });
}

} // namespace kervo
