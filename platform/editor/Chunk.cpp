#include "Chunk.h"

#include "core/Cp1251.h"

#include <algorithm>
#include <cstring>

namespace platform::editor {

Chunk::Chunk(std::u16string_view text, const std::uint8_t* colourOf) {
    wide = !std::all_of(text.begin(), text.end(),
                        [](char16_t u) { return glimt::cp1251::representable(u); });
    if (wide) {
        units.assign(text);
    } else {
        bytes.resize(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            bytes[i] = char(glimt::cp1251::fromUnicode(text[i]));
    }
    findBreaks();
    if (colourOf)
        colours.assign(colourOf, text.size());
}

Chunk::Chunk(std::string_view text) : bytes(text) {
    findBreaks();
}

void Chunk::findBreaks() {
    breaks.clear();
    if (wide) {
        for (std::size_t i = 0; i < units.size(); ++i)
            if (units[i] == u'\n')
                breaks.push_back(std::uint32_t(i));
    } else {
        const char* const data = bytes.data();
        const char* const end = data + bytes.size();
        for (const char* p = data; p < end;) {
            const auto* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
            if (!nl)
                break;
            breaks.push_back(std::uint32_t(nl - data));
            p = nl + 1;
        }
    }
    breaks.shrink_to_fit();
}

char16_t Chunk::at(std::size_t i) const {
    return wide ? units[i] : glimt::cp1251::toUnicode(static_cast<unsigned char>(bytes[i]));
}

unsigned char Chunk::byteAt(std::size_t i) const {
    if (!wide)
        return static_cast<unsigned char>(bytes[i]);
    const int b = glimt::cp1251::fromUnicode(units[i]);
    return b < 0 ? '?' : static_cast<unsigned char>(b);
}

void Chunk::appendUnits(std::size_t from, std::size_t to, std::u16string& out) const {
    if (wide) {
        out.append(units, from, to - from);
        return;
    }
    const std::size_t base = out.size();
    out.resize(base + (to - from));
    for (std::size_t i = from; i < to; ++i)
        out[base + i - from] = glimt::cp1251::toUnicode(static_cast<unsigned char>(bytes[i]));
}

std::size_t Chunk::breaksBefore(std::size_t i) const {
    return std::size_t(std::lower_bound(breaks.begin(), breaks.end(), std::uint32_t(i)) -
                       breaks.begin());
}

} // namespace platform::editor
