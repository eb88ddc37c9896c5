#include "LightPage.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace platform {

namespace {

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() < palette.color(QPalette::Text).lightness();
}

class LightPage : public QObject {
public:
    explicit LightPage(QWidget& control) : QObject(&control), control_(control) { follow(); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (!following_ &&
            (e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange))
            follow();
        return false;
    }

private:
    // Judged by the desktop's palette, never by the control's own, which this may have made
    // light. Only the page and the text are set; every other colour goes on following the
    // window's, so that a change of the desktop's palette still reaches the control.
    void follow() {
        following_ = true;
        if (!isDark(QApplication::palette(&control_))) {
            control_.setPalette(QPalette());
        } else {
            QPalette light;
            for (const QPalette::ColorGroup group :
                 {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                light.setColor(group, QPalette::Base, Qt::white);
                light.setColor(group, QPalette::Text,
                               group == QPalette::Disabled ? Qt::darkGray : Qt::black);
                light.setColor(group, QPalette::PlaceholderText, Qt::darkGray);
            }
            control_.setPalette(light);
        }
        following_ = false;
    }

    QWidget& control_;
    bool following_ = false;
};

} // namespace

void keepLightPage(QWidget& control) {
    control.installEventFilter(new LightPage(control));
}

} // namespace platform
