#include "SwitchCorpus.h"

#include "core/Letters.h"
#include "core/Lexicon.h"
#include "core/TextSource.h"
#include "core/Twins.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace glimt::corpus {

namespace {

using words::kindOf;
using words::twinOf;
namespace kind = words::kind;

} // namespace

std::u32string fromUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < n && i + k < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += n;
    }
    return out;
}

namespace {

bool isLatin(char32_t c) {
    return kindOf(c) & kind::Latin;
}
bool isCyrillic(char32_t c) {
    return kindOf(c) & kind::Cyrillic;
}
bool isLetter(char32_t c) {
    return kindOf(c) & kind::Letter;
}
// A letter whose twin is one of the pairs between the Russian and the English alphabets.
bool isTwin(char32_t c) {
    return twinOf(c) != 0 && words::hasCoreTwin(c);
}

// One piece of a line as it is put together: what it says, and in which language its letters
// are written on purpose.
enum class Tongue : std::uint8_t { Russian, English };

class Builder {
public:
    Builder(const SwitchPool& pool, std::uint32_t seed, SwitchDensity density,
            const words::Lexicon& lexicon)
        : pool_(pool), random_(seed), density_(density), lexicon_(lexicon) {}

    Corpus build(std::size_t bytes) {
        while (corpus_.utf8.size() < bytes) {
            line_.clear();
            englishSentence_.clear();
            const int units = 1 + pick(3);
            for (int u = 0; u < units; ++u) {
                if (u)
                    put(U" ", false);
                unit();
            }
            const std::u32string written = line_;
            plant();
            const char* end = lines_++ % 2 ? "\r\n" : "\n";
            corpus_.utf8 += words::toUtf8(line_);
            corpus_.utf8 += end;
            corpus_.original += words::toUtf8(written);
            corpus_.original += end;
        }
        return std::move(corpus_);
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int per, int of) { return pick(of) < per; }

    const std::u32string& any(const std::vector<std::u32string>& list) {
        return list[std::size_t(pick(int(list.size())))];
    }

    // The text, and whether it is an English sentence of its own (where an English word typed
    // in Cyrillic stands out).
    void put(std::u32string_view s, bool englishSentence) {
        line_ += s;
        englishSentence_.insert(englishSentence_.end(), s.size(), englishSentence);
    }

    static std::u32string_view withoutEnd(std::u32string_view s) {
        while (!s.empty() && (s.back() == U'.' || s.back() == U'!' || s.back() == U'?'))
            s.remove_suffix(1);
        return s;
    }

    // One or two sentences, in the ways Russian text takes English in.
    void unit() {
        const int kind = pick(11);
        if (kind < 3) {
            put(any(pool_.russian), false);
        } else if (kind < 6 && !pool_.quoting.empty()) {
            // The man pages name commands, products and terms in their own spelling.
            put(any(pool_.quoting), false);
        } else if (kind < 9) {
            // A label quoted beside a Russian sentence.
            put(withoutEnd(any(pool_.russian)), false);
            switch (pick(3)) {
            case 0:
                put(U" (англ. ", false), put(any(pool_.labels), false), put(U").", false);
                break;
            case 1:
                put(U" — в оригинале «", false), put(any(pool_.labels), false), put(U"».", false);
                break;
            default:
                put(U", по-английски ", false), put(any(pool_.labels), false), put(U".", false);
                break;
            }
        } else if (kind < 10) {
            // The language switches between sentences.
            put(any(pool_.russian), false);
            put(U" ", false);
            put(any(pool_.english), true);
        } else {
            // An English sentence quoted in a Russian one.
            put(withoutEnd(any(pool_.russian)), false);
            put(U": «", false);
            put(withoutEnd(any(pool_.english)), true);
            put(U"».", false);
        }
    }

    void record(Plant p, std::size_t begin, std::size_t end, std::size_t at) {
        corpus_.truth.push_back({p, std::uint32_t(lines_ + 1), std::uint32_t(at + 1), line_[at],
                                 line_.substr(begin, end - begin)});
    }

    // The slips, word by word over the finished line.
    void plant() {
        std::size_t i = 0;
        while (i < line_.size()) {
            if (!isLetter(line_[i])) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < line_.size() &&
                   (isLetter(line_[end]) || (kindOf(line_[end]) & kind::Mark)))
                ++end;
            word(i, end);
            i = end;
        }
    }

