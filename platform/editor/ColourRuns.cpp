#include "ColourRuns.h"

#include <algorithm>

namespace platform::editor {

std::uint8_t ColourRuns::at(std::size_t i) const {
    const auto run = std::upper_bound(runs_.begin(), runs_.end(), i,
                                      [](std::size_t pos, const Run& r) { return pos < r.end; });
    return run == runs_.end() ? 0 : run->colour;
}

void ColourRuns::expand(std::size_t from, std::size_t to, std::size_t length,
                        std::vector<std::uint8_t>& out) const {
    to = std::min(to, length);
    if (from >= to)
        return;
    if (runs_.empty()) {
        out.insert(out.end(), to - from, 0);
        return;
    }
    auto run = std::upper_bound(runs_.begin(), runs_.end(), from,
                                [](std::size_t pos, const Run& r) { return pos < r.end; });
    for (std::size_t i = from; i < to; ++run) {
        const std::size_t end = std::min<std::size_t>(run->end, to);
        out.insert(out.end(), end - i, run->colour);
        i = end;
    }
}

void ColourRuns::push(std::vector<Run>& runs, std::size_t end, std::uint8_t colour) const {
    if (!runs.empty() && runs.back().colour == colour)
        runs.back().end = std::uint16_t(end);
    else
        runs.push_back(Run{std::uint16_t(end), colour});
}

void ColourRuns::settle() {
    // A stretch wholly in the automatic colour holds no run at all.
    if (runs_.size() == 1 && runs_.front().colour == 0)
        runs_.clear();
    if (runs_.capacity() > 2 * runs_.size() + 8)
        runs_.shrink_to_fit();
}

void ColourRuns::assign(const std::uint8_t* colours, std::size_t length) {
    std::vector<Run> out;
    for (std::size_t i = 0; i < length;) {
        std::size_t j = i + 1;
        while (j < length && colours[j] == colours[i])
            ++j;
        push(out, j, colours[i]);
        i = j;
    }
    runs_ = std::move(out);
    settle();
}

void ColourRuns::paint(std::size_t from, std::size_t to, std::size_t length, std::uint8_t colour) {
    to = std::min(to, length);
    if (from >= to)
        return;
    std::vector<Run> out;
    out.reserve(runs_.size() + 2);
    std::size_t start = 0;
    const auto copy = [&](std::size_t upTo) {
        // The old colours of [start, upTo).
        if (runs_.empty()) {
            if (upTo > start)
                push(out, upTo, 0);
            return;
        }
        for (const Run& r : runs_) {
            if (r.end <= start)
                continue;
            const std::size_t end = std::min<std::size_t>(r.end, upTo);
            if (end > start)
                push(out, end, r.colour);
            if (r.end >= upTo)
                break;
        }
    };
    copy(from);
    push(out, to, colour);
    start = to;
    copy(length);
    runs_ = std::move(out);
    settle();
}

} // namespace platform::editor
