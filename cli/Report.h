#pragma once

#include "core/LookAlikeScan.h"
#include "core/WordCheck.h"

#include <string>
#include <string_view>
#include <vector>

namespace glimt::check {

enum class ItemKind { Mixed, WrongAlphabet, LookAlike };

// One reported letter: the findings of the word engine give one per intruder, the window's
// modes one per coloured letter.
struct Item {
    ItemKind kind = ItemKind::Mixed;
    std::uint32_t line = 0, column = 0;
    char32_t letter = 0;
    char32_t twin = 0; // 0: none
    words::Script letterScript = words::Script::Unknown;
    words::Script wordScript = words::Script::Unknown;
    std::u32string word, fix; // fix empty: no safe fix
};

std::vector<Item> itemsOf(const std::vector<words::WordFinding>& findings);
std::vector<Item> itemsOf(const std::vector<words::LookAlike>& lookAlikes);

// path:line:column: message, as compilers print them.
std::string textLine(std::string_view path, const Item& item);
// One JSON object and a line feed.
std::string jsonLine(std::string_view path, const Item& item);
// One SARIF result object, without a separator.
std::string sarifResult(std::string_view path, const Item& item);
// The whole SARIF 2.1.0 log around results (already joined with commas).
std::string sarifLog(std::string_view results);
// The same log in three parts, for results written as they come: what goes before the first
// result, and what goes after the last.
std::string sarifHead();
std::string sarifTail();

// A JSON string literal of bytes that should be UTF-8; bytes that are not become U+FFFD.
std::string jsonString(std::string_view bytes);

} // namespace glimt::check
