#pragma once

#include <QIcon>

namespace platform {

// The program's icon with every size embedded in it, for the windows' title bars, the task bar
// and the window switcher, each of which picks the size it needs.
QIcon applicationIcon();

} // namespace platform
