#pragma once

// The few facts of UTF-16 and UTF-8 that every encoder and decoder of the program needs.

#include <cstddef>

namespace glimt::utf {

inline bool isHigh(char32_t u) {
    return u >= 0xD800 && u < 0xDC00;
}
inline bool isLow(char32_t u) {
    return u >= 0xDC00 && u < 0xE000;
}
// The character a high and a low half make together.
inline char32_t joined(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Writes c in UTF-8 at o (four bytes of room) and returns how many bytes it took.
inline std::size_t utf8Of(char32_t c, char* o) {
    if (c < 0x80) {
        o[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        o[0] = char(0xC0 | (c >> 6));
        o[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        o[0] = char(0xE0 | (c >> 12));
        o[1] = char(0x80 | ((c >> 6) & 0x3F));
        o[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    o[0] = char(0xF0 | (c >> 18));
    o[1] = char(0x80 | ((c >> 12) & 0x3F));
    o[2] = char(0x80 | ((c >> 6) & 0x3F));
    o[3] = char(0x80 | (c & 0x3F));
    return 4;
}

} // namespace glimt::utf
