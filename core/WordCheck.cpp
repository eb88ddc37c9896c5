#include "WordCheck.h"

#include "Catalogue.h"
#include "Letters.h"
#include "Lexicon.h"
#include "Surroundings.h"
#include "TextSource.h"
#include "Twins.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <set>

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

// Where a dot, "!", "?" or an ellipsis ends a sentence: before a blank, a line break, a quote
// or the end, and not when the next word starts with a small letter (an abbreviation: "т. е.",
// "и т. д."). A dot inside a number, a version or a file name ("2.6", "a.txt") ends nothing.
template <class Source> bool endsSentence(std::string_view bytes, std::size_t at, std::size_t end) {
    Source s(bytes, at, end);
    Char c;
    bool blank = false;
    for (int k = 0; k < 8; ++k) {
        if (!s.next(c))
            return true;
        if (c.code == U' ' || c.code == U'\t' || c.code == U'\u00A0') {
            blank = true;
            continue;
        }
        if (c.kind & (kind::CarriageReturn | kind::LineFeed))
            return true;
        if (!(c.kind & kind::Letter))
            return blank || !(c.kind & kind::Digit);
        if (!blank)
            return false;
        // A small letter after the blank: an abbreviation, not a new sentence.
        return !(c.code >= U'a' && c.code <= U'z') && !(c.code >= U'\u0430' && c.code <= U'\u045F');
    }
    return true;
}

// The ranges a scan reads: the whole text, or a catalogue's msgstr strings, each group of them
// judged as one text of its own.
struct Segment {
    std::size_t begin, end;
    std::uint32_t line, column;
    bool endsGroup;
};

struct Group {
    const std::set<std::u32string>* idWords = nullptr;
};

// Quick: plain genuine words take the scan's shortcut; without it every word takes the full path
// (checkWordsFully, for the tests that show the two agree).
template <class Source, bool Quick = true> class Scanner {
public:
    Scanner(std::string_view bytes, TextFormat format, const CheckOptions& options)
        : bytes_(bytes), format_(format), options_(options),
          lexicon_(options.lexicon ? *options.lexicon : Lexicon::system()) {}

    std::vector<WordFinding> run(const std::vector<Segment>& segments,
                                 const std::vector<Group>& groups) {
        std::size_t group = 0;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const Segment& s = segments[i];
            // A catalogue's msgstr is one text: the look around a word spans all its strings.
            if (i == 0 || segments[i - 1].endsGroup) {
                low_ = s.begin;
                std::size_t k = i;
                while (!segments[k].endsGroup && k + 1 < segments.size())
                    ++k;
                high_ = segments[k].end;
                joinStrings_ = k > i;
            }
            group_ = group < groups.size() ? &groups[group] : nullptr;
            line_ = s.line;
            scan(Source(bytes_, s.begin, s.end), s.column - 1);
            if (s.endsGroup) {
                endLine();
                ++group;
            }
        }
        return std::move(findings_);
    }

private:
    void scan(Source source, std::uint32_t column) {
        // The loop's state lives in locals, the source included, so that it stays in registers:
        // the members are touched only where a word or a line ends.
        std::uint16_t kinds = 0;
        Char c;
        bool inWord = false, hyphenPending = false, prevDigit = false, prevCR = false;
        // Where the current run of letters, marks, digits and underscores began (Candidate::run),
        // and whether a digit or an underscore stands in it before the current word.
        std::size_t runStart = source.position();
        bool runDigit = false;
        for (;;) {
            if (!source.next(c))
                break;
            const std::uint16_t k = c.kind;
            if (k & (kind::Letter | kind::Mark)) {
                ++column;
                prevCR = false;
                if (!(k & kind::Letter)) { // a mark with no letter before it
                    hyphenPending = prevDigit = false;
                    continue;
                }
                // The word's letters in a loop of their own. Most words are genuine (one alphabet,
                // a letter without a core twin, a blank or a punctuation mark after them, a token
                // of their own): they are only counted, without a candidate's bookkeeping.
                const std::size_t start = source.position() - c.size;
                const std::uint32_t first = column;
                kinds = k;
                Char d;
                bool more;
                while ((more = source.next(d)) && (d.kind & (kind::Letter | kind::Mark))) {
                    kinds |= d.kind;
                    ++column;
                }
                if (Quick && more && !hyphenPending && !prevDigit && !runDigit && d.code != U'%' &&
                    !(d.kind & (kind::Special | kind::Letter | kind::Mark))) {
                    if (const Script s = genuine(kinds); s != Script::Unknown) {
                        sentence_.count(s);
                        line_context_.count(s);
                        ++column;
                        prevCR = false;
                        runStart = source.position();
                        runDigit = false;
                        continue;
                    }
                }
                // Anything else takes the full path from the character after the word.
                if (more)
                    source.seek(source.position() - d.size);
                inWord = true;
                word_ = {start, 0, line_, first, 0, 0, prevDigit, 0, runStart, runDigit};
                if (!hyphenPending)
                    newToken();
                word_.token = token_;
                hyphenPending = false;
                continue;
            }
            if (inWord) {
                word_.kinds = kinds;
                endWord(source.position() - c.size, k & kind::Digit, column);
                inWord = false;
                hyphenPending = k & kind::Hyphen;
            } else {
                hyphenPending = false;
            }
            if (!(k & kind::Digit))
                runStart = source.position();
            runDigit = k & kind::Digit;
            // A word right after "%" is a format directive's conversion ("%s"), as one after a
            // digit is part of a name: neither tells its sentence's alphabet.
            prevDigit = (k & kind::Digit) || c.code == U'%';
            if (!(k & kind::Special)) {
                prevCR = false;
                ++column;
                continue;
            }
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
            if ((k & kind::SentenceEnd) && endsSentence<Source>(bytes_, source.position(), high_))
                endSentence();
        }
        if (inWord) {
            word_.kinds = kinds;
            endWord(source.position(), false, column);
        }
    }

