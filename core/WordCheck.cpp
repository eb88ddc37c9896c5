#include "WordCheck.h"

#include "Letters.h"
#include "TextSource.h"
#include "Twins.h"

#include <algorithm>

namespace glimt::words {

namespace {

// The genuine words counted in a sentence or a line, by alphabet.
struct Context {
    std::uint32_t latin = 0, cyrillic = 0;
    std::uint32_t of(Script s) const { return s == Script::Latin ? latin : cyrillic; }
    void count(Script s) { ++(s == Script::Latin ? latin : cyrillic); }
    bool any() const { return latin + cyrillic > 0; }
    // The alphabet all of its genuine words are in, Unknown when they are of both or none.
    Script only() const {
        if (latin && !cyrillic)
            return Script::Latin;
        if (cyrillic && !latin)
            return Script::Cyrillic;
        return Script::Unknown;
    }
};

Script other(Script s) {
    return s == Script::Latin ? Script::Cyrillic : Script::Latin;
}

std::uint8_t bit(Script s) {
    return s == Script::Latin ? 1 : 2;
}

// One decimal place of a Roman numeral: one, five and ten of that place (I V X, X L C, C D M),
// read from the front of w as 1-3 ones, 4, 5-8 or 9.
bool takeRomanDigit(std::u32string_view& w, char32_t one, char32_t five, char32_t ten) {
    if (w.starts_with(std::u32string{one, ten}) || w.starts_with(std::u32string{one, five})) {
        w.remove_prefix(2);
        return true;
    }
    bool any = false;
    if (!w.empty() && w.front() == five) {
        w.remove_prefix(1);
        any = true;
    }
    for (int n = 0; n < 3 && !w.empty() && w.front() == one; ++n) {
        w.remove_prefix(1);
        any = true;
    }
    return any;
}

// "M{0,4}(CM|CD|D?C{0,3})(XC|XL|L?X{0,3})(IX|IV|V?I{0,3})", not empty.
bool isRomanNumeral(std::u32string_view w) {
    if (w.size() == 1)
        return w == U"I" || w == U"V" || w == U"X";
    for (int n = 0; n < 4 && !w.empty() && w.front() == U'M'; ++n)
        w.remove_prefix(1);
    takeRomanDigit(w, U'C', U'D', U'M');
    takeRomanDigit(w, U'X', U'L', U'C');
    takeRomanDigit(w, U'I', U'V', U'X');
    return w.empty();
}

struct Letter {
    Char c;
    std::size_t offset;
    std::uint32_t column;
};

template <class Source> class Scanner {
public:
    Scanner(std::string_view bytes, TextFormat format, Source source)
        : bytes_(bytes), format_(format), source_(source) {}

    std::vector<WordFinding> run() {
        // The loop's state lives in locals, the source included, so that it stays in registers:
        // the members are touched only where a word or a line ends.
        Source source = source_;
        std::uint32_t column = 0;
        std::uint16_t kinds = 0;
        Char c;
        bool inWord = false, hyphenPending = false, prevDigit = false, prevCR = false;
        bool sentenceStart = true;
        for (;;) {
            if constexpr (Source::HasFilter) {
                if (sentenceStart) {
                    // A sentence that cannot hold a finding is passed over (SentenceFilter.h).
                    sentenceStart = false;
                    const SentenceFilter::Result r = source.lookAhead();
                    if (r.plain && r.end > source.position()) {
                        if (r.alphabet)
                            line_context_.count(r.alphabet == 1 ? Script::Latin : Script::Cyrillic);
                        column += r.characters;
                        source.seek(r.end);
                        prevCR = hyphenPending = prevDigit = false;
                    }
                }
            }
            if (!source.next(c))
                break;
            const std::uint16_t k = c.kind;
            if (k & (kind::Letter | kind::Mark)) {
                ++column;
                if (inWord) {
                    kinds |= k;
                    continue;
                }
                prevCR = false;
                if (!(k & kind::Letter)) { // a mark with no letter before it
                    hyphenPending = prevDigit = false;
                    continue;
                }
                inWord = true;
                word_ = {source.position() - c.size, 0, line_, column, 0, 0, prevDigit};
                if (!hyphenPending)
                    newToken();
                word_.token = token_;
                hyphenPending = false;
                kinds = k;
                continue;
            }
            if (inWord) {
                word_.kinds = kinds;
                endWord(source.position() - c.size, k & kind::Digit);
                inWord = false;
                hyphenPending = k & kind::Hyphen;
            } else {
                hyphenPending = false;
            }
            prevDigit = k & kind::Digit;
            if (!(k & kind::Special)) {
                prevCR = false;
                ++column;
                continue;
            }
            sentenceStart = true;
            if (k & kind::CarriageReturn) {
                endLine();
                column = 0;
                prevCR = true;
                continue;
            }
            if (k & kind::LineFeed) {
                if (!prevCR) {
                    endLine();
                    column = 0;
                }
                prevCR = false;
                continue;
            }
            prevCR = false;
            ++column;
            if (k & kind::SentenceEnd)
                endSentence();
            else
                sentenceStart = false;
        }
        if (inWord) {
            word_.kinds = kinds;
            endWord(source.position(), false);
        }
        endLine();
        return std::move(findings_);
    }

private:
    struct Candidate {
        std::size_t begin, end;
        std::uint32_t line, column;
        std::uint16_t kinds;
        std::uint32_t token;
        bool touchesDigit;
    };

    void newToken() {
        token_ = static_cast<std::uint32_t>(tokens_.size());
        tokens_.push_back(0);
    }

    void endWord(std::size_t end, bool digitAfter) {
        word_.end = end;
        const std::uint16_t w = word_.kinds;
        const bool latin = w & kind::Latin, cyrillic = w & kind::Cyrillic;
        if (latin && cyrillic) {
            sentencePending_.push_back(word_);
            return;
        }
        if ((!latin && !cyrillic) || (w & kind::OtherScript))
            return;
        const Script s = latin ? Script::Latin : Script::Cyrillic;
        if (latin && !(w & kind::NotRoman) && isRomanNumeral(letters(word_).text))
            return;
        if (w & (latin ? kind::LatinNoCoreTwin : kind::CyrillicNoCoreTwin)) {
            sentence_.count(s);
            line_context_.count(s);
            tokens_[word_.token] |= bit(s);
            return;
        }
        word_.touchesDigit = word_.touchesDigit || digitAfter;
        if (!word_.touchesDigit)
            sentencePending_.push_back(word_);
    }

    void endSentence() {
        for (const Candidate& c : sentencePending_) {
            if (sentence_.any())
                resolve(c, sentence_);
            else
                linePending_.push_back(c);
        }
        sentencePending_.clear();
        sentence_ = {};
    }

    void endLine() {
        endSentence();
        for (const Candidate& c : linePending_)
            resolve(c, line_context_);
        linePending_.clear();
        line_context_ = {};
        tokens_.clear();
        ++line_;
    }

    struct Letters {
        std::vector<Letter> all;
        std::u32string text;
    };

    Letters letters(const Candidate& c) const {
        Letters out;
        out.all.reserve(c.end - c.begin);
        out.text.reserve(c.end - c.begin);
        Source s(bytes_, c.begin, c.end);
        Char ch;
        std::uint32_t column = c.column;
        std::size_t at = c.begin;
        while (s.next(ch)) {
            out.all.push_back({ch, at, column++});
            out.text += ch.code;
            at += ch.size;
        }
        return out;
    }

    char32_t twinIn(char32_t letter) const {
        const char32_t t = twinOf(letter);
        if (format_.encoding == Encoding::Cp1251 && t && cp1251::fromUnicode(char16_t(t)) < 0)
            return 0;
        return t;
    }

    void resolve(const Candidate& c, const Context& context) {
        const bool mixed = (c.kinds & kind::Latin) && (c.kinds & kind::Cyrillic);
        Script own;
        if (!mixed) {
            // Most suspects are in their own sentence's alphabet: settled before any decoding.
            const Script s = (c.kinds & kind::Latin) ? Script::Latin : Script::Cyrillic;
            if (tokens_[c.token] & bit(s))
                return;
            if (context.only() != other(s))
                return;
            report(Verdict::WrongAlphabet, other(s), letters(c), c);
            return;
        }
        const bool latinGenuine = c.kinds & kind::LatinNoTwin;
        const bool cyrillicGenuine = c.kinds & kind::CyrillicNoTwin;
        if (latinGenuine && cyrillicGenuine)
            return;
        const Letters l = letters(c);
        if (latinGenuine) {
            own = Script::Latin;
            if (isInflection(l) && context.only() != Script::Latin)
                return;
        } else if (cyrillicGenuine) {
            own = Script::Cyrillic;
        } else if (context.only() != Script::Unknown) {
            own = context.only();
        } else {
            const auto latin = std::count_if(
                l.all.begin(), l.all.end(), [](const Letter& x) { return x.c.kind & kind::Latin; });
            const auto cyrillic = std::count_if(l.all.begin(), l.all.end(), [](const Letter& x) {
                return x.c.kind & kind::Cyrillic;
            });
            own = latin == cyrillic  ? Script::Unknown
                  : latin > cyrillic ? Script::Latin
                                     : Script::Cyrillic;
        }
        report(Verdict::Mixed, own, l, c);
    }

    // A genuine Latin stem and then a Cyrillic ending of at most three letters.
    static bool isInflection(const Letters& l) {
        std::size_t firstCyrillic = l.all.size();
        for (std::size_t i = 0; i < l.all.size(); ++i) {
            if (l.all[i].c.kind & kind::Cyrillic) {
                firstCyrillic = i;
                break;
            }
        }
        std::size_t ending = 0;
        for (std::size_t i = firstCyrillic; i < l.all.size(); ++i) {
            if (l.all[i].c.kind & kind::Latin)
                return false;
            ending += (l.all[i].c.kind & kind::Cyrillic) ? 1 : 0;
        }
        return ending <= 3;
    }

    void report(Verdict verdict, Script own, const Letters& l, const Candidate& c) {
        WordFinding f;
        f.verdict = verdict;
        f.wordScript = own;
        // Of a word whose alphabet nothing tells, the Latin letters are named: one side must be.
        f.intruderScript = own == Script::Unknown ? Script::Latin : other(own);
        f.offset = c.begin;
        f.size = c.end - c.begin;
        f.line = c.line;
        f.column = c.column;
        f.word = l.text;
        const std::uint16_t foreign =
            f.intruderScript == Script::Latin ? kind::Latin : kind::Cyrillic;
        std::u32string fix = l.text;
        bool fixable = own != Script::Unknown;
        for (std::size_t i = 0; i < l.all.size(); ++i) {
            const Letter& x = l.all[i];
            if (!(x.c.kind & foreign))
                continue;
            const char32_t twin = twinIn(x.c.code);
            f.intruders.push_back({x.offset, x.c.size, x.column, x.c.code, twin});
            fixable = fixable && twin;
            fix[i] = twin;
        }
        if (fixable)
            f.fix = std::move(fix);
        findings_.push_back(std::move(f));
    }

    std::string_view bytes_;
    TextFormat format_;
    Source source_;
    std::uint32_t line_ = 1;
    Candidate word_{};
    std::uint32_t token_ = 0;
    std::vector<std::uint8_t> tokens_;
    Context sentence_, line_context_;
    std::vector<Candidate> sentencePending_, linePending_;
    std::vector<WordFinding> findings_;
};

} // namespace

std::vector<WordFinding> checkWords(std::string_view bytes, TextFormat format) {
    return withSource(bytes, format, [&](auto source) {
        return Scanner<decltype(source)>(bytes, format, source).run();
    });
}

std::string applyFixes(std::string_view bytes, TextFormat format,
                       const std::vector<WordFinding>& findings) {
    struct Edit {
        std::size_t offset, size;
        std::string bytes;
    };
    std::vector<Edit> edits;
    for (const WordFinding& f : findings) {
        if (f.fix.empty())
            continue;
        for (const Intruder& i : f.intruders)
            edits.push_back({i.offset, i.size, encodeChar(i.twin, format.encoding)});
    }
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.offset < b.offset; });
    std::string out;
    out.reserve(bytes.size() + edits.size());
    std::size_t at = 0;
    for (const Edit& e : edits) {
        out.append(bytes.substr(at, e.offset - at));
        out += e.bytes;
        at = e.offset + e.size;
    }
    out.append(bytes.substr(at));
    return out;
}

} // namespace glimt::words
