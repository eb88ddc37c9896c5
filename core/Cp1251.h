#pragma once

#include <string>
#include <string_view>

namespace glimt::cp1251 {

// Code page 1251 with the one unassigned byte, 0x98, mapped to U+0098, so that every byte value
// survives a round trip through Unicode.
char16_t toUnicode(unsigned char byte);

// The byte for a UTF-16 code unit, or -1 when the code page cannot hold it.
int fromUnicode(char16_t unit);

inline bool representable(char16_t unit) { return fromUnicode(unit) >= 0; }

std::u16string decode(std::string_view bytes);
// Characters the code page cannot hold become '?'.
std::string encode(std::u16string_view text);

} // namespace glimt::cp1251