private:
    struct Candidate {
        std::size_t begin, end;
        std::uint32_t line, column;
        std::uint16_t kinds;
        std::uint32_t token;
        bool touchesDigit;
        std::uint32_t length;
        // Where the run of letters, digits and underscores the word stands in begins: the words
        // of one name ("gif89а", "SQLITE_ОК") share it. A mark standing alone after a digit
        // keeps the run going, though the word after it touches no digit: runHasDigit.
        std::size_t run;
        bool runHasDigit;
    };

    // The alphabet of a word that counts for its sentence as endWord counts it, with nothing else
    // to do: one alphabet, a letter without a core twin, no Roman numeral. Unknown otherwise.
    static Script genuine(std::uint16_t w) {
        const bool latin = w & kind::Latin, cyrillic = w & kind::Cyrillic;
        if (latin == cyrillic || (w & kind::OtherScript))
            return Script::Unknown;
        if (latin)
            return (w & kind::LatinNoCoreTwin) && (w & kind::NotRoman) ? Script::Latin
                                                                       : Script::Unknown;
        return (w & kind::CyrillicNoCoreTwin) ? Script::Cyrillic : Script::Unknown;
    }

    // The kinds of the words run together with digits or underscores that begin at run.
    std::uint16_t runKinds(std::size_t run) const {
        std::uint16_t k = 0;
        const auto at = std::lower_bound(runs_.begin(), runs_.end(), run,
                                         [](const RunWord& r, std::size_t v) { return r.run < v; });
        for (auto i = at; i != runs_.end() && i->run == run; ++i)
            k |= i->kinds;
        return k;
    }

    void newToken() {
        token_ = static_cast<std::uint32_t>(tokens_.size());
        tokens_.push_back(0);
    }

    void endWord(std::size_t end, bool digitAfter, std::uint32_t lastColumn) {
        word_.end = end;
        word_.length = lastColumn + 1 - word_.column;
        word_.touchesDigit = word_.touchesDigit || digitAfter;
        const std::uint16_t w = word_.kinds;
        if (word_.touchesDigit || word_.runHasDigit)
            runs_.push_back({word_.run, w});
        const bool latin = w & kind::Latin, cyrillic = w & kind::Cyrillic;
        if (latin && cyrillic) {
            sentencePending_.push_back(word_);
            return;
        }
        if ((!latin && !cyrillic) || (w & kind::OtherScript))
            return;
        const Script s = latin ? Script::Latin : Script::Cyrillic;
        if (latin && !(w & kind::NotRoman) && !word_.touchesDigit &&
            isRomanNumeral(letters(word_).text))
            return;
        if (w & (latin ? kind::LatinNoCoreTwin : kind::CyrillicNoCoreTwin)) {
            // A genuine word run together with digits ("gif89", "SQLITE_") is a name: it tells
            // nothing of its sentence, but a piece of the other alphabet beside it is a finding.
            if (word_.touchesDigit)
                return;
            sentence_.count(s);
            line_context_.count(s);
            tokens_[word_.token] |= bit(s);
            return;
        }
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
        runs_.clear();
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

    Language cyrillicLanguage(const Surroundings& s) const {
        if (options_.language != Language::Auto && options_.language != Language::English)
            return options_.language;
        if (catalogueLanguage_ != Language::Auto)
            return catalogueLanguage_;
        return s.language;
    }

    Language languageOf(Script s, const Surroundings& around) const {
        return s == Script::Latin ? Language::English : cyrillicLanguage(around);
    }

    bool isWord(Language language, std::u32string_view w) const {
        return lexicon_.isWord(language, w);
    }

    static std::u32string twinSpelling(std::u32string_view w) {
        std::u32string out(w);
        for (char32_t& c : out)
            if (const char32_t t = twinOf(c))
                c = t;
        return out;
    }

    // The word with its letters of the other alphabet turned into their twins in script.
    static std::u32string inScript(std::u32string_view w, Script script) {
        const std::uint16_t foreign = script == Script::Latin ? kind::Cyrillic : kind::Latin;
        std::u32string out(w);
        for (char32_t& c : out)
            if (kindOf(c) & foreign)
                if (const char32_t t = twinOf(c))
                    c = t;
        return out;
    }

    bool inMsgid(std::u32string_view w) const {
        return group_ && group_->idWords && group_->idWords->count(std::u32string(w));
    }

    void resolve(const Candidate& c, const Context& context) {
        const bool mixed = (c.kinds & kind::Latin) && (c.kinds & kind::Cyrillic);
        if (!mixed) {
            // Most suspects are in their own sentence's alphabet: settled before any decoding.
            const Script s = (c.kinds & kind::Latin) ? Script::Latin : Script::Cyrillic;
            if (c.touchesDigit) {
                identifier(c);
                return;
            }
            if (tokens_[c.token] & bit(s))
                return;
            // A one-letter word in a sentence mostly of its own alphabet is judged only when the
            // sentence has words of the other one, and then by its neighbours: a Russian clause
            // in a sentence that quotes English ("Земля y них: «Turn on new ...»").
            // A word of several letters in a sentence of both alphabets is judged by the clause
            // it opens ("«Кеер a permanent record of all opened files»").
            const bool weak = context.only() != other(s) &&
                              (c.length > 1 || context.of(other(s)) <= context.of(s));
            if (weak && (context.of(other(s)) == 0 || (c.length == 1 && s != Script::Latin) ||
                         (c.length > 1 && context.of(other(s)) < 2)))
                return;
            wrongAlphabet(c, s, weak);
            return;
        }
        const Surroundings around =
            surroundingsOf(bytes_, format_, low_, high_, c.begin, c.end, joinStrings_);
        if (around.syntax)
            return;
        const Letters l = letters(c);
        if (inMsgid(l.text) || translatedName(l.text))
            return;
        if (deliberateMix(l.text, around))
            return;
        if (c.touchesDigit) {
            report(Verdict::Mixed, Script::Unknown, l, c, Rule::MixedNoSafeFix, around);
            return;
        }
        mixedWord(c, context, l, around);
    }

    // A name of the msgid in capitals that the translation renders in part ("SEUSER" as
    // "SEКОР", "APPID" as "IDПРАГРАМЫ", "FTPES" as "FTPЕС"): the Latin piece it keeps, of two
    // letters or more, is a piece of a name in the msgid, and the word turned into Latin letters
    // is none of its words (else it is that name typed with a slip: "ЕSТ" for "EST").
    bool translatedName(std::u32string_view w) const {
        if (!group_ || !group_->idWords || !std::all_of(w.begin(), w.end(), isCapital))
            return false;
        std::size_t changes = 0;
        std::u32string latin;
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (i > 0 && isLatinLetter(w[i]) != isLatinLetter(w[i - 1]))
                ++changes;
            if (isLatinLetter(w[i]))
                latin += w[i];
        }
        if (changes != 1 || latin.size() < 2 || inMsgid(inScript(w, Script::Latin)))
            return false;
        return std::any_of(
            group_->idWords->begin(), group_->idWords->end(), [&](const std::u32string& id) {
                return id.size() > latin.size() && std::all_of(id.begin(), id.end(), isCapital) &&
                       id.find(latin) != std::u32string::npos;
            });
    }

    // Whether a run of the word's Latin letters stands in the msgid as a word of its own ("Bд"
    // where the msgid has "B"): those letters are the msgid's, not intruders to turn.
    bool keepsMsgidLetters(std::u32string_view w) const {
        for (std::size_t i = 0; i < w.size();) {
            std::size_t e = i;
            while (e < w.size() && isLatinLetter(w[e]))
                ++e;
            if (e > i && inMsgid(w.substr(i, e - i)))
                return true;
            i = e > i ? e : i + 1;
        }
        return false;
    }

    static char32_t lower(char32_t c) {
        return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    }

    // The Latin letters a Cyrillic letter is written with when a name is transliterated one
    // letter for one (the letters written with two, "ж" or "ш", stand for none).
    static std::u32string_view latinOf(char32_t cyrillic) {
        switch (lower(cyrillic)) {
        case U'а':
        case U'ә':
            return U"a";
        case U'б':
            return U"b";
        case U'в':
            return U"vw";
        case U'г':
            return U"gh";
        case U'ґ':
        case U'ғ':
            return U"g";
        case U'д':
        case U'ђ':
            return U"d";
        case U'е':
        case U'ё':
        case U'є':
        case U'э':
            return U"e";
        case U'з':
            return U"z";
        case U'и':
            return U"iy";
        case U'й':
            return U"jyi";
        case U'і':
        case U'ї':
            return U"i";
        case U'ј':
            return U"j";
        case U'к':
        case U'қ':
            return U"kcq";
        case U'л':
            return U"l";
        case U'м':
            return U"m";
        case U'н':
        case U'ң':
            return U"n";
        case U'о':
        case U'ө':
            return U"o";
        case U'п':
            return U"p";
        case U'р':
            return U"r";
        case U'с':
            return U"sc";
        case U'т':
            return U"t";
        case U'у':
            return U"uy";
        case U'ў':
            return U"uw";
        case U'ұ':
        case U'ү':
            return U"u";
        case U'ф':
            return U"f";
        case U'х':
            return U"h";
        case U'һ':
            return U"h";
        case U'ц':
        case U'ћ':
            return U"c";
        case U'ы':
            return U"y";
        default:
            return {};
        }
    }
    static bool transliterates(char32_t cyrillic, char32_t latin) {
        return latinOf(cyrillic).find(lower(latin)) != std::u32string_view::npos;
    }

    // Whether the fix of a word that transliterates a word of its msgid letter for letter
    // ("Bуурк" of "Buurk", "wар" of "war") turns each letter into what stands in the msgid at
    // its place: the Cyrillic twin of a Latin "B" is "В", where the name wants "Б", and a Latin
    // "p" for "р" is no "r". Words with no such msgid word pass.
    bool fixKeepsTransliteration(std::u32string_view w, Script own) const {
        if (!group_ || !group_->idWords)
            return true;
        for (const std::u32string& id : *group_->idWords) {
            if (id.size() != w.size())
                continue;
            bool same = true;
            for (std::size_t i = 0; same && i < w.size(); ++i)
                same =
                    isLatinLetter(w[i]) ? lower(id[i]) == lower(w[i]) : transliterates(w[i], id[i]);
            if (!same)
                continue;
            for (std::size_t i = 0; i < w.size(); ++i) {
                if (isLatinLetter(w[i]) != (own == Script::Cyrillic))
                    continue;
                const char32_t t = twinOf(w[i]);
                if (own == Script::Latin ? lower(t) != lower(id[i]) : !transliterates(t, id[i]))
                    return false;
            }
        }
        return true;
    }

    static bool isCapital(char32_t c) {
        return (c >= U'A' && c <= U'Z') || (c >= U'\u0400' && c <= U'\u042F');
    }
    static bool isSmall(char32_t c) {
        return (c >= U'a' && c <= U'z') || (c >= U'\u0430' && c <= U'\u045F');
    }
    static bool isLatinLetter(char32_t c) { return kindOf(c) & kind::Latin; }

    // Mixes that are written on purpose: a Latin stem with a Russian ending, a list of keys
    // ("НнNn", "ДдYy"), sizes ("ШxВ"), a metavariable glued to an option's letters ("csН",
    // "pБРВ", "ПРЕФИКСab", "comНОМЕР"), a Latin "I" of a symbol in Russian ("Iмакс").
    bool deliberateMix(std::u32string_view w, const Surroundings& around) const {
        std::size_t firstCyrillic = w.size();
        for (std::size_t i = 0; i < w.size(); ++i)
            if (!isLatinLetter(w[i])) {
                firstCyrillic = i;
                break;
            }
        bool stemAndEnding = firstCyrillic > 0 && firstCyrillic < w.size();
        for (std::size_t i = firstCyrillic; stemAndEnding && i < w.size(); ++i)
            stemAndEnding = !isLatinLetter(w[i]);
        if (stemAndEnding && isStem(w.substr(0, firstCyrillic)) &&
            isInflection(w.substr(firstCyrillic)) &&
            !isWord(Language::English, inScript(w, Script::Latin)) && !besideEnglish(around))
            return true;
        if (w.size() % 2 == 0 && w.size() <= 8) {
            // A letter in both cases, either first ("НнNn", "nNнН").
            const auto pair = [](char32_t capital, char32_t small) {
                return isCapital(capital) && isSmall(small) &&
                       (small == capital + 0x20 || (capital == U'\u0401' && small == U'\u0451'));
            };
            bool pairs = true;
            for (std::size_t i = 0; pairs && i < w.size(); i += 2)
                pairs = pair(w[i], w[i + 1]) || pair(w[i + 1], w[i]);
            if (pairs)
                return true;
        }
        // A hotkey or an index after a word ("ВиD", "файлN"), a symbol's letter before a
        // heading in capitals ("YІнтервал", "IСвободно").
        if (w.size() >= 2 && isLatinLetter(w.back()) && isCapital(w.back()) && firstCyrillic == 0 &&
            std::none_of(w.begin(), w.end() - 1, [](char32_t c) { return isLatinLetter(c); }) &&
            isSmall(w[w.size() - 2]))
            return true;
        // The rest is a Cyrillic word of its own: an acronym with a Cyrillic twin inside ("WАIS",
        // "RТС", "SНIFТ") or two letters ("IР") are slips.
        if (firstCyrillic == 1 && isCapital(w[0]) && !hasCoreTwin(w[0]) && w.size() >= 4 &&
            isCapital(w[1]) && std::none_of(w.begin() + 1, w.end(), isLatinLetter))
            return true;
        // The x stands between them: a word ending in it is a slip ("Эx").
        bool sizes = w.size() >= 3 && w.front() != U'x' && w.back() != U'x', anyX = false;
        for (const char32_t c : w) {
            if (c == U'x') {
                anyX = true;
                continue;
            }
            sizes = sizes && isCapital(c) && !isLatinLetter(c);
        }
        if (anyX && sizes)
            return true;
        for (std::size_t i = 1; i < w.size(); ++i) {
            const bool change = isLatinLetter(w[i]) != isLatinLetter(w[i - 1]);
            if (!change)
                continue;
            // Small Latin letters and then Cyrillic capitals to the end, or two Cyrillic capitals
            // and more and then small Latin letters. A Latin word that goes on after a Cyrillic
            // capital has a slip in it ("AppleТalk").
            if (isLatinLetter(w[i - 1]) && isSmall(w[i - 1]) && isCapital(w[i]) &&
                std::none_of(w.begin() + std::ptrdiff_t(i), w.end(), isLatinLetter))
                return true;
            if (!isLatinLetter(w[i - 1]) && isCapital(w[i - 1]) && i >= 2 && isCapital(w[i - 2]) &&
                isSmall(w[i]))
                return true;
        }
        const Language language = cyrillicLanguage(around);
        if (language != Language::Ukrainian && language != Language::Belarusian &&
            language != Language::Kazakh) {
            bool onlyI = true, anyCyrillic = false;
            for (const char32_t c : w) {
                if (isLatinLetter(c))
                    onlyI = onlyI && (c == U'I' || c == U'i');
                else
                    anyCyrillic = true;
            }
            if (onlyI && anyCyrillic && firstCyrillic == 1)
                return true;
        }
        return false;
    }

    // A word of twins run together with digits or underscores: a finding only when the name it
    // is part of has letters of the other alphabet ("gif89а", "е2fsck", "SQLITE_ОК").
    void identifier(const Candidate& c) {
        if (c.begin < identifierEnd_)
            return;
        // A name without a letter of the other alphabet is no finding: told by the kinds of its
        // words, before the look around. Strings joined into one text may run a name across
        // their seams: there the look tells.
        if (Quick && !joinStrings_ &&
            !(runKinds(c.run) & ((c.kinds & kind::Latin) ? kind::Cyrillic : kind::Latin)))
            return;
        const Surroundings around =
            surroundingsOf(bytes_, format_, low_, high_, c.begin, c.end, joinStrings_);
        if (around.syntax)
            return;
        bool latin = false, cyrillic = false;
        const std::u32string& id = around.identifier;
        for (std::size_t i = 0; i < id.size(); ++i) {
            // An "x" between digits is the sign of a size or a product ("А4x3", "1920x1080"),
            // in either alphabet: no letter of the name.
            const bool times = (id[i] == U'x' || id[i] == U'х') && i > 0 && i + 1 < id.size() &&
                               id[i - 1] >= U'0' && id[i - 1] <= U'9' && id[i + 1] >= U'0' &&
                               id[i + 1] <= U'9';
            if (times)
                continue;
            const std::uint16_t k = kindOf(id[i]);
            latin = latin || (k & kind::Latin);
            cyrillic = cyrillic || (k & kind::Cyrillic);
        }
        if (!latin || !cyrillic || inMsgid(around.identifier) ||
            deliberateMix(around.identifier, around))
            return;
        // A piece of several letters is a mistake only when its twin spelling is a word of the
        // other language and it is none of its own ("SQLITE_ОК", not "СЕРВЕР_DNS").
        if (around.word.size() > 1) {
            const Script s = (c.kinds & kind::Latin) ? Script::Latin : Script::Cyrillic;
            const Script o = other(s);
            if (!isWord(languageOf(o, around), inScript(around.word, o)) ||
                isWord(languageOf(s, around), around.word))
                return;
        }
        identifierEnd_ = around.identifierOffset + around.identifierSize;
        Candidate whole = c;
        whole.begin = around.identifierOffset;
        whole.end = identifierEnd_;
        whole.column = c.column - around.identifierColumnShift;
        whole.length = std::uint32_t(around.identifier.size());
        Letters l;
        l.text = around.identifier;
        Source s(bytes_, whole.begin, whole.end);
        Char ch;
        std::size_t at = whole.begin;
        std::uint32_t column = whole.column;
        while (s.next(ch)) {
            l.all.push_back({ch, at, column++});
            at += ch.size;
        }
        // The word's own alphabet is the identifier's other pieces': the twin-only piece is the
        // intruder.
        const Script own = (c.kinds & kind::Latin) ? Script::Cyrillic : Script::Latin;
        report(Verdict::Mixed, own, l, whole, Rule::MixedNoSafeFix, around);
    }

    // Whether the words after the word, up to the end of its clause (a closing quote or
    // bracket, a colon, a semicolon, a sentence's end), are words of script only, two or more of
    // them with a letter that has no twin.
    static bool clauseOf(const Surroundings& around, Script script, bool withPrevious = true) {
        std::uint32_t genuine = 0;
        std::uint16_t word = 0;
        bool foreign = false;
        // A word with a slip of its own ("fоr") counts for the alphabet of its untwinned letters.
        const auto flush = [&] {
            const bool latin = word & kind::LatinNoTwin, cyrillic = word & kind::CyrillicNoTwin;
            if (latin != cyrillic) {
                if ((latin ? Script::Latin : Script::Cyrillic) == script)
                    ++genuine;
                else
                    foreign = true;
            }
            word = 0;
        };
        for (const char32_t ch : around.rest) {
            const std::uint16_t k = kindOf(ch);
            if (k & (kind::Letter | kind::Mark)) {
                word |= k;
                continue;
            }
            flush();
            if (std::u32string_view(U"»”\")];:.!?\u2026").find(ch) != std::u32string_view::npos)
                break;
        }
        flush();
        // The words before it in the clause: the one before, and the one before that when
        // nothing but blanks parts them.
        if (withPrevious && around.previousAdjacent) {
            if (genuineIn(around.previous, script))
                genuine += 1 + genuineIn(around.previous2, script);
            else if (genuineIn(around.previous, other(script)))
                foreign = true;
            else if (genuineIn(around.previous2, script))
                ++genuine; // past an article of twins: "choose a Тах Account"
        }
        return genuine >= 2 && !foreign;
    }

    // " 31 по 20", " 5 до 10": a number and the preposition of a range's end.
    static bool startsRange(std::u32string_view rest) {
        std::size_t k = 0;
        const auto blanks = [&] {
            const std::size_t from = k;
            while (k < rest.size() && (rest[k] == U' ' || rest[k] == U'\u00A0'))
                ++k;
            return k > from;
        };
        if (!blanks())
            return false;
        const std::size_t digits = k;
        while (k < rest.size() && rest[k] >= U'0' && rest[k] <= U'9')
            ++k;
        if (k == digits || !blanks())
            return false;
        const std::u32string_view to = rest.substr(k, 3);
        return to == U"по " || to == U"до ";
    }

    static bool isOneLetterName(std::u32string_view w) {
        return w.size() == 1 && (kindOf(w[0]) & (kind::Latin | kind::Cyrillic));
    }

    // weak: the sentence is not mostly of the other alphabet; only the word's neighbours tell.
    void wrongAlphabet(const Candidate& c, Script s, bool weak = false) {
        const Surroundings around =
            surroundingsOf(bytes_, format_, low_, high_, c.begin, c.end, joinStrings_);
        if (around.syntax || around.quoted || around.afterNumber || around.afterDirective)
            return;
        const std::u32string& w = around.word;
        if (inMsgid(w))
            return;
        const Script o = other(s);
        const Language own = languageOf(s, around), target = languageOf(o, around);
        // A word of both alphabets is of the one whose letters without a twin it has: a word
        // with a slip of its own ("c тpи короба") is still a word of its alphabet.
        const auto scriptOf = [](std::u32string_view word) {
            std::uint16_t k = 0;
            for (const char32_t ch : word)
                k |= kindOf(ch);
            if ((k & kind::Latin) && (k & kind::Cyrillic)) {
                const bool latin = k & kind::LatinNoTwin, cyrillic = k & kind::CyrillicNoTwin;
                return latin == cyrillic ? Script::Unknown
                       : latin           ? Script::Latin
                                         : Script::Cyrillic;
            }
            return k & kind::Latin      ? Script::Latin
                   : k & kind::Cyrillic ? Script::Cyrillic
                                        : Script::Unknown;
        };
        if (w.size() == 1) {
            // A preposition, a conjunction or the article governs the word after it; a Latin
            // letter is one typed in the wrong alphabet only where its twin is such a word of the
            // sentence's language (a Kazakh "C" is the language's name, a Bulgarian "e" the verb).
            static constexpr std::u32string_view EnglishOnes = U"\u0430\u0410";
            const char32_t twin = twinOf(w[0]);
            const bool known = s == Script::Latin
                                   ? twin && hasCoreTwin(w[0]) &&
                                         oneLetterWords(cyrillicLanguage(around)).find(twin) !=
                                             std::u32string::npos
                                   : EnglishOnes.find(w[0]) != std::u32string::npos;
            if (!known || around.columnAfter)
                return;
            // With no dictionary at all the run tells the user that only mixed words are
            // reported; a one-letter word of twins is no exception, though its list needs none.
            if (dictionariesMissing(&lexicon_))
                return;
            // "c 31 по 20", "c 5 до 10": the preposition before a number and its range's end.
            const bool range = w == U"c" && startsRange(around.rest);
            // A small "c" that ends the text's line after a Cyrillic word: the preposition of a
            // label whose object the program puts after it ("Начать c"), or of a line cut from its
            // paragraph. A name there has other letters beside it ("сторон a, b и угла c").
            const bool cutOff = w == U"c" && around.next.empty() && around.previousAdjacent &&
                                scriptOf(around.previous) == o &&
                                std::all_of(around.rest.begin(), around.rest.end(),
                                            [](char32_t ch) { return ch == U' ' || ch == U'\t'; });
            if (!range && !cutOff && (!around.nextAdjacent || scriptOf(around.next) != o))
                return;
            // A capital is a preposition only where a sentence starts ("C днём"); inside one it
            // is a name ("библиотека C", "процесс A").
            const bool capital = w[0] < U'a' || (w[0] >= U'\u0410' && w[0] <= U'\u042F');
            // In a line of capitals ("БУКВА «E» C АКУТОМ") a capital is no sign of a name.
            const bool capitalsAfter =
                around.next.size() >= 2 && std::all_of(around.next.begin(), around.next.end(),
                                                       [](char32_t ch) { return isCapital(ch); });
            if (capital && !around.previous.empty() && !capitalsAfter)
                return;
            if (range && !weak) {
                report(Verdict::WrongAlphabet, o, letters(c), c, Rule::WrongAlphabet, around);
                return;
            }
            // Where the sentence does not tell, the word before must be of the other alphabet
            // too, or the word must start the sentence.
            if (weak && !around.previous.empty() && scriptOf(around.previous) != o)
                return;
            if (s == Script::Latin && around.otherLetterName)
                return;
            // Right after an English word, "a" is the article ("choose a Тах Account"): the
            // Russian conjunction stands after a comma.
            if (w == U"a" && around.previousAdjacent && genuineIn(around.previous, Script::Latin))
                return;
            // After a preposition or a conjunction a letter is what they govern: a name ("от a
            // до z", "x и y", "в y").
            static const std::set<std::u32string_view> Governing = {
                U"в",  U"с",   U"к",     U"у", U"о",   U"об", U"от", U"до",  U"из", U"на", U"за",
                U"по", U"для", U"между", U"и", U"или", U"а",  U"но", U"and", U"or", U"of", U"to"};
            static const std::set<std::u32string_view> Conjunctions = {U"и", U"или", U"а", U"но"};
            // But a conjunction before a preposition that governs a word is Russian as it stands
            // ("и c погремушкой", "так и y этих"), and so is the conjunction "а" before a
            // preposition ("a на деле"): no name stands so.
            const bool governsWord = s == Script::Latin && around.next.size() >= 2 &&
                                     !Governing.count(around.next) && !isOneLetterName(around.next);
            const bool afterConjunction = Conjunctions.count(around.previous) && governsWord;
            const bool conjunctionBeforePreposition = w == U"a" && Governing.count(around.next) &&
                                                      !Conjunctions.count(around.next) &&
                                                      !Governing.count(around.previous);
            // A letter after it is a name of a list ("A B", "y і", "y є"), but after the
            // conjunction "а" a Russian one-letter word is a word ("a я"): no preposition
            // governs one.
            const bool nameAfter =
                isOneLetterName(around.next) &&
                (w != U"a" || scriptOf(around.next) == s || isLatinLetter(around.next[0]));
            if ((nameAfter && !conjunctionBeforePreposition) ||
                (isOneLetterName(around.previous) && scriptOf(around.previous) == s &&
                 !around.previousQuoted))
                return;
            if ((Governing.count(around.previous) && !afterConjunction) ||
                (Governing.count(around.next) && !conjunctionBeforePreposition))
                return;
            // The Russian conjunction "а" follows a comma ("Play, а Bug"), or a Russian word.
            if (s == Script::Cyrillic &&
                (scriptOf(around.previous) == Script::Cyrillic ||
                 (!around.previousAdjacent && isCapital(around.next.front()))))
                return;
        } else {
            if (!lexicon_.has(target))
                return;
            if (weak && !clauseOf(around, o))
                return;
            // Capitals of two or three letters are acronyms ("MH", "CET", "TCP", "КР").
            if (w.size() <= 3 && std::all_of(w.begin(), w.end(), isCapital))
                return;
            const std::u32string twin = twinSpelling(w);
            if (!isWord(target, twin) || isWord(own, w))
                return;
        }
        report(Verdict::WrongAlphabet, o, letters(c), c, Rule::WrongAlphabet, around);
    }

    // The endings a Russian word takes after a foreign stem: cases, numbers and the suffixes
    // that make a noun or an adjective of it ("SMSки", "Linuxовый").
    static bool isInflection(std::u32string_view e) {
        // An ending in capitals of twins only reads as the rest of an acronym ("IDЕ", "vDSО"):
        // a Russian ending after a foreign stem is written in small letters ("SMSки").
        if (std::all_of(e.begin(), e.end(), [](char32_t c) { return hasCoreTwin(c); }) &&
            std::any_of(e.begin(), e.end(), isCapital))
            return false;
        static const std::set<std::u32string_view> endings = {
            U"а",     U"я",       U"у",    U"ю",    U"е",    U"и",      U"ы",      U"ом",
            U"ем",    U"ой",      U"ей",   U"ою",   U"ам",   U"ям",     U"ах",     U"ях",
            U"ами",   U"ями",     U"ов",   U"ев",   U"ёв",   U"ый",     U"ий",     U"ая",
            U"ое",    U"ые",      U"ого",  U"его",  U"ому",  U"ему",    U"ую",     U"ым",
            U"им",    U"ых",      U"их",   U"ка",   U"ки",   U"ке",     U"ку",     U"кой",
            U"ком",   U"ках",     U"кам",  U"ками", U"ок",   U"овый",   U"овая",   U"овое",
            U"овые",  U"овского", U"ский", U"ская", U"ское", U"ские",   U"ского",  U"шник",
            U"шники", U"ер",      U"еры",  U"ера",  U"ить",  U"ит",     U"ят",     U"ят",
            U"ь",     U"ью",      U"ей",   U"ам",   U"ство", U"овский", U"овском", U"ные",
            U"ный",   U"ная",     U"ное"};
        std::u32string lowered(e);
        for (char32_t& c : lowered)
            if (c >= U'А' && c <= U'Я')
                c += 0x20;
        return endings.count(lowered) != 0;
    }

    // A name or a word: known to the English dictionary, or written as names are (a capital
    // inside, all capitals, a capital first and three letters or more).
    bool isStem(std::u32string_view stem) const {
        // A stem of twins only is a Russian word's letters typed in Latin ("peка").
        if (std::all_of(stem.begin(), stem.end(), [](char32_t c) { return hasCoreTwin(c); }))
            return false;
        if (stem.size() >= 3 && isWord(Language::English, stem))
            return true;
        std::size_t capitals = 0;
        for (std::size_t i = 0; i < stem.size(); ++i)
            capitals += stem[i] >= U'A' && stem[i] <= U'Z';
        if (capitals == stem.size() && stem.size() >= 2)
            return true;
        if (capitals > 0 && !(stem[0] >= U'A' && stem[0] <= U'Z'))
            return true;
        if (capitals > 1)
            return true;
        return capitals == 1 && stem.size() >= 3;
    }

    // Whether a word is in script by a letter without a twin, and has none of the other
    // alphabet's: a word with a slip of its own ("accоunt") still is.
    static bool genuineIn(std::u32string_view w, Script script) {
        std::uint16_t k = 0;
        for (const char32_t ch : w)
            k |= kindOf(ch);
        const std::uint16_t own =
            script == Script::Latin ? kind::LatinNoTwin : kind::CyrillicNoTwin;
        const std::uint16_t foreign =
            script == Script::Latin ? kind::CyrillicNoTwin : kind::LatinNoTwin;
        return w.size() >= 2 && (k & own) && !(k & foreign);
    }

    // English words on both sides of the word with nothing but blanks between, or on one side
    // where a quote opens or closes on the other ("your Rajcе accоunt", "«Directorу in which"),
    // not "в Debianе GNU" nor "ECN SYNы, на которые".
    static bool besideEnglish(const Surroundings& around) {
        const bool before = englishBefore(around) > 0;
        const bool after = around.nextAdjacent && genuineIn(around.next, Script::Latin);
        const std::u32string_view token(around.token);
        const auto quote = [](char32_t c) {
            return std::u32string_view(U"«»\"“”„'‘’()[]").find(c) != std::u32string_view::npos;
        };
        // The marks before the word's first letter and after its last.
        std::size_t first = 0, last = token.size();
        while (first < token.size() && !(kindOf(token[first]) & kind::Letter))
            ++first;
        while (last > first && !(kindOf(token[last - 1]) & (kind::Letter | kind::Mark)))
            --last;
        const bool opens = !around.previousAdjacent &&
                           std::any_of(token.begin(), token.begin() + std::ptrdiff_t(first), quote);
        const bool closes = !around.nextAdjacent &&
                            std::any_of(token.begin() + std::ptrdiff_t(last), token.end(), quote);
        return (before && after) || (after && opens) || (before && closes) ||
               englishBefore(around) >= 2;
    }

    // The English words right before the word, with nothing but blanks between: the one before
    // and the one before that (past an article of twins: "include a linе").
    static int englishBefore(const Surroundings& around) {
        if (!around.previousAdjacent)
            return 0;
        const bool twins = !around.previous.empty() &&
                           std::all_of(around.previous.begin(), around.previous.end(),
                                       [](char32_t ch) { return isLatinLetter(ch) && twinOf(ch); });
        if (genuineIn(around.previous, Script::Latin))
            return 1 + genuineIn(around.previous2, Script::Latin);
        return twins && genuineIn(around.previous2, Script::Latin) ? 1 : 0;
    }

    // Latin vowels with an accent that Russian text puts on its own vowels to mark the stress:
    // in a Cyrillic word they are intruders with no twin.
    static bool isAccentedVowel(char32_t c) {
        return std::u32string_view(U"áéóúýàèòùÁÉÓÚÝÀÈÒÙ").find(c) != std::u32string_view::npos;
    }

    void mixedWord(const Candidate& c, const Context& context, const Letters& l,
                   const Surroundings& around) {
        bool latinGenuine = false, cyrillicGenuine = false, accented = false;
        for (const Letter& x : l.all) {
            if ((x.c.kind & kind::Latin) && isAccentedVowel(x.c.code))
                accented = true;
            else if (x.c.kind & kind::LatinNoTwin)
                latinGenuine = true;
            if (x.c.kind & kind::CyrillicNoTwin)
                cyrillicGenuine = true;
        }
        // The runs: a Latin stem and a Cyrillic ending, or anything else.
        std::size_t firstCyrillic = l.all.size();
        for (std::size_t i = 0; i < l.all.size(); ++i)
            if (l.all[i].c.kind & kind::Cyrillic) {
                firstCyrillic = i;
                break;
            }
        bool stemAndEnding = firstCyrillic > 0 && firstCyrillic < l.all.size();
        for (std::size_t i = firstCyrillic; stemAndEnding && i < l.all.size(); ++i)
            if (l.all[i].c.kind & kind::Latin)
                stemAndEnding = false;
        const std::u32string_view text(l.text);
        if (accented && !latinGenuine) {
            report(Verdict::Mixed, Script::Cyrillic, l, c, Rule::MixedNoSafeFix, around);
            return;
        }
        if (stemAndEnding && latinGenuine && context.only() != Script::Latin) {
            const std::u32string_view stem = text.substr(0, firstCyrillic);
            const std::u32string_view ending = text.substr(firstCyrillic);
            const std::u32string latinised = inScript(text, Script::Latin);
            const bool endingTwins = std::all_of(ending.begin(), ending.end(),
                                                 [](char32_t ch) { return hasCoreTwin(ch); });
            // Nor is it one when an English word stands right beside it: the stem and the
            // ending are an English word with a slip in it, even when the stem is a word too
            // ("ratе is needed", "«Directorу in which»").
            // And a one-letter ending that completes an English word is that word's last letter
            // ("Codе", "modе", "datа"): a Russian ending after a name that already ends so would
            // follow the name's own letter ("Chromeе").
            if (endingTwins && isWord(Language::English, latinised) &&
                (ending.size() == 1 || !isWord(Language::English, stem) || besideEnglish(around) ||
                 clauseOf(around, Script::Latin, false))) {
                report(Verdict::Mixed, Script::Latin, l, c, Rule::MixedLetters, around);
                return;
            }
            // A name with a Russian ending, unless it stands among English words.
            if (isStem(stem) && isInflection(ending) && !besideEnglish(around))
                return;
        }
        if (latinGenuine && cyrillicGenuine) {
            report(Verdict::Mixed, Script::Unknown, l, c, Rule::MixedNoSafeFix, around);
            return;
        }
        Script own;
        bool sure = true;
        if (latinGenuine) {
            own = Script::Latin;
        } else if (cyrillicGenuine) {
            own = Script::Cyrillic;
        } else if (isRomanNumeral(inScript(text, Script::Latin))) {
            own = Script::Latin;
        } else {
            // Twins all: the spelling a dictionary knows, else the sentence's alphabet.
            std::u32string latin(text), cyrillic(text);
            for (std::size_t i = 0; i < text.size(); ++i) {
                const bool isLatin = l.all[i].c.kind & kind::Latin;
                if (isLatin)
                    cyrillic[i] = twinOf(text[i]);
                else
                    latin[i] = twinOf(text[i]);
            }
            // In a catalogue the msgid's spelling is the evidence nearest to hand ("kx^p" as
            // "кx^p").
            const bool latinWord = inMsgid(latin) || isWord(Language::English, latin);
            const bool cyrillicWord = isWord(cyrillicLanguage(around), cyrillic);
            if (latinWord != cyrillicWord) {
                own = latinWord ? Script::Latin : Script::Cyrillic;
            } else if (context.only() != Script::Unknown) {
                own = context.only();
                sure = own == Script::Latin ? latinWord : cyrillicWord;
            } else {
                const auto latinCount =
                    std::count_if(l.all.begin(), l.all.end(),
                                  [](const Letter& x) { return x.c.kind & kind::Latin; });
                const auto cyrillicCount = std::ptrdiff_t(l.all.size()) - latinCount;
                own = latinCount == cyrillicCount  ? Script::Unknown
                      : latinCount > cyrillicCount ? Script::Latin
                                                   : Script::Cyrillic;
                sure = own == Script::Latin ? latinWord : cyrillicWord;
            }
        }
        // Letters the msgid has as a word of their own, in a word no dictionary knows turned
        // ("Bд" where the msgid reads "B", "Bуурк" among the msgid's "Buurk" and "B"), are the
        // msgid's: turning them is a guess.
        if (sure && own == Script::Cyrillic && keepsMsgidLetters(text) &&
            !isWord(cyrillicLanguage(around), inScript(text, own)))
            sure = false;
        if (sure && own != Script::Unknown && !fixKeepsTransliteration(text, own))
            sure = false;
        // Two letters, one of each alphabet, in a sentence of both or of none, and neither
        // spelling a word ("uс" beside "us" among keywords): nothing tells which one was meant.
        if (sure && l.all.size() == 2 && (latinGenuine || cyrillicGenuine) &&
            context.only() == Script::Unknown &&
            !isWord(languageOf(own, around), inScript(text, own)))
            sure = false;
        // Two words run together ("МенюMC", "MIMEтипи"): a small letter and then a capital of
        // the other alphabet, or capitals and then small letters. Turning one of them makes a
        // word nobody wrote, unless it is a word.
        for (std::size_t i = 1; sure && own != Script::Unknown && i < text.size(); ++i) {
            const bool glued =
                (isSmall(text[i - 1]) && isCapital(text[i])) ||
                (i >= 2 && isCapital(text[i - 2]) && isCapital(text[i - 1]) && isSmall(text[i]));
            if (isLatinLetter(text[i]) != isLatinLetter(text[i - 1]) && glued &&
                !isWord(own == Script::Latin ? Language::English : cyrillicLanguage(around),
                        inScript(text, own)))
                sure = false;
        }
        report(Verdict::Mixed, own, l, c, sure ? Rule::MixedLetters : Rule::MixedNoSafeFix, around);
    }

    void report(Verdict verdict, Script own, const Letters& l, const Candidate& c, Rule rule,
                const Surroundings& around) {
        WordFinding f;
        f.verdict = verdict;
        f.rule = rule;
        f.wordScript = own;
        // Of a word whose alphabet nothing tells, the Latin letters are named: one side must be.
        f.intruderScript = own == Script::Unknown ? Script::Latin : other(own);
        f.offset = c.begin;
        f.size = c.end - c.begin;
        f.line = c.line;
        f.column = c.column;
        f.length = c.length;
        f.word = l.text;
        f.wholeWord = verdict == Verdict::WrongAlphabet;
        const std::uint16_t foreign =
            f.intruderScript == Script::Latin ? kind::Latin : kind::Cyrillic;
        // Ukrainian and Belarusian "і", "ї" go into words of those languages and Kazakh only.
        const Language language = cyrillicLanguage(around);
        const bool iAllowed = language == Language::Ukrainian || language == Language::Belarusian ||
                              language == Language::Kazakh;
        std::u32string fix = l.text;
        bool fixable = own != Script::Unknown && rule != Rule::MixedNoSafeFix;
        for (std::size_t i = 0; i < l.all.size(); ++i) {
            const Letter& x = l.all[i];
            if (!(x.c.kind & foreign))
                continue;
            char32_t twin = twinIn(x.c.code);
            if (own == Script::Cyrillic && !iAllowed && twin && !hasCoreTwin(twin) &&
                twin != U'\u0401' && twin != U'\u0451')
                twin = 0;
            f.intruders.push_back({x.offset, x.c.size, x.column, x.c.code, twin});
            fixable = fixable && twin;
            fix[i] = twin;
        }
        if (fixable)
            f.fix = std::move(fix);
        else if (f.rule == Rule::MixedLetters)
            f.rule = Rule::MixedNoSafeFix;
        findings_.push_back(std::move(f));
    }

