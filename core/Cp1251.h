#pragma once

#include <array>
#include <string>
#include <string_view>

namespace glimt::cp1251 {

namespace detail {
// The upper half of the code page, and the byte for every code unit above ASCII that the code page
// holds (0 for the rest: no such unit maps to a byte below 0x80).
extern const std::array<char16_t, 128> high;
extern const std::array<unsigned char, 65536> reverse;
} // namespace detail

// Code page 1251 with the one unassigned byte, 0x98, mapped to U+0098, so that every byte value
// survives a round trip through Unicode.
//
// Both directions are inline: the paths that convert whole documents, and the walk that asks
// for one character at a time, call them once per character.
inline char16_t toUnicode(unsigned char byte) {
    return byte < 0x80 ? char16_t(byte) : detail::high[byte - 0x80];
}

// The byte for a UTF-16 code unit, or -1 when the code page cannot hold it.
inline int fromUnicode(char16_t unit) {
    if (unit < 0x80)
        return unit;
    const unsigned char b = detail::reverse[unit];
    return b ? b : -1;
}

inline bool representable(char16_t unit) {
    return fromUnicode(unit) >= 0;
}

// Every byte as its code unit, written from out on; returns where the units end. One look-up a
// byte and no branch on the text, for the paths that convert whole documents.
char16_t* toUnicode(std::string_view bytes, char16_t* out);

std::u16string decode(std::string_view bytes);
// Characters the code page cannot hold become '?'.
std::string encode(std::u16string_view text);

} // namespace glimt::cp1251
