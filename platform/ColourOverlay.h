#pragma once

#include "core/Colour.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>

#include <array>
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
    // Qt may report more than changed: the blocks of [staleFrom, staleTo] are marked for new
    // colours all the same, since Qt lays them out anew.
    void follow(const QTextDocument& document, int position, int removed, int added, int staleFrom,
                int staleTo);

    // Colours Qt positions [from, to). The walk colours one block's look-alikes one by one: the
    // block is marked for new colours only once.
    void colour(const QTextDocument& document, int from, int to, glimt::Colour colour);
    // Colours every Qt position in [from, to) whose byte in bytes is in the set, and marks every
    // block for new colours at once.
    void colourMatches(const char* bytes, const std::array<bool, 256>& inSet, int from, int to,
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
    // The Qt positions of the blocks last marked for new colours, empty once anything may have
    // coloured them since.
    int markedFrom_ = 0;
    int markedTo_ = 0;
    // What a block's user state holds once its layout carries the colours; a new value marks
    // every block for new colours without visiting one. Qt gives new blocks -1.
    int coloured_ = 1;
};

} // namespace platform