public:
    Language catalogueLanguage_ = Language::Auto;

private:
    std::string_view bytes_;
    TextFormat format_;
    const CheckOptions& options_;
    const Lexicon& lexicon_;
    std::size_t low_ = 0, high_ = 0, identifierEnd_ = 0;
    bool joinStrings_ = false;
    const Group* group_ = nullptr;
    std::uint32_t line_ = 1;
    Candidate word_{};
    std::uint32_t token_ = 0;
    std::vector<std::uint8_t> tokens_;
    struct RunWord {
        std::size_t run;
        std::uint16_t kinds;
    };
    // The words of the line that touch a digit or an underscore, in the order of the text.
    std::vector<RunWord> runs_;
    Context sentence_, line_context_;
    std::vector<Candidate> sentencePending_, linePending_;
    std::vector<WordFinding> findings_;
};

} // namespace

const char* ruleId(Rule rule) {
    switch (rule) {
    case Rule::MixedLetters:
        break;
    case Rule::MixedNoSafeFix:
        return "mixed-no-safe-fix";
    case Rule::WrongAlphabet:
        return "wrong-alphabet";
    }
    return "mixed-letters";
}

bool dictionariesMissing(const Lexicon* lexicon) {
    const Lexicon& l = lexicon ? *lexicon : Lexicon::system();
    // Only their files are looked for: a dictionary is loaded when a word first needs it.
    return !l.installed(Language::English) && !l.installed(Language::Russian);
}

