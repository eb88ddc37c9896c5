#pragma once

#include "Language.h"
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

// Which rule a finding comes from, for the reports: each has its own id.
enum class Rule : std::uint8_t {
    // Two alphabets in one word, and the foreign letters have twins: a fix is offered.
    MixedLetters,
    // Two alphabets in one word and no fix that cannot hurt: untwinned letters on both sides, a
    // word run together with digits or underscores, a fix that is no word.
    MixedNoSafeFix,
    // A whole word of twins typed in the other alphabet, shown by the dictionaries.
    WrongAlphabet,
};
// "mixed-letters", "mixed-no-safe-fix", "wrong-alphabet".
const char* ruleId(Rule rule);

class Lexicon;

// What a text is: plain prose, or a gettext catalogue whose msgstr strings alone are judged.
enum class TextKind : std::uint8_t { Auto, Plain, Catalogue };

struct CheckOptions {
    // The Cyrillic language of the text; Auto tells it from each sentence's letters (or from a
    // catalogue's Language header).
    Language language = Language::Auto;
    // Auto: a catalogue is recognised by its text.
    TextKind kind = TextKind::Auto;
    // The dictionaries; null: the system's (Lexicon::system()).
    const Lexicon* lexicon = nullptr;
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
    Rule rule = Rule::MixedLetters;
    // The alphabet the word belongs to; Unknown when nothing tells (a mixed word with as many
    // letters of each alphabet, twins all, on a line with no other word).
    Script wordScript = Script::Unknown;
    Script intruderScript = Script::Unknown;
    std::size_t offset = 0, size = 0;
    std::uint32_t line = 0, column = 0;
    // The word's length in characters: it ends before column + length.
    std::uint32_t length = 0;
    std::u32string word;
    // The word in its own alphabet; empty when there is no safe fix (an intruder without a
    // twin, or the word's alphabet unknown).
    std::u32string fix;
    // The fix turns every letter of the word (a wrong-alphabet word): applied only on request.
    bool wholeWord = false;
    std::vector<Intruder> intruders;
};

// The words of a text in the given format (detectFormat's answer, or the one the user named)
// that are typed in two alphabets or in the wrong one, in the order of the text. Lines and
// columns count from 1, columns in characters; a line ends at CR LF, a lone LF or a lone CR.
//
// The rules (a word is a run of letters, combining marks included):
//
// 1. Syntax is not text. A word that is part of a format directive ("%s", "%1$s", "%(name)s",
//    "~a"), an escape ("\n"), a variable ("$HOME", "${x}", "{name}"), a tag or an entity ("<p>",
//    "&amp;"), an option ("-x", "--sep=СТРОКА"), an address, a path or a file name, or that
//    stands right after a number (a unit) is neither reported nor changed.
// 2. A word of one alphabet with a letter that has no core twin (Twins.h) is genuine: it tells
//    which alphabet its sentence is in. A dot is a sentence's end only before a blank and not
//    before a small letter ("В Linux 2.6 ядро", "т. е. так").
// 3. A Roman numeral ("XIV", "MCMXC"; alone only "I", "V" and "X") is neither genuine nor suspect.
// 4. A word of twins only is in the wrong alphabet when every genuine word of its sentence (or
//    line) is of the other alphabet, its twin spelling is a word of the other language and it is
//    not a word of its own (the hunspell dictionaries say; without them no such verdict), and it
//    is not alone between quotes. A one-letter word needs a word after it that it can govern: a
//    Latin "c", "o", "a", "y", "B", "K" before a Cyrillic word is a Russian preposition or
//    conjunction, a Cyrillic "а" before a Latin word the English article; a letter next to
//    another one-letter name ("A и B") is a name. Parts of hyphenated tokens with a genuine
//    part ("e-mail-адрес") are left alone.
// 5. A mixed word is reported. It is deliberate only as a Latin stem that is a word or a name
//    ("iPhone", "Apple", "SMS") with a Russian inflection ("iPhoneом", "Appleу", "SMSки") in a
//    sentence that is not English; a stem that is no word with an ending that makes an English
//    word is a typo ("familу" -> "family").
// 6. A mixed word's own alphabet is the one with a letter that has no twin; when both sides are
//    twins all, a Roman numeral's, else the one whose spelling the dictionary knows, else its
//    sentence's. With untwinned letters on both sides, digits or underscores in the word
//    ("каналl", "gif89а", "SQLITE_ОК"), or a fix that would need a Ukrainian "і" in a Russian word
//    or an accented Latin letter, it is "mixed, no safe fix".
// 7. In a catalogue, each msgstr is judged on its own, a Latin word that also stands in its
//    msgid is deliberate, and the header's charset is honoured.
//
// A fix turns the intruders into their twins. It is offered only when the fixed word is a
// dictionary word or the word's alphabet is beyond doubt (a letter without a twin in it, or its
// sentence's alphabet when it is English), and the encoding holds every twin.
std::vector<WordFinding> checkWords(std::string_view bytes, TextFormat format,
                                    const CheckOptions& options = {});

// checkWords without the shortcut its scan takes for the plain words of one alphabet: every word
// through the full path. The same findings, more slowly: for the tests and the fuzzer that show
// the shortcut changes nothing.
std::vector<WordFinding> checkWordsFully(std::string_view bytes, TextFormat format,
                                         const CheckOptions& options = {});

// Whether the dictionaries of English and Russian are both missing: the engine then reports
// mixed words only.
bool dictionariesMissing(const Lexicon* lexicon = nullptr);

enum class FixScope : std::uint8_t {
    Letters,    // the letters of mixed words
    WholeWords, // and wrong-alphabet words
};

// The bytes with every fixable finding's intruders replaced by their twins, in the text's own
// encoding; every other byte is kept as it is. A catalogue read through its charset is written
// back in it.
std::string applyFixes(std::string_view bytes, TextFormat format,
                       const std::vector<WordFinding>& findings, FixScope scope = FixScope::Letters,
                       const CheckOptions& options = {});

} // namespace glimt::words
