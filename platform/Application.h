#pragma once

#include <QString>

namespace platform {

// The title names the program to the desktop and captions the error box. It is kept apart from
// Qt's display name, which the window system would append to every window's caption.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// The program's home page, fixed when Glimt is built.
QString homePage();

} // namespace platform