namespace {

bool isCatalogue(std::string_view bytes, TextFormat format, const CheckOptions& options) {
    if (format.encoding != Encoding::Utf8 && format.encoding != Encoding::Cp1251)
        return false;
    if (options.kind == TextKind::Auto)
        return looksLikeCatalogue(bytes);
    return options.kind == TextKind::Catalogue;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
}

// The charset a catalogue's header names, when it is one the engine does not read directly
// (not UTF-8, code page 1251 or ASCII); empty otherwise.
std::string foreignCharset(const Catalogue& c) {
    const std::string n = lowerAscii(c.charset);
    if (n.empty() || n == "utf-8" || n == "utf8" || n == "cp1251" || n == "windows-1251" ||
        n == "ascii" || n == "us-ascii" || n == "charset")
        return {};
    return c.charset;
}

// The Latin words of a catalogue's msgid strings.
template <class Source>
std::set<std::u32string> idWords(std::string_view bytes, const CatalogueEntry& e) {
    std::set<std::u32string> out;
    for (const CatalogueString& s : e.msgid) {
        Source source(bytes, s.begin, s.end);
        Char c;
        std::u32string word;
        bool latin = false;
        const auto flush = [&] {
            if (latin && !word.empty())
                out.insert(word);
            word.clear();
            latin = false;
        };
        while (source.next(c)) {
            if (c.kind & (kind::Letter | kind::Mark) || c.code == U'_' ||
                (c.code >= U'0' && c.code <= U'9')) {
                word += c.code;
                latin = latin || (c.kind & kind::Latin);
            } else {
                flush();
            }
        }
        flush();
    }
    return out;
}

template <class Source, bool Quick>
std::vector<WordFinding> checkCatalogue(std::string_view bytes, TextFormat format,
                                        const CheckOptions& options, const Catalogue& c) {
    std::vector<Segment> segments;
    std::vector<std::set<std::u32string>> words;
    words.reserve(c.entries.size() * 2);
    std::vector<Group> groups;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        const CatalogueEntry& e = c.entries[i];
        if (e.msgid.empty() || (i == 0 && e.msgid.front().begin == e.msgid.front().end))
            continue;
        words.push_back(idWords<Source>(bytes, e));
        for (const auto& str : e.msgstr) {
            for (std::size_t k = 0; k < str.size(); ++k)
                segments.push_back(
                    {str[k].begin, str[k].end, str[k].line, str[k].column, k + 1 == str.size()});
            if (!str.empty())
                groups.push_back({&words.back()});
        }
    }
    Scanner<Source, Quick> scanner(bytes, format, options);
    if (const auto l = languageNamed(c.language))
        scanner.catalogueLanguage_ = *l == Language::English ? Language::Auto : *l;
    return scanner.run(segments, groups);
}

} // namespace

