#pragma once

// The encodings a save writes the document in, a character or a code page byte at a time: the
// whole-text encoding (DocumentText.cpp) and the streamed one (DocumentStream.cpp) both write
// through them.

#include "RichEdit.h"
#include "core/Cp1251.h"
#include "core/Utf.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform::encodings {

using glimt::utf::isHigh;
using glimt::utf::isLow;
using glimt::utf::joined;
using glimt::utf::utf8Of;

// Room enough for any one character or line break, in every encoding.
constexpr std::size_t kMost = 8;

// What an encoding writes for one code page byte, the line break included.
struct Entry {
    char bytes[4] = {};
    std::uint8_t size = 0;
};
using Entries = std::array<Entry, 256>;

// A lone half of a pair, which no Unicode file holds, is written as U+FFFD.
inline char32_t scalar(char32_t c) {
    return c >= 0xD800 && c < 0xE000 ? 0xFFFD : c;
}

// Fills the entries from character.
template <class Encoding> void fillEntries(Encoding& encoding) {
    for (std::size_t b = 0; b < encoding.entries.size(); ++b) {
        const char32_t c = b == '\n' ? char32_t(RichEdit::kLineEnd)
                                     : char32_t(glimt::cp1251::toUnicode((unsigned char)b));
        char o[kMost];
        const std::size_t n = std::size_t(encoding.character(c, o) - o);
        std::memcpy(encoding.entries[b].bytes, o, n);
        encoding.entries[b].size = std::uint8_t(n);
    }
}

// An encoding: character(c, o) writes one character (or the line break, kLineEnd) at o and
// returns the end; entries holds what it writes for each code page byte.
struct Utf8 {
    explicit Utf8(std::string_view lineBreak) : lineBreak(lineBreak) { fillEntries(*this); }
    char* character(char32_t c, char* o) const {
        if (c == RichEdit::kLineEnd)
            return std::copy(lineBreak.begin(), lineBreak.end(), o);
        return o + utf8Of(scalar(c), o);
    }
    std::string_view lineBreak;
    Entries entries;
};

struct Utf16 {
    Utf16(std::u16string_view lineBreak, bool big) : lineBreak(lineBreak), big(big) {
        fillEntries(*this);
    }
    char* unit(char32_t u, char* o) const {
        o[0] = char(big ? u >> 8 : u);
        o[1] = char(big ? u : u >> 8);
        return o + 2;
    }
    char* character(char32_t c, char* o) const {
        if (c == RichEdit::kLineEnd) {
            for (const char16_t u : lineBreak)
                o = unit(u, o);
            return o;
        }
        if (c >= 0x10000) {
            o = unit(0xD800 + ((c - 0x10000) >> 10), o);
            return unit(0xDC00 + ((c - 0x10000) & 0x3FF), o);
        }
        return unit(scalar(c), o);
    }
    std::u16string_view lineBreak;
    bool big;
    Entries entries;
};

// The code page text of a document that holds characters the code page cannot: each of them one
// '?', a pair of surrogates as much as any other character; every line break CR LF. Of a
// document the code page holds whole, keepBytes writes each code page byte as it lies, as the
// editor's own code page text does.
struct CodePage {
    explicit CodePage(bool keepBytes = false) {
        fillEntries(*this);
        if (keepBytes)
            for (std::size_t b = 0; b < entries.size(); ++b)
                if (b != '\n')
                    entries[b] = Entry{{char(b)}, 1};
    }
    char* character(char32_t c, char* o) const {
        if (c == RichEdit::kLineEnd) {
            o[0] = '\r';
            o[1] = '\n';
            return o + 2;
        }
        const int byte = c < 0x10000 ? glimt::cp1251::fromUnicode(char16_t(c)) : -1;
        *o = byte < 0 ? '?' : char(byte);
        return o + 1;
    }
    Entries entries;
};

} // namespace platform::encodings
