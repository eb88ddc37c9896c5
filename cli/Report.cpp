/*
 * Flattens word findings and look-alike letters into one item per letter, and renders an item as a
 * terminal line, a JSON line or a SARIF result. The columns may be recounted in bytes between the
 * two steps. The renderers take their wording from message(), so an item reads the same in each
 * format. A SARIF log is plain concatenation: the head leaves the results array open, the results
 * follow with commas between them, and the tail closes what the head opened.
 */
#include "Report.h"

#include "core/TextEncoding.h"
#include "core/TextSource.h"
#include "core/Twins.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#ifndef GLIMT_VERSION
// Has to be a string literal, since sarifHead joins it to the literals around it at compile time.
#define GLIMT_VERSION "0"
#endif
#ifndef GLIMT_HOMEPAGE
#define GLIMT_HOMEPAGE "https://example.org/"
#endif

namespace glimt::check {

using words::Script;
using words::toUtf8;

namespace {

// Unknown leaves the switch and reads "mixed", so a word with no single script is described as a
// "mixed word".
const char* scriptName(Script s) {
    switch (s) {
    case Script::Latin:
        return "Latin";
    case Script::Cyrillic:
        return "Cyrillic";
    case Script::Unknown:
        break;
    }
    return "mixed";
}

// At least four hex digits, more when the code needs them: 0x6F gives U+006F, 0x1F600 gives
// U+1F600.
std::string codeOf(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// Latin is tested first, so a kind with both bits set counts as Latin.
Script scriptOf(char32_t c) {
    const std::uint16_t k = words::kindOf(c);
    return (k & words::kind::Latin)      ? Script::Latin
           : (k & words::kind::Cyrillic) ? Script::Cyrillic
                                         : Script::Unknown;
}

const char* kindName(ItemKind k) {
    switch (k) {
    case ItemKind::Mixed:
        return "mixed";
    case ItemKind::WrongAlphabet:
        return "wrong-alphabet";
    case ItemKind::LookAlike:
        break;
    }
    return "look-alike";
}

// The escapes of a terminal's colours, or none: the place and "warning:" as compilers colour
// them, and the letter that does not belong on a background of its own, since it looks exactly
// like its twin.
struct Paint {
    const char* location;
    const char* warning;
    const char* letter;
    const char* twin;
    const char* off;
};
// Empty strings, not null pointers: painted() and textLine() concatenate them without a test, and
// wordWith() reads the first character to learn whether there is anything to paint.
constexpr Paint Plain{"", "", "", "", ""};
constexpr Paint Colours{"\x1b[1m", "\x1b[1;35m", "\x1b[1;97;41m", "\x1b[1;32m", "\x1b[0m"};

std::string painted(char32_t c, const char* on, const Paint& paint) {
    return on + toUtf8(std::u32string_view(&c, 1)) + paint.off;
}

std::string quoted(char32_t c, const Paint& paint) {
    return "\"" + painted(c, paint.letter, paint) + "\"";
}

// The word, its letter at index painted.
std::string wordWith(const std::u32string& word, std::uint32_t index, const char* on,
                     const Paint& paint) {
    // With nothing to paint, or an index past the end, the word comes back whole; the substr calls
    // below rely on the index being inside it.
    if (!*on || index >= word.size())
        return toUtf8(word);
    const std::u32string_view w = word;
    return toUtf8(w.substr(0, index)) + painted(w[index], on, paint) + toUtf8(w.substr(index + 1));
}

// A wrong-alphabet word is wholly in the intruders' script, so letterScript names both letter and
// word: Latin "c" (U+0063) in Latin word "c" among Cyrillic words. The default paint keeps escapes
// out of the JSON and SARIF texts.
std::string message(const Item& item, const Paint& paint = Plain) {
    std::string m = std::string(scriptName(item.letterScript)) + " ";
    if (item.kind == ItemKind::LookAlike)
        return m + "look-alike " + quoted(item.letter, paint) + " (" + codeOf(item.letter) + ")";
    m += quoted(item.letter, paint) + " (" + codeOf(item.letter) + ") in ";
    const std::string word = wordWith(item.word, item.indexInWord, paint.letter, paint);
    if (item.kind == ItemKind::Mixed)
        m += std::string(scriptName(item.wordScript)) + " word \"" + word + "\"";
    else
        m += std::string(scriptName(item.letterScript)) + " word \"" + word + "\" among " +
             scriptName(item.wordScript) + " words";
    if (item.fix.empty())
        return m + ": no safe fix";
    // The letter's index is used for the fix as well, which relies on the fix keeping every letter
    // in its place.
    return m + " \u2192 \"" + wordWith(item.fix, item.indexInWord, paint.twin, paint) + "\"";
}

// A path as a URI: an absolute one as a file: URI, any other as a relative reference; every byte
// but the unreserved ones and "/" escaped (a ":" too, which would start a scheme).
std::string uriOf(std::string_view path) {
    std::string out = path.starts_with('/') ? "file://" : "";
    for (const char ch : path) {
        // isalnum is undefined for negative values other than EOF, which a plain char above 0x7F
        // can be; the cast also keeps %02X at two digits, which is what buf has room for.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += ch;
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// Standard input has no name: it is the run's first artifact, described as what it is. Code
// scanning wants a URI on every location, so it has the relative one "stdin" besides.
constexpr const char* StandardInputLocation = "{\"uri\":\"stdin\",\"index\":0}";

std::string utf8Of(char32_t c) {
    return toUtf8(std::u32string_view(&c, 1));
}

// The bytes a character takes in UTF-8, whatever the file's encoding: 1 for "o", 2 for U+043E, 3
// for U+2192.
unsigned utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

} // namespace

std::string describe(const Item& item) {
    return message(item);
}

const char* ruleOf(ItemKind kind) {
    return kindName(kind);
}

// Each intruder gets an item with its own copy of the word and the fix. For a six-letter word at
// column 5 with an intruder at column 6, indexInWord is 1, endColumn 7 and wordEnd 11.
void appendItems(const words::WordFinding& f, std::vector<Item>& out) {
    for (const words::Intruder& i : f.intruders) {
        Item item;
        // Any verdict other than Mixed becomes WrongAlphabet, so only findings worth reporting
        // should be passed in.
        item.kind = f.verdict == words::Verdict::Mixed ? ItemKind::Mixed : ItemKind::WrongAlphabet;
        item.line = f.line;
        item.column = i.column;
        item.endColumn = i.column + 1;
        item.wordStart = f.column;
        // Taken while both columns still count characters. countColumnsInBytes leaves it alone, so
        // the right letter is painted after the columns have turned into bytes.
        item.indexInWord = i.column - f.column;
        item.wordEnd = f.column + static_cast<std::uint32_t>(f.word.size());
        item.offset = i.offset;
        item.size = i.size;
        item.wordOffset = f.offset;
        item.wordSize = f.size;
        item.letter = i.letter;
        item.twin = i.twin;
        item.letterScript = f.intruderScript;
        item.wordScript = f.wordScript;
        item.word = f.word;
        item.fix = f.fix;
        out.push_back(std::move(item));
    }
}

// The word fields keep their defaults, and other code depends on that: wordStart 0 makes
// countColumnsInBytes skip the word, and the empty fix makes sarifResult leave out "fixes".
void appendItems(const words::LookAlike& l, std::vector<Item>& out) {
    Item item;
    item.kind = ItemKind::LookAlike;
    item.line = l.line;
    item.column = l.column;
    item.endColumn = l.column + 1;
    item.offset = l.offset;
    item.size = l.size;
    item.letter = l.letter;
    item.twin = words::twinOf(l.letter);
    item.letterScript = scriptOf(l.letter);
    out.push_back(std::move(item));
}

std::vector<Item> itemsOf(const std::vector<words::WordFinding>& findings) {
    std::vector<Item> out;
    for (const words::WordFinding& f : findings)
        appendItems(f, out);
    return out;
}

std::vector<Item> itemsOf(const std::vector<words::LookAlike>& lookAlikes) {
    std::vector<Item> out;
    out.reserve(lookAlikes.size());
    for (const words::LookAlike& l : lookAlikes)
        appendItems(l, out);
    return out;
}

// Collects pointers to the columns with their byte offsets, sorts them, and fills them in while
// walking the text. If a UTF-8 file starts with "мoлоко", its Latin "o" at offset 2 gets column 3
// and endColumn 4, and the word runs from 1 to 12. The pointers lead into items, so the vector
// must not grow or shrink before the walk ends.
void countColumnsInBytes(std::vector<Item>& items, std::string_view bytes, TextFormat format) {
    // Every column to count, by its place in the bytes, counted in one pass over the text.
    std::vector<std::pair<std::size_t, std::uint32_t*>> places;
    for (Item& item : items) {
        places.emplace_back(item.offset, &item.column);
        places.emplace_back(item.offset + item.size, &item.endColumn);
        if (item.wordStart) {
            places.emplace_back(item.wordOffset, &item.wordStart);
            places.emplace_back(item.wordOffset + item.wordSize, &item.wordEnd);
        }
    }
    // The walk only moves forward through places, so they must be in order of offset; those at the
    // same offset get the same column.
    std::sort(places.begin(), places.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const bool utf8 = format.encoding == Encoding::Utf8;
    words::withSource(bytes, format, [&](auto source) {
        std::size_t at = words::textStart(bytes, format), k = 0;
        std::uint32_t column = 1;
        words::Char c;
        for (;;) {
            // Filled in before the next character is read, so an end that falls on a line break
            // gets its column before the reset, and one at the end of the text is still reached.
            // With <= an offset inside a character cannot stall the walk; it gets the column after
            // that character.
            for (; k < places.size() && places[k].first <= at; ++k)
                *places[k].second = column;
            // Stops once the last place is filled, leaving the rest of the text undecoded.
            if (k == places.size() || !source.next(c))
                break;
            // In a CR LF pair both characters reset the column, which does no harm. Outside UTF-8
            // the width is computed, not taken from the file: a Cyrillic letter is one byte in
            // windows-1251 but counts 2.
            if (c.code == U'\n' || c.code == U'\r')
                column = 1;
            else
                column += utf8 ? c.size : utf8Length(c.code);
            // The offset moves by the file's own bytes in every encoding, since the items' offsets
            // are counted in them.
            at += c.size;
        }
        return 0;
    });
}

std::string jsonString(std::string_view bytes) {
    std::string out = "\"";
    const bool valid = isValidUtf8(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else if (c >= 0x80 && !valid) {
            out += "\\ufffd";
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string textLine(std::string_view path, const Item& item, bool colour) {
    // Both cases run through the same concatenation; with Plain the escapes are simply empty.
    const Paint& paint = colour ? Colours : Plain;
    return paint.location + std::string(path) + ":" + std::to_string(item.line) + ":" +
           std::to_string(item.column) + ":" + paint.off + " " + paint.warning +
           "warning:" + paint.off + " " + message(item, paint) + "\n";
}

std::string jsonLine(std::string_view path, const Item& item) {
    std::string j = "{\"path\":" + jsonString(path) + ",\"line\":" + std::to_string(item.line) +
                    ",\"column\":" + std::to_string(item.column) +
                    ",\"endColumn\":" + std::to_string(item.endColumn) + ",\"kind\":\"" +
                    kindName(item.kind) + "\",\"letter\":" + jsonString(utf8Of(item.letter)) +
                    ",\"code\":\"" + codeOf(item.letter) + "\",\"script\":\"" +
                    scriptName(item.letterScript) +
                    "\",\"twin\":" + (item.twin ? jsonString(utf8Of(item.twin)) : "null");
    // A look-alike item has no word, so these keys are absent from its object; a word item without
    // a fix keeps the key, with null.
    if (item.kind != ItemKind::LookAlike) {
        j += ",\"word\":" + jsonString(toUtf8(item.word)) +
             ",\"wordStart\":" + std::to_string(item.wordStart) +
             ",\"wordEnd\":" + std::to_string(item.wordEnd) + ",\"wordScript\":\"" +
             scriptName(item.wordScript) +
             "\",\"fix\":" + (item.fix.empty() ? "null" : jsonString(toUtf8(item.fix)));
    }
    // jsonString escapes line feeds, so the one added here is the only one and each object stays
    // on its own line.
    return j + ",\"message\":" + jsonString(message(item)) + "}\n";
}

std::string sarifResult(std::string_view path, bool standardInput, const Item& item) {
    const std::string line = std::to_string(item.line);
    // Used for the location and for the fix's deletedRegion, so a fix replaces exactly the letter
    // reported. SARIF's endColumn is the column just past the region, as it is in Item.
    const std::string region = "{\"startLine\":" + line +
                               ",\"startColumn\":" + std::to_string(item.column) +
                               ",\"endColumn\":" + std::to_string(item.endColumn) + "}";
    const std::string artifact = standardInput ? std::string(StandardInputLocation)
                                               : "{\"uri\":" + jsonString(uriOf(path)) + "}";
    std::string r = "{\"ruleId\":\"" + std::string(kindName(item.kind)) +
                    "\",\"level\":\"warning\",\"message\":{\"text\":" + jsonString(message(item)) +
                    "},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":" + artifact +
                    ",\"region\":" + region + "}}]";
    // The whole word's fix decides whether there is a replacement, but only the twin is inserted:
    // for "мoлоко" at column 1, columns 2 to 3 are replaced by a Cyrillic "о".
    if (!item.fix.empty()) {
        // The one letter's replacement; the word's other intruders carry their own.
        r += ",\"fixes\":[{\"description\":{\"text\":" +
             jsonString("\"" + toUtf8(item.word) + "\" \u2192 \"" + toUtf8(item.fix) + "\"") +
             "},\"artifactChanges\":[{\"artifactLocation\":" + artifact +
             ",\"replacements\":[{\"deletedRegion\":" + region +
             ",\"insertedContent\":{\"text\":" + jsonString(utf8Of(item.twin)) + "}}]}]}]";
    }
    return r + "}";
}

const char* sarifEncoding(TextFormat format) {
    switch (format.encoding) {
    case Encoding::Utf8:
        return "UTF-8";
    case Encoding::Utf16LE:
        return "UTF-16LE";
    case Encoding::Utf16BE:
        return "UTF-16BE";
    case Encoding::Cp1251:
        break;
    }
    return "windows-1251";
}

namespace {

// One entry of the log's rule list. The id must match what kindName returns for the kind, since
// results refer to their rule by it; it is also the fragment of the rule's helpUri.
struct Rule {
    const char* id;
    const char* name;
    const char* shortText;
    const char* fullText;
    const char* help;
};

constexpr Rule Rules[] = {
    {"mixed", "MixedAlphabets", "A word typed in two alphabets",
     "A word holds letters of both the Latin and the Cyrillic alphabet, and the letters of one "
     "of them have exact twins in the other: typed with the wrong keyboard layout, made by OCR, "
     "or written to slip past a check that matches text. The eye cannot tell it, a search or a "
     "spelling check misses it.",
     "Turn each foreign letter into its twin in the word's own alphabet (glimt-check --fix does "
     "it, and the result's fix names the letter). A word that mixes the alphabets on purpose, "
     "with letters of both that have no twin (\"iPhoneом\", \"SMSка\"), is not reported."},
    {"wrong-alphabet", "WrongAlphabet", "A word typed in the other alphabet than its sentence",
     "A word made only of letters that have exact twins in the other alphabet, typed in the "
     "alphabet that the other words of its sentence are not in: a Latin \"c\" or \"COM\" among "
     "Russian words, a Cyrillic \"соре\" among English ones.",
     "Retype the word in the alphabet of its sentence: every letter becomes its twin "
     "(glimt-check --fix does it). Roman numerals, words touching a digit and parts of "
     "hyphenated names are not reported."},
    {"look-alike", "LookAlikeLetter", "A letter with a look-alike in the other alphabet",
     "A letter that looks like one of the other alphabet: the letters that Glimt's window "
     "colours in its mode Eng (Latin) or Rus (Cyrillic), reported with --mode.",
     "Check that the letter is in the alphabet its word is meant to be in; retype it with the "
     "other keyboard layout if not."},
};

std::string artifactJson(const SarifArtifact& a) {
    const std::string location =
        a.standardInput
            ? std::string("{\"uri\":\"stdin\",\"description\":{\"text\":\"standard input\"}}")
            : "{\"uri\":" + jsonString(uriOf(a.path)) + "}";
    // An empty encoding leaves the key out instead of writing an empty name.
    return "{\"location\":" + location + ",\"roles\":[\"analysisTarget\"]" +
           (a.encoding.empty() ? "" : ",\"encoding\":" + jsonString(a.encoding)) + "}";
}

} // namespace

// Depends on no result, so it can be written before the first file is checked.
std::string sarifHead() {
    std::string rules;
    for (const Rule& r : Rules) {
        // The separator goes before every rule but the first, told by the list still being empty.
        rules += std::string(rules.empty() ? "" : ",") + "{\"id\":\"" + r.id + "\",\"name\":\"" +
                 r.name + "\",\"shortDescription\":{\"text\":" + jsonString(r.shortText) +
                 "},\"fullDescription\":{\"text\":" + jsonString(r.fullText) +
                 "},\"help\":{\"text\":" + jsonString(r.help) +
                 "},\"helpUri\":" + jsonString(std::string(GLIMT_HOMEPAGE "#") + r.id) +
                 ",\"defaultConfiguration\":{\"level\":\"warning\"}}";
    }
    // columnKind declares columns in code points, so results must be made from items that
    // countColumnsInBytes has not changed.
    return "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\","
           "\"runs\":[{\"tool\":{\"driver\":{\"name\":\"glimt-check\",\"version\":\"" GLIMT_VERSION
           "\",\"informationUri\":" +
           jsonString(GLIMT_HOMEPAGE) + ",\"rules\":[" + rules +
           "]}},\"columnKind\":\"unicodeCodePoints\",\"results\":[";
}

// The brackets close, in order, the results, the run, the list of runs and the log. The order of
// artifacts matters: a result from standard input points at index 0, so that entry must come
// first.
std::string sarifTail(const std::vector<SarifArtifact>& artifacts) {
    std::string list;
    for (const SarifArtifact& a : artifacts)
        list += (list.empty() ? "" : ",") + artifactJson(a);
    return "]" + (list.empty() ? std::string() : ",\"artifacts\":[" + list + "]") + "}]}\n";
}

std::string sarifLog(std::string_view results, const std::vector<SarifArtifact>& artifacts) {
    return sarifHead() + std::string(results) + sarifTail(artifacts);
}

} // namespace glimt::check
