#include "platform/tasks/backgroundtask.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

namespace kervo {

void runInBackground(QObject *context, std::function<void()> work,
                     std::function<void()> completion)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work),
                                          completion = std::move(completion)]() mutable {
        work();
        if (!completion)
            return;
        QObject *target = guard.data();
        if (!target)
            return;
        QMetaObject::invokeMethod(
            target,
            [guard, completion = std::move(completion)] {
                if (guard)
                    completion();
            },
            Qt::QueuedConnection);
    });
}

} // namespace kervo
