#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace testing_support {

// Runs the event loop until `done`, turn after turn as a program's own loop does (QTest's waits
// sleep between turns, where a server or a window takes a bus step a turn); false after `ms`.
inline bool runUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace testing_support
