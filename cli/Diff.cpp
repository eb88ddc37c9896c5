#include "Diff.h"

#include "core/TextSource.h"

#include <vector>

namespace glimt::check {

namespace {

std::vector<std::u32string> linesOf(std::string_view bytes, TextFormat format) {
    return words::withSource(bytes, format, [](auto source) {
        std::vector<std::u32string> lines(1);
        words::Char c;
        bool prevCR = false;
        while (source.next(c)) {
            if (c.code == U'\n' && prevCR) {
                prevCR = false;
                continue;
            }
            prevCR = c.code == U'\r';
            if (c.code == U'\r' || c.code == U'\n')
                lines.emplace_back();
            else
                lines.back() += c.code;
        }
        return lines;
    });
}

} // namespace

std::string unifiedDiff(std::string_view path, std::string_view before, std::string_view after,
                        TextFormat format) {
    if (before == after)
        return {};
    const auto a = linesOf(before, format), b = linesOf(after, format);
    std::string out = "--- " + std::string(path) + "\n+++ " + std::string(path) + "\n";
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i])
            continue;
        const std::string n = std::to_string(i + 1);
        out += "@@ -" + n + " +" + n + " @@\n-" + words::toUtf8(a[i]) + "\n+" +
               words::toUtf8(b[i]) + "\n";
    }
    return out;
}

} // namespace glimt::check
