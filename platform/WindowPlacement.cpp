/*
 * Prefers Qt's active window, and otherwise takes the first top-level window that is visible, not
 * minimized and neither a popup nor a tooltip.
 */
#include "WindowPlacement.h"

#include <QApplication>
#include <QWidget>

namespace platform {

QWidget* windowToPlaceOver() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Popup &&
            w->windowType() != Qt::ToolTip)
            return w;
    return nullptr;
}

} // namespace platform
