#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <memory>

// Waits until `done` holds, for at most `timeoutMs`, looking again after every event this thread's loop handles. A
// pass that goes back and forth between a worker and this thread needs a turn of the loop at every step, and
// QTest::qWaitFor and the QTRY_ macros sleep 10 ms or more between their looks; the tick notices what another
// thread changes without sending an event.
template <typename Predicate> bool waitUntil(Predicate done, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(1);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// QTRY_VERIFY and QTRY_COMPARE, each look following the next event instead of 50 ms. A comparison of floating-point
// values stays with QTRY_COMPARE, which compares them as QCOMPARE does.
#define AWAIT_VERIFY_WITH_TIMEOUT(expression, timeoutMs) QVERIFY(waitUntil([&] { return bool(expression); }, timeoutMs))
#define AWAIT_COMPARE_WITH_TIMEOUT(actual, expected, timeoutMs)                                                        \
    do {                                                                                                               \
        waitUntil([&] { return (actual) == (expected); }, timeoutMs);                                                  \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)
#define AWAIT_VERIFY(expression) AWAIT_VERIFY_WITH_TIMEOUT(expression, 5000)
#define AWAIT_COMPARE(actual, expected) AWAIT_COMPARE_WITH_TIMEOUT(actual, expected, 5000)

// Whether the calls queued on the event loop so far have run: a call queued now runs after every one of them. A
// test that says something did not happen waits on this first, instead of on the clock.
inline bool queuedCallsRan()
{
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        qApp, [reached] { *reached = true; }, Qt::QueuedConnection);
    return waitUntil([reached] { return *reached; });
}
