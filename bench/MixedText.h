#pragma once

#include "core/Cp1251.h"

#include <cstddef>
#include <string>

namespace bench {

// Mixed Russian and English prose in code page 1251, in lines of about 70 characters, the kind
// of text a reviewer checks: the same size always gives the same text.
inline std::string mixedText(std::size_t size) {
    // clang-format off
    static const char* const words[] = {
        "\xEF\xF0\xE8\xE2\xE5\xF2", "\xEC\xE8\xF0", "Cat", "\xD1\xE0\xF2", "text",
        "\xF2\xE5\xEA\xF1\xF2", "Moscow", "\xCC\xEE\xF1\xEA\xE2\xE0", "hello", "\xEA\xEE\xF2",
        "editor", "\xF0\xE5\xE4\xE0\xEA\xF2\xEE\xF0", "pace", "\xE1\xF3\xEA\xE2\xE0", "the",
        "\xE8", "and", "\xED\xE0", "review,", "\xF1\xEB\xEE\xE2\xEE."};
    // clang-format on
    std::string out;
    out.reserve(size);
    std::size_t line = 0;
    unsigned seed = 12345;
    while (out.size() < size) {
        seed = seed * 1103515245u + 12345u;
        const char* word = words[(seed >> 16) % (sizeof words / sizeof *words)];
        out += word;
        line += std::char_traits<char>::length(word);
        if (line > 70) {
            out += "\r\n";
            line = 0;
        } else {
            out += ' ';
            ++line;
        }
    }
    out.resize(size);
    if (!out.empty() && out.back() == '\r')
        out.back() = '.';
    return out;
}

// The same text in UTF-8, for editors that do not read code page 1251.
inline std::string utf8Of(const std::string& text) {
    std::string utf8;
    utf8.reserve(text.size() * 2);
    for (const char c : text) {
        const char16_t u = glimt::cp1251::toUnicode(static_cast<unsigned char>(c));
        if (u < 0x80) {
            utf8 += char(u);
        } else if (u < 0x800) {
            utf8 += char(0xC0 | (u >> 6));
            utf8 += char(0x80 | (u & 0x3F));
        } else {
            utf8 += char(0xE0 | (u >> 12));
            utf8 += char(0x80 | ((u >> 6) & 0x3F));
            utf8 += char(0x80 | (u & 0x3F));
        }
    }
    return utf8;
}

} // namespace bench
