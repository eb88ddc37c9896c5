#include "Surroundings.h"

#include "Letters.h"
#include "TextSource.h"

#include <algorithm>
#include <array>
#include <bit>

namespace glimt::words {

namespace {

// How far the look goes on each side, in characters: the same in every encoding, so that a word
// is judged alike whatever the bytes.
constexpr std::size_t Reach = 96;

bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u00A0' || c == U'\u2009' || c == U'\u202F' ||
           c == U'\u2002' || c == U'\u2003';
}

bool isBreak(char32_t c) {
    return c == U'\r' || c == U'\n' || c == U'\u2028' || c == U'\u2029';
}

bool isLetter(char32_t c) {
    return (kindOf(c) & (kind::Letter | kind::Mark)) != 0;
}

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

bool isAlnum(char32_t c) {
    return isLetter(c) || isDigit(c);
}

bool isOpeningQuote(char32_t c) {
    return std::u32string_view(U"\"'`«„“‘‹([").find(c) != std::u32string_view::npos;
}

bool isClosingQuote(char32_t c) {
    return std::u32string_view(U"\"'`»“”’›)]").find(c) != std::u32string_view::npos;
}

bool isSentenceEnd(char32_t c) {
    return c == U'.' || c == U'!' || c == U'?' || c == U'\u2026';
}

// Marks that end a sentence run together after a word, up to end ("Так???", "Да?!").
bool sentenceMarksAfterWord(const std::u32string& t, std::size_t end) {
    std::size_t k = end;
    while (k > 0 && isSentenceEnd(t[k - 1]))
        --k;
    return k > 0 && k < end && isAlnum(t[k - 1]);
}

struct Decoded {
    std::u32string text;
    std::vector<std::size_t> offsets; // of each character, and one past the last
    std::size_t a = 0, b = 0;         // the word's characters
};

// The characters of [from, to), the word [begin, end) among them. With cut, only the Reach
// characters on each side of the word are kept, as surroundingsOf's cut would leave them: those
// before them are only stepped over (as the decoding steps, so that a bad byte falls alike), and
// those after them are never read. Most of a look's time went into characters thrown away.
template <class Source>
Decoded decode(std::string_view bytes, std::size_t from, std::size_t to, std::size_t begin,
               std::size_t end, bool cut) {
    Char c;
    if (cut) {
        // The starts of the last characters stepped over, in a ring a power of two long.
        constexpr std::size_t Ring = std::bit_ceil(Reach);
        std::array<std::size_t, Ring> starts;
        std::size_t n = 0, at = from;
        Source step(bytes, from, to);
        while (at < begin && step.next(c)) {
            starts[n++ & (Ring - 1)] = at;
            at += c.size;
        }
        if (at == begin && n > Reach)
            from = starts[(n - Reach) & (Ring - 1)];
    }
    Decoded d;
    d.text.reserve(2 * Reach + (end - begin) + 1);
    d.offsets.reserve(2 * Reach + (end - begin) + 2);
    Source source(bytes, from, to);
    std::size_t at = from;
    bool ended = false;
    while (source.next(c)) {
        if (at == begin)
            d.a = d.text.size();
        if (at == end) {
            d.b = d.text.size();
            ended = true;
        }
        if (cut && ended && d.text.size() == d.b + Reach)
            break;
        d.text += c.code;
        d.offsets.push_back(at);
        at += c.size;
    }
    if (at == end)
        d.b = d.text.size();
    d.offsets.push_back(at);
    return d;
}

Decoded decodeAround(std::string_view bytes, TextFormat format, std::size_t low, std::size_t high,
                     std::size_t begin, std::size_t end, bool cut) {
    // Enough bytes for Reach characters of any width; cut down to Reach characters below.
    const std::size_t width = format.encoding == Encoding::Cp1251 ? 1 : 4;
    std::size_t from = begin - std::min(begin - low, Reach * width);
    const std::size_t to = std::min(high, end + Reach * width);
    switch (format.encoding) {
    case Encoding::Utf8:
        // Into a character cut by the look's reach, not past a stray byte at the text's start:
        // that one is a character of its own (U+FFFD) to the scan too.
        while (from > low && from < begin &&
               (static_cast<unsigned char>(bytes[from]) & 0xC0) == 0x80)
            ++from;
        return decode<Utf8Source>(bytes, from, to, begin, end, cut);
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        if ((begin - from) % 2)
            ++from;
        if (format.encoding == Encoding::Utf16LE)
            return decode<Utf16Source<false>>(bytes, from, to, begin, end, cut);
        return decode<Utf16Source<true>>(bytes, from, to, begin, end, cut);
    case Encoding::Cp1251:
        break;
    }
    return decode<Cp1251Source>(bytes, from, to, begin, end, cut);
}

// printf's flags, width, precision and argument number between "%" and the conversion.
bool isDirectiveFlag(char32_t c) {
    return isDigit(c) || std::u32string_view(U".#+-'*$ ").find(c) != std::u32string_view::npos;
}

// Whether the word starting at a follows a format directive's "%" (or "~", or a backslash).
bool afterDirective(const std::u32string& t, std::size_t a) {
    if (a == 0)
        return false;
    // Python's "%(name)s" and the word being the name or the conversion.
    std::size_t k = a;
    if (t[k - 1] == U')') {
        const std::size_t open = t.rfind(U'(', k - 1);
        if (open != std::u32string::npos && open > 0 && t[open - 1] == U'%')
            return true;
    }
    if (t[k - 1] == U'(' && k >= 2 && t[k - 2] == U'%')
        return true;
    while (k > 0 && isDirectiveFlag(t[k - 1]) && t[k - 1] != U' ')
        --k;
    if (k == 0)
        return false;
    const char32_t sigil = t[k - 1];
    if (sigil == U'%' || sigil == U'\\') {
        // "%%" is a percent sign and "\\" a backslash: an odd run is a directive.
        std::size_t run = 0;
        while (k > run && t[k - 1 - run] == sigil)
            ++run;
        return run % 2 == 1 && (sigil == U'%' || k == a);
    }
    // Lisp's "~a", "~:d", "~@[".
    if (sigil == U'~' || ((sigil == U':' || sigil == U'@') && k >= 2 && t[k - 2] == U'~'))
        return k == a || sigil != U'~';
    return false;
}

} // namespace

