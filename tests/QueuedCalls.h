#pragma once

#include <QCoreApplication>
#include <QTest>

#include <memory>

// Whether the calls queued on the event loop so far have run: a call queued now runs after every one of them. A
// test that says something did not happen waits on this first, instead of on the clock.
inline bool queuedCallsRan()
{
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        qApp, [reached] { *reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([reached] { return *reached; });
}
