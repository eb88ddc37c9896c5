#include "CopiedText.h"

#include "core/Cp1251.h"
#include "core/Utf.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

namespace platform::editor {

namespace {

// The units taken between two looks at the progress: some milliseconds of work.
constexpr Pos kStep = 8 << 20;

const QString kPlain = QStringLiteral("text/plain");

// Runs f(lo, hi) over [0, n) on up to four threads, each a share of its own; few items, one.
template <class F> void onThreads(std::size_t n, const F& f) {
    constexpr std::size_t kPiecesAThread = 32;
    // Asked once: the answer is read from the system's files at every call.
    static const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>({4, cores, n / kPiecesAThread});
    if (threads <= 1) {
        f(std::size_t(0), n);
        return;
    }
    const std::size_t share = (n + threads - 1) / threads;
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back(f, std::min(n, t * share), std::min(n, (t + 1) * share));
    f(std::size_t(0), std::min(n, share));
    for (std::thread& w : workers)
        w.join();
}

using glimt::utf::isHigh;
using glimt::utf::isLow;
using glimt::utf::joined;
using glimt::utf::utf8Of;

// What UTF-8 writes for each code page byte.
struct CodePageUtf8 {
    CodePageUtf8() {
        for (std::size_t b = 0; b < 256; ++b)
            entries[b].size = utf8Of(glimt::cp1251::toUnicode((unsigned char)b), entries[b].bytes);
    }
    struct Entry {
        char bytes[4] = {};
        std::size_t size = 0;
    };
    std::array<Entry, 256> entries;
};

// A piece's units in UTF-8 at o (counted only when o is null): pairs joined, a pair whose low
// half opens the next piece written here (pairOut) and skipped there (pairIn), and a lone half
// written as '?', as Qt's own conversion writes it. Returns the bytes' count.
std::size_t unitsUtf8(std::u16string_view units, bool pairIn, char16_t nextFirst, char* o) {
    std::size_t n = 0;
    const auto put = [&](char32_t c) {
        char b[4];
        const std::size_t k = utf8Of(c, b);
        if (o)
            std::memcpy(o + n, b, k);
        n += k;
    };
    for (std::size_t i = pairIn ? 1 : 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (isHigh(u)) {
            if (i + 1 < units.size() && isLow(units[i + 1]))
                put(joined(u, units[++i]));
            else if (i + 1 == units.size() && isLow(nextFirst))
                put(joined(u, nextFirst));
            else
                put(U'?');
        } else if (isLow(u)) {
            put(U'?');
        } else {
            put(u);
        }
    }
    return n;
}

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
    onThreads(pieces.size(), convert);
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

QByteArray CopiedText::utf8() const {
    static const CodePageUtf8 table;
    // A wide piece's first unit, when it is the low half of a pair the piece before ends with.
    const std::size_t n = pieces_.size();
    const auto firstUnit = [&](std::size_t i) {
        return i < n && !pieces_[i].units.empty() ? pieces_[i].units.front() : char16_t(0);
    };
    const auto pairIn = [&](std::size_t i) {
        return i > 0 && !pieces_[i - 1].units.empty() && isHigh(pieces_[i - 1].units.back()) &&
               isLow(firstUnit(i));
    };
    // o null: counted only. The code page bytes are copied four at a time while the piece's
    // own room lasts (end), so that the threads never write into each other's pieces.
    const auto encode = [&](std::size_t i, char* o, const char* end) {
        const Piece& p = pieces_[i];
        if (!p.units.empty())
            return unitsUtf8(p.units, pairIn(i), firstUnit(i + 1), o);
        std::size_t size = 0;
        for (const char b : p.bytes) {
            const CodePageUtf8::Entry& e = table.entries[static_cast<unsigned char>(b)];
            if (o)
                std::memcpy(o + size, e.bytes, end - (o + size) >= 4 ? 4 : e.size);
            size += e.size;
        }
        return size;
    };
    // Each piece's place in the bytes, counted on a few threads, then written on them.
    std::vector<std::size_t> offsets(n + 1, 0);
    onThreads(n, [&](std::size_t lo, std::size_t hi) {
        for (std::size_t i = lo; i < hi; ++i)
            offsets[i + 1] = encode(i, nullptr, nullptr);
    });
    for (std::size_t i = 0; i < n; ++i)
        offsets[i + 1] += offsets[i];
    QByteArray bytes{qsizetype(offsets[n]), Qt::Uninitialized};
    onThreads(n, [&](std::size_t lo, std::size_t hi) {
        for (std::size_t i = lo; i < hi; ++i)
            encode(i, bytes.data() + offsets[i], bytes.data() + offsets[i + 1]);
    });
    return bytes;
}

QVariant CopiedText::retrieveData(const QString& mimeType, QMetaType type) const {
    if (!mimeType.startsWith(kPlain))
        return {};
    // Asked for bytes, as another program's request is: UTF-8 made straight from the pieces,
    // never through a UTF-16 string twice the text's size beside them.
    if (type.id() == QMetaType::QByteArray)
        return utf8();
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
