/*
 * Generates Russian and English text from a seed, plants letters of the wrong alphabet at known
 * places, and scores a checker's findings against those places. Builder draws sentence after
 * sentence, sends the text through put(), and notes planted letters in the corpus's truth just
 * before their word goes out, while the running column still stands at its start. evaluate()
 * matches findings to the truth by line and column alone, so the findings must count both from
 * one, columns in code points. truthFile() lists the same truth as tab-separated text.
 */
#include "MixedCorpus.h"

#include "core/TextSource.h"
#include "core/Twins.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <set>
#include <string_view>
#include <utility>

namespace glimt::corpus {

namespace {

using words::twinOf;

// Genuine words (each has a letter with no twin) and words made of twins only, which the
// wrong-alphabet plants rewrite wholly.
constexpr std::u32string_view Russian[] = {
    U"молоко",  U"дом",      U"сегодня", U"работа",   U"человек",  U"время",    U"город",
    U"книга",   U"вопрос",   U"ответ",   U"жизнь",    U"рука",     U"слово",    U"место",
    U"лицо",    U"друг",     U"глаз",    U"дело",     U"голова",   U"сторона",  U"страна",
    U"мир",     U"случай",   U"ребёнок", U"сила",     U"конец",    U"система",  U"часть",
    U"вода",    U"дверь",    U"земля",   U"отец",     U"мать",     U"утро",     U"вечер",
    U"окно",    U"стол",     U"школа",   U"письмо",   U"машина",   U"дорога",   U"улица",
    U"небо",    U"солнце",   U"река",    U"лес",      U"поле",     U"море",     U"хлеб",
    U"сахар",   U"чай",      U"кофе",    U"рыба",     U"мясо",     U"сыр",      U"суп",
    U"каша",    U"ночь",     U"день",    U"неделя",   U"месяц",    U"год",      U"новый",
    U"старый",  U"большой",  U"хороший", U"плохой",   U"белый",    U"чёрный",   U"красный",
    U"зелёный", U"синий",    U"тёплый",  U"холодный", U"быстро",   U"медленно", U"всегда",
    U"никогда", U"часто",    U"редко",   U"вчера",    U"завтра",   U"здесь",    U"там",
    U"очень",   U"читать",   U"писать",  U"говорить", U"думать",   U"знать",    U"видеть",
    U"слышать", U"работать", U"жить",    U"любить",   U"идти",     U"ехать",    U"стоять",
    U"сидеть",  U"лежать",   U"пить",    U"спать",    U"играть",   U"петь",     U"строить",
    U"помнить", U"ждать",    U"искать",  U"найти",    U"купить",   U"продать",  U"открыть",
    U"учитель", U"ученик",   U"врач",    U"инженер",  U"кошка",    U"собака",   U"птица",
    U"лошадь",  U"корова",   U"сосед",   U"гость",    U"праздник", U"подарок",  U"музыка",
    U"песня",   U"картина",  U"театр",   U"кино",     U"вокзал",   U"поезд",    U"самолёт",
    U"билет",   U"деньги",   U"магазин", U"рынок",    U"цена",     U"платье",   U"рубашка",
    U"и",       U"в",        U"на",      U"не",       U"что",      U"он",       U"мы",
    U"сор",     U"хор",      U"ухо",     U"оса",      U"роса",     U"сухо",     U"орех",
    U"сахар",   U"уха",
};
// Each is a word of its own language whose twin spelling is no word of the other: "сор" and "cop",
// "соре" and "cope" are words of both, and neither spelling is a mistake.
// Small letters: capitals of twins alone are acronyms ("MH", "TCP").
constexpr std::u32string_view RussianTwinsOnly[] = {U"хор",  U"ухо",  U"оса",   U"роса",
                                                    U"сухо", U"орех", U"сахар", U"уха"};
// Small letters: inside a sentence a capital letter standing alone is a name ("библиотека C").
constexpr std::u32string_view RussianOneLetter[] = {U"с", U"о", U"у", U"а"};

constexpr std::u32string_view English[] = {
    U"the",     U"and",     U"house",    U"water",    U"people",  U"time",     U"year",
    U"world",   U"school",  U"never",    U"often",    U"great",   U"small",    U"little",
    U"light",   U"night",   U"friend",   U"family",   U"country", U"question", U"answer",
    U"river",   U"forest",  U"mountain", U"window",   U"garden",  U"letter",   U"paper",
    U"money",   U"market",  U"street",   U"city",     U"village", U"morning",  U"evening",
    U"winter",  U"summer",  U"spring",   U"autumn",   U"happy",   U"quickly",  U"slowly",
    U"always",  U"read",    U"write",    U"speak",    U"think",   U"know",     U"see",
    U"hear",    U"work",    U"live",     U"love",     U"walk",    U"drive",    U"stand",
    U"sit",     U"sleep",   U"play",     U"sing",     U"build",   U"remember", U"wait",
    U"find",    U"buy",     U"sell",     U"open",     U"close",   U"begin",    U"finish",
    U"teacher", U"student", U"doctor",   U"engineer", U"cat",     U"dog",      U"bird",
    U"horse",   U"guest",   U"holiday",  U"music",    U"song",    U"picture",  U"theatre",
    U"station", U"train",   U"ticket",   U"shop",     U"price",   U"dress",    U"shirt",
    U"boots",   U"coffee",  U"sugar",    U"bread",    U"cheese",  U"soup",     U"with",
    U"from",    U"into",    U"about",    U"under",    U"over",    U"is",       U"was",
    U"cope",    U"cop",     U"ace",      U"cape",     U"pace",    U"copy",     U"pea",
    U"eye",     U"coy",     U"pay",      U"apex",     U"poppy",   U"peace",    U"cocoa",
};
// wholeWord() swaps every letter of these without checking, so a word may stand here only if each
// of its letters has a twin.
constexpr std::u32string_view EnglishTwinsOnly[] = {U"cape", U"pea",   U"eye",   U"coy",  U"pay",
                                                    U"apex", U"poppy", U"peace", U"cocoa"};

// Sentences the checker must leave whole: deliberate mixes and Roman numerals.
constexpr std::u32string_view Deliberate[] = {
    U"Я купил iPhone и пишу с iPhoneом каждый день",
    U"Новый Wi-Fi-роутер стоит в коридоре",
    U"Пришлите e-mail на адрес школы",
    U"Он читает SMSки на iPhoneах и смартфонах",
    U"Это было в XIV веке, а потом в XX веке",
    U"Пётр I открыл окно в Европу",
    U"Глава V написана в MCMXC году",
};

// Both conditions are needed: the first makes sure that twinOf() gives a real letter to put in the
// word, the second narrows the choice to the core twins.
bool isTwin(char32_t c) {
    return twinOf(c) != 0 && words::hasCoreTwin(c);
}

class Builder {
public:
    Builder(std::uint32_t seed, Density density) : random_(seed), density_(density) {}

