#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <functional>

namespace bench {

inline long long monotonicNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// For the start-up timings: the program marks the moment show() has returned for its main
// window, and the first moment its event loop waits for more with that window painted, then
// prints both on the machine's monotonic clock (the parent that started it reads the same clock)
// and quits. The loop says it is about to wait once before the window's first paint, with the
// paint still queued: that moment does not count. Whatever is given to run at idle runs after
// the moment is taken, and may print more lines.
class StartupProbe : public QObject {
public:
    void shown(QWidget& window) {
        shown_ = monotonicNs();
        window.installEventFilter(this);
    }

    void quitAtIdle(std::function<void()> atIdle = {}) {
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, QCoreApplication::instance(),
                         [this, atIdle] {
                             if (done_ || !painted_)
                                 return;
                             done_ = true;
                             const long long idle = monotonicNs();
                             std::printf("shown %lld\nidle %lld\n", shown_, idle);
                             if (atIdle)
                                 atIdle();
                             std::fflush(stdout);
                             QCoreApplication::quit();
                         });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted_ = true;
        return QObject::eventFilter(watched, e);
    }

private:
    long long shown_ = 0;
    bool painted_ = false;
    bool done_ = false;
};

} // namespace bench
