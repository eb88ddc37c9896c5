#pragma once

namespace glimt::words {

// The exact visual twins between the Latin and Cyrillic alphabets: pairs of letters that no
// reader can tell apart in a common font, so that swapping one for the other changes nothing on
// the screen. This is a table of its own and not the window's colouring sets (LookAlikes.h):
// those also hold near twins such as "n" and "u", which must never be rewritten.
//
// The core pairs are the ones between the Russian and the English alphabets:
//
//     А A  В B  Е E  К K  М M  Н H  О O  Р P  С C  Т T  Х X
//     а a  е e  о o  р p  с c  у y  х x
//
// Small "в", "к", "м", "н" and "т" are not twins (their shapes differ from "b", "k", "m", "h",
// "t"), nor is capital "У" of "Y" (the stem of "У" is off centre and curves).
//
// The further pairs are twins of letters that Ukrainian and Belarusian text uses, which code
// page 1251 also holds, and their Latin-1 counterparts:
//
//     І I  і i  Ї Ï  ї ï  Ё Ë  ё ë
//
// They count when a mixed word's foreign letter is to be turned into its twin ("Kиїв" with a
// Latin "i" is fixed), but not when a whole word of one alphabet is suspected of being in the
// wrong one: "Пётр I" keeps its Roman one, and an English "I" in a Russian sentence is not
// taken for a Ukrainian letter. Macedonian "Ѕ", "Ј" and Kazakh "Ү", "һ" are left out: in
// Russian and Ukrainian text a Latin "S", "J", "Y" or "h" is never a typo for them, and a fix
// into them would make a word nobody reading it expects.

// The twin of a Latin or Cyrillic letter in the other alphabet, or 0 when it has none.
char32_t twinOf(char32_t letter);

// Whether letter's twin is one of the core pairs.
bool hasCoreTwin(char32_t letter);

} // namespace glimt::words
