#pragma once

#include "Chunk.h"
#include "TextLoader.h"
#include "UndoHistory.h"
#include "core/Colour.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::editor {

using Pos = std::int64_t;

// An edit as made: at unit at, removed units (holding removedBreaks line breaks) gave way to
// added ones (holding addedBreaks).
struct Change {
    Pos at = 0;
    Pos removed = 0;
    Pos added = 0;
    Pos removedBreaks = 0;
    Pos addedBreaks = 0;
};

// The text of a document: UTF-16 code units, '\n' for each line break, kept in chunks of some
// tens of thousands of units, with where each chunk starts in units and in line breaks. An edit
// remakes the chunks it touches and leaves the others where they are; what it moves is a list of
// pointers, and the chunks' starts are counted again from the first one it changed, only when
// next asked for.
//
// Two counts of position: units, inside, and the editor's callers' count, in which every line
// break is the two characters CR LF ("CR LF positions").
//
// Every unit has a colour: a palette index, 0 the automatic colour. New text takes the automatic
// colour; removed text takes its colours with it; colouring never touches the text, the undo
// history or the modified flag.
class TextDocument {
public:
    TextDocument();
    ~TextDocument();
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;

    // Answers, between the steps of a long load, whether to go on; given the share done, 0 to 1.
    using Progress = std::function<bool(double done)>;

    // The whole text replaced, CR LF, a lone CR and a lone LF each one line break, every colour
    // automatic, no undo history, not modified. Code page 1251 bytes, or UTF-16 units. False,
    // with nothing changed, when progress said stop.
    bool setCodePage(std::string_view bytes, const Progress& progress = {});
    bool setUnits(std::u16string_view units, const Progress& progress = {});
    // The same with the text a loader made of a file's bytes, which it gives up (finished first
    // if it was not).
    void setLoaded(TextLoader& loader);

    Pos length() const;
    Pos breakCount() const;
    Pos crlfLength() const { return length() + breakCount(); }
    char16_t at(Pos unit) const;
    // The code page byte of a unit: '?' for one the code page cannot hold, '\n' for a break.
    unsigned char byteAt(Pos unit) const;
    std::u16string units(Pos from, Pos to) const;
    // The text of [from, to) in code page 1251, each line break as "\r\n", or as "\n".
    std::string codePage(Pos from, Pos to, bool crlf = true) const;

    // Lines, counted from 0: the units from a line's start up to its break or the end.
    Pos lineCount() const { return breakCount() + 1; }
    Pos lineStart(Pos line) const;
    Pos lineEnd(Pos line) const;
    Pos lineOf(Pos unit) const;

    // The CR LF position of a unit position.
    Pos toCrlf(Pos unit) const;
    // The unit position of a CR LF position, placed where the text can hold it: off the middle
    // of a line break to before its CR, off the middle of a surrogate pair to before the pair,
    // into [0, crlfLength()]. placed, if given, gets the CR LF position so placed.
    Pos fromCrlf(Pos crlf, Pos* placed = nullptr) const;
    // A unit position moved back off the middle of a surrogate pair, into [0, length()].
    Pos placeUnit(Pos unit) const;
    // The position after the character at unit: a surrogate pair is one character.
    Pos nextCharacter(Pos unit) const;

    // Replaces [from, to) by text (line breaks of any kind become '\n'); typed says it is a key
    // typed, for the undo history.
    void replace(Pos from, Pos to, std::u16string_view text, bool typed = false);
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    // Takes back or makes again one step; returns where its text now ends, for the caret.
    Pos undo();
    Pos redo();
    // No later typing joins the last step (the caret moved away, say).
    void closeStep() { history_.close(); }
    // The last edit made, undone or made again.
    const Change& lastChange() const { return lastChange_; }
    bool isModified() const { return history_.modified(); }
    void setModified(bool modified) { history_.setModified(modified); }

    std::uint8_t colourIndexAt(Pos unit) const;
    // The colour of a unit, none for the automatic colour.
    std::optional<glimt::Colour> colourAt(Pos unit) const;
    glimt::Colour paletteColour(std::uint8_t index) const { return palette_[index]; }
    void colour(Pos from, Pos to, glimt::Colour colour);
    // Colours every unit of [from, to) whose code page byte is in the set.
    void colourWhere(const std::array<bool, 256>& bytes, glimt::Colour colour, Pos from, Pos to);
    // Calls f(start, end, index) for each stretch of one colour within [from, to), in order.
    template <class F> void forEachColour(Pos from, Pos to, const F& f) const;

