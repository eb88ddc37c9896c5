/*
 * Holds a stretch of text in one of two forms, chosen at construction, and answers colour queries
 * from two layers: runs below, passes chosen by byte above. Reads lay the passes over the runs on
 * the fly, while painting part of a chunk first flattens the passes into runs. Pass bounds are
 * stored in 16 bits, so a chunk must not exceed 65535 units.
 */
#include "Chunk.h"

#include "core/Cp1251.h"

#include <algorithm>
#include <cstring>

namespace platform::editor {

// A single unit outside the code page makes the whole chunk wide. When colourOf is given it must
// hold one entry for each unit of text.
Chunk::Chunk(std::u16string_view text, const std::uint8_t* colourOf) {
    wide = !std::all_of(text.begin(), text.end(),
                        [](char16_t u) { return glimt::cp1251::representable(u); });
    if (wide) {
        units.assign(text);
    } else {
        bytes.resize(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            bytes[i] = char(glimt::cp1251::fromUnicode(text[i]));
    }
    // Needs wide and the text settled first, since it scans whichever form is in use.
    findBreaks();
    if (colourOf)
        colours.assign(colourOf, text.size());
}

Chunk::Chunk(std::string_view text) : bytes(text) {
    findBreaks();
}

void Chunk::findBreaks() {
    breaks.clear();
    if (wide) {
        for (std::size_t i = 0; i < units.size(); ++i)
            if (units[i] == u'\n')
                breaks.push_back(std::uint32_t(i));
    } else {
        const char* const data = bytes.data();
        const char* const end = data + bytes.size();
        for (const char* p = data; p < end;) {
            const auto* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
            if (!nl)
                break;
            breaks.push_back(std::uint32_t(nl - data));
            p = nl + 1;
        }
    }
    breaks.shrink_to_fit();
}

char16_t Chunk::at(std::size_t i) const {
    return wide ? units[i] : glimt::cp1251::toUnicode(static_cast<unsigned char>(bytes[i]));
}

unsigned char Chunk::byteAt(std::size_t i) const {
    if (!wide)
        return static_cast<unsigned char>(bytes[i]);
    const int b = glimt::cp1251::fromUnicode(units[i]);
    // A set that holds '?' therefore also colours the units the code page cannot hold.
    return b < 0 ? '?' : static_cast<unsigned char>(b);
}

void Chunk::appendUnits(std::size_t from, std::size_t to, std::u16string& out) const {
    if (wide) {
        out.append(units, from, to - from);
        return;
    }
    const std::size_t base = out.size();
    // Grown first, then decoded in place; base is an offset because the resize may move the
    // buffer.
    out.resize(base + (to - from));
    glimt::cp1251::toUnicode(std::string_view(bytes).substr(from, to - from), out.data() + base);
}

std::size_t Chunk::breaksBefore(std::size_t i) const {
    // A break at i itself is not counted: with breaks at 1 and 3, i = 3 gives 1 and i = 4 gives 2.
    return std::size_t(std::lower_bound(breaks.begin(), breaks.end(), std::uint32_t(i)) -
                       breaks.begin());
}

namespace {

// Passes a chunk keeps before they are made into runs: each costs a look at every unit read.
constexpr std::size_t kMostPasses = 4;

bool within(const ByteSet& inner, const ByteSet& outer) {
    for (std::size_t b = 0; b < inner.size(); ++b)
        if (inner[b] && !outer[b])
            return false;
    return true;
}

} // namespace

std::uint8_t Chunk::colourAt(std::size_t i) const {
    // Newest first, so the first match wins, which agrees with colourRange laying the passes
    // oldest first.
    for (auto p = passes.rbegin(); p != passes.rend(); ++p)
        if (i >= p->from && i < p->to && (*p->set)[byteAt(i)])
            return p->colour;
    return colours.at(i);
}

void Chunk::colourRange(std::size_t from, std::size_t to, std::vector<std::uint8_t>& out) const {
    to = std::min(to, size());
    if (from >= to)
        return;
    const std::size_t base = out.size();
    colours.expand(from, to, size(), out);
    // Taken after expand, which may reallocate out; o[0] is the colour of unit from.
    std::uint8_t* const o = out.data() + base;
    for (const ColourPass& p : passes) {
        // A pass outside [from, to) gives lo >= hi, and its loop does not run.
        const std::size_t lo = std::max<std::size_t>(from, p.from);
        const std::size_t hi = std::min<std::size_t>(to, p.to);
        const ByteSet& set = *p.set;
        const std::uint8_t colour = p.colour;
        // One look-up and a select a unit, no branch that the text decides.
        if (wide) {
            for (std::size_t i = lo; i < hi; ++i)
                o[i - from] = set[byteAt(i)] ? colour : o[i - from];
        } else {
            const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
            for (std::size_t i = lo; i < hi; ++i)
                o[i - from] = set[b[i]] ? colour : o[i - from];
        }
    }
}

void Chunk::settlePasses() {
    if (passes.empty())
        return;
    std::vector<std::uint8_t> all;
    all.reserve(size());
    // Must come before the passes are cleared, because it reads them to work out the final
    // colours.
    colourRange(0, size(), all);
    passes.clear();
    passes.shrink_to_fit();
    colours.assign(all.data(), all.size());
}

void Chunk::paint(std::size_t from, std::size_t to, std::uint8_t colour) {
    to = std::min(to, size());
    if (from >= to)
        return;
    // Painting the whole chunk hides every pass, so they are dropped unread. A partial paint goes
    // into the runs, which lie under the passes, so an older pass left in place would show through
    // the new colour.
    if (from == 0 && to == size()) {
        passes.clear();
        passes.shrink_to_fit();
    } else {
        settlePasses();
    }
    colours.paint(from, to, size(), colour);
}

void Chunk::addPass(std::shared_ptr<const ByteSet> set, std::size_t from, std::size_t to,
                    std::uint8_t colour) {
    to = std::min(to, size());
    if (from >= to)
        return;
    // A pass that this one covers, in its colour and with no byte this one leaves, decides no
    // unit any more: wherever it would colour, this one, above it, colours alike.
    passes.erase(std::remove_if(passes.begin(), passes.end(),
                                [&](const ColourPass& p) {
                                    // For example, colour 3 on digits over [0, 100) goes when
                                    // colour 3 on digits and letters over [0, 200) arrives.
                                    return p.colour == colour && p.from >= from && p.to <= to &&
                                           within(*p.set, *set);
                                }),
                 passes.end());
    // The same pass over the stretch beside the last one: the two are one.
    if (!passes.empty()) {
        ColourPass& top = passes.back();
        // Sets are compared by content, not by pointer. [0, 100) followed by [100, 200) becomes
        // [0, 200). Only the topmost pass is tried, as widening a deeper one would leave the new
        // stretch under the passes between.
        if (top.colour == colour && *top.set == *set && from <= top.to && to >= top.from) {
            top.from = std::uint16_t(std::min<std::size_t>(from, top.from));
            top.to = std::uint16_t(std::max<std::size_t>(to, top.to));
            return;
        }
    }
    // The fifth pass to be held at once triggers the flattening below.
    passes.push_back(ColourPass{std::move(set), std::uint16_t(from), std::uint16_t(to), colour});
    if (passes.size() > kMostPasses)
        settlePasses();
}

} // namespace platform::editor