    // Adds lines of one to three sentences until the size is reached. Characters not yet encoded
    // count as two bytes, right for Cyrillic but too many for ASCII, so the text can end somewhat
    // under the size asked for as well as over it. The corpus is moved out at the end, so a
    // Builder serves for one call.
    Corpus build(std::size_t bytes) {
        while (corpus_.utf8.size() + text_.size() * 2 < bytes) {
            const int sentences = 1 + pick(3);
            for (int s = 0; s < sentences; ++s) {
                if (s)
                    put(U" ");
                // Of the twenty values, 0 gives a deliberate mix, 1 to 7 an English sentence and 8
                // to 19 a Russian one.
                const int kind = pick(20);
                if (kind == 0)
                    deliberate();
                else if (kind < 8)
                    sentence(false);
                else
                    sentence(true);
            }
            // Line ends alternate, LF after the first line and CRLF after the second, so a
            // checker's line count meets both.
            put(lines_++ % 2 ? U"\r\n" : U"\n");
            line_++;
            column_ = 0;
            // Encoding in portions keeps the UTF-32 buffer small. Positions come from line_ and
            // column_, not from text_, so emptying it shifts none of them.
            if (text_.size() > 4096)
                flush();
        }
        flush();
        return std::move(corpus_);
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // Counts code points, not bytes: a Cyrillic letter moves the column by one though it takes two
    // bytes in UTF-8. Line ends are left out; build() resets the column after them.
    void put(std::u32string_view s) {
        text_ += s;
        for (const char32_t c : s)
            if (c != U'\r' && c != U'\n')
                ++column_;
    }

    void flush() {
        corpus_.utf8 += words::toUtf8(text_);
        text_.clear();
    }

    // Must run before put() writes the word, as column_ is then the number of characters before
    // it: with 10 of them, a swap at index 2 is recorded at column 13. The word passed is the
    // spelling after the swap, so the truth holds the letter that stands in the text.
    void plant(Plant p, std::u32string_view word, const std::vector<std::size_t>& at) {
        for (const std::size_t i : at)
            corpus_.truth.push_back(
                {p, line_, column_ + 1 + std::uint32_t(i), word[i], std::u32string(word)});
    }

    // A word with some of its twins swapped, or none when it has none worth swapping.
    void mixedWord(std::u32string w, Plant p) {
        std::vector<std::size_t> twins;
        for (std::size_t i = 0; i < w.size(); ++i)
            if (isTwin(w[i]))
                twins.push_back(i);
        // Turning away one-letter words also keeps the limit below from reaching zero: a
        // two-letter word made of twins still gets one swap.
        if (w.size() < 2 || twins.empty()) {
            ++corpus_.words;
            put(w);
            return;
        }
        // Never all of a word's letters: that is a wrong-alphabet word, planted on its own.
        const std::size_t count = std::min<std::size_t>(
            twins.size() == w.size() ? w.size() - 1 : twins.size(), 1 + std::size_t(pick(3) == 0));
        // The shuffle chooses which letters change, one of them or, in a third of the draws, two
        // where the limit allows. Sorting the chosen indexes again records them from left to
        // right.
        std::shuffle(twins.begin(), twins.end(), random_);
        twins.resize(count);
        std::sort(twins.begin(), twins.end());
        for (const std::size_t i : twins)
            w[i] = twinOf(w[i]);
        plant(p, w, twins);
        ++corpus_.words;
        put(w);
    }

    // Records every letter as planted, so a three-letter word adds three entries to the truth but
    // one to the word count.
    void wholeWord(std::u32string_view w, Plant p) {
        std::u32string out(w);
        std::vector<std::size_t> all;
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = twinOf(out[i]);
            all.push_back(i);
        }
        plant(p, out, all);
        ++corpus_.words;
        put(out);
    }

