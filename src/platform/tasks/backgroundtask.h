#pragma once

#include <QObject>
#include <functional>

namespace kervo {

// Runs work on a thread of the global pool, then the completion step on the thread of context
// (the UI thread for widgets). The completion step is dropped when context is gone by then.
// The work must not touch widgets or any model a view shows.
void runInBackground(QObject *context, std::function<void()> work,
                     std::function<void()> completion = {});

} // namespace kervo
