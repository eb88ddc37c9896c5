/*
 * Keeps the text as a list of chunks and turns a position in the whole text into a chunk and an
 * offset within it, through two tables of running totals: units and line breaks. A load builds a
 * new list aside and then puts it in place of the old one. An edit goes from replace(), undo() or
 * redo() to edit(), which remakes the chunks it touches. Queries call settle() before reading the
 * tables, so code that changes the list must either correct the tables or lower settled_. Colours
 * live in the chunks as palette indexes, outside the undo records.
 */
#include "TextDocument.h"

#include "core/Cp1251.h"
#include "core/Utf.h"

#include <algorithm>
#include <cstring>

namespace platform::editor {

namespace {

// The size a chunk is made at; one that grows past the most a chunk holds is cut in two.
constexpr std::size_t kTarget = kChunkTarget;
// A chunk an edit leaves smaller than this takes the next one in.
constexpr std::size_t kSmall = 4096;

using glimt::utf::isHigh;
using glimt::utf::isLow;

// Cuts a stream of units with their colours into chunks of about kTarget units, never between
// the halves of a surrogate pair.
class ChunkCutter {
public:
    explicit ChunkCutter(std::vector<std::unique_ptr<Chunk>>& out) : out_(out) {}

    // One unit past the target is waited for before a cut, because only that unit shows whether
    // the limit falls inside a surrogate pair: if so the chunk ends at kTarget - 1 and two units
    // stay behind, otherwise one. buffer_ thus holds at most kTarget units between calls, and each
    // round takes at least one. Null colours mean that all the units are automatic.
    void add(std::u16string_view units, const std::uint8_t* colours) {
        // Colours are kept only from the first one that is not automatic on: a load has none.
        if (colours && !coloured_ &&
            std::any_of(colours, colours + units.size(), [](std::uint8_t c) { return c != 0; })) {
            // Units already waiting came before the first colour, so they get zeros; from here on
            // colours_ has to stay exactly as long as buffer_.
            colours_.assign(buffer_.size(), 0);
            coloured_ = true;
        }
        while (!units.empty()) {
            const std::size_t take = std::min(units.size(), kTarget + 1 - buffer_.size());
            buffer_.append(units.substr(0, take));
            if (coloured_) {
                if (colours)
                    colours_.insert(colours_.end(), colours, colours + take);
                else
                    colours_.insert(colours_.end(), take, 0);
            }
            if (colours)
                colours += take;
            units.remove_prefix(take);
            if (buffer_.size() > kTarget)
                cut(isHigh(buffer_[kTarget - 1]) && isLow(buffer_[kTarget]) ? kTarget - 1
                                                                            : kTarget);
        }
    }
    // Has to follow the last add(), or the waiting tail is lost. With nothing waiting no chunk is
    // made, so an empty text is an empty list, which the document's methods must allow for.
    void finish() {
        if (!buffer_.empty())
            cut(buffer_.size());
    }

private:
    void cut(std::size_t at) {
        out_.push_back(std::make_unique<Chunk>(std::u16string_view(buffer_).substr(0, at),
                                               coloured_ ? colours_.data() : nullptr));
        buffer_.erase(0, at);
        if (coloured_)
            colours_.erase(colours_.begin(), colours_.begin() + std::ptrdiff_t(at));
    }

