#pragma once

#include "Options.h"

#include "core/WordCheck.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace glimt::lsp {

// One intruding letter of a document, in byte offsets of its UTF-8 text.
struct Finding {
    std::size_t begin = 0, end = 0;         // the letter
    std::size_t wordBegin = 0, wordEnd = 0; // its word (the letter alone in the window's modes)
    std::string twin;                       // the letter's replacement; empty: none
    std::string wordFix;                    // the word in its own alphabet; empty: no safe fix
    std::string rule;                       // "mixed", "wrong-alphabet" or "look-alike"
    std::string message;
    // The fix turns every letter of a word typed in the other alphabet: made only when asked
    // for that word, never by a fix of the whole document.
    bool wholeWord = false;
};

// What glimt-check reports on text with the check given, one finding a letter, in the order of
// the text.
std::vector<Finding> findingsIn(std::string_view utf8, check::Check check,
                                const words::CheckOptions& options);

} // namespace glimt::lsp
