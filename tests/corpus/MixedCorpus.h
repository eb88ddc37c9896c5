#pragma once

#include "core/WordCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace glimt::corpus {

enum class Plant : std::uint8_t {
    LatinInRussian,    // a Latin twin in a Russian word: "мoлоко"
    CyrillicInEnglish, // a Cyrillic twin in an English word: "sеe"
    OneLetter,         // a one-letter word in the other alphabet: Latin "c" among Russian words
    WrongAlphabet,     // a word of twins written wholly in the other alphabet: "KOT", "соре"
};

// One planted letter, where the checker must find it.
struct Planted {
    Plant plant;
    std::uint32_t line, column;
    char32_t letter;
    std::u32string word;
};

struct Corpus {
    std::string utf8;
    // The text as it was before the slips went in, when the generator keeps it: every fix made,
    // the text must come back to it.
    std::string original;
    std::vector<Planted> truth;
    std::size_t words = 0;
    // Of which written with deliberate mixes ("iPhoneом", "Wi-Fi-роутер", "e-mail") or Roman
    // numerals ("XIV век"), which the checker must leave alone.
    std::size_t deliberate = 0;
};

// How often each plant is made, per 100,000 words of the sentence's language.
struct Density {
    int oneLetter, wrongAlphabet, mixedRussian, mixedEnglish;
};
// Many plants, for the quality test: about one sentence in three has one.
inline constexpr Density Dense{300, 300, 5400, 1500};
// As sparse as a text with slips in it: about one word in a hundred.
inline constexpr Density Sparse{18, 10, 1000, 160};

// A text of about bytes bytes of Russian and English sentences, made from seed alone, with
// intruders planted in both directions and the truth of where. Lines end in LF and CR LF by
// turns. Sentences that carry deliberate mixes or Roman numerals get no plants: a genuine Latin
// word in a Russian sentence is, by the checker's rule, the sign of a sentence that mixes
// languages, where a lone Latin twin-only word is not taken for a typo.
Corpus makeCorpus(std::size_t bytes, std::uint32_t seed, Density density = Dense);

// The truth as a tab-separated file: line, column, kind, code point, word.
std::string truthFile(const Corpus& corpus);

struct Quality {
    std::size_t planted = 0, found = 0;
    // Letters reported that were not planted, and words reported with no planted letter.
    std::size_t falseLetters = 0, falseWords = 0;
    std::size_t oneLetterPlanted = 0, oneLetterFound = 0;
};

Quality evaluate(const Corpus& corpus, const std::vector<words::WordFinding>& findings);

} // namespace glimt::corpus