    std::vector<std::unique_ptr<Chunk>>& out_;
    // Units not yet in a chunk; what a cut leaves here opens the next one.
    std::u16string buffer_;
    // One colour per unit of buffer_, once one was not automatic.
    std::vector<std::uint8_t> colours_;
    bool coloured_ = false;
};

// Line breaks of every kind as '\n'.
template <class Char> std::basic_string<Char> oneBreak(std::basic_string_view<Char> text) {
    std::basic_string<Char> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a\r\n\rb" gives "a\n\nb". A CR at the very end counts as a whole break, so a caller
        // passing a text in parts must keep each CR LF within one part.
        if (text[i] == Char('\r')) {
            if (i + 1 < text.size() && text[i + 1] == Char('\n'))
                ++i;
            out += Char('\n');
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// The tables have one entry more than there are chunks, so back() is the total even when there are
// none. Palette slot 0 is taken from the start, as index 0 means the automatic colour.
TextDocument::TextDocument() : starts_{0}, breakStarts_{0}, palette_(1) {}

TextDocument::~TextDocument() = default;

namespace {

// Chunks made between two looks at the progress: some milliseconds of work.
constexpr std::size_t kChunksAStep = 128;

} // namespace

// The new chunks are built aside and moved in at the end, which is why a stop from progress leaves
// the document as it was. At the top of the loop buffer is shorter than kTarget, so each round has
// room to move on.
bool TextDocument::setCodePage(std::string_view bytes, const Progress& progress) {
    std::vector<std::unique_ptr<Chunk>> chunks;
    chunks.reserve(bytes.size() / kTarget + 1);
    std::string buffer;
    buffer.reserve(kTarget);
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        // Runs without a CR are copied whole; a CR becomes the break, with the LF after it gone.
        const std::size_t room = kTarget - buffer.size();
        const char* const stop = p + std::min(room, std::size_t(end - p));
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(stop - p)));
        const char* const upTo = cr ? cr : stop;
        buffer.append(p, upTo);
        p = upTo;
        if (cr) {
            buffer += '\n';
            p = cr + 1;
            // The look ahead goes as far as end, not stop, so an LF just beyond this chunk's room
            // still goes with its CR and does not become a second break.
            if (p < end && *p == '\n')
                ++p;
        }
        if (buffer.size() >= kTarget) {
            chunks.push_back(std::make_unique<Chunk>(buffer));
            buffer.clear();
            if (progress && chunks.size() % kChunksAStep == 0 &&
                !progress(double(p - bytes.data()) / double(bytes.size())))
                return false;
        }
    }
    if (!buffer.empty())
        chunks.push_back(std::make_unique<Chunk>(buffer));
    chunks_ = std::move(chunks);
    // No total counted for the old chunks holds any more; the next query counts from the first
    // chunk.
    settled_ = 0;
    history_.clear();
    return true;
}

bool TextDocument::setUnits(std::u16string_view units, const Progress& progress) {
    std::vector<std::unique_ptr<Chunk>> chunks;
    chunks.reserve(units.size() / kTarget + 1);
    ChunkCutter cutter(chunks);
    // Line by stretch: CR LF and lone CRs become '\n' as they pass.
    std::u16string piece;
    std::size_t steps = 0;
    for (std::size_t from = 0; from < units.size();) {
        std::size_t to = std::min(units.size(), from + kTarget);
        // A CR LF is never cut, so that it stays one break.
        if (to < units.size() && units[to - 1] == u'\r' && units[to] == u'\n')
            ++to;
        const std::u16string_view part = units.substr(from, to - from);
        // A stretch without a CR is passed on as it is, without a copy. It may end between the
        // halves of a surrogate pair: the cutter joins the stretches in its buffer before it picks
        // a place to cut.
        if (part.find(u'\r') == std::u16string_view::npos) {
            cutter.add(part, nullptr);
        } else {
            piece = oneBreak(part);
            cutter.add(piece, nullptr);
        }
        from = to;
        // Once the end is reached progress is not asked, so a text read in full is not given up.
        if (progress && ++steps % kChunksAStep == 0 && from < units.size() &&
            !progress(double(from) / double(units.size())))
            return false;
    }
    cutter.finish();
    chunks_ = std::move(chunks);
    settled_ = 0;
    history_.clear();
    return true;
}

void TextDocument::setLoaded(TextLoader& loader) {
    loader.finish();
    chunks_ = std::move(loader.chunks_);
    // A moved-from vector need not be empty, so it is cleared, and made_ goes to 0 with it.
    loader.chunks_.clear();
    loader.made_ = 0;
    settled_ = 0;
    history_.clear();
}

// Counts on from settled_, up to which the entries are right. The tables' size is tested too
// because the list can shrink: after an empty load settled_ and the number of chunks are both 0,
// yet the old entries may still be there. The tables are mutable and written here, so const calls
// from several threads at once need a lock around them.
void TextDocument::settle() const {
    if (settled_ >= chunks_.size() && starts_.size() == chunks_.size() + 1)
        return;
    starts_.resize(chunks_.size() + 1);
    breakStarts_.resize(chunks_.size() + 1);
    std::size_t c = std::min(settled_, chunks_.size());
    if (c == 0) {
        starts_[0] = 0;
        breakStarts_[0] = 0;
    }
    // Chunks of 10, 15 and 15 units give the starts 0, 10, 25, 40.
    for (; c < chunks_.size(); ++c) {
        starts_[c + 1] = starts_[c] + Pos(chunks_[c]->size());
        breakStarts_[c + 1] = breakStarts_[c] + Pos(chunks_[c]->breaks.size());
    }
    settled_ = chunks_.size();
}

Pos TextDocument::length() const {
    settle();
    return starts_.back();
}

Pos TextDocument::breakCount() const {
    settle();
    return breakStarts_.back();
}

// A position on a boundary belongs to the chunk that starts there. The last entry, the total, is
// left out of the search, so length() falls in the last chunk: with starts 0, 10, 25, unit 10 and
// unit 25 both give chunk 1. The 0 returned for an empty list is not an index to use.
std::size_t TextDocument::chunkOf(Pos unit) const {
    settle();
    if (chunks_.empty())
        return 0;
    const auto it = std::upper_bound(starts_.begin(), starts_.end() - 1, unit);
    return std::size_t(std::max<std::ptrdiff_t>(it - starts_.begin() - 1, 0));
}

std::size_t TextDocument::chunkEnding(Pos unit) const {
    // The chunk whose text [start, end) has unit in (start, end].
    settle();
    // Unlike chunkOf(), a boundary goes to the chunk before it: with starts 0, 10, 25, unit 10
    // gives chunk 0. Unit 0 has no chunk before it and gives 0 as well.
    const auto it = std::lower_bound(starts_.begin(), starts_.end() - 1, unit);
    return std::size_t(std::max<std::ptrdiff_t>(it - starts_.begin() - 1, 0));
}

// Nothing is clipped here: unit must be in [0, length()), which also rules out an empty document.
char16_t TextDocument::at(Pos unit) const {
    const std::size_t c = chunkOf(unit);
    return chunks_[c]->at(std::size_t(unit - start(c)));
}

unsigned char TextDocument::byteAt(Pos unit) const {
    const std::size_t c = chunkOf(unit);
    return chunks_[c]->byteAt(std::size_t(unit - start(c)));
}

std::u16string TextDocument::units(Pos from, Pos to) const {
    std::u16string out;
    from = std::max<Pos>(from, 0);
    to = std::min(to, length());
    if (from >= to)
        return out;
    out.reserve(std::size_t(to - from));
    for (std::size_t c = chunkOf(from); c < chunks_.size() && start(c) < to; ++c) {
        const Pos base = start(c);
        const Pos size = Pos(chunks_[c]->size());
        chunks_[c]->appendUnits(std::size_t(std::max(from, base) - base),
                                std::size_t(std::min(to, base + size) - base), out);
    }
    return out;
}

std::string TextDocument::codePage(Pos from, Pos to, bool crlf) const {
    std::string out;
    from = std::max<Pos>(from, 0);
    to = std::min(to, length());
    if (from >= to)
        return out;
    // Exactly as long as asked: the breaks in the stretch are counted first.
    const Pos breaks = crlf ? lineOf(to) - lineOf(from) : 0;
    out.reserve(std::size_t(to - from + breaks));
    for (std::size_t c = chunkOf(from); c < chunks_.size() && start(c) < to; ++c) {
        const Chunk& chunk = *chunks_[c];
        const Pos base = start(c);
        const auto lo = std::size_t(std::max(from, base) - base);
        const auto hi = std::size_t(std::min(to, base + Pos(chunk.size())) - base);
        // One byte per unit with '\n' for breaks is already the form asked for, so the stretch is
        // copied in one go.
        if (!chunk.wide && !crlf) {
            out.append(chunk.bytes, lo, hi - lo);
            continue;
        }
        if (!chunk.wide) {
            // Stretch by stretch between the breaks.
            std::size_t i = lo;
            // For "ab\ncd" the break is at 2: "ab" goes out, then "\r\n", i moves to 3, and the
            // append after the loop adds "cd".
            for (auto b =
                     std::lower_bound(chunk.breaks.begin(), chunk.breaks.end(), std::uint32_t(lo));
                 b != chunk.breaks.end() && *b < hi; ++b) {
                out.append(chunk.bytes, i, *b - i);
                out += "\r\n";
                i = *b + 1;
            }
            out.append(chunk.bytes, i, hi - i);
            continue;
        }
        // A wide chunk is turned unit by unit, one byte each, so a surrogate pair comes out as two
        // bytes and the length reserved above still holds.
        for (std::size_t i = lo; i < hi; ++i) {
            const unsigned char b = chunk.byteAt(i);
            if (b == '\n' && crlf)
                out += '\r';
            out += char(b);
        }
    }
    return out;
}

Pos TextDocument::lineStart(Pos line) const {
    settle();
    if (line <= 0)
        return 0;
    if (line > breakCount())
        return length();
    // The break that ends line - 1.
    const Pos k = line - 1;
    // Chunks without a break share their total with the next chunk, and the search must pass over
    // them. With totals 0, 2, 2, 5 and k = 2 it picks chunk 2, whose first break is the one
    // sought; chunk 1 has none.
    const auto it = std::upper_bound(breakStarts_.begin(), breakStarts_.end() - 1, k);
    const std::size_t c = std::size_t(it - breakStarts_.begin() - 1);
    return start(c) + Pos(chunks_[c]->breaks[std::size_t(k - breakStarts_[c])]) + 1;
}

Pos TextDocument::lineEnd(Pos line) const {
    if (line < 0)
        return 0;
    if (line >= breakCount())
        return length();
    // A break is a single unit, so the line ends one before the next line's start.
    return lineStart(line + 1) - 1;
}

// Adds the breaks in the chunks before to those in this chunk before the unit. Positions outside
// the text count as its nearest end.
Pos TextDocument::lineOf(Pos unit) const {
    settle();
    if (chunks_.empty() || unit <= 0)
        return 0;
    unit = std::min(unit, length());
    const std::size_t c = chunkOf(unit);
    return breakStarts_[c] + Pos(chunks_[c]->breaksBefore(std::size_t(unit - start(c))));
}

Pos TextDocument::toCrlf(Pos unit) const {
    return unit + lineOf(unit);
}

Pos TextDocument::placeUnit(Pos unit) const {
    unit = std::clamp<Pos>(unit, 0, length());
    // Both halves have to be there: a low half standing alone is a character of its own and can
    // have the caret before it.
    if (unit > 0 && unit < length() && isLow(at(unit)) && isHigh(at(unit - 1)))
        --unit;
    return unit;
}

// unit must not be negative; at or past the end the answer stays length().
Pos TextDocument::nextCharacter(Pos unit) const {
    if (unit >= length())
        return length();
    return unit + 1 < length() && isHigh(at(unit)) && isLow(at(unit + 1)) ? unit + 2 : unit + 1;
}

Pos TextDocument::fromCrlf(Pos crlf, Pos* placed) const {
    settle();
    crlf = std::clamp<Pos>(crlf, 0, crlfLength());
    Pos unit = crlf;
    if (!chunks_.empty()) {
        // The last chunk that starts at or before crlf, counted in CR LF positions.
        std::size_t low = 0;
        std::size_t high = chunks_.size() - 1;
        while (low < high) {
            // Rounded up, because low = mid would otherwise repeat for ever once high is low + 1.
            const std::size_t mid = low + (high - low + 1) / 2;
            if (starts_[mid] + breakStarts_[mid] <= crlf)
                low = mid;
            else
                high = mid - 1;
        }
        const Chunk& chunk = *chunks_[low];
        const Pos local = crlf - (starts_[low] + breakStarts_[low]);
        // Break i of the chunk has its CR at breaks[i] + i: the first k breaks start before local.
        std::size_t lo = 0;
        std::size_t hi = chunk.breaks.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (Pos(chunk.breaks[mid]) + Pos(mid) < local)
                lo = mid + 1;
            else
                hi = mid;
        }
        // For "ab\ncd" the CR is at 2 and the LF at 3. Position 3 has k = 1 and equals 2 + 1, so
        // it lies inside the break and gives unit 2; position 4 also has k = 1 but gives 4 - 1 =
        // unit 3.
        const Pos k = Pos(lo);
        if (k > 0 && local == Pos(chunk.breaks[std::size_t(k - 1)]) + k)
            unit = starts_[low] + Pos(chunk.breaks[std::size_t(k - 1)]); // between CR and LF
        else
            unit = starts_[low] + local - k;
    }
    unit = placeUnit(unit);
    // Counted back from the final unit, so it takes in both moves, off a break and off a surrogate
    // pair.
    if (placed)
        *placed = toCrlf(unit);
    return unit;
}