    // Each entry is equally likely, so a word listed twice, as "сахар" is in Russian, comes up
    // twice as often.
    template <std::size_t N> std::u32string_view any(const std::u32string_view (&list)[N]) {
        return list[std::size_t(pick(int(N)))];
    }

    // Writes five to twelve words and a full stop. An ordinary word is drawn for each place first;
    // one roll then decides whether it goes out as it is, has letters swapped, or gives way to a
    // word from a plant list.
    void sentence(bool russian) {
        const int length = 5 + pick(8);
        bool governs = false;
        std::u32string previous;
        for (int i = 0; i < length; ++i) {
            if (i)
                put(pick(12) == 0 && !governs ? U", " : U" ");
            std::u32string w(russian ? any(Russian) : any(English));
            // After a preposition, a conjunction or an article stands the word it governs: not
            // another one-letter word and not "и" or "and".
            while (governs && (w.size() < 3 || w == U"and"))
                w = russian ? any(Russian) : any(English);
            // Kept for this word while the flag is cleared for the next: the word after a
            // one-letter plant gets no plant itself, so the context that shows the plant's
            // language stays genuine.
            const bool after = governs;
            governs = false;
            // The first word is genuine and has a capital, as sentences do.
            while (i == 0 && std::all_of(w.begin(), w.end(), isTwin))
                w = russian ? any(Russian) : any(English);
            if (i == 0)
                w[0] = capital(w[0]);
            // The densities are shares of 100000, laid end to end. With 100 for one letter, 200
            // for the wrong alphabet and 1000 for mixed words, rolls 0 to 99, 100 to 299 and 300
            // to 1299 choose them. A roll whose plant is not allowed at this place falls through
            // to the next kind: a last word with roll 50 becomes a wrong-alphabet word, a first
            // word a mixed one.
            const int roll = pick(100000);
            const Plant mixed = russian ? Plant::LatinInRussian : Plant::CyrillicInEnglish;
            const int oneLetter = density_.oneLetter;
            const int wrong = oneLetter + density_.wrongAlphabet;
            const int anyPlant = wrong + (russian ? density_.mixedRussian : density_.mixedEnglish);
            // Nor after a preposition or a conjunction, which would govern it as a name ("в y").
            const bool governed =
                previous == U"и" || previous == U"в" || previous == U"на" || previous == U"and";
            previous = w;
            // Neither first nor last, so that a one-letter plant has a word on both sides.
            if (i > 0 && i + 1 < length && !after && !governed && roll < oneLetter) {
                wholeWord(russian ? any(RussianOneLetter) : std::u32string_view(U"a"),
                          Plant::OneLetter);
                governs = true;
            } else if (i > 0 && roll < wrong && !after) {
                wholeWord(russian ? any(RussianTwinsOnly) : any(EnglishTwinsOnly),
                          Plant::WrongAlphabet);
            } else if (roll < anyPlant && !after) {
                mixedWord(w, mixed);
            } else {
                ++corpus_.words;
                put(w);
            }
        }
        put(U".");
    }

