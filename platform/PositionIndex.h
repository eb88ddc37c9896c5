#pragma once

#include <vector>

namespace platform {

class CodePageMirror;

// The editor's callers count each line break as the two characters CR LF; Qt's document counts
// it as one character, and holds soft breaks the text does not hold at all. This maps one count
// onto the other, over the code page mirror, where every Qt line end is '\n'.
//
// Positions that fall between the CR and the LF of a line break are placed before the CR, at the
// end of the line's text; positions past the end are placed at the end. A position at a soft
// break is the start of the piece after it.
//
// The walk asks for the same line several times per character, and for its neighbour next: the
// line last found is kept, and the answers that need nothing new are inline. Other lines are
// found through counts of line ends per stretch of the mirror, made again after a change only as
// far as they are asked for.
class PositionIndex {
public:
    // A run of characters between two of Qt's line ends, with its first position in both counts.
    struct Line {
        int pos = 0;        // in CR LF positions
        int qtPos = 0;      // in Qt's positions
        int length = 0;     // characters, without the line end
        int breakWidth = 0; // CR LF positions of its line end: 2, or 0 for a soft break
        bool last = true;
    };

    explicit PositionIndex(const CodePageMirror& mirror) : mirror_(mirror) {}

    // To be called on every change of the mirror, with the first Qt position changed.
    void invalidate(int qtFrom = 0);

    // The length of the text in CR LF positions.
    int length() const {
        if (length_ < 0)
            length_ = crlfAt(int(mirrorSize()) - 1);
        return length_;
    }
    const Line& lineAt(int pos) const {
        if (!lineValid_ || !contains(line_, pos))
            seekLine(pos);
        return line_;
    }
    // The line last found, if any.
    const Line* current() const { return lineValid_ ? &line_ : nullptr; }

    // Qt's position for pos, and pos itself placed where the control can hold it.
    int toQt(int pos, int* placed = nullptr) const;
    int fromQt(int qtPos) const;

private:
    static bool contains(const Line& line, int pos) {
        return pos >= line.pos && (line.last || pos < line.pos + line.length + line.breakWidth);
    }
    std::size_t mirrorSize() const;
    Line lineFrom(int qtPos, int pos) const;
    Line next(const Line& line) const;
    Line previous(const Line& line) const;
    void seekLine(int pos) const;
    int crlfAt(int qtPos) const;
    int chunkCrlf(int chunk) const;
    int lineEndsBefore(int qtPos) const;
    void countChunksTo(int chunk) const;

    const CodePageMirror& mirror_;
    mutable int length_ = -1;
    mutable Line line_;
    mutable bool lineValid_ = false;
    // counts_[c]: the line ends before Qt position c * kChunk, known for c < counted_.
    mutable std::vector<int> counts_{0};
    mutable int counted_ = 1;
};

} // namespace platform
