#include "LongWork.h"

#include "Application.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QProgressDialog>
#include <QWidget>

namespace platform {

namespace {

std::chrono::milliseconds busyDelay{100};
std::chrono::milliseconds progressDelay{1000};

constexpr int kSteps = 1000;

} // namespace

void LongWork::setDelays(std::chrono::milliseconds busy, std::chrono::milliseconds progress) {
    busyDelay = busy;
    progressDelay = progress;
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
    if (!busy_ && elapsed >= busyDelay) {
        busy_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    if (!progress_ && elapsed >= progressDelay)
        showProgress();
    if (progress_)
        progress_->setValue(std::clamp(int(done * kSteps), 0, kSteps - 1));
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