    void word(std::size_t begin, std::size_t end) {
        const std::u32string_view w = std::u32string_view(line_).substr(begin, end - begin);
        const bool latin = std::all_of(w.begin(), w.end(), isLatin);
        const bool cyrillic = std::all_of(w.begin(), w.end(), isCyrillic);
        if (!latin && !cyrillic)
            return;
        ++corpus_.words;
        // A word touching a hyphen, an apostrophe or a dot is part of a compound or a name
        // ("Unix-подобных", "don't", ".text"): left as it is.
        const auto glued = [&](std::size_t at) {
            return at < line_.size() &&
                   (line_[at] == U'-' || line_[at] == U'\'' || line_[at] == U'\u2019');
        };
        if (glued(end) || (begin > 0 && (glued(begin - 1) || line_[begin - 1] == U'.')))
            return;
        // Nor a piece of a file name ("cgroup.procs") or an option's argument ("-m NewOS"):
        // syntax, which no checker may change.
        if (end + 1 < line_.size() && line_[end] == U'.' && isLetter(line_[end + 1]))
            return;
        if (begin >= 2 && line_[begin - 1] == U' ') {
            const std::size_t blank = line_.rfind(U' ', begin - 2);
            const std::size_t token = blank == std::u32string::npos ? 0 : blank + 1;
            if (line_[token] == U'-')
                return;
        }
        const bool twinsOnly = std::all_of(w.begin(), w.end(), isTwin);
        if (cyrillic && w.size() == 1) {
            // The Russian one-letter words typed on the Latin layout, where they govern the word
            // after them.
            const bool before =
                end + 1 < line_.size() && line_[end] == U' ' && isCyrillic(line_[end + 1]);
            if (isTwin(w[0]) && before && chance(density_.oneLetter, 100)) {
                line_[begin] = twinOf(line_[begin]);
                record(Plant::OneLetter, begin, end, begin);
            }
            return;
        }
        if (w.size() < 2)
            return;
        if (latin && twinsOnly && englishSentence_[begin] && chance(density_.wrongAlphabet, 100)) {
            std::u32string typed(w);
            for (char32_t& c : typed)
                c = twinOf(c);
            if (lexicon_.isWord(words::Language::Russian, typed))
                return;
            std::copy(typed.begin(), typed.end(), line_.begin() + std::ptrdiff_t(begin));
            for (std::size_t k = begin; k < end; ++k)
                record(Plant::WrongAlphabet, begin, end, k);
            return;
        }
        if (!chance(cyrillic ? density_.mixedRussian : density_.mixedEnglish, 100000))
            return;
        std::vector<std::size_t> twins;
        for (std::size_t k = begin; k < end; ++k)
            if (isTwin(line_[k]))
                twins.push_back(k);
        if (twins.empty())
            return;
        // One letter, now and then two. In a word of twins only, fewer than half of them: the
        // alphabet most of its letters are in is all that tells a reader which word it is
        // ("ТСP" is as much Russian as English).
        const bool noneUntwinned =
            std::all_of(w.begin(), w.end(), [](char32_t c) { return twinOf(c) != 0; });
        // Nor can anyone tell which alphabet a word of twins is in when no dictionary knows it
        // ("TCP", "AAAA") or both do ("PAM", "РАМ"): a slip there is a letter of the other
        // alphabet only by chance.
        if (noneUntwinned) {
            std::u32string twin(w);
            for (char32_t& c : twin)
                c = twinOf(c);
            const auto own = cyrillic ? words::Language::Russian : words::Language::English;
            const auto other = cyrillic ? words::Language::English : words::Language::Russian;
            if (!lexicon_.isWord(own, w) || lexicon_.isWord(other, twin))
                return;
        }
        std::size_t count = pick(4) == 0 ? 2 : 1;
        count = std::min(count, noneUntwinned ? (w.size() - 1) / 2 : twins.size());
        if (count == 0)
            return;
        std::shuffle(twins.begin(), twins.end(), random_);
        twins.resize(count);
        std::sort(twins.begin(), twins.end());
        for (const std::size_t k : twins)
            line_[k] = twinOf(line_[k]);
        for (const std::size_t k : twins)
            record(cyrillic ? Plant::LatinInRussian : Plant::CyrillicInEnglish, begin, end, k);
    }

    const SwitchPool& pool_;
    std::mt19937 random_;
    SwitchDensity density_;
    const words::Lexicon& lexicon_;
    Corpus corpus_;
    std::u32string line_;
    std::vector<bool> englishSentence_;
    std::uint32_t lines_ = 0;
};

} // namespace

SwitchPool readSwitchPool(std::string_view tsv) {
    SwitchPool pool;
    std::size_t at = 0;
    while (at < tsv.size()) {
        std::size_t end = tsv.find('\n', at);
        if (end == std::string_view::npos)
            end = tsv.size();
        const std::string_view line = tsv.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t a = line.find('\t');
        const std::size_t b = a == std::string_view::npos ? a : line.find('\t', a + 1);
        const std::size_t c = b == std::string_view::npos ? b : line.find('\t', b + 1);
        if (c == std::string_view::npos)
            continue;
        const std::string_view kind = line.substr(0, a);
        std::u32string text = fromUtf8(line.substr(c + 1));
        if (kind == "ru")
            pool.russian.push_back(std::move(text));
        else if (kind == "ru-en")
            pool.quoting.push_back(std::move(text));
        else if (kind == "label")
            pool.labels.push_back(std::move(text));
        else if (kind == "en")
            pool.english.push_back(std::move(text));
    }
    return pool;
}

const SwitchPool& switchPool() {
    static const SwitchPool pool = [] {
        std::ifstream in(GLIMT_SWITCH_POOL, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return readSwitchPool(s.str());
    }();
    return pool;
}

Corpus makeSwitchCorpus(const SwitchPool& pool, std::size_t bytes, std::uint32_t seed,
                        SwitchDensity density, const words::Lexicon* lexicon) {
    if (pool.empty())
        return {};
    return Builder(pool, seed, density, lexicon ? *lexicon : words::Lexicon::system()).build(bytes);
}

} // namespace glimt::corpus
