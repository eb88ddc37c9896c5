#include "LongWork.h"

#include "Application.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QProgressDialog>
#include <QWidget>

#include <optional>

namespace platform {

namespace {

std::chrono::milliseconds busyDelay{100};
std::chrono::milliseconds progressDelay{1000};

constexpr int kSteps = 1000;

// While nothing is shown and no input is taken, the events wait this long between two looks: a
// look lets idle work in (the word marks' slices of some milliseconds each), which would
// otherwise cost a quick command more than its own work.
constexpr std::chrono::milliseconds kLookEvery{40};

} // namespace

void LongWork::setDelays(std::chrono::milliseconds busy, std::chrono::milliseconds progress) {
    busyDelay = busy;
    progressDelay = progress;
}

Progress LongWork::startingAtFirstStep(QString operation, Stop stop) {
    struct Lazy {
        Lazy(QString o, Stop s) : operation(std::move(o)), stop(s) {}
        QString operation;
        Stop stop;
        std::optional<LongWork> work;
    };
    auto lazy = std::make_shared<Lazy>(std::move(operation), stop);
    return [lazy](double done) {
        if (!lazy->work)
            lazy->work.emplace(lazy->operation, lazy->stop);
        return lazy->work->step(done);
    };
}

LongWork::LongWork(QString operation, Stop stop) : operation_(std::move(operation)), stop_(stop) {
    // Painted now, while the work has not started: expose events that come later wait for it.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->update();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    clock_.start();
}

LongWork::~LongWork() {
    progress_.reset();
    if (busy_)
        QApplication::restoreOverrideCursor();
}

bool LongWork::step(double done) {
    if (cancelled_)
        return false;
    const std::chrono::milliseconds elapsed{clock_.elapsed()};
    bool changed = false;
    if (!busy_ && elapsed >= busyDelay) {
        busy_ = true;
        changed = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    if (!progress_ && elapsed >= progressDelay)
        showProgress();
    if (progress_)
        progress_->setValue(std::clamp(int(done * kSteps), 0, kSteps - 1));
    else if (!changed && elapsed - lastLook_ < kLookEvery)
        return true;
    lastLook_ = elapsed;
    // Until the progress window takes the input, the user's input waits for the work's end.
    QCoreApplication::processEvents(progress_ ? QEventLoop::AllEvents
                                              : QEventLoop::ExcludeUserInputEvents);
    return !cancelled_;
}

void LongWork::showProgress() {
    // Over the window the work was asked from, not wherever the window system puts it.
    progress_ = std::make_unique<QProgressDialog>(windowToPlaceOver());
    QProgressDialog& p = *progress_;
    p.setWindowTitle(applicationTitle());
    p.setLabelText(operation_);
    p.setRange(0, kSteps);
    p.setMinimumDuration(0);
    p.setAutoClose(false);
    p.setAutoReset(false);
    p.setWindowModality(Qt::ApplicationModal);
    if (stop_ == Stop::OnCancel) {
        p.setCancelButtonText(QStringLiteral("Отмена"));
        QObject::connect(&p, &QProgressDialog::canceled, &p, [this] { cancelled_ = true; });
    } else {
        p.setCancelButton(nullptr);
    }
    p.show();
    p.raise();
    // Shown at once, not at the next step: the first step after it may be a long one.
    p.repaint();
}

} // namespace platform
