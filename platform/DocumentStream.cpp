#include "DocumentStream.h"

#include "DocumentEncodings.h"
#include "RichEdit.h"

#include <algorithm>
#include <bit>
#include <string>
#include <thread>
#include <vector>

namespace platform {

namespace {

using editor::Pos;
using editor::TextDocument;
using namespace encodings;

// A piece of the document and what it shares with the next: a pair of surrogates whose halves
// lie in two pieces is written by the first, which takes the low half from the second, and the
// second skips it. A high half with no low one after it, in the next piece or anywhere, is a lone
// half, as in the whole-text walk.
struct Part {
    std::string_view bytes;
    std::u16string_view units;
    bool skipFirst = false;
    char16_t nextLow = 0;
    std::size_t size() const { return bytes.size() + units.size(); }
};

// The non-empty pieces of [from, to), the pairs across their ends marked.
void partsOf(const TextDocument& doc, Pos from, Pos to, std::vector<Part>& parts) {
    parts.clear();
    doc.forEachPiece(from, to, [&](const TextDocument::Piece& piece) {
        if (!piece.bytes.empty() || !piece.units.empty())
            parts.push_back(Part{piece.bytes, piece.units});
        return true;
    });
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        Part& a = parts[i];
        Part& b = parts[i + 1];
        if (!a.units.empty() && isHigh(a.units.back()) && !b.units.empty() &&
            isLow(b.units.front())) {
            a.nextLow = b.units.front();
            b.skipFirst = true;
        }
    }
}

// Each character of a wide part, as the whole-text walk hands it over.
template <class Put> void charactersOf(const Part& part, const Put& put) {
    char32_t high = 0; // a high half waiting for what comes next
    for (std::size_t i = part.skipFirst ? 1 : 0; i < part.units.size(); ++i) {
        const char16_t u = part.units[i];
        if (high != 0) {
            const char32_t first = high;
            high = 0;
            if (isLow(u)) {
                put(joined(first, u));
                continue;
            }
            put(first);
        }
        if (isHigh(u))
            high = u;
        else
            put(u);
    }
    if (high != 0)
        put(part.nextLow != 0 ? joined(high, part.nextLow) : high);
}

// The most any unit takes in any encoding: a line break written as CR LF in UTF-16; a part may
// take one more character, the pair it finishes with the next part's low half.
constexpr std::size_t kMostAUnit = 4;
std::size_t mostOf(const Part& part) {
    return kMostAUnit * (part.size() + 1);
}

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

// How many of eight bytes are line breaks.
int breaksIn(std::uint64_t w) {
    const std::uint64_t v = w ^ (kOnes * std::uint64_t('\n'));
    // The high bit of each byte of v that is not zero.
    const std::uint64_t set = ((v & ~kHighs) + ~kHighs) | v;
    return std::popcount(~set & kHighs);
}

std::uint64_t wordAt(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// What the stream needs of an encoding, whichever it is.
class Coder {
public:
    virtual ~Coder() = default;
    virtual std::uint64_t count(const Part& part) const = 0;
    // Writes the part at o, mostOf(part) bytes at the most; returns the end.
    virtual char* encode(const Part& part, char* o) const = 0;
};

template <class Encoding> class CoderOf final : public Coder {
public:
    explicit CoderOf(const Encoding& encoding) : e_(encoding) {
        const Entries& entries = e_.entries;
        asciiSize_ = entries['a'].size;
        breakSize_ = entries['\n'].size;
        letterSize_ = entries[0xC0].size;
        for (std::size_t b = 0; b < entries.size(); ++b) {
            const Entry& e = entries[b];
            const bool same = e.size == 1 && e.bytes[0] == char(b);
            if (b == '\n') {
                breakSame_ = same;
            } else if (b < 0x80) {
                asciiSame_ = asciiSame_ && same;
                asciiEven_ = asciiEven_ && e.size == asciiSize_;
            } else {
                highSame_ = highSame_ && same;
                if (b >= 0xC0)
                    lettersEven_ = lettersEven_ && e.size == letterSize_;
            }
        }
    }

    std::uint64_t count(const Part& part) const override {
        if (!part.units.empty()) {
            std::uint64_t n = 0;
            char scratch[kMost];
            charactersOf(part,
                         [&](char32_t c) { n += std::size_t(e_.character(c, scratch) - scratch); });
            return n;
        }
        const std::string_view bytes = part.bytes;
        std::uint64_t n = 0;
        std::size_t i = 0;
        if (asciiEven_ && lettersEven_) {
            // Eight bytes at a time where each is ASCII or a letter from 0xC0 (the Cyrillic
            // alphabet but Ё and ё): every ASCII byte one size, every such letter another, the
            // line breaks theirs. The rest of the code page's upper half is looked up.
            for (; i + 8 <= bytes.size(); i += 8) {
                const std::uint64_t w = wordAt(bytes.data() + i);
                if ((w & ~(w << 1) & kHighs) != 0) {
                    n += tableCount(bytes.substr(i, 8));
                    continue;
                }
                const auto letters = std::uint64_t(std::popcount(w & kHighs));
                const auto breaks = std::uint64_t(breaksIn(w));
                n += (8 - letters - breaks) * asciiSize_ + letters * letterSize_ +
                     breaks * breakSize_;
            }
        }
        return n + tableCount(bytes.substr(i));
    }

    char* encode(const Part& part, char* o) const override {
        if (!part.units.empty()) {
            charactersOf(part, [&](char32_t c) { o = e_.character(c, o); });
            return o;
        }
        const std::string_view bytes = part.bytes;
        std::size_t i = 0;
        if (asciiSame_) {
            // A word that every byte of writes as itself is copied whole.
            const std::uint64_t mask = highSame_ ? 0 : kHighs;
            for (; i + 8 <= bytes.size(); i += 8) {
                const std::uint64_t w = wordAt(bytes.data() + i);
                if ((w & mask) == 0 && (breakSame_ || breaksIn(w) == 0)) {
                    std::memcpy(o, &w, sizeof w);
                    o += sizeof w;
                } else {
                    o = tableEncode(bytes.substr(i, 8), o);
                }
            }
        }
        return tableEncode(bytes.substr(i), o);
    }

private:
    std::uint64_t tableCount(std::string_view bytes) const {
        std::uint64_t n = 0;
        for (const char b : bytes)
            n += e_.entries[static_cast<unsigned char>(b)].size;
        return n;
    }
    char* tableEncode(std::string_view bytes, char* o) const {
        for (const char b : bytes) {
            const Entry& e = e_.entries[static_cast<unsigned char>(b)];
            std::memcpy(o, e.bytes, 4);
            o += e.size;
        }
        return o;
    }

    Encoding e_;
    std::uint8_t asciiSize_ = 1;
    std::uint8_t breakSize_ = 1;
    std::uint8_t letterSize_ = 1;
    bool asciiSame_ = true;   // every ASCII byte but the line break written as itself
    bool asciiEven_ = true;   // every ASCII byte but the line break written at one size
    bool highSame_ = true;    // every byte from 0x80 written as itself
    bool lettersEven_ = true; // every byte from 0xC0 written at one size
    bool breakSame_ = false;
};

// The parts cut into shares of about as many units, one a thread, few enough that each share
// is some hundreds of microseconds of work: cuts[t] to cuts[t + 1] is share t.
std::vector<std::size_t> sharesOf(const std::vector<Part>& parts) {
    constexpr std::uint64_t kUnitsAThread = 1 << 18;
    std::uint64_t total = 0;
    for (const Part& part : parts)
        total += part.size();
    // Asked once: the system reads a file to answer.
    static const std::uint64_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t threads =
        std::min<std::uint64_t>({4, processors, std::max<std::uint64_t>(1, total / kUnitsAThread)});
    std::vector<std::size_t> cuts{0};
    std::uint64_t done = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        done += parts[i].size();
        if (cuts.size() < threads && done * threads >= total * cuts.size())
            cuts.push_back(i + 1);
    }
    cuts.push_back(parts.size());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

// work(t) for each share t, the first on this thread, the others on threads of their own: each
// writes only what is its share's.
template <class Work> void onThreads(std::size_t shares, const Work& work) {
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < shares; ++t)
        workers.emplace_back([&work, t] { work(t); });
    if (shares > 0)
        work(0);
    for (std::thread& w : workers)
        w.join();
}

} // namespace

