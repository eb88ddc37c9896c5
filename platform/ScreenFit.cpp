#include "ScreenFit.h"

#include <algorithm>

namespace platform {

namespace {

// One axis: the start and length of a window on an area's start and length.
void fitAxis(int& start, int& length, int areaStart, int areaLength, int minimum) {
    length = std::max(std::min(length, areaLength), minimum);
    start = std::max(std::min(start, areaStart + areaLength - length), areaStart);
}

} // namespace

QRect fitWithin(const QRect& wanted, const QRect& available, const QSize& minimum) {
    if (available.isEmpty() || available.contains(wanted))
        return wanted;
    int x = wanted.x(), width = wanted.width();
    int y = wanted.y(), height = wanted.height();
    fitAxis(x, width, available.x(), available.width(), std::max(minimum.width(), 0));
    fitAxis(y, height, available.y(), available.height(), std::max(minimum.height(), 0));
    return QRect(x, y, width, height);
}

} // namespace platform
