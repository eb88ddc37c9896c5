#include "PositionIndex.h"

#include <QTextDocument>

#include <algorithm>

namespace platform {

namespace {

// Beyond this distance a line is found by bisection over block numbers instead of by stepping.
constexpr int kStepLimit = 64;

} // namespace

void PositionIndex::countLength() const {
    // Qt counts the blocks by walking them: the walk asks for the length once per character.
    length_ = doc_->characterCount() + doc_->blockCount() - 2;
}

PositionIndex::Line PositionIndex::makeLine(const QTextBlock& block, int pos, int qtPos) {
    return Line{block, pos, qtPos, block.length() - 1, !block.next().isValid()};
}

void PositionIndex::seekLine(int pos) const {
    if (!lineValid_) {
        line_ = makeLine(doc_->firstBlock(), 0, 0);
        lineValid_ = true;
    }
    if (contains(line_, pos))
        return;
    for (int step = 0; step < kStepLimit; ++step) {
        if (pos < line_.pos) {
            const QTextBlock prev = line_.block.previous();
            if (!prev.isValid())
                break;
            const int length = prev.length() - 1;
            line_ = makeLine(prev, line_.pos - length - 2, line_.qtPos - length - 1);
        } else {
            if (line_.last)
                break;
            line_ = makeLine(line_.block.next(), line_.pos + line_.length + 2,
                             line_.qtPos + line_.length + 1);
        }
        if (contains(line_, pos))
            return;
    }
    // The last block whose first CR LF position is at or before pos.
    int low = 0;
    int high = doc_->blockCount() - 1;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (doc_->findBlockByNumber(mid).position() + mid <= pos)
            low = mid;
        else
            high = mid - 1;
    }
    const QTextBlock block = doc_->findBlockByNumber(low);
    line_ = makeLine(block, block.position() + low, block.position());
}

int PositionIndex::toQt(int pos, int* placed) const {
    pos = std::clamp(pos, 0, length());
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
    const QTextBlock block = doc_->findBlock(qtPos);
    return qtPos + block.blockNumber();
}

} // namespace platform
