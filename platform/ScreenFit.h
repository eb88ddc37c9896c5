#pragma once

#include <QRect>
#include <QSize>

namespace platform {

// Where a window of the outer rectangle `wanted` goes on a screen whose free area is `available`:
// exactly where it is wanted when it fits there; otherwise moved, and shrunk where it is larger
// than the area (never below `minimum`), just enough to lie within it. A window whose minimum
// is larger than the area keeps its top left corner on the area.
QRect fitWithin(const QRect& wanted, const QRect& available, const QSize& minimum);

} // namespace platform
