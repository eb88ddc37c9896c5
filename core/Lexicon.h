#pragma once

#include "Language.h"

#include <memory>
#include <string>
#include <string_view>

namespace glimt::words {

// The spelling dictionaries the engine takes its evidence from: whether a word is a word of a
// language. Debian's hunspell dictionaries (hunspell-en-us, hunspell-ru, hunspell-uk, ...), read
// through libhunspell from /usr/share/hunspell, or from the folder $GLIMT_DICTIONARIES names.
// Each dictionary is loaded the first time it is asked, once; asking is safe from any thread.
class Lexicon {
public:
    // A lexicon over the dictionaries of one folder (empty: the default places).
    explicit Lexicon(std::string folder = {});
    ~Lexicon();
    Lexicon(const Lexicon&) = delete;
    Lexicon& operator=(const Lexicon&) = delete;

    // The lexicon of the system's dictionaries, made once.
    static const Lexicon& system();

    // Whether the language's dictionary is there (it is loaded to tell).
    bool has(Language language) const;
    // Whether the language's dictionary files are there, without loading them.
    bool installed(Language language) const;
    // Whether word (letters as they stand, capitals included) is a word of language; false
    // when its dictionary is missing.
    bool isWord(Language language, std::u32string_view word) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace glimt::words