// The characters between one string of a catalogue and the next ("\"\n\""), taken out.
void joinStrings(Decoded& d) {
    Decoded out;
    std::size_t i = 0;
    const std::u32string& t = d.text;
    while (i < t.size()) {
        if (t[i] == U'"') {
            std::size_t k = i + 1;
            bool broke = false;
            while (k < t.size() &&
                   (t[k] == U'\r' || t[k] == U'\n' || t[k] == U' ' || t[k] == U'\t')) {
                broke = broke || t[k] == U'\n' || t[k] == U'\r';
                ++k;
            }
            if (broke && k < t.size() && t[k] == U'"') {
                if (i < d.a && k >= d.a)
                    return; // the word is not in a string: leave the look as it is
                if (i == d.b)
                    out.b = out.text.size(); // the word ends where its string does
                i = k + 1;
                continue;
            }
        }
        if (i == d.a)
            out.a = out.text.size();
        if (i == d.b)
            out.b = out.text.size();
        out.text += t[i];
        out.offsets.push_back(d.offsets[i]);
        ++i;
    }
    if (i == d.b)
        out.b = out.text.size();
    out.offsets.push_back(d.offsets.back());
    d = std::move(out);
}

Surroundings surroundingsOf(std::string_view bytes, TextFormat format, std::size_t low,
                            std::size_t high, std::size_t begin, std::size_t end, bool join) {
    // Joined strings lose their quotes and breaks before the cut: decoded whole.
    Decoded d = decodeAround(bytes, format, low, high, begin, end, !join);
    if (join)
        joinStrings(d);
    if (d.a > Reach) {
        const std::size_t cut = d.a - Reach;
        d.text.erase(0, cut);
        d.offsets.erase(d.offsets.begin(), d.offsets.begin() + std::ptrdiff_t(cut));
        d.a -= cut;
        d.b -= cut;
    }
    if (d.text.size() > d.b + Reach) {
        d.text.resize(d.b + Reach);
        d.offsets.resize(d.b + Reach + 1);
    }
    const std::u32string& t = d.text;
    Surroundings s;
    std::size_t lineStart = 0, lineEnd = t.size();
    for (std::size_t i = d.a; i > 0; --i)
        if (isBreak(t[i - 1])) {
            lineStart = i;
            break;
        }
    for (std::size_t i = d.b; i < t.size(); ++i)
        if (isBreak(t[i])) {
            lineEnd = i;
            break;
        }
    // Where the look was cut short of the text's ends, the word cut in two there is no word;
    // a line that begins or ends inside the look was not cut.
    if (d.offsets.front() > low && lineStart == 0) {
        std::size_t k = lineStart;
        while (k < d.a && !isBlank(t[k]))
            ++k;
        if (k < d.a)
            lineStart = k + 1;
    }
    if (d.offsets.back() < high && lineEnd == t.size()) {
        std::size_t k = lineEnd;
        while (k > d.b && !isBlank(t[k - 1]))
            --k;
        if (k > d.b)
            lineEnd = k - 1;
    }
    const std::size_t a = d.a, b = d.b;
    LanguageGuess guess;
    for (std::size_t i = lineStart; i < lineEnd; ++i)
        guess.see(t[i]);
    s.language = guess.language();
    s.word = t.substr(a, b - a);
    std::size_t ts = a, te = b;
    while (ts > lineStart && !isBlank(t[ts - 1]))
        --ts;
    while (te < lineEnd && !isBlank(t[te]))
        ++te;
    s.token = t.substr(ts, te - ts);

    // The identifier: letters, digits and underscores run together.
    std::size_t is = a, ie = b;
    while (is > ts && (isAlnum(t[is - 1]) || t[is - 1] == U'_'))
        --is;
    while (ie < te && (isAlnum(t[ie]) || t[ie] == U'_'))
        ++ie;
    s.identifier = t.substr(is, ie - is);
    s.identifierOffset = d.offsets[is];
    s.identifierSize = d.offsets[ie] - d.offsets[is];
    s.identifierColumnShift = std::uint32_t(a - is);

    const auto before = [&](std::size_t k) { return k >= 1 && a >= k ? t[a - k] : U'\0'; };
    const char32_t after = b < t.size() ? t[b] : U'\0';
    const std::u32string_view token(s.token);
    const auto tokenHas = [&](std::u32string_view what) {
        return token.find(what) != std::u32string_view::npos;
    };
    bool syntax = afterDirective(t, is) || afterDirective(t, a);
    // Variables and placeholders: "$HOME", "${x}", "$(cmd)", "@PACKAGE@", "{name}", "#include".
    syntax = syntax || before(1) == U'$' || before(1) == U'@' || before(1) == U'#' ||
             ((before(1) == U'{' || before(1) == U'(') && before(2) == U'$');
    if (!syntax) {
        const std::size_t open = token.rfind(U'{', a - ts);
        const std::size_t close = token.find(U'}', b - ts);
        syntax = open != std::u32string_view::npos && close != std::u32string_view::npos;
    }
    // A control character in caret notation: "^B" (bold in a chat's help), "^C", "^X".
    syntax = syntax || before(1) == U'^';
    // Tags and entities: "<p>", "</b>", "&amp;", "&#x41;".
    syntax = syntax || before(1) == U'<' || (before(1) == U'/' && before(2) == U'<');
    if (!syntax && before(1) == U'&') {
        std::size_t k = b;
        while (k < te && isAlnum(t[k]))
            ++k;
        syntax = k < te && t[k] == U';';
    }
    if (!syntax) {
        const std::size_t lt = token.rfind(U'<', a - ts), gt = token.find(U'>', b - ts);
        syntax = lt != std::u32string_view::npos && gt != std::u32string_view::npos &&
                 token.find(U'>', lt) >= a - ts;
    }
    // Addresses, paths, options, assignments, names such as "C++" and "C#".
    syntax = syntax || tokenHas(U"://") || tokenHas(U"@") || tokenHas(U"/") || tokenHas(U"=") ||
             tokenHas(U"\\") || after == U'+' || after == U'#';
    if (!syntax) {
        std::size_t k = 0;
        while (k < token.size() && isOpeningQuote(token[k]))
            ++k;
        syntax = k + 1 < token.size() && token[k] == U'-' &&
                 (isAlnum(token[k + 1]) || token[k + 1] == U'-') && ts + k < a;
    }
    // File names and dotted names: a dot inside the token with a letter or a digit beyond it.
    syntax = syntax || (after == U'.' && b + 1 < te && isAlnum(t[b + 1])) ||
             (before(1) == U'.' && a >= 2 && a - 2 >= ts && isAlnum(t[a - 2])) ||
             (after == U':' && b + 1 < te && t[b + 1] == U':');
    // A file's extension standing alone: ".po", ".c".
    syntax = syntax || (before(1) == U'.' && a - 1 == ts);
    s.syntax = syntax;
    s.rest = t.substr(b, lineEnd - b);
    // The letter names of the word's sentence: a line may hold sentences of other matters.
    std::size_t sentenceStart = lineStart, sentenceEnd = lineEnd;
    for (std::size_t k = a; k > lineStart + 1; --k)
        if (isBlank(t[k - 1]) && isSentenceEnd(t[k - 2])) {
            sentenceStart = k;
            break;
        }
    for (std::size_t k = b; k < lineEnd; ++k)
        if (isSentenceEnd(t[k]) && (k + 1 == lineEnd || isBlank(t[k + 1]))) {
            sentenceEnd = k;
            break;
        }
    // A letter joined to a word by a hyphen or an apostrophe ("F-RTO", "don't") is no name.
    const auto joins = [&](std::size_t k) {
        return k < lineEnd &&
               std::u32string_view(U"-'\u2019").find(t[k]) != std::u32string_view::npos &&
               k + 1 < lineEnd && isAlnum(t[k + 1]);
    };
    for (std::size_t i = sentenceStart; i < sentenceEnd && !s.otherLetterName; ++i) {
        const bool alone =
            (i == sentenceStart ||
             (!isAlnum(t[i - 1]) && std::u32string_view(U"%\\~$&@#.-'\u2019").find(t[i - 1]) ==
                                        std::u32string_view::npos)) &&
            (i + 1 == sentenceEnd || (!isAlnum(t[i + 1]) && !joins(i + 1)));
        // Names of things are plain letters ("x", "n"); an accented one standing alone, or one
        // in guillemets, is a character shown ("É", «E» in a table of a code page).
        const bool shown =
            i > sentenceStart && i + 1 < sentenceEnd && t[i - 1] == U'«' && t[i + 1] == U'»';
        if (i != a && alone && !shown && (kindOf(t[i]) & kind::Latin) && t[i] < 0x80 &&
            std::u32string_view(U"coayCOABKIVX").find(t[i]) == std::u32string_view::npos)
            s.otherLetterName = true;
    }
    {
        std::size_t k = b;
        while (k < lineEnd && isBlank(t[k]))
            ++k;
        // Justified prose spreads its words by up to four blanks; a table's columns by more.
        s.columnAfter = k - b >= 5;
    }

    s.quoted = a > ts && b < te && isOpeningQuote(t[a - 1]) && isClosingQuote(t[b]);
    {
        std::size_t k = ts;
        while (k > lineStart && isBlank(t[k - 1]))
            --k;
        s.afterNumber = k < ts && k > lineStart && isDigit(t[k - 1]) && is == a;
        // The token before is a directive alone ("%s", "%d", "%1"): a number or a name stands
        // there, and the word is its unit.
        if (k < ts && k > lineStart && is == a) {
            std::size_t p = k;
            while (p > lineStart && !isBlank(t[p - 1]))
                --p;
            s.afterDirective = t[p] == U'%' && k - p >= 2 && k - p <= 4;
        }
    }

    // The next word: past blanks and punctuation, but not past a sentence's end.
    {
        std::size_t k = b;
        bool adjacent = true;
        while (k < lineEnd && !isLetter(t[k])) {
            if (isSentenceEnd(t[k]) && (k + 1 >= lineEnd || isBlank(t[k + 1])))
                break;
            if (!isBlank(t[k]))
                adjacent = false;
            ++k;
        }
        std::size_t nextEnd = lineEnd;
        // A word at the end of a line of prose governs the first word of the next one: a
        // preposition is not torn from its word by a line break (one break, not a blank line).
        if (k == lineEnd && adjacent && lineEnd < t.size()) {
            std::size_t j = lineEnd;
            if (t[j] == U'\r' && j + 1 < t.size() && t[j + 1] == U'\n')
                ++j;
            ++j;
            while (j < t.size() && isBlank(t[j]))
                ++j;
            if (j < t.size() && isLetter(t[j])) {
                k = j;
                nextEnd = t.size();
                for (std::size_t e = j; e < t.size(); ++e)
                    if (isBreak(t[e])) {
                        nextEnd = e;
                        break;
                    }
            }
        }
        if (k < nextEnd && isLetter(t[k])) {
            std::size_t e = k;
            while (e < nextEnd && isLetter(t[e]))
                ++e;
            s.next = t.substr(k, e - k);
            s.nextAdjacent = adjacent && k > b;
        }
    }
    {
        std::size_t k = a;
        bool adjacent = true;
        while (k > lineStart && !isLetter(t[k - 1])) {
            // A sentence ends at a mark after a word ("Так. C", "так»! C"), not at one that
            // stands alone ("ESC ( ! A").
            if (isSentenceEnd(t[k - 1]) && k < t.size() && isBlank(t[k]) && k >= 2 &&
                (isAlnum(t[k - 2]) || isClosingQuote(t[k - 2]) || sentenceMarksAfterWord(t, k - 1)))
                break;
            if (!isBlank(t[k - 1]))
                adjacent = false;
            --k;
        }
        if (k > lineStart && isLetter(t[k - 1])) {
            std::size_t e = k;
            while (e > lineStart && isLetter(t[e - 1]))
                --e;
            s.previous = t.substr(e, k - e);
            s.previousQuoted = e > lineStart && k < a && isOpeningQuote(t[e - 1]) &&
                               isClosingQuote(t[k]) && t[e - 1] != U'(' && t[e - 1] != U'[';
            s.previousAdjacent = adjacent && k < a;
            std::size_t j = e;
            while (j > lineStart && !isLetter(t[j - 1]) && !isSentenceEnd(t[j - 1]))
                --j;
            std::size_t f = j;
            while (f > lineStart && isLetter(t[f - 1]))
                --f;
            s.previous2 = t.substr(f, j - f);
        }
    }
    return s;
}

} // namespace glimt::words
