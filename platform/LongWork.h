#pragma once

#include "Progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class QProgressDialog;

namespace platform {

// What a command that may run long shows while it runs. Every window is repainted before the
// work starts, so that a closed dialog's pixels do not stay on them; past a tenth of a second
// the busy cursor shows, so that nothing holds the window longer without it; past about a second a
// modal progress window names the operation and, where the work can stop half-way, offers Cancel,
// with the other windows disabled as for any modal window. Under those times nothing shows.
//
// The work runs in steps on the user-interface thread and calls step() between them: the events
// that came meanwhile are handled there (input too once the progress window is up, which takes
// it alone; before that, at most every few tens of milliseconds), and step() answers whether the
// work is to go on.
class LongWork {
public:
    enum class Stop { Never, OnCancel };

    LongWork(QString operation, Stop stop);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // done is the share of the work finished, from 0 to 1. False once the user chose Cancel.
    bool step(double done);
    bool cancelled() const { return cancelled_; }

    // The answer to ask between the steps of a piece of work that is quick as often as not: its
    // LongWork is made at the first step, so that work done in one step shows nothing and lets
    // no event in. The LongWork ends with the last copy of the answer.
    static Progress startingAtFirstStep(QString operation, Stop stop);

    // The times after which the busy cursor and the progress window show; tests shorten them.
    static void setDelays(std::chrono::milliseconds busy, std::chrono::milliseconds progress);

private:
    void showProgress();

    QString operation_;
    Stop stop_;
    QElapsedTimer clock_;
    // When step() last let the events in, on clock_.
    std::chrono::milliseconds lastLook_{0};
    bool busy_ = false;
    bool cancelled_ = false;
    std::unique_ptr<QProgressDialog> progress_;
};

} // namespace platform
