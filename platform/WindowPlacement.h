#pragma once

class QWidget;

namespace platform {

// The window a message box or a progress window owned by the application is placed over: the
// active window, else the first of the program's windows on the screen; null when none is.
// Made the new window's parent, it is centred over it and kept above it by the window system.
QWidget* windowToPlaceOver();

} // namespace platform
