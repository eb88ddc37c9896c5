#pragma once

#include <cstdint>

namespace glimt {

// A text colour as the editor control takes it; the default is black.
struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    friend constexpr bool operator==(Colour, Colour) = default;
};

// The colours the walk paints the look-alikes in: Latin ones red, Cyrillic ones blue.
inline constexpr Colour Red{255, 0, 0};
inline constexpr Colour Blue{0, 0, 255};

} // namespace glimt
