#pragma once

#include "ColourRuns.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::editor {

// The size a chunk is made at when a text is cut into chunks.
constexpr std::size_t kChunkTarget = 32768;

// The code page bytes a pass colours, one flag a byte.
using ByteSet = std::array<bool, 256>;

// A pass kept as it was asked instead of as the colours it made: every unit of [from, to) whose
// code page byte is in the set takes the colour, the others keep what lay under them. Kept so, a
// pass over a whole document costs nothing per character; the colours it stands for are worked
// out only where they are read, and made into runs when the text under it is edited.
struct ColourPass {
    std::shared_ptr<const ByteSet> set;
    std::uint16_t from = 0;
    std::uint16_t to = 0;
    std::uint8_t colour = 0;
};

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

    // The colour of unit i, the passes over it included.
    std::uint8_t colourAt(std::size_t i) const;
    // The colours of [from, to), one per unit, appended to out.
    void colourRange(std::size_t from, std::size_t to, std::vector<std::uint8_t>& out) const;
    bool automatic() const { return passes.empty() && colours.automatic(); }
    // Colours [from, to).
    void paint(std::size_t from, std::size_t to, std::uint8_t colour);
    // Colours every unit of [from, to) whose byte is in the set, laid over what is there.
    void addPass(std::shared_ptr<const ByteSet> set, std::size_t from, std::size_t to,
                 std::uint8_t colour);

    bool wide = false;
    std::string bytes;
    std::u16string units;
    std::vector<std::uint32_t> breaks; // offsets of the '\n's, ascending
    // The colours: the runs, and over them the passes in the order they were made, the later on
    // top.
    ColourRuns colours;
    std::vector<ColourPass> passes;

private:
    void findBreaks();
    // The passes made into runs.
    void settlePasses();
};

} // namespace platform::editor
