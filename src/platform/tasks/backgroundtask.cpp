#include "platform/tasks/backgroundtask.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

namespace kervo {

void runInBackground(QObject *context, std::function<void()> work, std::function<void()> completion)
{
    if (!completion || !context) {
        QThreadPool::globalInstance()->start(std::move(work));
        return;
    }
    // The worker never looks at context: it may be destroyed on its own thread at any moment.
    // The completion is posted to a relay that lives on context's thread and nobody else
    // deletes; the guard is read there, where context can only go between two events.
    QPointer<QObject> guard(context);
    auto *relay = new QObject;
    relay->moveToThread(context->thread());
    QThreadPool::globalInstance()->start(
        [guard, relay, work = std::move(work), completion = std::move(completion)]() mutable {
            work();
            QMetaObject::invokeMethod(
                relay,
                [guard, relay, completion = std::move(completion)] {
                    relay->deleteLater();
                    if (guard)
                        completion();
                },
                Qt::QueuedConnection);
        });
}

} // namespace kervo