void TextDocument::replace(Pos from, Pos to, std::u16string_view text, bool typed) {
    from = std::clamp<Pos>(from, 0, length());
    // An end before the start is raised to it, which makes the call an insertion at from.
    to = std::clamp<Pos>(to, from, length());
    std::u16string clean;
    if (text.find(u'\r') != std::u16string_view::npos) {
        clean = oneBreak(text);
        text = clean;
    }
    // Nothing would change, so no undo step is made and lastChange_ keeps the edit before.
    if (from == to && text.empty())
        return;
    // The removed units are copied before edit() drops their chunks. Their colours are not
    // recorded, so text brought back by undo() is automatic.
    UndoHistory::Edit record{from, units(from, to), std::u16string(text)};
    edit(from, to, text);
    history_.record(std::move(record), typed);
}

// Does the work for replace(), undo() and redo() without touching history_. The range must already
// be clipped and the text free of CRs. What the touched chunks keep on either side is copied out,
// and new chunks are cut from left part, text and right part.
void TextDocument::edit(Pos from, Pos to, std::u16string_view text) {
    settle();
    // Taken before the chunks change, as lineOf() must still count the old text.
    lastChange_ = Change{from, to - from, Pos(text.size()), lineOf(to) - lineOf(from),
                         Pos(std::count(text.begin(), text.end(), u'\n'))};
    std::vector<std::unique_ptr<Chunk>> made;
    ChunkCutter cutter(made);
    if (chunks_.empty()) {
        cutter.add(text, nullptr);
        cutter.finish();
        chunks_ = std::move(made);
        settled_ = 0;
        return;
    }
    const std::size_t a = chunkOf(from);
    // An insertion stays in the chunk that starts at from, as chunkEnding() would name the one
    // before. A removal that stops on a boundary leaves the chunk after it alone: with starts 0,
    // 10, 25, taking out [4, 10) remakes chunk 0 only.
    std::size_t b = from == to ? a : std::max(a, chunkEnding(to));
    const Chunk& first = *chunks_[a];
    const auto left = std::size_t(from - start(a));
    std::u16string leftUnits;
    std::vector<std::uint8_t> leftColours;
    first.appendUnits(0, left, leftUnits);
    first.colourRange(0, left, leftColours);
    const Chunk& last = *chunks_[b];
    const auto right = std::size_t(to - start(b));
    std::u16string rightUnits;
    std::vector<std::uint8_t> rightColours;
    last.appendUnits(right, last.size(), rightUnits);
    last.colourRange(right, last.size(), rightColours);
    // Small pieces are not left behind: the next chunk comes along.
    if (leftUnits.size() + text.size() + rightUnits.size() < kSmall && b + 1 < chunks_.size()) {
        // With 1000 units kept on the left and 2000 on the right, 3000 is below kSmall and the
        // next chunk joins. If the sum then passes the target, the cutter divides it again.
        ++b;
        const Chunk& next = *chunks_[b];
        next.appendUnits(0, next.size(), rightUnits);
        next.colourRange(0, next.size(), rightColours);
    }
    cutter.add(leftUnits, leftColours.data());
    cutter.add(text, nullptr);
    cutter.add(rightUnits, rightColours.data());
    cutter.finish();
    // The starts after the edit move by what it added; counted again from the chunks, they would
    // cost a look into every later chunk, tens of thousands of them in a large document.
    const bool wasSettled = settled_ >= chunks_.size() && starts_.size() == chunks_.size() + 1;
    // Has to run before the insert below, which moves the pointers out of made and leaves nothing
    // there to measure.
    if (wasSettled)
        moveStarts(a, b, made);
    chunks_.erase(chunks_.begin() + std::ptrdiff_t(a), chunks_.begin() + std::ptrdiff_t(b) + 1);
    chunks_.insert(chunks_.begin() + std::ptrdiff_t(a), std::make_move_iterator(made.begin()),
                   std::make_move_iterator(made.end()));
    settled_ = wasSettled ? chunks_.size() : std::min(settled_, a);
}

