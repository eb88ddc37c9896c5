// Glimt's own document (platform/editor/TextDocument.h) against a plain model of it: the text as
// one std::u16string with one colour per unit beside it, and the undo history as the whole text
// before and after each step. Each input is a script of edits, colourings, passes, undos, redos,
// position look-ups and reads, on a document that may first be made larger than many chunks, so
// that edits near its start are followed by look-ups far below them.
//     ./textdocument_fuzzer -max_total_time=600 corpus-work fuzz/corpus/textdocument

#include "core/Cp1251.h"
#include "core/LookAlikes.h"
#include "platform/editor/TextDocument.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::editor::Pos;
using platform::editor::TextDocument;

// The abort is what libFuzzer takes for a crash, so the input that led here is kept; the two
// numbers say where the sides parted.
[[noreturn]] void fail(const char* what, long long a = 0, long long b = 0) {
    std::fprintf(stderr, "textdocument_fuzzer: %s (%lld, %lld)\n", what, a, b);
    std::abort();
}

void check(bool ok, const char* what, long long a = 0, long long b = 0) {
    if (!ok)
        fail(what, a, b);
}

// The model: units with '\n' for breaks and a colour per unit, 0 automatic.
struct Model {
    // Breaks are held as a lone '\n', so CR LF and CR have to be folded by oneBreak before they
    // get here. Both members have the same length at all times, and replace changes them together.
    std::u16string text;
    std::vector<std::uint8_t> colours;

    // [at, at + removed) gives way to text, which takes the automatic colour.
    void replace(Pos at, Pos removed, const std::u16string& text) {
        this->text.replace(std::size_t(at), std::size_t(removed), text);
        colours.erase(colours.begin() + at, colours.begin() + at + removed);
        colours.insert(colours.begin() + at, text.size(), 0);
    }
};

// One step of the model's history.
struct Step {
    // One place serves both directions: an undo puts removed over inserted at this unit, a redo
    // puts inserted over removed. The breaks in both strings are already folded.
    Pos at;
    std::u16string removed, inserted;
};

bool high(char16_t u) {
    return u >= 0xD800 && u < 0xDC00;
}
bool low(char16_t u) {
    return u >= 0xDC00 && u < 0xE000;
}

// The model's placing of a CR LF position.
Pos modelFromCrlf(const std::u16string& text, Pos crlf) {
    // Counts a break as two and every other unit as one, and stops at the last unit that begins at
    // or before the position. In "a\nb" position 2 lies between CR and LF and gives unit 1, before
    // the break, while position 3 gives unit 2. A negative position gives 0, and one past the end
    // gives the end.
    Pos unit = 0;
    Pos at = 0;
    crlf = std::max<Pos>(crlf, 0);
    while (unit < Pos(text.size())) {
        const Pos width = text[std::size_t(unit)] == u'\n' ? 2 : 1;
        if (at + width > crlf)
            break;
        at += width;
        ++unit;
    }
    // A place between the halves of a surrogate pair moves back before the pair, so no edit placed
    // by this look-up can split one.
    if (unit > 0 && unit < Pos(text.size()) && low(text[std::size_t(unit)]) &&
        high(text[std::size_t(unit - 1)]))
        --unit;
    return unit;
}

// Each break before the unit adds one for its CR: in "a\nb" unit 2 becomes 2 + 1 = 3.
Pos modelToCrlf(const std::u16string& text, Pos unit) {
    return unit + Pos(std::count(text.begin(), text.begin() + unit, u'\n'));
}

// Works unit by unit, so a surrogate pair is looked up as two separate units, and a unit with no
// code page byte becomes '?'.
std::string modelCodePage(const std::u16string& text, Pos from, Pos to) {
    std::string out;
    for (Pos i = from; i < to; ++i) {
        const char16_t u = text[std::size_t(i)];
        if (u == u'\n') {
            out += "\r\n";
        } else {
            const int b = glimt::cp1251::fromUnicode(u);
            out += char(b < 0 ? '?' : b);
        }
    }
    return out;
}

