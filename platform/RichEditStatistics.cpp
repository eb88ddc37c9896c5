// The Statistics window's figures, counted chunk by chunk over the document instead of over a
// whole copy of its text with CR LF line breaks. The document's one '\n' stands for the CR LF of
// that copy: both its characters separate words and neither is counted as one, so the figures
// are the same.
#include "RichEdit.h"

#include "core/Cp1251.h"

#include <algorithm>
#include <thread>

namespace platform {

namespace {

// The units counted between two looks at the events.
constexpr editor::Pos kStep = 8 << 20;

} // namespace

namespace {

// A code page document is counted as text() gives it: '?' for what the code page cannot hold,
// which separates words.
void count(const editor::TextDocument::Piece& piece, bool unicode,
           glimt::StatisticsCounter& counter, std::string& bytes) {
    if (!piece.bytes.empty()) {
        // Where a Unicode document's chunk is kept as code page bytes, they are its own
        // characters, and the two rules agree on them: every separator and space is one byte
        // that is its own code point.
        counter.add(piece.bytes);
    } else if (unicode) {
        counter.add(piece.units);
    } else {
        bytes.resize(piece.units.size());
        for (std::size_t i = 0; i < piece.units.size(); ++i) {
            const int b = glimt::cp1251::fromUnicode(piece.units[i]);
            bytes[i] = char(b < 0 ? '?' : b);
        }
        counter.add(bytes);
    }
}

// A step's pieces counted on a few threads at once, each over a run of them of its own, the
// counts joined in order.
void countPieces(const std::vector<editor::TextDocument::Piece>& pieces, bool unicode,
                 glimt::StatisticsCounter& counter) {
    constexpr std::size_t kPiecesAThread = 32;
    const std::size_t threads = std::min<std::size_t>(
        {4, std::max(1u, std::thread::hardware_concurrency()), pieces.size() / kPiecesAThread});
    const std::size_t parts = std::max<std::size_t>(threads, 1);
    const std::size_t share = (pieces.size() + parts - 1) / parts;
    std::vector<glimt::StatisticsCounter> counts(parts);
    const auto run = [&](std::size_t part) {
        std::string bytes;
        const std::size_t end = std::min(pieces.size(), (part + 1) * share);
        for (std::size_t i = part * share; i < end; ++i)
            count(pieces[i], unicode, counts[part], bytes);
    };
    std::vector<std::thread> workers;
    for (std::size_t part = 1; part < parts; ++part)
        workers.emplace_back(run, part);
    run(0);
    for (std::thread& w : workers)
        w.join();
    for (const glimt::StatisticsCounter& c : counts)
        counter.join(c);
}

} // namespace

std::optional<glimt::TextStatistics> RichEdit::statistics(const Progress& progress) const {
    const editor::TextDocument& doc = document();
    glimt::StatisticsCounter counter;
    std::vector<editor::TextDocument::Piece> pieces;
    const editor::Pos end = doc.length();
    for (editor::Pos from = 0; from < end;) {
        const editor::Pos to = std::min(end, from + kStep);
        pieces.clear();
        doc.forEachPiece(from, to, [&](const editor::TextDocument::Piece& piece) {
            pieces.push_back(piece);
            return true;
        });
        countPieces(pieces, unicode_, counter);
        from = to;
        if (progress && from < end && !progress(double(from) / double(end)))
            return std::nullopt;
    }
    return counter.total();
}

} // namespace platform
