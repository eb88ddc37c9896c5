#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glimt::lsp {

// What a position's character counts: UTF-16 code units (the protocol's default), code points,
// or bytes of UTF-8.
enum class PositionEncoding { Utf16, Utf32, Utf8 };

struct Position {
    std::uint32_t line = 0, character = 0;
    bool operator==(const Position&) const = default;
};

// An open document's text (UTF-8, as the client sends it) with the places its lines start, kept
// up to date across edits. Lines end at CR LF, a lone LF or a lone CR, as the word engine counts
// them.
class TextDocument {
public:
    explicit TextDocument(std::string text = {});

    const std::string& text() const { return text_; }
    std::size_t lineCount() const { return starts_.size(); }

    // The byte offset of a position. A character past the end of its line means the line's end
    // and a line past the last one the end of the text, as the protocol has it; a character
    // inside one code point (half a surrogate pair) means that code point's start.
    std::size_t offsetOf(Position p, PositionEncoding e) const;
    // The position of a byte offset (at the start of a code point, at most the text's size).
    Position positionOf(std::size_t offset, PositionEncoding e) const;

    // Replaces bytes [begin, end) by with (begin ≤ end ≤ size).
    void replace(std::size_t begin, std::size_t end, std::string_view with);

private:
    std::size_t lineOf(std::size_t offset) const;
    // Where line's text ends, before its line break.
    std::size_t contentEnd(std::size_t line) const;

    std::string text_;
    std::vector<std::size_t> starts_;
};

// Positions of increasing offsets in one pass over the text, for the many findings of a check: a
// line of a megabyte with findings all along it is counted once, not once for each.
class PositionWalk {
public:
    PositionWalk(const TextDocument& doc, PositionEncoding e) : doc_(doc), e_(e) {}
    Position at(std::size_t offset);

private:
    const TextDocument& doc_;
    PositionEncoding e_;
    std::size_t offset_ = 0;
    Position p_;
};

// How many units of e a code point of UTF-8 starting with the byte lead takes; the length of the
// code point in bytes goes to bytes.
std::uint32_t unitsOf(unsigned char lead, PositionEncoding e, std::size_t& bytes);

} // namespace glimt::lsp
