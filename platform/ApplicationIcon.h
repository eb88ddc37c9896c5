#pragma once

#include <QIcon>
#include <QList>

namespace platform {

// The sizes the program's icon is drawn in, largest first.
inline const QList<int> kIconSizes = {256, 128, 48, 32, 24, 16};

// The program's icon with every size embedded in it, for the windows' title bars, the task bar
// and the window switcher, each of which picks the size it needs.
QIcon applicationIcon();

} // namespace platform