void TextDocument::moveStarts(std::size_t a, std::size_t b,
                              const std::vector<std::unique_ptr<Chunk>>& made) {
    // Chunks a to b give way to made: the starts of made's chunks after the first, then those of
    // the later chunks, moved by what the edit added.
    std::vector<Pos> units;
    std::vector<Pos> breaks;
    // Nothing before chunk a changed, so its own start stands and the new totals grow from it.
    // With starts 0, 10, 25, 40 and chunk 1 replaced by two chunks of 9, units becomes 19, 28; the
    // last start moves by 28 - 25 = 3, and the table ends as 0, 10, 19, 28, 43.
    Pos s = starts_[a];
    Pos k = breakStarts_[a];
    for (const auto& chunk : made) {
        s += Pos(chunk->size());
        k += Pos(chunk->breaks.size());
        units.push_back(s);
        breaks.push_back(k);
    }
    // Read while entry b + 1 still has its old value, so the later entries must be moved before
    // the ones in between are replaced.
    const Pos moved = s - starts_[b + 1];
    const Pos movedBreaks = k - breakStarts_[b + 1];
    for (std::size_t c = b + 2; c < starts_.size(); ++c) {
        starts_[c] += moved;
        breakStarts_[c] += movedBreaks;
    }
    const auto replace = [&](std::vector<Pos>& starts, const std::vector<Pos>& with) {
        const auto first = starts.begin() + std::ptrdiff_t(a) + 1;
        const std::size_t old = b + 1 - a;
        // With as many chunks as before, the entries are overwritten in place and the rest of the
        // table need not shift.
        if (with.size() == old) {
            std::copy(with.begin(), with.end(), first);
            return;
        }
        starts.erase(first, first + std::ptrdiff_t(old));
        starts.insert(starts.begin() + std::ptrdiff_t(a) + 1, with.begin(), with.end());
    };
    replace(starts_, units);
    replace(breakStarts_, breaks);
}

