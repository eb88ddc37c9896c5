#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glimt::words {

// A gettext catalogue (.po, .pot) as the word engine reads it: where each string's text lies in
// the file's bytes, so that a msgstr is judged on its own, beside the msgid it translates.
struct CatalogueString {
    std::size_t begin = 0, end = 0; // between the quotes
    std::uint32_t line = 0;         // from 1
    std::uint32_t column = 0;       // of the first character inside the quotes, from 1
};

struct CatalogueEntry {
    std::vector<CatalogueString> msgid;               // msgid and msgid_plural
    std::vector<std::vector<CatalogueString>> msgstr; // each msgstr[n], each of its strings
};

struct Catalogue {
    std::vector<CatalogueEntry> entries;
    std::string charset;  // the header's, as written; empty when it names none
    std::string language; // the header's Language, as written
};

// Whether bytes read as a catalogue: a line that starts with msgid and one with msgstr, each
// followed by a quoted string, before anything that is not a catalogue's.
bool looksLikeCatalogue(std::string_view bytes);

// The catalogue in bytes of an ASCII-compatible encoding (UTF-8, code page 1251, KOI8-R, ...):
// lines that are none of its own are passed over. Columns count bytes of UTF-8 as characters
// when utf8 is set, else one byte a character.
Catalogue readCatalogue(std::string_view bytes, bool utf8);

// The bytes in another encoding, through ICU's converters ("KOI8-R" to "UTF-8" and back);
// false when either is unknown or a character cannot be held.
bool convertCharset(std::string_view bytes, const std::string& from, const std::string& to,
                    std::string& out);

} // namespace glimt::words
