#pragma once

#include "core/LookAlikeScan.h"
#include "core/TextEncoding.h"
#include "core/WordCheck.h"

#include <string>
#include <string_view>
#include <vector>

namespace glimt::check {

enum class ItemKind { Mixed, WrongAlphabet, LookAlike };

// One reported letter: the findings of the word engine give one per intruder, the window's
// modes one per coloured letter. Columns count from 1 in characters (countColumnsInBytes turns
// them into bytes); an end is the column just past.
struct Item {
    ItemKind kind = ItemKind::Mixed;
    std::uint32_t line = 0, column = 0, endColumn = 0;
    std::uint32_t wordStart = 0, wordEnd = 0; // 0: no word (the window's modes)
    std::uint32_t indexInWord = 0;            // the letter's place in word, in characters
    std::size_t offset = 0, size = 0;         // the letter's bytes in the file
    std::size_t wordOffset = 0, wordSize = 0; // the word's
    char32_t letter = 0;
    char32_t twin = 0; // 0: none
    words::Script letterScript = words::Script::Unknown;
    words::Script wordScript = words::Script::Unknown;
    std::u32string word, fix; // fix empty: no safe fix
};

std::vector<Item> itemsOf(const std::vector<words::WordFinding>& findings);
std::vector<Item> itemsOf(const std::vector<words::LookAlike>& lookAlikes);
// One finding's items (one a letter), appended to out.
void appendItems(const words::WordFinding& finding, std::vector<Item>& out);
void appendItems(const words::LookAlike& lookAlike, std::vector<Item>& out);

// What an item is, without its place: "Latin "o" (U+006F) in Cyrillic word "мoлоко" → "молоко"".
std::string describe(const Item& item);
// The rule that reported it, as the SARIF log names it.
const char* ruleOf(ItemKind kind);

// The items' columns counted in bytes of the line's UTF-8, as tools that count bytes read them:
// a UTF-8 file's own bytes (a byte that does not decode counts one), another encoding's text
// as it is in UTF-8. bytes and format are the file's that the items come from.
void countColumnsInBytes(std::vector<Item>& items, std::string_view bytes, TextFormat format);

// path:line:column: warning: message, as compilers print them; in colour for a terminal, the
// letter that does not belong highlighted in the message.
std::string textLine(std::string_view path, const Item& item, bool colour = false);
// One JSON object and a line feed.
std::string jsonLine(std::string_view path, const Item& item);
// One SARIF result object, without a separator. Standard input is the run's first artifact.
std::string sarifResult(std::string_view path, bool standardInput, const Item& item);

// A file the SARIF log names: its encoding as SARIF writes it (an IANA character set name).
struct SarifArtifact {
    std::string path;
    bool standardInput = false;
    std::string encoding;
};
const char* sarifEncoding(TextFormat format);

// The whole SARIF 2.1.0 log around results (already joined with commas).
std::string sarifLog(std::string_view results, const std::vector<SarifArtifact>& artifacts);
// The same log in three parts, for results written as they come: what goes before the first
// result, and what goes after the last.
std::string sarifHead();
std::string sarifTail(const std::vector<SarifArtifact>& artifacts);

// A JSON string literal of bytes that should be UTF-8; bytes that are not become U+FFFD.
std::string jsonString(std::string_view bytes);

} // namespace glimt::check
