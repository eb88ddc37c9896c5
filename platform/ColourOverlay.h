#pragma once

#include "PositionIndex.h"
#include "core/Colour.h"

#include <QColor>
#include <QTextCharFormat>

#include <cstdint>
#include <vector>

class QTextDocument;

namespace platform {

// Text colours kept as one byte per Qt position beside the document and handed to the text
// layout only for the blocks being painted. They are never part of the document, so they never
// mark it modified and never reach a file.
class ColourOverlay {
public:
    ColourOverlay();

    // Every character back to the automatic colour, for a document of count Qt positions.
    void reset(std::size_t count);
    // Follows a change of the document's content: new text takes the automatic colour.
    void follow(const QTextDocument& document, int position, int removed, int added);

    // Colours Qt positions [from, to). line is the line the caller last looked at, if any: the
    // walk colours one line's look-alikes one by one, and the line is then marked only once.
    void colour(const QTextDocument& document, const PositionIndex::Line* line, int from, int to,
                glimt::Colour colour);
    // The colour at a Qt position; invalid for the automatic colour.
    QColor at(int qtPos) const { return palette_[colours_[std::size_t(qtPos)]]; }

    // Hands the block's colours to its layout unless it already has them.
    void apply(const QTextBlock& block);

private:
    static void markStale(const QTextDocument& document, int from, int to);
    std::uint8_t paletteIndex(glimt::Colour colour);
    std::uint8_t paletteIndexOf(glimt::Colour colour);

    std::vector<std::uint8_t> colours_; // palette index per Qt position; 0 is automatic
    std::vector<QColor> palette_;
    std::vector<QTextCharFormat> formats_;
    glimt::Colour lastColour_{};
    std::uint8_t lastIndex_ = 0;
    // The first Qt position of the block last marked for new colours, -1 once anything may have
    // coloured it since.
    int staleQtPos_ = -1;
};

} // namespace platform
