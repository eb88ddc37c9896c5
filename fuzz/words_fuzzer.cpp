// The word engine on any bytes, read in each of the four encodings (the first byte chooses): it
// never fails, its findings lie inside the text, a fix changes nothing but intruders, each into
// its twin, the same characters as UTF-16 give the same findings, and the scan's shortcut for
// plain words gives the findings of the full path.
#include "core/LookAlikeScan.h"
#include "core/TextEncoding.h"
#include "core/TextSource.h"
#include "core/Twins.h"
#include "core/WordCheck.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

using namespace glimt;
using namespace glimt::words;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

// offset is the byte where the character begins, in the encoding it was read from.
struct Decoded {
    char32_t code;
    std::size_t offset;
};

std::vector<Decoded> decode(std::string_view bytes, TextFormat format) {
    return withSource(bytes, format, [](auto source) {
        std::vector<Decoded> out;
        Char c;
        while (source.next(c))
            out.push_back({c.code, source.position() - c.size});
        return out;
    });
}

// UTF-8 well-formedness the plain way, one code point at a time, for the fast check to agree with.
bool wellFormed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the length. Continuation bytes, 0x80 to 0xBF, and those from 0xF8 up
        // cannot lead, and give 0.
        const int n = b < 0x80         ? 1
                      : (b >> 5) == 6  ? 2
                      : (b >> 4) == 14 ? 3
                      : (b >> 3) == 30 ? 4
                                       : 0;
        if (n == 0 || i + n > bytes.size())
            return false;
        // Keeps the lead byte's payload bits; each continuation byte then adds six. E2 82 AC goes
        // from 0x02 to 0x82 to 0x20AC.
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n; ++k) {
            const auto x = static_cast<unsigned char>(bytes[i + k]);
            if ((x >> 6) != 2)
                return false;
            c = c << 6 | (x & 0x3F);
        }
        // The least code that needs this length, which rules out overlong forms: C0 80 decodes to
        // 0, below 0x80. Surrogates and codes above 0x10FFFF are refused as well.
        const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : n == 4 ? 0x10000 : 0;
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += std::size_t(n);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static constexpr TextFormat Formats[] = {{Encoding::Cp1251, false},
                                             {Encoding::Utf8, false},
                                             {Encoding::Utf16LE, false},
                                             {Encoding::Utf16BE, false}};
    const TextFormat format = Formats[data[0] % 4];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // Runs on the bytes whichever encoding was chosen, so UTF-16 and code page inputs test it too.
    check(isValidUtf8(bytes) == wellFormed(bytes));

    const auto findings = checkWords(bytes, format);
    std::map<std::size_t, char32_t> twins; // offset in the text -> the fix's letter there
    for (const WordFinding& f : findings) {
        check(f.offset + f.size <= bytes.size() && f.size > 0 && !f.word.empty());
        check(f.line >= 1 && f.column >= 1 && !f.intruders.empty());
        // A fix swaps letters one for one, so it is either absent or as long as the word.
        check(f.fix.empty() || f.fix.size() == f.word.size());
        for (const Intruder& i : f.intruders) {
            check(i.offset >= f.offset && i.offset + i.size <= f.offset + f.size);
            check(i.twin == 0 || twinOf(i.letter) == i.twin);
            if (!f.fix.empty()) {
                // A word has a fix only if each of its intruders has a twin; one without leaves
                // the whole fix empty. Only words with a fix enter the map, as the others must
                // stay unchanged.
                check(i.twin != 0);
                twins[i.offset] = i.twin;
            }
        }
    }

    const auto full = checkWordsFully(bytes, format);
    // Equal counts come first, since the loop reads both lists by the same index.
    check(full.size() == findings.size());
    for (std::size_t k = 0; k < full.size(); ++k) {
        const WordFinding &a = findings[k], &b = full[k];
        check(a.verdict == b.verdict && a.rule == b.rule && a.wordScript == b.wordScript &&
              a.intruderScript == b.intruderScript && a.wholeWord == b.wholeWord);
        check(a.offset == b.offset && a.size == b.size && a.line == b.line &&
              a.column == b.column && a.length == b.length);
        check(a.word == b.word && a.fix == b.fix && a.intruders.size() == b.intruders.size());
        for (std::size_t i = 0; i < a.intruders.size(); ++i)
            check(a.intruders[i].offset == b.intruders[i].offset &&
                  a.intruders[i].column == b.intruders[i].column &&
                  a.intruders[i].letter == b.intruders[i].letter &&
                  a.intruders[i].twin == b.intruders[i].twin);
    }

    const std::string fixed = applyFixes(bytes, format, findings, FixScope::WholeWords);
    // Characters are paired by index and not by offset, because a twin may take a different number
    // of bytes in UTF-8 and shift all that follows. The map is therefore asked with the offset
    // from before the fix.
    const auto before = decode(bytes, format), after = decode(fixed, format);
    check(before.size() == after.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
        const auto t = twins.find(before[k].offset);
        if (t == twins.end())
            check(before[k].code == after[k].code);
        else
            check(after[k].code == t->second);
    }

    std::u16string units;
    for (const Decoded& d : before) {
        // Splits a code above 0xFFFF into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
        // gives 0xD83D and 0xDE00.
        if (d.code >= 0x10000) {
            units += char16_t(0xD800 + ((d.code - 0x10000) >> 10));
            units += char16_t(0xDC00 + ((d.code - 0x10000) & 0x3FF));
        } else {
            units += char16_t(d.code);
        }
    }
    const TextFormat utf16{Encoding::Utf16LE, false};
    const auto again = checkWords(encodeUnicode(units, utf16), utf16);
    check(again.size() == findings.size());
    for (std::size_t k = 0; k < again.size(); ++k) {
        const WordFinding &a = findings[k], &b = again[k];
        // Offsets and sizes are left out, since they count bytes and differ between encodings;
        // lines and columns must agree.
        check(a.verdict == b.verdict && a.line == b.line && a.column == b.column);
        check(a.word == b.word && a.intruders.size() == b.intruders.size());
        // The code page cannot hold every twin that UTF-16 can.
        check(a.fix == b.fix || (format.encoding == Encoding::Cp1251 && a.fix.empty()));
        for (std::size_t i = 0; i < a.intruders.size(); ++i)
            check(a.intruders[i].column == b.intruders[i].column);
    }

    // The plain look-alike scan is run in both modes, and here only the bounds of its results are
    // checked.
    for (const Mode mode : {Mode::Eng, Mode::Rus})
        for (const LookAlike& l : findLookAlikes(bytes, format, mode))
            check(l.offset + l.size <= bytes.size());
    return 0;
}