struct DocumentStream::Private {
    const TextDocument& doc;
    Pos window;
    std::string lineBreak;
    std::string_view mark;
    std::unique_ptr<Coder> coder;
    std::uint64_t size = 0;

    // Where the pass stands.
    Pos at = 0;
    bool markGiven = false;
    std::vector<Part> parts;
    // The window's output, share by share, each share's bytes from its start.
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    std::vector<std::string_view> written;
    std::size_t given = 0;

    Private(const TextDocument& doc, Pos window) : doc(doc), window(std::max<Pos>(window, 1)) {}

    void encodeWindow() {
        Pos end = std::min(doc.length(), at + window);
        // A pair of surrogates is never cut by a window's end.
        if (end < doc.length() && isHigh(doc.at(end - 1)) && isLow(doc.at(end)))
            ++end;
        partsOf(doc, at, end, parts);
        at = end;
        const std::vector<std::size_t> cuts = sharesOf(parts);
        const std::size_t shares = cuts.size() - 1;
        std::vector<std::size_t> starts{0};
        for (std::size_t t = 0; t < shares; ++t) {
            std::size_t most = 0;
            for (std::size_t i = cuts[t]; i < cuts[t + 1]; ++i)
                most += mostOf(parts[i]);
            starts.push_back(starts.back() + most);
        }
        if (starts.back() > capacity) {
            buffer.reset(new char[starts.back()]);
            capacity = starts.back();
        }
        written.assign(shares, {});
        given = 0;
        onThreads(shares, [&](std::size_t t) {
            char* const from = buffer.get() + starts[t];
            char* o = from;
            for (std::size_t i = cuts[t]; i < cuts[t + 1]; ++i)
                o = coder->encode(parts[i], o);
            written[t] = std::string_view(from, std::size_t(o - from));
        });
    }
};

