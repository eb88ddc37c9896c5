#pragma once

#include <cstdint>

namespace glimt::words {

// What the word engine needs to know of one character, as bits. A word's letters are or-ed
// together, so that one look at the result tells a plain word from one worth a closer look.
namespace kind {
inline constexpr std::uint16_t Letter = 1 << 0;
// A combining mark: continues a word ("й" written as "и" and a breve) without being a letter.
inline constexpr std::uint16_t Mark = 1 << 1;
inline constexpr std::uint16_t Latin = 1 << 2;
inline constexpr std::uint16_t Cyrillic = 1 << 3;
// A letter of another script (Greek, Armenian, ...): it belongs to neither alphabet.
inline constexpr std::uint16_t OtherScript = 1 << 4;
// A Latin or Cyrillic letter with no twin at all, and with no core twin (Twins.h).
inline constexpr std::uint16_t LatinNoTwin = 1 << 5;
inline constexpr std::uint16_t CyrillicNoTwin = 1 << 6;
inline constexpr std::uint16_t LatinNoCoreTwin = 1 << 7;
inline constexpr std::uint16_t CyrillicNoCoreTwin = 1 << 8;
// Any letter but the capitals of Roman numerals, I V X L C D M.
inline constexpr std::uint16_t NotRoman = 1 << 9;
inline constexpr std::uint16_t CarriageReturn = 1 << 10;
inline constexpr std::uint16_t LineFeed = 1 << 11;
// . ! ? and the ellipsis: the end of a sentence.
inline constexpr std::uint16_t SentenceEnd = 1 << 12;
// A hyphen between two words joins them into one token ("e-mail", "Wi-Fi-роутер").
inline constexpr std::uint16_t Hyphen = 1 << 13;
// A digit or an underscore: a word touching one is part of a name or a formula ("H2O").
inline constexpr std::uint16_t Digit = 1 << 14;
// Something the scanner must stop at outside a word.
inline constexpr std::uint16_t Special = CarriageReturn | LineFeed | SentenceEnd | Hyphen | Digit;
} // namespace kind

// The kind of a character. Below U+0530 (ASCII, the Latin supplements and extensions, Cyrillic
// and its supplement) the answer comes from a table made once from ICU's properties; above, ICU
// is asked (its general category for letters and marks, its script property for the alphabet).
std::uint16_t kindOf(char32_t c);

// The table's reach, for callers with a faster path of their own.
inline constexpr char32_t FastKinds = 0x530;
const std::uint16_t* fastKindTable();

} // namespace glimt::words
