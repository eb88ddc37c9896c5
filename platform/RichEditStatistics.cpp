// The Statistics window's figures, counted chunk by chunk over the document instead of over a
// whole copy of its text with CR LF line breaks. The document's one '\n' stands for the CR LF of
// that copy: both its characters separate words and neither is counted as one, so the figures
// are the same.
#include "RichEdit.h"

#include "core/Cp1251.h"

namespace platform {

namespace {

// The units counted between two looks at the events.
constexpr editor::Pos kStep = 8 << 20;

} // namespace

std::optional<glimt::TextStatistics> RichEdit::statistics(const Progress& progress) const {
    const editor::TextDocument& doc = document();
    glimt::StatisticsCounter counter;
    // A code page document is counted as text() gives it: '?' for what the code page cannot
    // hold, which separates words.
    std::string bytes;
    const editor::Pos end = doc.length();
    for (editor::Pos from = 0; from < end;) {
        const editor::Pos to = std::min(end, from + kStep);
        doc.forEachPiece(from, to, [&](const editor::TextDocument::Piece& piece) {
            if (!piece.bytes.empty()) {
                // Where a Unicode document's chunk is kept as code page bytes, they are its own
                // characters, and the two rules agree on them: every separator and space is one
                // byte that is its own code point.
                counter.add(piece.bytes);
            } else if (unicode_) {
                counter.add(piece.units);
            } else {
                bytes.resize(piece.units.size());
                for (std::size_t i = 0; i < piece.units.size(); ++i) {
                    const int b = glimt::cp1251::fromUnicode(piece.units[i]);
                    bytes[i] = char(b < 0 ? '?' : b);
                }
                counter.add(bytes);
            }
            return true;
        });
        from = to;
        if (progress && from < end && !progress(double(from) / double(end)))
            return std::nullopt;
    }
    return counter.total();
}

} // namespace platform
