#include "PositionIndex.h"

#include "CodePageMirror.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The last line feed of the first size bytes, or null: memrchr where the C library has it (GNU),
// a plain loop elsewhere (Windows).
const char* lastLineFeed(const char* data, std::size_t size) {
#ifdef __GLIBC__
    return static_cast<const char*>(memrchr(data, '\n', size));
#else
    for (const char* p = data + size; p != data;)
        if (*--p == '\n')
            return p;
    return nullptr;
#endif
}

} // namespace

namespace {

constexpr int kChunk = 1 << 16;

// Beyond this distance a line is found through the counts instead of by stepping.
constexpr int kStepLimit = 64;

} // namespace

std::size_t PositionIndex::mirrorSize() const {
    return mirror_.size();
}

void PositionIndex::invalidate(int qtFrom) {
    length_ = -1;
    lineValid_ = false;
    counted_ = std::min(counted_, std::max(qtFrom, 0) / kChunk + 1);
}

void PositionIndex::countChunksTo(int chunk) const {
    const int size = int(mirror_.size());
    if (int(counts_.size()) < chunk + 1)
        counts_.resize(std::size_t(chunk) + 1);
    const char* const data = mirror_.data();
    for (; counted_ <= chunk; ++counted_) {
        const int from = (counted_ - 1) * kChunk;
        const int to = std::min(size, counted_ * kChunk);
        counts_[std::size_t(counted_)] =
            counts_[std::size_t(counted_) - 1] + int(std::count(data + from, data + to, '\n'));
    }
}

int PositionIndex::lineEndsBefore(int qtPos) const {
    const int chunk = qtPos / kChunk;
    countChunksTo(chunk);
    const char* const data = mirror_.data();
    return counts_[std::size_t(chunk)] + int(std::count(data + chunk * kChunk, data + qtPos, '\n'));
}

int PositionIndex::crlfAt(int qtPos) const {
    // A line break is one Qt position and two of ours; a soft break one of Qt's and none of ours.
    return qtPos + lineEndsBefore(qtPos) - 2 * mirror_.softBefore(qtPos);
}

int PositionIndex::chunkCrlf(int chunk) const {
    countChunksTo(chunk);
    const int qtPos = chunk * kChunk;
    return qtPos + counts_[std::size_t(chunk)] - 2 * mirror_.softBefore(qtPos);
}

PositionIndex::Line PositionIndex::lineFrom(int qtPos, int pos) const {
    const char* const data = mirror_.data();
    const std::size_t size = mirror_.size();
    // The mirror always ends with the document's closing line end.
    const auto* end =
        static_cast<const char*>(std::memchr(data + qtPos, '\n', size - std::size_t(qtPos)));
    const int endPos = int(end - data);
    Line line{pos, qtPos, endPos - qtPos, 2, std::size_t(endPos) + 1 == size};
    if (line.last || mirror_.isSoft(endPos))
        line.breakWidth = 0;
    return line;
}

PositionIndex::Line PositionIndex::next(const Line& line) const {
    return lineFrom(line.qtPos + line.length + 1, line.pos + line.length + line.breakWidth);
}

PositionIndex::Line PositionIndex::previous(const Line& line) const {
    const char* const data = mirror_.data();
    const int end = line.qtPos - 1;
    const char* before = end > 0 ? lastLineFeed(data, std::size_t(end)) : nullptr;
    const int start = before ? int(before - data) + 1 : 0;
    const int width = mirror_.isSoft(end) ? 0 : 2;
    return Line{line.pos - width - (end - start), start, end - start, width, false};
}

void PositionIndex::seekLine(int pos) const {
    if (!lineValid_) {
        line_ = lineFrom(0, 0);
        lineValid_ = true;
    }
    for (int step = 0; step < kStepLimit && !contains(line_, pos); ++step) {
        if (pos < line_.pos) {
            if (line_.qtPos == 0)
                return;
            line_ = previous(line_);
        } else {
            if (line_.last)
                return;
            line_ = next(line_);
        }
    }
    if (contains(line_, pos))
        return;
    // The last stretch of the mirror that starts at or before pos, then the line there.
    const int chunks = int((mirror_.size() - 1) / kChunk) + 1;
    int low = 0;
    int high = chunks - 1;
    // Stretches before an edit keep their counts: a position among them is found without
    // counting the rest of the document again, which a key press would otherwise cost.
    if (const int known = std::min(counted_, chunks) - 1; known > 0) {
        if (chunkCrlf(known) > pos) {
            high = known - 1;
        } else {
            // Just past the counted stretches (the edit's own, or the one after it), one more
            // stretch counted tells.
            low = known;
            if (known + 1 < chunks && chunkCrlf(known + 1) > pos)
                high = known;
        }
    }
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (chunkCrlf(mid) <= pos)
            low = mid;
        else
            high = mid - 1;
    }
    const int qtPos = low * kChunk;
    const char* const data = mirror_.data();
    const char* before = qtPos > 0 ? lastLineFeed(data, std::size_t(qtPos)) : nullptr;
    const int start = before ? int(before - data) + 1 : 0;
    line_ = lineFrom(start, chunkCrlf(low) - (qtPos - start));
    while (!contains(line_, pos) && !line_.last)
        line_ = next(line_);
}

int PositionIndex::toQt(int pos, int* placed) const {
    // A position past the end lands on the last line's end all the same: the length, which
    // takes counting the whole document after an edit, is not needed for that.
    pos = std::max(pos, 0);
    if (length_ >= 0)
        pos = std::min(pos, length_);
    const Line& line = lineAt(pos);
    // Off the middle of a line break (or past the end), the position goes back to the end of
    // the line's text.
    const int offset = std::min(pos - line.pos, line.length);
    if (placed)
        *placed = line.pos + offset;
    return line.qtPos + offset;
}

int PositionIndex::fromQt(int qtPos) const {
    if (lineValid_ && qtPos >= line_.qtPos && qtPos <= line_.qtPos + line_.length)
        return line_.pos + (qtPos - line_.qtPos);
    return crlfAt(std::clamp(qtPos, 0, int(mirror_.size()) - 1));
}

} // namespace platform