    void deliberate() {
        const std::u32string_view s = any(Deliberate);
        // A word starts at a character that is not a space and has a space or nothing before it.
        // These words add to both counts but never to the truth, so whatever is reported in them
        // counts as false.
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i] != U' ' && (i == 0 || s[i - 1] == U' '))
                ++corpus_.words, ++corpus_.deliberate;
        put(s);
        put(U".");
    }

    static char32_t capital(char32_t c) {
        if (c >= U'a' && c <= U'z')
            return c - 32;
        if (c >= U'а' && c <= U'я')
            return c - 32;
        // Lies outside the range from а to я and is not 32 away from its capital, so it needs a
        // case of its own.
        if (c == U'ё')
            return U'Ё';
        return c;
    }

    // The engine's sequence is fixed by the standard, but the distributions and std::shuffle are
    // not, so one seed gives the same text only with the same standard library.
    std::mt19937 random_;
    Density density_;
    Corpus corpus_;
    std::u32string text_;
    std::uint32_t line_ = 1, column_ = 0, lines_ = 0;
};

} // namespace

Corpus makeCorpus(std::size_t bytes, std::uint32_t seed, Density density) {
    return Builder(seed, density).build(bytes);
}

std::string truthFile(const Corpus& corpus) {
    // Indexed by the value of Plant, so the names must stay in the order of its enumerators.
    static constexpr const char* Kinds[] = {"latin-in-russian", "cyrillic-in-english", "one-letter",
                                            "wrong-alphabet"};
    std::string out = "# line\tcolumn\tkind\tletter\tword\n";
    for (const Planted& p : corpus.truth) {
        char code[16];
        // A Latin "a" gives U+0061; even eight hexadecimal digits would fit the buffer.
        std::snprintf(code, sizeof code, "U+%04X", unsigned(p.letter));
        out += std::to_string(p.line) + "\t" + std::to_string(p.column) + "\t" +
               Kinds[int(p.plant)] + "\t" + code + "\t" + words::toUtf8(p.word) + "\n";
    }
    return out;
}

// Scores letters by place, whatever letter or word the finding names. Places are kept in sets, so
// a planted letter reported twice is found once, while each false report adds to the count again.
Quality evaluate(const Corpus& corpus, const std::vector<words::WordFinding>& findings) {
    Quality q;
    std::set<std::pair<std::uint32_t, std::uint32_t>> planted;
    for (const Planted& p : corpus.truth) {
        planted.insert({p.line, p.column});
        q.oneLetterPlanted += p.plant == Plant::OneLetter;
    }
    q.planted = planted.size();
    std::set<std::pair<std::uint32_t, std::uint32_t>> found;
    for (const words::WordFinding& f : findings) {
        bool any = false;
        for (const words::Intruder& i : f.intruders) {
            if (planted.count({f.line, i.column})) {
                found.insert({f.line, i.column});
                any = true;
            } else {
                ++q.falseLetters;
            }
        }
        // A finding is a false word only when none of its letters was planted. One that names a
        // planted letter and a genuine one adds to falseLetters alone; one with no letters at all
        // counts as false.
        q.falseWords += !any;
    }
    q.found = found.size();
    // Done after the findings are read, as only then does the set hold every place that was hit.
    for (const Planted& p : corpus.truth)
        q.oneLetterFound += p.plant == Plant::OneLetter && found.count({p.line, p.column});
    return q;
}

} // namespace glimt::corpus
