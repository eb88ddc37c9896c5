/*
 * Turns code points into bytes, either in a file's own encoding, to splice a letter into it, or as
 * UTF-8; no byte order mark is added.
 */
#include "TextSource.h"

#include "Utf.h"

namespace glimt::words {

std::string encodeChar(char32_t c, Encoding encoding) {
    std::string out;
    switch (encoding) {
    case Encoding::Cp1251: {
        // The range is tested before the cast, which would cut U+10410 down to U+0410 and yield
        // the byte of another letter.
        const int b = c < 0x10000 ? cp1251::fromUnicode(char16_t(c)) : -1;
        if (b >= 0)
            out += char(b);
        return out;
    }
    case Encoding::Utf8:
        return toUtf8(std::u32string_view(&c, 1));
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        std::u16string units;
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits give D83D and lower ten DE00.
            units += char16_t(0xD800 + ((c - 0x10000) >> 10));
            units += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += char16_t(c);
        }
        for (const char16_t u : units) {
            const char hi = char(u >> 8), lo = char(u & 0xFF);
            if (encoding == Encoding::Utf16BE) {
                out += hi;
                out += lo;
            } else {
                out += lo;
                out += hi;
            }
        }
        return out;
    }
    }
    return out;
}

void appendUtf8(std::string& out, char32_t c) {
    char bytes[4];
    // utf8Of fills bytes while the arguments are evaluated, so before append reads them.
    out.append(bytes, utf::utf8Of(c, bytes));
}

std::string toUtf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text)
        appendUtf8(out, c);
    return out;
}

} // namespace glimt::words
