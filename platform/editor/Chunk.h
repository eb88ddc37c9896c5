#pragma once

#include "ColourRuns.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::editor {

// The size a chunk is made at when a text is cut into chunks.
constexpr std::size_t kChunkTarget = 32768;

// One stretch of a document's text, some tens of thousands of UTF-16 code units, '\n' at each
// line break. Kept as code page 1251 bytes, one a character, while every character is one the
// code page holds (a code page document always, most Unicode documents of Latin and Cyrillic
// text too), else as UTF-16. Beside the text: where its line breaks are and its colours.
struct Chunk {
    // Made from units with the colours given one per unit (null: all automatic).
    Chunk(std::u16string_view units, const std::uint8_t* colours);
    // Made from code page bytes, in the automatic colour.
    explicit Chunk(std::string_view bytes);

    std::size_t size() const { return wide ? units.size() : bytes.size(); }
    char16_t at(std::size_t i) const;
    // The code page byte of unit i, '?' for one the code page cannot hold.
    unsigned char byteAt(std::size_t i) const;
    void appendUnits(std::size_t from, std::size_t to, std::u16string& out) const;
    // The number of line breaks before offset i.
    std::size_t breaksBefore(std::size_t i) const;

    bool wide = false;
    std::string bytes;
    std::u16string units;
    std::vector<std::uint32_t> breaks; // offsets of the '\n's, ascending
    ColourRuns colours;

private:
    void findBreaks();
};

} // namespace platform::editor
