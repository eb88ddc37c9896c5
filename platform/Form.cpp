#include "Form.h"

#include "DesktopKeys.h"
#include "ScreenFit.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>

namespace platform {

Form::Form(QWidget* parent) : QMainWindow(parent) {}

void Form::adoptDesign(const QRect& before) {
    // A design's size is the window's outer size.
    outer_.setSize(size());
    if (outer_.topLeft() == QPoint() && before.topLeft() != QPoint())
        outer_.moveTopLeft(before.topLeft());
    // A menu entry captioned "-" is a separator line, and only that: some styles draw a
    // separator's text beside its line.
    for (QAction* action : findChildren<QAction*>())
        if (action->text() == QLatin1String("-")) {
            action->setSeparator(true);
            action->setText(QString());
        }
    // Enter presses the button that has the focus, as the space bar does; outside a dialog Qt's
    // buttons take Enter only when told to. A button without the focus never sees the key.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(true);
    teachDesktopKeys(*this);
    adopted_ = true;
    applyGeometry();
}

QSize Form::frameExtra() const {
    if (!isVisible())
        return knownExtra_;
    const QSize extra = frameGeometry().size() - geometry().size();
    return QSize(std::max(0, extra.width()), std::max(0, extra.height()));
}

void Form::applyGeometry() {
    // While the design is being loaded its size is the window's size, and its place and the
    // minimum are only recorded until the design is whole.
    if (!adopted_)
        return;
    applying_ = true;
    const QSize extra = knownExtra_;
    if (minimumTrack_.isValid())
        setMinimumSize((minimumTrack_ - extra).expandedTo(QSize(0, 0)));
    QSize client = (outer_.size() - extra).expandedTo(QSize(1, 1));
    if (minimumTrack_.isValid())
        client = client.expandedTo(minimumSize());
    // A visible window takes its new size only when the window system answers: keep the size
    // asked for rather than the one the window still has.
    outer_.setSize(client + extra);
    resize(client);
    move(outer_.topLeft());
    applying_ = false;
}

void Form::followFrame() {
    const QSize extra = frameExtra();
    if (extra == knownExtra_)
        return;
    knownExtra_ = extra;
    applyGeometry();
}

void Form::fitToScreen() {
    // The screen the window is wanted on; the nearest one to the program when it lies off all.
    QScreen* screen = QGuiApplication::screenAt(outer_.center());
    if (!screen)
        screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect fitted = fitWithin(outer_, screen->availableGeometry(),
                                   minimumTrack_.isValid() ? minimumTrack_ : QSize(0, 0));
    if (fitted == outer_)
        return;
    outer_ = fitted;
    applyGeometry();
}

void Form::setOuterLeft(int left) {
    outer_.moveLeft(left);
    applyGeometry();
}

void Form::setOuterTop(int top) {
    outer_.moveTop(top);
    applyGeometry();
}

void Form::setOuterWidth(int width) {
    outer_.setWidth(width);
    applyGeometry();
}

void Form::setOuterHeight(int height) {
    outer_.setHeight(height);
    applyGeometry();
}

void Form::setMinimumTrackSize(int width, int height) {
    minimumTrack_ = QSize(width, height);
    applyGeometry();
}

void Form::showModal(QWidget* owner) {
    if (isVisible())
        return;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &Form::hidden, &loop, &QEventLoop::quit);
    // Transient for its owner, so that the window manager or compositor places it over the
    // owner and keeps it there. X11 window managers are told of it only for a dialog, which the
    // window becomes, with the frame's boxes it had.
    if (owner) {
        if (windowType() != Qt::Dialog)
            setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        create();
        if (QWindow* own = owner->window()->windowHandle())
            windowHandle()->setTransientParent(own);
    }
    show();
    raise();
    activateWindow();
    loop.exec(QEventLoop::DialogExec);
    setWindowModality(Qt::NonModal);
}

bool Form::closeQueryAllows() {
    bool canClose = true;
    emit closeQuery(canClose);
    return canClose;
}

bool Form::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::WindowActivate:
    case QEvent::Paint:
    case QEvent::UpdateRequest:
        followFrame();
        break;
    default:
        break;
    }
    return QMainWindow::event(e);
}

void Form::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // While a size asked for is being applied, outer_ already holds it.
    if (!applying_) {
        followFrame();
        outer_.setSize(size() + knownExtra_);
    }
    emit resized();
}

void Form::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    if (applying_)
        return;
    followFrame();
    outer_.moveTopLeft(pos());
}

void Form::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) {
        fitToScreen();
        emit shown();
    }
    QMainWindow::showEvent(e);
}

void Form::hideEvent(QHideEvent* e) {
    QMainWindow::hideEvent(e);
    if (!e->spontaneous())
        emit hidden();
}

void Form::closeEvent(QCloseEvent* e) {
    if (closeQueryAllows())
        e->accept();
    else
        e->ignore();
}

} // namespace platform
