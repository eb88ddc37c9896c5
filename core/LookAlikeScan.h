#pragma once

#include "Highlighter.h"
#include "TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace glimt::words {

// A character that the window's highlighting pass colours in a mode.
struct LookAlike {
    std::size_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t line = 0, column = 0;
    char32_t letter = 0;
};

// Every character of the text that the window colours in mode: the same sets (LookAlikes.h),
// the same rule (one character equal to a member, byte for byte in code page 1251; a character
// the code page cannot hold is '?' to the window and never matches), in the order of the text.
// Lines and columns as checkWords counts them.
std::vector<LookAlike> findLookAlikes(std::string_view bytes, TextFormat format, Mode mode);

} // namespace glimt::words
