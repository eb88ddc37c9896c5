#pragma once

#include "TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glimt::words {

enum class Script : std::uint8_t { Unknown, Latin, Cyrillic };

enum class Verdict : std::uint8_t {
    // Letters of both alphabets in one word: the letters of the word's foreign alphabet are the
    // intruders ("мoлоко" with a Latin "o").
    Mixed,
    // A word made only of twins, in the alphabet the words of its sentence are not in: every
    // letter is an intruder (a Latin "c" or "COM" among Russian words, "соре" among English ones).
    WrongAlphabet,
};

// One letter that does not belong to its word, at its place in the text's bytes.
struct Intruder {
    std::size_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t column = 0;
    char32_t letter = 0;
    // Its twin in the word's own alphabet, 0 when it has none or the text's encoding cannot
    // hold it.
    char32_t twin = 0;
};

struct WordFinding {
    Verdict verdict = Verdict::Mixed;
    // The alphabet the word belongs to; Unknown when nothing tells (a mixed word with as many
    // letters of each alphabet, twins all, on a line with no other word).
    Script wordScript = Script::Unknown;
    Script intruderScript = Script::Unknown;
    std::size_t offset = 0, size = 0;
    std::uint32_t line = 0, column = 0;
    std::u32string word;
    // The word in its own alphabet; empty when there is no safe fix (an intruder without a
    // twin, or the word's alphabet unknown).
    std::u32string fix;
    std::vector<Intruder> intruders;
};

// The words of a text in the given format (detectFormat's answer, or the one the user named)
// that are typed in two alphabets or in the wrong one, in the order of the text. Lines and
// columns count from 1, columns in characters; a line ends at CR LF, a lone LF or a lone CR.
//
// The rules, in the order they are applied to each word (a word is a run of letters, combining
// marks included):
//
// 1. A word of one alphabet with a letter that has no core twin (Twins.h) is genuine: it is
//    what it looks like, and it tells which alphabet its sentence is in.
// 2. A Roman numeral, a Latin word of the capitals I V X L C D M that reads as one ("XIV",
//    "MCMXC"; alone only "I", "V" and "X": a lone "C" among Russian words is a mistyped "С"), is
//    neither genuine nor suspect: "XIV век" is Russian, "XX" is left alone.
// 3. A word of one alphabet made only of letters with a core twin is suspect. It is in the wrong
//    alphabet when its sentence has genuine words and all of them are in the other alphabet
//    (when the sentence has no genuine word, its line decides the same way). It is left alone
//    when it touches a digit or an underscore ("H2O", "COM1": names and formulas), or when
//    another part of its hyphenated token is genuine in its alphabet ("e-mail-адрес").
// 4. A mixed word whose letters of each alphabet include one with no twin is deliberate: two
//    words written as one ("iPhoneом", "SMSка") is not a typo.
// 5. Otherwise a mixed word's own alphabet is the one with a letter that has no twin; when both
//    are twins all, the alphabet of its sentence's genuine words when they are all of one (or
//    of its line's, when the sentence has none); failing that, the one with more letters in the
//    word. The letters of the other alphabet are the intruders.
// 6. A genuine Latin stem followed by a Cyrillic ending of at most three letters ("iPhoneах",
//    "Appleу") is a Russian inflection of a foreign name, deliberate unless its sentence is
//    English (all its genuine words Latin), where the ending is the typo.
//
// A fix turns the word into its own alphabet: every intruder becomes its twin. There is none
// when an intruder has no twin, the encoding cannot hold a twin, or the word's alphabet is
// unknown.
std::vector<WordFinding> checkWords(std::string_view bytes, TextFormat format);

// The bytes with every fixable finding's intruders replaced by their twins, in the text's own
// encoding; every other byte is kept as it is.
std::string applyFixes(std::string_view bytes, TextFormat format,
                       const std::vector<WordFinding>& findings);

} // namespace glimt::words