namespace {

template <bool Quick>
std::vector<WordFinding> check(std::string_view bytes, TextFormat format,
                               const CheckOptions& options) {
    if (isCatalogue(bytes, format, options)) {
        const Catalogue c = readCatalogue(bytes, format.encoding == Encoding::Utf8);
        const std::string charset = foreignCharset(c);
        if (!charset.empty()) {
            std::string utf8;
            if (convertCharset(bytes, charset, "UTF-8", utf8)) {
                // The findings of the text as UTF-8: their lines and columns are the file's.
                return checkCatalogue<Utf8Source, Quick>(utf8, {Encoding::Utf8, false}, options,
                                                         readCatalogue(utf8, true));
            }
        } else {
            const std::string n = lowerAscii(c.charset);
            if (n == "utf-8" || n == "utf8")
                format.encoding = Encoding::Utf8;
            if (format.encoding == Encoding::Utf8)
                return checkCatalogue<Utf8Source, Quick>(bytes, format, options,
                                                         readCatalogue(bytes, true));
            return checkCatalogue<Cp1251Source, Quick>(bytes, format, options, c);
        }
    }
    return withSource(bytes, format, [&](auto source) {
        using Source = decltype(source);
        const std::size_t begin = textStart(bytes, format);
        Scanner<Source, Quick> scanner(bytes, format, options);
        return scanner.run({{begin, bytes.size(), 1, 1, true}}, {});
    });
}

} // namespace