// Reads the script a byte at a time; zeros once it runs out.
struct Script {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool done() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint32_t number() {
        // Two statements fix the order of the reads, which a single expression would leave open.
        // The low byte comes first: 0x34 then 0x12 make 0x1234, and the range is 0 to 65535.
        const std::uint32_t a = byte();
        const std::uint32_t b = byte();
        return a | b << 8;
    }
};

// The text may hold CR LF and lone CR, so the document gets it raw and the model gets it through
// oneBreak.
std::u16string piece(Script& s) {
    static const char16_t* const pieces[] = {u"a",
                                             u"\n",
                                             u"Cat \u0421\u0430\u0442",
                                             u"\r\n",
                                             u"\r",
                                             u"\U0001F600",
                                             u"x\n\ny",
                                             u"\u4E2D",
                                             u"\u00A0\u0098",
                                             u"ooooooooooooooooooooooooooooooooooo"};
    std::u16string out = pieces[s.byte() % 10];
    // A byte divisible by 4 asks for 1 to 1500 copies, others for one. After the script's end the
    // zeros read here also give one copy.
    const int repeat = s.byte() % 4 == 0 ? 1 + int(s.number() % 1500) : 1;
    // A separate copy is appended each time; appending out to itself would double it at every
    // turn.
    std::u16string once = out;
    for (int i = 1; i < repeat; ++i)
        out += once;
    return out;
}

// Folds CR LF, CR and LF to one '\n' each: "a\r\n\r\rb" becomes "a\n\n\nb". The look at the next
// unit is what keeps CR LF from counting twice.
std::u16string oneBreak(const std::u16string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += u'\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

void compareAll(const TextDocument& doc, const Model& m) {
    check(doc.length() == Pos(m.text.size()), "length", doc.length(), Pos(m.text.size()));
    check(doc.units(0, doc.length()) == m.text, "text");
    const Pos breaks = Pos(std::count(m.text.begin(), m.text.end(), u'\n'));
    check(doc.breakCount() == breaks, "breaks", doc.breakCount(), breaks);
    Pos expected = 0;
    // The stretches must cover the text in order, without gaps, overlaps or empty ones. Neighbours
    // of the same colour are accepted.
    doc.forEachColour(0, doc.length(), [&](Pos s, Pos e, std::uint8_t c) {
        check(s == expected && e > s, "colour stretches", s, expected);
        for (Pos i = s; i < e; ++i)
            check(m.colours[std::size_t(i)] == c, "colour stretch", i, c);
        expected = e;
    });
    // Catches a walk that stops short of the end, which the checks within the walk cannot see.
    check(expected == doc.length(), "colour stretches end", expected, doc.length());
}

// Look-ups at a few places, some of them far from the last edit.
void probe(const TextDocument& doc, const Model& m, Script& s) {
    const Pos n = Pos(m.text.size());
    const Pos crlfLength = n + Pos(std::count(m.text.begin(), m.text.end(), u'\n'));
    check(doc.crlfLength() == crlfLength, "crlf length", doc.crlfLength(), crlfLength);
    // The spots reach outside the text on purpose: with a length of 10 the first runs from -1 to
    // 11, the second can fall below zero and the third can pass the end.
    const Pos spots[] = {Pos(s.number()) * 37 % (crlfLength + 3) - 1, crlfLength - Pos(s.byte()),
                         crlfLength / 2 + Pos(s.byte())};
    for (const Pos crlf : spots) {
        Pos placed = -1;
        const Pos unit = doc.fromCrlf(crlf, &placed);
        const Pos want = modelFromCrlf(m.text, std::min(crlf, crlfLength));
        check(unit == want, "fromCrlf", crlf, want);
        // placed is the CR LF position of the unit really found, which is lower than the one asked
        // for when that fell inside a break or a pair.
        check(placed == modelToCrlf(m.text, want), "placed", crlf, placed);
        check(doc.toCrlf(unit) == placed, "toCrlf", unit, placed);
        const Pos to = std::min(n, unit + Pos(s.byte()));
        check(doc.codePage(unit, to) == modelCodePage(m.text, unit, to), "codePage", unit, to);
        // The end of the text is a valid position but has no unit, and so no colour to ask for.
        if (unit < n)
            check(doc.colourIndexAt(unit) == m.colours[std::size_t(unit)], "colour", unit,
                  m.colours[std::size_t(unit)]);
        const Pos line = doc.lineOf(unit);
        check(line == Pos(std::count(m.text.begin(), m.text.begin() + unit, u'\n')), "lineOf", unit,
              line);
        const Pos start = doc.lineStart(line);
        check(start <= unit && (start == 0 || m.text[std::size_t(start - 1)] == u'\n'), "lineStart",
              line, start);
        const Pos end = doc.lineEnd(line);
        check(end >= unit && (end == n || m.text[std::size_t(end)] == u'\n'), "lineEnd", line, end);
        // With the two checks before it this pins the line exactly: it begins after a break or at
        // 0, ends at a break or at the text's end, and has none between.
        check(std::find(m.text.begin() + start, m.text.begin() + end, u'\n') ==
                  m.text.begin() + end,
              "line holds no break", start, end);
    }
}

} // namespace

