/*
 * Recognises and indexes message catalogues line by line, and converts text between charsets.
 * readCatalogue copies no message text: an entry holds byte offsets into the caller's buffer, with
 * line and column, so they mean something only together with that same buffer. Escapes stay as
 * written. The charset and language are taken from the first entry when its msgid is empty.
 */
#include "Catalogue.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>

namespace glimt::words {

namespace {

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// The keyword a line starts with, "" for a continuation string, nullopt-like "#" for others.
std::string_view keywordOf(std::string_view line) {
    // Brackets count as part of the word, so a plural line gives "msgstr[1]" whole, and callers
    // test for the prefix "msgstr". A line that starts with any other character gives an empty
    // view.
    std::size_t k = 0;
    while (k < line.size() && (std::isalnum(static_cast<unsigned char>(line[k])) ||
                               line[k] == '_' || line[k] == '[' || line[k] == ']'))
        ++k;
    return line.substr(0, k);
}

// The string of a line from its opening quote: where its text ends (before the closing quote).
bool stringEnd(std::string_view bytes, std::size_t open, std::size_t lineEnd, std::size_t& end) {
    for (std::size_t i = open + 1; i < lineEnd; ++i) {
        if (bytes[i] == '\\') {
            ++i;
            continue;
        }
        if (bytes[i] == '"') {
            end = i;
            return true;
        }
    }
    return false;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A header field's value ("charset=", "Language:") in the header entry's text.
std::string headerValue(std::string_view header, std::string_view key, std::string_view stops) {
    // Lowering works byte by byte and keeps the length, so a position found in the lowered copy
    // fits the original, from which the value is cut with its case kept.
    const std::string lowered = lower(std::string(header));
    const std::size_t at = lowered.find(lower(std::string(key)));
    if (at == std::string::npos)
        return {};
    std::size_t from = at + key.size();
    while (from < header.size() && header[from] == ' ')
        ++from;
    std::size_t to = from;
    while (to < header.size() && stops.find(header[to]) == std::string_view::npos)
        ++to;
    return std::string(header.substr(from, to - from));
}

} // namespace

bool looksLikeCatalogue(std::string_view bytes) {
    bool msgid = false;
    std::size_t at = 0;
    // Looks at no more than 400 lines. It answers true at the first msgstr that follows a msgid,
    // and false at the first line that is not blank, a comment, a bare string or a known keyword
    // with a string.
    for (int lines = 0; at < bytes.size() && lines < 400; ++lines) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = trimLeft(bytes.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line.front() == '#' || line == "\r")
            continue;
        const std::string_view key = keywordOf(line);
        const std::string_view rest = trimLeft(line.substr(key.size()));
        if (key.empty() && !rest.empty() && rest.front() == '"')
            continue;
        if (rest.empty() || rest.front() != '"')
            return false;
        if (key == "msgid")
            msgid = true;
        else if (key.rfind("msgstr", 0) == 0)
            return msgid;
        else if (key != "msgctxt" && key != "msgid_plural")
            return false;
    }
    return false;
}

Catalogue readCatalogue(std::string_view bytes, bool utf8) {
    Catalogue c;
    enum class In { Nothing, Context, Id, Str } in = In::Nothing;
    CatalogueEntry entry;
    bool pending = false;
    std::string header;
    bool headerDone = false;
    // Closes the entry being built, if there is one. It runs when a new entry starts and once more
    // at the end, as nothing in the format marks an entry's last line.
    const auto flush = [&] {
        if (!pending)
            return;
        if (!headerDone) {
            headerDone = true;
            // Every piece must be empty, because a long msgid also often starts with an empty
            // string and continues on the next lines.
            const bool emptyId =
                std::all_of(entry.msgid.begin(), entry.msgid.end(),
                            [](const CatalogueString& s) { return s.begin == s.end; });
            if (emptyId && !entry.msgstr.empty()) {
                for (const CatalogueString& s : entry.msgstr.front())
                    header.append(bytes.substr(s.begin, s.end - s.begin));
                // The header is raw text, where a line ends in a backslash and an n, so the
                // backslash is among the stops: "Language: de\n" gives "de".
                c.charset = headerValue(header, "charset=", " ;\\\"\r\n");
                c.language = headerValue(header, "Language:", " ;\\\"\r\n");
            }
        }
        c.entries.push_back(std::move(entry));
        // A moved-from entry has no promised contents, so it is reset before the next one is
        // built.
        entry = {};
        pending = false;
    };
    std::size_t at = 0;
    std::uint32_t lineNumber = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        ++lineNumber;
        const std::size_t lineStart = at;
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        const std::string_view trimmed = trimLeft(line);
        if (trimmed.empty() || trimmed.front() == '#') {
            // A comment or blank line ends the translation, so a bare string after it is not
            // added. The entry stays pending until the next one starts.
            if (in == In::Str)
                in = In::Nothing;
            continue;
        }
        const std::string_view key = keywordOf(trimmed);
        // The leading blanks plus the keyword's length, counted from the line's start, give an
        // offset into bytes rather than into the line.
        std::size_t open = lineStart + (trimmed.data() - line.data()) + key.size();
        while (open < end && (bytes[open] == ' ' || bytes[open] == '\t'))
            ++open;
        if (open >= end || bytes[open] != '"')
            continue;
        std::size_t close = 0;
        if (!stringEnd(bytes, open, end, close))
            continue;
        if (key == "msgctxt" || (key == "msgid" && in == In::Str)) {
            flush();
        }
        if (key == "msgctxt") {
            in = In::Context;
            // The context's text is not kept. The state alone matters: it tells the msgid that
            // follows to join this entry instead of starting another.
            pending = true;
            continue;
        }
        // The column, from 1, of the first character after the quote: in a line starting with
        // msgid, a space and the quote, 7 characters are counted and the column is 8. In UTF-8,
        // continuation bytes are not counted.
        std::uint32_t column = 1;
        for (std::size_t i = lineStart; i <= open; ++i)
            column += !utf8 || (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80;
        const CatalogueString s{open + 1, close, lineNumber, column};
        if (key == "msgid" || key == "msgid_plural") {
            if (key == "msgid" && in != In::Context)
                flush();
            in = In::Id;
            pending = true;
            // The singular and plural ids, with their continuation lines, share one list.
            entry.msgid.push_back(s);
        } else if (key.rfind("msgstr", 0) == 0) {
            in = In::Str;
            pending = true;
            // Each msgstr line opens a new group, in the file's order; the number in brackets is
            // not read. Bare strings join the last group.
            entry.msgstr.push_back({s});
        } else if (key.empty()) {
            if (in == In::Id)
                entry.msgid.push_back(s);
            else if (in == In::Str && !entry.msgstr.empty())
                entry.msgstr.back().push_back(s);
        }
    }
    flush();
    return c;
}

bool convertCharset(std::string_view bytes, const std::string& from, const std::string& to,
                    std::string& out) {
    // ICU calls do nothing once error holds a failure, so one check after several calls is enough.
    // If a converter cannot be opened, out is left as it was.
    UErrorCode error = U_ZERO_ERROR;
    UConverter* source = ucnv_open(from.c_str(), &error);
    UConverter* target = U_SUCCESS(error) ? ucnv_open(to.c_str(), &error) : nullptr;
    bool ok = U_SUCCESS(error);
    if (ok) {
        // A character either side cannot hold stops the conversion: a catalogue is never
        // written back with a letter lost.
        ucnv_setToUCallBack(source, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        ucnv_setFromUCallBack(target, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        // Overwritten before the input is read, so bytes must not point into out. The conversion
        // cannot enlarge it: a result that does not fit is an error, and out ends up empty.
        out.assign(bytes.size() * 4 + 16, '\0');
        char* o = out.data();
        const char* in = bytes.data();
        // The text goes in whole, with reset and flush both set, so a character cut off at its end
        // counts as an error.
        ucnv_convertEx(target, source, &o, out.data() + out.size(), &in,
                       bytes.data() + bytes.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                       &error);
        ok = U_SUCCESS(error);
        out.resize(ok ? std::size_t(o - out.data()) : 0);
    }
    if (source)
        ucnv_close(source);
    if (target)
        ucnv_close(target);
    return ok;
}

} // namespace glimt::words