DocumentStream::DocumentStream(const RichEdit& edit, const glimt::DocumentFormat& format,
                               std::int64_t window)
    : d(std::make_unique<Private>(edit.document(), window)) {
    if (format.text.encoding == glimt::Encoding::Cp1251) {
        d->coder = std::make_unique<CoderOf<CodePage>>(CodePage(edit.holdsOnlyCodePage()));
    } else {
        d->mark = glimt::byteOrderMark(format.text);
        const std::u16string_view breakUnits = glimt::lineBreakUnits(format.lineBreak);
        if (format.text.encoding == glimt::Encoding::Utf8) {
            d->lineBreak.assign(breakUnits.begin(), breakUnits.end());
            d->coder = std::make_unique<CoderOf<Utf8>>(Utf8(d->lineBreak));
        } else {
            d->coder = std::make_unique<CoderOf<Utf16>>(
                Utf16(breakUnits, format.text.encoding == glimt::Encoding::Utf16BE));
        }
    }
    // Counted over the whole document at once: the chunks as they lie, in a few shares.
    std::vector<Part> parts;
    partsOf(d->doc, 0, d->doc.length(), parts);
    const std::vector<std::size_t> cuts = sharesOf(parts);
    std::vector<std::uint64_t> counts(cuts.size() - 1, 0);
    onThreads(counts.size(), [&](std::size_t t) {
        for (std::size_t i = cuts[t]; i < cuts[t + 1]; ++i)
            counts[t] += d->coder->count(parts[i]);
    });
    d->size = d->mark.size();
    for (const std::uint64_t n : counts)
        d->size += n;
}

DocumentStream::~DocumentStream() = default;

std::uint64_t DocumentStream::size() const {
    return d->size;
}

void DocumentStream::rewind() {
    d->at = 0;
    d->markGiven = false;
    d->written.clear();
    d->given = 0;
}

bool DocumentStream::next(std::string_view& piece) {
    if (!d->markGiven) {
        d->markGiven = true;
        if (!d->mark.empty()) {
            piece = d->mark;
            return true;
        }
    }
    for (;;) {
        while (d->given < d->written.size()) {
            piece = d->written[d->given++];
            if (!piece.empty())
                return true;
        }
        if (d->at >= d->doc.length()) {
            piece = {};
            return true;
        }
        d->encodeWindow();
    }
}

} // namespace platform