// Puts the removed text back where the inserted text stands. It calls edit(), not replace(), so
// taking a step back does not record a new one. The 0 for nothing to undo is also a real position;
// canUndo() tells the two apart.
Pos TextDocument::undo() {
    if (!history_.canUndo())
        return 0;
    const UndoHistory::Edit& e = history_.undo();
    edit(e.at, e.at + Pos(e.inserted.size()), e.removed);
    return e.at + Pos(e.removed.size());
}

Pos TextDocument::redo() {
    if (!history_.canRedo())
        return 0;
    const UndoHistory::Edit& e = history_.redo();
    edit(e.at, e.at + Pos(e.removed.size()), e.inserted);
    return e.at + Pos(e.inserted.size());
}

std::uint8_t TextDocument::colourIndexAt(Pos unit) const {
    if (unit < 0 || unit >= length())
        return 0;
    const std::size_t c = chunkOf(unit);
    return chunks_[c]->colourAt(std::size_t(unit - start(c)));
}

std::optional<glimt::Colour> TextDocument::colourAt(Pos unit) const {
    const std::uint8_t index = colourIndexAt(unit);
    if (index == 0)
        return std::nullopt;
    return palette_[index];
}

std::uint8_t TextDocument::paletteIndex(glimt::Colour colour) {
    // Starts at 1, so a colour equal to what slot 0 happens to hold gets an index of its own and
    // is not taken for automatic. Entries are not moved or dropped, since chunks refer to them by
    // index.
    for (std::size_t i = 1; i < palette_.size(); ++i)
        if (palette_[i] == colour)
            return std::uint8_t(i);
    if (palette_.size() == 256)
        return 255; // a document needs two colours; the last slot serves any beyond 255
    palette_.push_back(colour);
    return std::uint8_t(palette_.size() - 1);
}