// Document and model begin with the same text and take the same steps; the first difference
// aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script s{data, size};
    TextDocument doc;
    Model m;
    // The start: empty, a code page text, or one large enough for many chunks.
    const std::uint8_t start = s.byte();
    if (start % 3 == 1) {
        std::string bytes;
        // At most 255 bytes, and no more than the whole input's size. Should the script run out on
        // the way, the rest are zero bytes.
        const std::size_t n = std::min<std::size_t>(s.byte(), s.size);
        for (std::size_t i = 0; i < n; ++i)
            bytes += char(s.byte());
        doc.setCodePage(bytes);
        m.text = oneBreak(glimt::cp1251::decode(bytes));
    } else if (start % 3 == 2) {
        std::u16string big;
        // Gives 2200 to 3220 lines. Every seventh one, from the first on, ends in CR LF and holds
        // a surrogate pair, so both kinds of break are mixed.
        const int lines = 2200 + int(s.byte()) * 4;
        for (int i = 0; i < lines; ++i) {
            big += i % 7 == 0 ? u"line \u0421\u0430\u0442 \U0001F600 with a pair\r\n"
                              : u"plain line of some length here\n";
        }
        doc.setUnits(big);
        m.text = oneBreak(big);
    }
    m.colours.assign(m.text.size(), 0);
    std::vector<Step> undone;
    // The newest step is at the back of both lists, and undo and redo move it from one to the
    // other. Only text edits are entered, so colourings and passes must leave canUndo and canRedo
    // as they were.
    std::vector<Step> done;
    std::vector<glimt::Colour> palette{{}};
    // Numbers are given in order of first use and compared directly with the document's own, so
    // index may be called only where the document takes a number too. The search begins at 1
    // because 0 is kept for automatic. At most 64 steps add one colour each, so a number fits its
    // byte.
    const auto index = [&](glimt::Colour c) {
        for (std::size_t i = 1; i < palette.size(); ++i)
            if (palette[i] == c)
                return std::uint8_t(i);
        palette.push_back(c);
        return std::uint8_t(palette.size() - 1);
    };
    compareAll(doc, m);
    for (int step = 0; step < 64 && !s.done(); ++step) {
        const Pos n = Pos(m.text.size());
        const std::uint8_t op = s.byte() % 8;
        if (op <= 2) {
            // An edit at a place chosen in CR LF positions, as the editor's callers choose.
            const Pos crlf = doc.crlfLength();
            // The remainder by crlf + 1 lets the end itself be chosen.
            const Pos a = doc.fromCrlf(Pos(s.number()) % (crlf + 1));
            const Pos b = doc.fromCrlf(Pos(s.number()) % (crlf + 1));
            const Pos from = std::min(a, b);
            // Op 0 inserts at one place, op 1 replaces a stretch and op 2 deletes it, having no
            // new text.
            const Pos to = op == 0 ? from : std::max(a, b);
            const std::u16string text = op == 2 ? std::u16string() : piece(s);
            doc.replace(from, to, text);
            const std::u16string added = oneBreak(text);
            // An edit that neither removes nor adds anything is no step, and must leave the redo
            // list alone. The removed text is copied here, before the model's replace below does
            // away with it.
            if (from != to || !added.empty()) {
                done.push_back(
                    Step{from, m.text.substr(std::size_t(from), std::size_t(to - from)), added});
                undone.clear();
                check(doc.isModified(), "modified after an edit");
            }
            m.replace(from, to - from, added);
        } else if (op == 3) {
            const glimt::Colour c{s.byte(), std::uint8_t(s.byte() & 1), 0};
            // These are plain unit positions, so unlike an edit a colouring may begin or end
            // inside a surrogate pair.
            const Pos a = n ? Pos(s.number()) % (n + 1) : 0;
            const Pos b = n ? Pos(s.number()) % (n + 1) : 0;
            doc.colour(std::min(a, b), std::max(a, b), c);
            // An empty stretch must not take a palette number, or every later colour would be
            // numbered differently on the two sides.
            if (a != b) {
                const std::uint8_t i = index(c);
                std::fill(m.colours.begin() + std::min(a, b), m.colours.begin() + std::max(a, b),
                          i);
            }
        } else if (op == 4) {
            // A pass, over all or part of the text.
            const bool eng = s.byte() & 1;
            std::array<bool, 256> set{};
            if (eng)
                for (const unsigned char c : glimt::LatinLookAlikes)
                    set[c] = true;
            else
                for (const unsigned char c : glimt::CyrillicLookAlikes)
                    set[c] = true;
            const glimt::Colour c = eng ? glimt::Red : glimt::Blue;
            const Pos from = n ? Pos(s.number()) % (n + 1) : 0;
            // An odd byte runs the pass to the end of the text; otherwise it covers up to 65535
            // units, cut at the end.
            const Pos to = s.byte() & 1 ? n : std::min(n, from + Pos(s.number()));
            doc.colourWhere(set, c, from, to);
            // A pass over a stretch that isn't empty takes its number even if no unit there is in
            // the set.
            if (from < to) {
                const std::uint8_t i = index(c);
                for (Pos k = from; k < to; ++k) {
                    const int b = glimt::cp1251::fromUnicode(m.text[std::size_t(k)]);
                    // The set is indexed by code page byte, and a unit without one is tested as
                    // '?', just as modelCodePage writes it.
                    if (set[b < 0 ? '?' : b])
                        m.colours[std::size_t(k)] = i;
                }
            }
        } else if (op == 5) {
            check(doc.canUndo() == !done.empty(), "canUndo");
            if (!done.empty()) {
                const Step e = done.back();
                done.pop_back();
                const Pos caret = doc.undo();
                // The caret lands after the text brought back: a step at 5 that had removed three
                // units leaves it at 8.
                check(caret == e.at + Pos(e.removed.size()), "undo caret", caret, e.at);
                // Text an undo brings back is new text, in the automatic colour.
                m.replace(e.at, Pos(e.inserted.size()), e.removed);
                undone.push_back(e);
            }
        } else if (op == 6) {
            check(doc.canRedo() == !undone.empty(), "canRedo");
            if (!undone.empty()) {
                const Step e = undone.back();
                undone.pop_back();
                const Pos caret = doc.redo();
                // Here the caret follows the inserted text, which the model again gives the
                // automatic colour.
                check(caret == e.at + Pos(e.inserted.size()), "redo caret", caret, e.at);
                m.replace(e.at, Pos(e.removed.size()), e.inserted);
                done.push_back(e);
            }
        } else {
            probe(doc, m, s);
        }
        // This reads the whole text, so it comes after every eighth step only; a difference may be
        // up to eight steps old when it shows.
        if (step % 8 == 7)
            compareAll(doc, m);
    }
    compareAll(doc, m);
    // If the script has run out, its zeros make this probe try -1, the very end and the middle.
    probe(doc, m, s);
    return 0;
}