    // Whether [from, to) lies in one chunk, whose units are then at hand without a copy
    // (code page bytes or UTF-16 units, one of the two views empty).
    struct Piece {
        std::string_view bytes;
        std::u16string_view units;
        Pos start = 0;
    };
    // The chunks' text in order, each as its own piece; f returns false to stop.
    template <class F> void forEachPiece(Pos from, Pos to, const F& f) const;

    // Whether the code page holds every character of the text.
    bool allCodePage() const;

    // The memory the text, its line breaks and colours hold.
    std::size_t heldBytes() const;

private:
    void settle() const;
    std::size_t chunkOf(Pos unit) const;
    std::size_t chunkEnding(Pos unit) const;
    Pos start(std::size_t c) const { return starts_[c]; }
    std::uint8_t paletteIndex(glimt::Colour colour);
    void edit(Pos from, Pos to, std::u16string_view text);
    void moveStarts(std::size_t a, std::size_t b, const std::vector<std::unique_ptr<Chunk>>& made);

    std::vector<std::unique_ptr<Chunk>> chunks_;
    // starts_[c], breakStarts_[c]: the units and the line breaks before chunk c, for
    // c <= chunks_.size(); right below settled_, counted again from there on when asked.
    mutable std::vector<Pos> starts_;
    mutable std::vector<Pos> breakStarts_;
    mutable std::size_t settled_ = 0;
    std::vector<glimt::Colour> palette_;
    UndoHistory history_;
    Change lastChange_;
};

template <class F> void TextDocument::forEachColour(Pos from, Pos to, const F& f) const {
    from = std::max<Pos>(from, 0);
    to = std::min(to, length());
    if (from >= to)
        return;
    Pos runStart = from;
    std::uint8_t runColour = 0;
    bool open = false;
    std::vector<std::uint8_t> scratch;
    for (std::size_t c = chunkOf(from); c < chunks_.size() && start(c) < to; ++c) {
        const Chunk& chunk = *chunks_[c];
        const Pos base = start(c);
        const Pos lo = std::max(from, base) - base;
        const Pos hi = std::min(to, base + Pos(chunk.size())) - base;
        // Stretches of one colour that meet across chunks are one.
        const auto take = [&](Pos s, std::uint8_t colour) {
            if (open && colour == runColour)
                return;
            if (open)
                f(runStart, base + s, runColour);
            runStart = base + s;
            runColour = colour;
            open = true;
        };
        if (chunk.automatic()) {
            take(lo, 0);
            continue;
        }
        if (!chunk.passes.empty()) {
            // Worked out unit by unit where a pass lies over the runs.
            scratch.clear();
            chunk.colourRange(std::size_t(lo), std::size_t(hi), scratch);
            for (std::size_t i = 0; i < scratch.size(); ++i)
                if (i == 0 || scratch[i] != scratch[i - 1])
                    take(lo + Pos(i), scratch[i]);
            continue;
        }
        Pos s = 0;
        for (const ColourRuns::Run& r : chunk.colours.runs()) {
            const Pos e = r.end;
            if (e > lo && s < hi)
                take(std::max(s, lo), r.colour);
            s = e;
            if (s >= hi)
                break;
        }
    }
    if (open)
        f(runStart, to, runColour);
}

template <class F> void TextDocument::forEachPiece(Pos from, Pos to, const F& f) const {
    from = std::max<Pos>(from, 0);
    to = std::min(to, length());
    for (std::size_t c = from < to ? chunkOf(from) : chunks_.size();
         c < chunks_.size() && start(c) < to; ++c) {
        const Chunk& chunk = *chunks_[c];
        const Pos base = start(c);
        const auto lo = std::size_t(std::max(from, base) - base);
        const auto hi = std::size_t(std::min(to, base + Pos(chunk.size())) - base);
        Piece piece;
        piece.start = base + Pos(lo);
        if (chunk.wide)
            piece.units = std::u16string_view(chunk.units).substr(lo, hi - lo);
        else
            piece.bytes = std::string_view(chunk.bytes).substr(lo, hi - lo);
        if (!f(piece))
            return;
    }
}

} // namespace platform::editor
