#include "LinkLabel.h"

#include <QEvent>
#include <QMouseEvent>

#include <cstdlib>

namespace platform {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void LinkLabel::setFontHeight(int height) {
    fontHeight_ = height;
    applyFontHeight();
}

void LinkLabel::applyFontHeight() {
    if (fontHeight_ == 0 || applying_)
        return;
    QFont f = font();
    if (f.pixelSize() == std::abs(fontHeight_))
        return;
    applying_ = true;
    f.setPixelSize(std::abs(fontHeight_));
    setFont(f);
    applying_ = false;
}

void LinkLabel::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    // A font set later, by the design or inherited from the window, keeps the height.
    if (e->type() == QEvent::FontChange)
        applyFontHeight();
}

void LinkLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        pressed_ = true;
        e->accept();
        return;
    }
    QLabel::mousePressEvent(e);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        e->accept();
        // Releasing outside the label takes the click back.
        if (rect().contains(e->position().toPoint()))
            emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(e);
}

} // namespace platform
