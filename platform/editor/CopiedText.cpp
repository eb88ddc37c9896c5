#include "CopiedText.h"

#include "core/Cp1251.h"

#include <algorithm>
#include <thread>

namespace platform::editor {

namespace {

// The units taken between two looks at the progress: some milliseconds of work.
constexpr Pos kStep = 8 << 20;

const QString kPlain = QStringLiteral("text/plain");

} // namespace

void convertPieces(const std::vector<TextDocument::Piece>& pieces, char16_t* base, Pos from) {
    const auto convert = [&](std::size_t lo, std::size_t hi) {
        for (std::size_t i = lo; i < hi; ++i) {
            const TextDocument::Piece& piece = pieces[i];
            char16_t* const into = base + (piece.start - from);
            if (!piece.units.empty())
                std::copy(piece.units.begin(), piece.units.end(), into);
            else
                glimt::cp1251::toUnicode(piece.bytes, into);
        }
    };
    constexpr std::size_t kPiecesAThread = 32;
    const std::size_t threads = std::min<std::size_t>(
        {4, std::max(1u, std::thread::hardware_concurrency()), pieces.size() / kPiecesAThread});
    if (threads <= 1) {
        convert(0, pieces.size());
        return;
    }
    const std::size_t share = (pieces.size() + threads - 1) / threads;
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back(convert, std::min(pieces.size(), t * share),
                             std::min(pieces.size(), (t + 1) * share));
    convert(0, std::min(pieces.size(), share));
    for (std::thread& w : workers)
        w.join();
}

bool CopiedText::take(const TextDocument& doc, Pos from, Pos to,
                      const TextDocument::Progress& progress) {
    pieces_.clear();
    from = std::max<Pos>(from, 0);
    to = std::min(to, doc.length());
    length_ = std::max<Pos>(to - from, 0);
    for (Pos at = from; at < to;) {
        const Pos end = std::min(to, at + kStep);
        doc.forEachPiece(at, end, [&](const TextDocument::Piece& piece) {
            pieces_.push_back(Piece{std::string(piece.bytes), std::u16string(piece.units)});
            return true;
        });
        at = end;
        if (progress && at < to && !progress(double(at - from) / double(to - from))) {
            pieces_.clear();
            length_ = 0;
            return false;
        }
    }
    return true;
}

QStringList CopiedText::formats() const {
    return {kPlain};
}

bool CopiedText::hasFormat(const QString& mimeType) const {
    return mimeType == kPlain;
}

QVariant CopiedText::retrieveData(const QString& mimeType, QMetaType) const {
    if (!mimeType.startsWith(kPlain))
        return {};
    QString text(qsizetype(length_), Qt::Uninitialized);
    std::vector<TextDocument::Piece> views;
    views.reserve(pieces_.size());
    Pos start = 0;
    for (const Piece& p : pieces_) {
        TextDocument::Piece view;
        view.bytes = p.bytes;
        view.units = p.units;
        view.start = start;
        start += Pos(p.bytes.size() + p.units.size());
        views.push_back(view);
    }
    convertPieces(views, reinterpret_cast<char16_t*>(text.data()), 0);
    return text;
}

} // namespace platform::editor
