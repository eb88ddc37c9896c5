/*
 * Maps languages to and from their short codes, lists the one-letter words of each, and guesses a
 * Cyrillic text's language from its letters. The guess has two steps: letters are fed in one at a
 * time and merely counted, then the counts are weighed in a fixed order. Apart from those counters
 * nothing here keeps state.
 */
#include "Language.h"

#include <string>

namespace glimt::words {

std::optional<Language> languageNamed(std::string_view code) {
    // Cuts at the first separator, so "uk_UA.UTF-8" and "uk-UA" both leave "uk"; with no separator
    // find_first_of gives npos and the whole code is kept.
    std::string c(code.substr(0, code.find_first_of("_-.@")));
    // Folds ASCII capitals by hand, so the result doesn't depend on the C locale.
    for (char& ch : c)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    if (c == "auto")
        return Language::Auto;
    if (c == "en")
        return Language::English;
    if (c == "ru")
        return Language::Russian;
    if (c == "uk")
        return Language::Ukrainian;
    if (c == "be")
        return Language::Belarusian;
    if (c == "bg")
        return Language::Bulgarian;
    if (c == "sr")
        return Language::Serbian;
    if (c == "kk")
        return Language::Kazakh;
    return std::nullopt;
}

const char* languageCode(Language language) {
    switch (language) {
    case Language::Auto:
        break;
    case Language::English:
        return "en";
    case Language::Russian:
        return "ru";
    case Language::Ukrainian:
        return "uk";
    case Language::Belarusian:
        return "be";
    case Language::Bulgarian:
        return "bg";
    case Language::Serbian:
        return "sr";
    case Language::Kazakh:
        return "kk";
    }
    return "auto";
}

// The views point at string literals, so they stay valid for the whole run.
std::u32string_view oneLetterWords(Language language) {
    switch (language) {
    case Language::Ukrainian:
        return U"авзоуійяАВЗОУІЙЯ";
    case Language::Belarusian:
        return U"азіуўАЗІУЎ";
    case Language::Bulgarian:
        return U"авеиосяАВЕИОСЯ";
    case Language::Serbian:
        return U"аиоксуАИОКСУ";
    case Language::Kazakh:
        return U"";
    case Language::Auto:
    case Language::English:
    case Language::Russian:
        break;
    }
    return U"авикосуяАВИКОСУЯ";
}

void LanguageGuess::see(char32_t c) {
    switch (c) {
    case U'є':
    case U'Є':
    case U'ї':
    case U'Ї':
    case U'ґ':
    case U'Ґ':
        ++ukrainian_;
        break;
    // Counted apart from the Ukrainian letters because Belarusian and Kazakh write it too; alone
    // it is weak evidence.
    case U'і':
    case U'І':
        ++i_;
        break;
    case U'ў':
    case U'Ў':
        ++belarusian_;
        break;
    case U'ә':
    case U'Ә':
    case U'ғ':
    case U'Ғ':
    case U'қ':
    case U'Қ':
    case U'ң':
    case U'Ң':
    case U'ө':
    case U'Ө':
    case U'ұ':
    case U'Ұ':
    case U'ү':
    case U'Ү':
    case U'һ':
    case U'Һ':
        ++kazakh_;
        break;
    case U'ђ':
    case U'Ђ':
    case U'ј':
    case U'Ј':
    case U'љ':
    case U'Љ':
    case U'њ':
    case U'Њ':
    case U'ћ':
    case U'Ћ':
    case U'џ':
    case U'Џ':
        ++serbian_;
        break;
    case U'ы':
    case U'Ы':
    case U'э':
    case U'Э':
        ++russian_;
        break;
    case U'ъ':
    case U'Ъ':
        ++hardSign_;
        break;
    default:
        break;
    }
}

// The order matters: Kazakh and Belarusian also use "ы" and "э", so their own letters are tested
// before the Russian count is looked at. One such letter is enough, however many others were seen.
Language LanguageGuess::language() const {
    if (kazakh_)
        return Language::Kazakh;
    if (serbian_)
        return Language::Serbian;
    if (belarusian_)
        return Language::Belarusian;
    // Five "і" and no "ы" or "э" give Ukrainian; a single "ы" beside them turns the answer to
    // Russian, unless "є", "ї" or "ґ" was seen.
    if (ukrainian_ || (i_ && !russian_))
        return Language::Ukrainian;
    // Russian writes "ъ" as well, so one alone doesn't decide; it takes two.
    if (hardSign_ > 1 && !russian_)
        return Language::Bulgarian;
    return Language::Russian;
}

} // namespace glimt::words
