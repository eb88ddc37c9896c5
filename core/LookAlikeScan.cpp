/*
 * Decodes the text character by character, maps each to its code page 1251 byte and lists those in
 * the mode's byte set.
 */
#include "LookAlikeScan.h"

#include "LookAlikes.h"
#include "TextSource.h"

#include <array>

namespace glimt::words {

std::vector<LookAlike> findLookAlikes(std::string_view bytes, TextFormat format, Mode mode) {
    std::array<bool, 256> inSet{};
    for (const unsigned char c : mode == Mode::Eng
                                     ? std::span<const unsigned char>(LatinLookAlikes)
                                     : std::span<const unsigned char>(CyrillicLookAlikes))
        inSet[c] = true;
    return withSource(bytes, format, [&](auto source) {
        std::vector<LookAlike> out;
        std::uint32_t line = 1, column = 0;
        bool prevCR = false;
        Char c;
        while (source.next(c)) {
            if (c.code == U'\r' || (c.code == U'\n' && !prevCR)) {
                ++line;
                column = 0;
            }
            const bool lineBreak = c.code == U'\r' || c.code == U'\n';
            prevCR = c.code == U'\r';
            if (lineBreak)
                continue;
            ++column;
            // Without the range test the cast would cut U+10041 down to U+0041 and match it as
            // "A".
            const int b = c.code < 0x10000 ? cp1251::fromUnicode(char16_t(c.code)) : -1;
            if (b >= 0 && inSet[static_cast<unsigned char>(b)])
                out.push_back({source.position() - c.size, c.size, line, column, c.code});
        }
        return out;
    });
}

} // namespace glimt::words
