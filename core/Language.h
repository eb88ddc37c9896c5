#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace glimt::words {

// The languages whose words the engine can judge: English for the Latin alphabet, and the
// Cyrillic ones whose letters and dictionaries it knows.
enum class Language : std::uint8_t {
    Auto,
    English,
    Russian,
    Ukrainian,
    Belarusian,
    Bulgarian,
    Serbian,
    Kazakh,
};

// "ru", "uk", "be", "bg", "sr", "kk", "en" (a catalogue's Language header may add a region, as in
// "uk_UA"); nothing for another name.
std::optional<Language> languageNamed(std::string_view code);
const char* languageCode(Language language);

// The words of one letter a Cyrillic language writes, small and as a sentence's first word: its
// prepositions, conjunctions and the like ("с", "о", "у", "к", "в", "а" in Russian; "е" is a
// verb in Bulgarian; Kazakh has none). English and Auto: Russian's.
std::u32string_view oneLetterWords(Language language);

// The Cyrillic language a run of text is in, told by the letters only some of them have: "і ї є
// ґ" Ukrainian, "ў" Belarusian, "ә ғ қ ң ө ұ ү һ" Kazakh, "ђ ј љ њ ћ џ" Serbian, "ы э" (and
// no letter of those) Russian, "ъ" inside words without "ы э" Bulgarian. Russian when nothing
// tells.
class LanguageGuess {
public:
    void see(char32_t letter);
    Language language() const;

private:
    std::uint32_t ukrainian_ = 0, belarusian_ = 0, kazakh_ = 0, serbian_ = 0, russian_ = 0,
                  hardSign_ = 0, i_ = 0;
};

} // namespace glimt::words
