#pragma once

#include "WordCheck.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace glimt::words {

// The word engine's findings as the window shows them: over UTF-16 text, each placed by code
// units, with the words' own texts for the tooltip and the menu.

// A finding placed in a UTF-16 text: the word is the units [from, to).
struct MarkedWord {
    std::size_t from = 0;
    std::size_t to = 0;
    // The unit offset of each intruder, in the order of finding.intruders.
    std::vector<std::size_t> intruderUnits;
    WordFinding finding;
};

// The findings of a text whose lines end at '\n', CR or CR LF, judged as checkWords judges them.
// A document in code page 1251 is offered no fix whose twin the code page cannot hold: the fix
// must be written back in the document's own encoding.
std::vector<MarkedWord> markWords(std::u16string_view text, Encoding encoding);

// What the tooltip over a marked word says, in UTF-8: the intruding letters with their alphabet
// and code, the word, and its fix or that there is none:
//     Латинская "o" (U+006F) в русском слове "мoлоко" → "молоко"
std::string describeMark(const WordFinding& finding);

// The caption of the menu entry that fixes the word, in UTF-8: Исправить на "молоко". Empty when
// there is no safe fix.
std::string fixCaption(const WordFinding& finding);

// One intruding letter and its twin: the units [from, from + length) of the text become text.
struct LetterFix {
    std::size_t from = 0;
    std::size_t length = 0;
    std::u16string text;
    friend bool operator==(const LetterFix&, const LetterFix&) = default;
};

// The replacements that fix a marked word, only its intruders, in the order of the text; none
// when there is no safe fix.
std::vector<LetterFix> letterFixes(const MarkedWord& word);

} // namespace glimt::words
