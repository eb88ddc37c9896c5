#pragma once

class QWidget;

namespace platform {

// The keys users of both Linux desktops expect where Qt's widgets leave them out: Shift+F10
// opens a control's context menu as the Menu key does, Ctrl+Y redoes in a text editor as
// Ctrl+Shift+Z does, and Up and Down move between radio buttons that stand side by side as Left
// and Right do. Taught to every control of the window as it stands.
void teachDesktopKeys(QWidget& window);

} // namespace platform
