/*
 * Checks runInBackground(context, work, completion) in two situations. In the first, the work runs
 * on a thread other than the caller's and the completion runs back on the caller's thread. In the
 * second, a context deleted before the completion is delivered means the completion never runs.
 * Two semaphores hold the work at a known point, so the context can be deleted either while the
 * work runs or after it has finished.
 */
#include "platform/tasks/backgroundtask.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

using namespace kervo;

// Built with QTEST_GUILESS_MAIN, because only QObject, threads and the event loop are needed.
class TestBackgroundTask : public QObject
{
    Q_OBJECT
private slots:
    void completionOnContextThread();
    void contextGoneBeforeCompletion_data();
    void contextGoneBeforeCompletion();
};

void TestBackgroundTask::completionOnContextThread()
{
    QObject context;
    QThread *workThread = nullptr;
    QThread *completionThread = nullptr;
    bool done = false;
    // The work records its thread and the completion records its own. QTRY_VERIFY then spins the
    // event loop until the completion has been delivered.
    runInBackground(
        &context, [&] { workThread = QThread::currentThread(); },
        [&] {
            completionThread = QThread::currentThread();
            done = true;
        });
    QTRY_VERIFY(done);
    QVERIFY(workThread != QThread::currentThread());
    QCOMPARE(completionThread, QThread::currentThread());
}

void TestBackgroundTask::contextGoneBeforeCompletion_data()
{
    QTest::addColumn<bool>("whileWorking");
    QTest::newRow("deleted while the work runs") << true;
    QTest::newRow("deleted after the work, before the completion") << false;
}

// A window closed while its load runs: the completion must not touch it, and nothing may crash
// or leak a pending call.
void TestBackgroundTask::contextGoneBeforeCompletion()
{
    QFETCH(bool, whileWorking);
    auto *context = new QObject;
    // started tells the test that the work has begun. release keeps the work blocked until the
    // test lets it go, so the deletion happens at a chosen moment.
    QSemaphore started;
    QSemaphore release;
    std::atomic<bool> workDone = false;
    bool completed = false;
    runInBackground(
        context,
        [&] {
            started.release();
            release.acquire();
            workDone = true;
        },
        [&] { completed = true; });
    started.acquire();
    if (whileWorking) {
        delete context;
        release.release();
    } else {
        release.release();
        // Spinning on workDone and then waiting for the pool means the work thread has finished,
        // so its completion must already be posted to this thread.
        while (!workDone)
            QThread::yieldCurrentThread();
        QThreadPool::globalInstance()->waitForDone();
        delete context; // the completion is queued by now
    }
    // Whichever branch ran, the pool is drained and the posted events are flushed. A completion
    // that survived the deletion would set completed here.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents();
    QVERIFY(!completed);
}

QTEST_GUILESS_MAIN(TestBackgroundTask)
#include "tst_backgroundtask.moc"
