#include "Diff.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace glimt::check {

namespace {

constexpr std::size_t Context = 3;

std::vector<std::string_view> linesOf(std::string_view bytes) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size() - 1) + 1;
        lines.push_back(bytes.substr(at, end - at));
        at = end;
    }
    return lines;
}

// A name as both tools read it on a "---" line: C-quoted when it holds what would end or
// bend it, and followed by a tab when it holds a blank, so that the blank is not taken for the
// end of the name.
std::string nameLine(std::string_view prefix, std::string_view path) {
    std::string name = std::string(prefix) + std::string(path);
    const bool quote = std::any_of(name.begin(), name.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F || c == '"' || c == '\\';
    });
    if (quote) {
        std::string q = "\"";
        for (const char ch : name) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '"' || c == '\\') {
                q += '\\';
                q += ch;
            } else if (c == '\t') {
                q += "\\t";
            } else if (c == '\n') {
                q += "\\n";
            } else if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\%03o", c);
                q += buf;
            } else {
                q += ch;
            }
        }
        return q + "\"";
    }
    return name + (name.find(' ') != std::string::npos ? "\t" : "");
}

void addLine(std::string& out, char mark, std::string_view line) {
    out += mark;
    out += line;
    if (line.empty() || line.back() != '\n')
        out += "\n\\ No newline at end of file\n";
}

std::string range(std::size_t first, std::size_t count) {
    // Lines count from 1; an empty range names the line before it.
    const std::string start = std::to_string(count ? first + 1 : first);
    return count == 1 ? start : start + "," + std::to_string(count);
}

} // namespace

std::string unifiedDiff(std::string_view path, std::string_view before, std::string_view after) {
    if (before == after)
        return {};
    while (path.starts_with("./"))
        path.remove_prefix(2);
    const auto a = linesOf(before), b = linesOf(after);
    std::string out = "--- " + nameLine("a/", path) + "\n+++ " + nameLine("b/", path) + "\n";
    if (a.size() != b.size()) {
        // A fix keeps every line feed, so this is not met; the whole text as one hunk is still
        // the right answer.
        out += "@@ -" + range(0, a.size()) + " +" + range(0, b.size()) + " @@\n";
        for (const std::string_view line : a)
            addLine(out, '-', line);
        for (const std::string_view line : b)
            addLine(out, '+', line);
        return out;
    }
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            changed.push_back(i);
    for (std::size_t k = 0; k < changed.size();) {
        // The changes whose contexts touch or overlap make one hunk.
        std::size_t last = k;
        while (last + 1 < changed.size() && changed[last + 1] - changed[last] <= 2 * Context + 1)
            ++last;
        const std::size_t first = changed[k] >= Context ? changed[k] - Context : 0;
        const std::size_t end = std::min(changed[last] + Context + 1, a.size());
        out += "@@ -" + range(first, end - first) + " +" + range(first, end - first) + " @@\n";
        for (std::size_t i = first; i < end;) {
            if (a[i] == b[i]) {
                addLine(out, ' ', a[i++]);
                continue;
            }
            std::size_t run = i;
            while (run < end && a[run] != b[run])
                ++run;
            for (std::size_t j = i; j < run; ++j)
                addLine(out, '-', a[j]);
            for (std::size_t j = i; j < run; ++j)
                addLine(out, '+', b[j]);
            i = run;
        }
        k = last + 1;
    }
    return out;
}

} // namespace glimt::check
