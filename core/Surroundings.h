#pragma once

#include "Language.h"
#include "TextEncoding.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace glimt::words {

// The characters around one word of a text, decoded, and what they say of the word: whether it
// is a piece of syntax rather than of prose, and which words stand beside it. Only the rare words
// that could be findings are looked at this way, so it may take its time.
struct Surroundings {
    // The word, its token (the characters between blanks) and the neighbouring words.
    std::u32string word, token, previous, next;
    // The word before the previous one, in the same sentence.
    std::u32string previous2;
    // Another Latin letter standing alone on the line that is no preposition nor a Roman numeral
    // ("x и y", "x орны, y орны"): the letters are names.
    bool otherLetterName = false;
    // The characters after the word up to the line's end.
    std::u32string rest;
    // Five blanks or more after the word: a table's column, not a sentence ("c      текущий").
    bool columnAfter = false;
    // Where the word's token starts in the text's bytes and how long it is, for a word that is
    // one piece of an identifier ("gif89а", "SQLITE_ОК").
    std::size_t identifierOffset = 0, identifierSize = 0;
    std::u32string identifier;
    std::uint32_t identifierColumnShift = 0; // characters from the identifier's start to the word's
    // A format directive, an escape, a variable, a tag or an entity, an option, an address, a
    // path or a file name: never reported, never changed.
    bool syntax = false;
    // The word alone between quotes or brackets: a key or a name ("'x'", «OK», (C)).
    bool quoted = false;
    // The previous word alone between quotes: a character or a key shown («E»), not a word of
    // the sentence that makes a list of names with this one.
    bool previousQuoted = false;
    // Right after a number: a unit ("5 B", "100 MB"); or after a format directive ("%s ср").
    bool afterNumber = false, afterDirective = false;
    // Only blanks between the word and its next (previous) word: no punctuation, no sentence end.
    bool nextAdjacent = false, previousAdjacent = false;
    // The Cyrillic language of the word's line, as its letters tell it.
    Language language = Language::Russian;
};

// The surroundings of the word at [begin, end) of bytes, looking no further than [low, high)
// (a catalogue's msgstr) and never past a line break. With joinStrings, [low, high) is the text
// of a catalogue's strings one after another: the quotes and breaks between them are no text.
Surroundings surroundingsOf(std::string_view bytes, TextFormat format, std::size_t low,
                            std::size_t high, std::size_t begin, std::size_t end,
                            bool joinStrings = false);

} // namespace glimt::words
