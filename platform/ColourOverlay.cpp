#include "ColourOverlay.h"

#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace platform {

namespace {

// Marks a block for new colours, as Qt marks a new block.
constexpr int kStale = -1;

} // namespace

ColourOverlay::ColourOverlay() : colours_(1, 0), palette_(1), formats_(1) {}

void ColourOverlay::reset(std::size_t count) {
    colours_.clear();
    // Room for typing: the first key press then moves no more than the colours after it.
    colours_.reserve(count + (std::size_t(1) << 16));
    colours_.assign(count, 0);
    markedFrom_ = markedTo_ = 0;
}

void ColourOverlay::follow(const QTextDocument& document, int position, int removed, int added,
                           int staleFrom, int staleTo) {
    markedFrom_ = markedTo_ = 0;
    const auto count = std::size_t(document.characterCount());
    const auto from = std::size_t(position);
    if (from + std::size_t(removed) <= colours_.size() &&
        colours_.size() - std::size_t(removed) + std::size_t(added) == count) {
        // New text takes the automatic colour: only a pass says what is a look-alike.
        if (removed > added) {
            colours_.erase(colours_.begin() + position + added,
                           colours_.begin() + position + removed);
        } else if (added > removed) {
            colours_.insert(colours_.begin() + position + removed, std::size_t(added - removed), 0);
        }
        std::fill(colours_.begin() + position, colours_.begin() + position + added, 0);
    } else {
        colours_.assign(count, 0);
    }
    markStale(document, std::min(position, staleFrom), std::max(position + added, staleTo) + 1);
}

void ColourOverlay::markStale(const QTextDocument& document, int from, int to) {
    const QTextBlock last = document.findBlock(to - 1);
    for (QTextBlock b = document.findBlock(from); b.isValid(); b = b.next()) {
        b.setUserState(kStale);
        if (b == last)
            break;
    }
}

void ColourOverlay::colour(const QTextDocument& document, int from, int to, glimt::Colour colour) {
    const std::uint8_t index = paletteIndex(colour);
    std::fill(colours_.begin() + from, colours_.begin() + to, index);
    if (from >= markedFrom_ && to <= markedTo_)
        return;
    const QTextBlock first = document.findBlock(from);
    const QTextBlock last = document.findBlock(to - 1);
    markStale(document, from, to);
    markedFrom_ = first.position();
    markedTo_ = last.position() + last.length();
}

void ColourOverlay::colourMatches(const char* bytes, const std::array<bool, 256>& inSet, int from,
                                  int to, glimt::Colour colour) {
    const std::uint8_t index = paletteIndex(colour);
    std::uint8_t* const colours = colours_.data();
    // Written whether or not it matches, so that the loop has no branch to mispredict.
    for (int i = from; i < to; ++i) {
        const bool match = inSet[static_cast<unsigned char>(bytes[i])];
        colours[i] = match ? index : colours[i];
    }
    if (++coloured_ == kStale)
        ++coloured_;
    markedFrom_ = markedTo_ = 0;
}

std::uint8_t ColourOverlay::paletteIndex(glimt::Colour colour) {
    if (lastIndex_ != 0 && colour == lastColour_)
        return lastIndex_;
    lastColour_ = colour;
    lastIndex_ = paletteIndexOf(colour);
    return lastIndex_;
}

std::uint8_t ColourOverlay::paletteIndexOf(glimt::Colour colour) {
    const QColor wanted(colour.r, colour.g, colour.b);
    for (std::size_t i = 1; i < palette_.size(); ++i)
        if (palette_[i] == wanted)
            return std::uint8_t(i);
    if (palette_.size() == 256)
        return 255; // a document needs two colours; the last slot serves any beyond 255
    palette_.push_back(wanted);
    QTextCharFormat format;
    format.setForeground(wanted);
    formats_.push_back(format);
    return std::uint8_t(palette_.size() - 1);
}

void ColourOverlay::apply(const QTextBlock& block) {
    if (block.userState() == coloured_)
        return;
    markedFrom_ = markedTo_ = 0;
    QTextLayout* layout = block.layout();
    QList<QTextLayout::FormatRange> ranges;
    const int base = block.position();
    const int length = block.length() - 1;
    for (int i = 0; i < length;) {
        const std::uint8_t index = colours_[std::size_t(base + i)];
        int j = i + 1;
        while (j < length && colours_[std::size_t(base + j)] == index)
            ++j;
        if (index != 0)
            ranges.append(QTextLayout::FormatRange{i, j - i, formats_[index]});
        i = j;
    }
    // Setting formats throws the block's lines away; a block that never had colours keeps them.
    if (!ranges.isEmpty() || !layout->formats().isEmpty()) {
        layout->setFormats(ranges);
        // Qt counts new formats as a change of the block that it reports only with the next edit
        // of the text, joined with every such block since: the first key typed after a pass
        // would then report all of them. Told now, the layout takes it at once.
        const_cast<QTextDocument*>(block.document())
            ->markContentsDirty(block.position(), block.length());
    }
    QTextBlock marked = block;
    marked.setUserState(coloured_);
}

} // namespace platform