void TextDocument::colour(Pos from, Pos to, glimt::Colour colour) {
    from = std::max<Pos>(from, 0);
    to = std::min(to, length());
    if (from >= to)
        return;
    // Asked for only after the empty range is ruled out, so a call that colours nothing uses up no
    // palette slot.
    const std::uint8_t index = paletteIndex(colour);
    // Chunks are painted in place. Their sizes and breaks stay the same, so the tables remain
    // right and settled_ is left alone.
    for (std::size_t c = chunkOf(from); c < chunks_.size() && start(c) < to; ++c) {
        Chunk& chunk = *chunks_[c];
        const Pos base = start(c);
        chunk.paint(std::size_t(std::max(from, base) - base),
                    std::size_t(std::min(to, base + Pos(chunk.size())) - base), index);
    }
}

void TextDocument::colourWhere(const std::array<bool, 256>& set, glimt::Colour colour, Pos from,
                               Pos to) {
    from = std::max<Pos>(from, 0);
    to = std::min(to, length());
    if (from >= to)
        return;
    const std::uint8_t index = paletteIndex(colour);
    // One copy of the set for every chunk the pass covers.
    const auto shared = std::make_shared<const ByteSet>(set);
    // Each chunk gets the shared set with its own part of the range; no unit is looked at here.
    for (std::size_t c = chunkOf(from); c < chunks_.size() && start(c) < to; ++c) {
        Chunk& chunk = *chunks_[c];
        const Pos base = start(c);
        chunk.addPass(shared, std::size_t(std::max(from, base) - base),
                      std::size_t(std::min(to, base + Pos(chunk.size())) - base), index);
    }
}

bool TextDocument::allCodePage() const {
    // A chunk is made wide only for a unit the code page cannot hold, and made again on every
    // edit.
    return std::none_of(chunks_.begin(), chunks_.end(),
                        [](const std::unique_ptr<Chunk>& c) { return c->wide; });
}

std::size_t TextDocument::heldBytes() const {
    // Capacities are counted, not sizes, as spare room is held too. The factors 2 and 4 are the
    // bytes of one UTF-16 unit and of one break offset. The undo history is not part of the sum.
    std::size_t held = chunks_.capacity() * sizeof(void*) +
                       (starts_.capacity() + breakStarts_.capacity()) * sizeof(Pos);
    for (const auto& chunk : chunks_)
        held += sizeof(Chunk) + chunk->bytes.capacity() + 2 * chunk->units.capacity() +
                4 * chunk->breaks.capacity() + chunk->colours.bytes() +
                chunk->passes.capacity() * sizeof(ColourPass);
    return held;
}

} // namespace platform::editor
