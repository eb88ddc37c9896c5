#pragma once

#include "MixedCorpus.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glimt::words {
class Lexicon;
}

namespace glimt::corpus {

// Real sentences and phrases to build code-switching text from (switch/pool.tsv, made by
// switch/build-pool.py out of Debian's packages).
struct SwitchPool {
    std::vector<std::u32string> russian; // Russian sentences with no Latin letter
    std::vector<std::u32string> quoting; // Russian sentences quoting English words
    std::vector<std::u32string> labels;  // English labels of one to four words
    std::vector<std::u32string> english; // English sentences
    bool empty() const { return russian.empty() || labels.empty() || english.empty(); }
};

// The characters of UTF-8 text (valid UTF-8 only: the pool's and the generator's).
std::u32string fromUtf8(std::string_view utf8);

// The pool of a tab-separated file: kind, package, licence, text; "#" starts a comment.
SwitchPool readSwitchPool(std::string_view tsv);
// The repository's pool, read once; empty when the file cannot be read.
const SwitchPool& switchPool();

// How often each slip is made: per 100,000 words of the language it is made in, and per 100
// of the places where it can be made (a Russian one-letter word before a word; an English word
// of twins only in an English sentence).
struct SwitchDensity {
    int mixedRussian, mixedEnglish, oneLetter, wrongAlphabet;
};
// For the test: several hundred slips in a megabyte.
inline constexpr SwitchDensity SwitchDense{1500, 3000, 10, 60};
// As a text with slips in it: about one word in three hundred.
inline constexpr SwitchDensity SwitchSparse{300, 600, 2, 20};

// A text of about bytes bytes of lines of Russian sentences that quote and insert English as
// Russian writers do: the man pages' sentences naming commands and products as they stand,
// English labels in quotes or after "англ.", and English sentences beside Russian ones, quoted
// or standing on their own. Into it go the slips people make, with the truth of each letter: a
// Latin twin in a Russian word, a Cyrillic twin in an English word, a Latin "c", "a", "o", "y"
// for the Russian one-letter word before a word, an English word of twins only typed in
// Cyrillic inside an English sentence (only when that spelling is no Russian word: then nothing
// but the reader's sense tells the slip). Lines end in LF and CR LF by turns.
Corpus makeSwitchCorpus(const SwitchPool& pool, std::size_t bytes, std::uint32_t seed,
                        SwitchDensity density = SwitchDense,
                        const words::Lexicon* lexicon = nullptr);

} // namespace glimt::corpus
