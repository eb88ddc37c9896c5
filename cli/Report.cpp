#include "Report.h"

#include "core/TextEncoding.h"
#include "core/TextSource.h"

#include <cctype>
#include <cstdio>

#ifndef GLIMT_VERSION
#define GLIMT_VERSION "0"
#endif

namespace glimt::check {

using words::Script;
using words::toUtf8;

namespace {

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

std::string codeOf(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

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

std::string quoted(char32_t c) {
    return "\"" + toUtf8(std::u32string_view(&c, 1)) + "\"";
}

std::string message(const Item& item) {
    std::string m = std::string(scriptName(item.letterScript)) + " ";
    if (item.kind == ItemKind::LookAlike)
        return m + "look-alike " + quoted(item.letter) + " (" + codeOf(item.letter) + ")";
    m += quoted(item.letter) + " (" + codeOf(item.letter) + ") in ";
    if (item.kind == ItemKind::Mixed)
        m += std::string(scriptName(item.wordScript)) + " word \"" + toUtf8(item.word) + "\"";
    else
        m += std::string(scriptName(item.letterScript)) + " word \"" + toUtf8(item.word) +
             "\" among " + scriptName(item.wordScript) + " words";
    if (item.fix.empty())
        return m + ": no safe fix";
    return m + " \u2192 \"" + toUtf8(item.fix) + "\"";
}

// A relative URI reference for a path: every byte but the unreserved ones and "/" escaped.
std::string uriOf(std::string_view path) {
    std::string out;
    for (const char ch : path) {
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

} // namespace

std::vector<Item> itemsOf(const std::vector<words::WordFinding>& findings) {
    std::vector<Item> out;
    for (const words::WordFinding& f : findings) {
        for (const words::Intruder& i : f.intruders) {
            out.push_back(
                {f.verdict == words::Verdict::Mixed ? ItemKind::Mixed : ItemKind::WrongAlphabet,
                 f.line, i.column, i.letter, i.twin, f.intruderScript, f.wordScript, f.word,
                 f.fix});
        }
    }
    return out;
}

std::vector<Item> itemsOf(const std::vector<words::LookAlike>& lookAlikes) {
    std::vector<Item> out;
    out.reserve(lookAlikes.size());
    for (const words::LookAlike& l : lookAlikes)
        out.push_back({ItemKind::LookAlike,
                       l.line,
                       l.column,
                       l.letter,
                       0,
                       scriptOf(l.letter),
                       Script::Unknown,
                       {},
                       {}});
    return out;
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

std::string textLine(std::string_view path, const Item& item) {
    return std::string(path) + ":" + std::to_string(item.line) + ":" + std::to_string(item.column) +
           ": " + message(item) + "\n";
}

std::string jsonLine(std::string_view path, const Item& item) {
    std::string j = "{\"path\":" + jsonString(path) + ",\"line\":" + std::to_string(item.line) +
                    ",\"column\":" + std::to_string(item.column) + ",\"kind\":\"" +
                    kindName(item.kind) +
                    "\",\"letter\":" + jsonString(toUtf8(std::u32string_view(&item.letter, 1))) +
                    ",\"code\":\"" + codeOf(item.letter) + "\",\"script\":\"" +
                    scriptName(item.letterScript) + "\"";
    if (item.kind != ItemKind::LookAlike) {
        j += ",\"word\":" + jsonString(toUtf8(item.word)) + ",\"wordScript\":\"" +
             scriptName(item.wordScript) +
             "\",\"fix\":" + (item.fix.empty() ? "null" : jsonString(toUtf8(item.fix)));
    }
    return j + ",\"message\":" + jsonString(message(item)) + "}\n";
}

std::string sarifResult(std::string_view path, const Item& item) {
    const std::string line = std::to_string(item.line);
    const std::string region = "{\"startLine\":" + line +
                               ",\"startColumn\":" + std::to_string(item.column) +
                               ",\"endColumn\":" + std::to_string(item.column + 1) + "}";
    const std::string artifact = "{\"uri\":" + jsonString(uriOf(path)) + "}";
    std::string r = "{\"ruleId\":\"" + std::string(kindName(item.kind)) +
                    "\",\"level\":\"warning\",\"message\":{\"text\":" + jsonString(message(item)) +
                    "},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":" + artifact +
                    ",\"region\":" + region + "}}]";
    if (!item.fix.empty()) {
        // The one letter's replacement; the word's other intruders carry their own.
        const std::u32string twin(1, item.twin);
        r += ",\"fixes\":[{\"description\":{\"text\":" +
             jsonString("\"" + toUtf8(item.word) + "\" \u2192 \"" + toUtf8(item.fix) + "\"") +
             "},\"artifactChanges\":[{\"artifactLocation\":" + artifact +
             ",\"replacements\":[{\"deletedRegion\":" + region +
             ",\"insertedContent\":{\"text\":" + jsonString(toUtf8(twin)) + "}}]}]}]";
    }
    return r + "}";
}

std::string sarifHead() {
    const auto rule = [](const char* id, const char* text) {
        return std::string("{\"id\":\"") + id + "\",\"shortDescription\":{\"text\":\"" + text +
               "\"},\"defaultConfiguration\":{\"level\":\"warning\"}}";
    };
    return "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\","
           "\"runs\":[{\"tool\":{\"driver\":{\"name\":\"glimt-check\",\"version\":\"" GLIMT_VERSION
           "\",\"rules\":[" +
           rule("mixed", "A word typed in two alphabets") + "," +
           rule("wrong-alphabet", "A word typed in the other alphabet than its sentence") + "," +
           rule("look-alike", "A letter with a look-alike in the other alphabet") +
           "]}},\"columnKind\":\"unicodeCodePoints\",\"results\":[";
}

std::string sarifTail() {
    return "]}]}\n";
}

std::string sarifLog(std::string_view results) {
    return sarifHead() + std::string(results) + sarifTail();
}

} // namespace glimt::check
