#include "LinkLabel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ratio the guidelines ask of text.
constexpr double kReadable = 4.5;

} // namespace

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    // Reached by Tab (as a design says), never given the focus by a click.
    setFocusPolicy(Qt::TabFocus);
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
    if (e->type() == QEvent::PaletteChange)
        keepReadable();
}

void LinkLabel::keepReadable() {
    if (colouring_)
        return;
    colouring_ = true;
    QPalette p = palette();
    if (!designed_.isValid() || p.color(QPalette::Active, QPalette::WindowText) != designed_) {
        // A colour set from outside (the design, or anyone) is the one to keep readable, unless
        // it is the one made here.
        const QColor now = p.color(QPalette::Active, QPalette::WindowText);
        if (!designed_.isValid() || now != lightened_)
            designed_ = now;
    }
    const QColor background = p.color(QPalette::Active, QPalette::Window);
    QColor shown = designed_;
    // Lighter in steps, its hue kept, until it reads on the background.
    for (double lightness = shown.lightnessF(); contrast(shown, background) < kReadable &&
                                                luminance(background) < 0.18 && lightness < 0.95;) {
        lightness = std::min(0.95, lightness + 0.05);
        shown = QColor::fromHslF(designed_.hslHueF(), designed_.hslSaturationF(), lightness);
    }
    lightened_ = shown;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::WindowText, shown);
    setPalette(p);
    colouring_ = false;
}

void LinkLabel::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!e->isAutoRepeat()) {
            e->accept();
            emit clicked();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(e);
}

void LinkLabel::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    if (!hasFocus())
        return;
    // Where the keyboard is, as the desktop's style shows it on its own controls.
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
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
