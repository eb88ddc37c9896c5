#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::editor {

// The colours of one stretch of text, as runs of one palette index each (0 is the automatic
// colour). A stretch is at most kMaxLength characters, so a run's end fits in 16 bits: four bytes
// a run however long, and nothing at all for a stretch in the automatic colour.
class ColourRuns {
public:
    static constexpr std::size_t kMaxLength = 65535;

    // Every character of a stretch of the given length back to the automatic colour.
    void clear() { runs_.clear(); }
    bool automatic() const { return runs_.empty(); }

    std::uint8_t at(std::size_t i) const;
    // The colours of [from, to) one per character, appended to out.
    void expand(std::size_t from, std::size_t to, std::size_t length,
                std::vector<std::uint8_t>& out) const;
    // Made again from one colour per character.
    void assign(const std::uint8_t* colours, std::size_t length);
    // Colours [from, to) of a stretch of the given length.
    void paint(std::size_t from, std::size_t to, std::size_t length, std::uint8_t colour);
    // The runs from the first that ends after from: each is [previous end, end) in one colour.
    struct Run {
        std::uint16_t end;
        std::uint8_t colour;
    };
    const std::vector<Run>& runs() const { return runs_; }
    std::size_t bytes() const { return runs_.capacity() * sizeof(Run); }

private:
    void push(std::vector<Run>& runs, std::size_t end, std::uint8_t colour) const;
    void settle();

    // Ascending ends, the last one the stretch's length; neighbours differ in colour.
    std::vector<Run> runs_;
};

} // namespace platform::editor