std::vector<WordFinding> checkWords(std::string_view bytes, TextFormat format,
                                    const CheckOptions& options) {
    return check<true>(bytes, format, options);
}

std::vector<WordFinding> checkWordsFully(std::string_view bytes, TextFormat format,
                                         const CheckOptions& options) {
    return check<false>(bytes, format, options);
}

std::string applyFixes(std::string_view bytes, TextFormat format,
                       const std::vector<WordFinding>& findings, FixScope scope,
                       const CheckOptions& options) {
    if (isCatalogue(bytes, format, options)) {
        const std::string charset = foreignCharset(readCatalogue(bytes, false));
        std::string utf8, back;
        if (!charset.empty()) {
            // The findings are of the text as UTF-8 (checkWords): fixed there, then written
            // back in the catalogue's charset, or not at all.
            if (!convertCharset(bytes, charset, "UTF-8", utf8))
                return std::string(bytes);
            CheckOptions o = options;
            o.kind = TextKind::Plain; // the edits are by offset: the converted text as it is
            const std::string fixed = applyFixes(utf8, {Encoding::Utf8, false}, findings, scope, o);
            if (!convertCharset(fixed, "UTF-8", charset, back))
                return std::string(bytes);
            return back;
        }
    }
    struct Edit {
        std::size_t offset, size;
        std::string bytes;
    };
    std::vector<Edit> edits;
    for (const WordFinding& f : findings) {
        if (f.fix.empty() || (f.wholeWord && scope != FixScope::WholeWords))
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
