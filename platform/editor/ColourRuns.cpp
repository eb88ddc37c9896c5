/*
 * Stores colours as runs of an exclusive end and a colour, each run starting where the one before
 * it ends. An empty list stands for colour 0 throughout; otherwise the last run must end at the
 * length the caller passes in. Neighbouring runs differ in colour, because new runs go through
 * push, which merges equal ones. Ends are 16-bit, which bounds the length at 65535.
 */
#include "ColourRuns.h"

#include <algorithm>

namespace platform::editor {

std::uint8_t ColourRuns::at(std::size_t i) const {
    // Finds the first run ending past i: with ends 3 and 8, position 3 belongs to the second run.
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
    // Relies on the runs reaching to, as the loop does not test for the end of the list.
    for (std::size_t i = from; i < to; ++run) {
        const std::size_t end = std::min<std::size_t>(run->end, to);
        out.insert(out.end(), end - i, run->colour);
        i = end;
    }
}

// Ends must be pushed in ascending order; a repeated colour just moves the last run's end.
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
    // Colours 0 0 5 5 5 0 become runs ending at 2, 5 and 6.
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
    if (runs_.empty()) {
        if (colour == 0)
            return;
        // The implied automatic run is written out so that there is something to split.
        runs_.push_back(Run{std::uint16_t(length), 0});
    }
    // Only the runs that [from, to) touches and their two neighbours are made again: the walk
    // colours one character at a time, and a chunk may hold thousands of runs.
    const auto byEnd = [](std::size_t pos, const Run& r) { return pos < r.end; };
    std::size_t first =
        std::size_t(std::upper_bound(runs_.begin(), runs_.end(), from, byEnd) - runs_.begin());
    // Looks up to - 1, the last painted unit; to itself would pick the next run when it falls on a
    // boundary.
    std::size_t last =
        std::size_t(std::upper_bound(runs_.begin(), runs_.end(), to - 1, byEnd) - runs_.begin());
    const std::size_t firstStart = first == 0 ? 0 : runs_[first - 1].end;
    std::vector<Run> mid;
    // The left neighbour goes in first so that push can merge the painted colour into it.
    if (first > 0) {
        --first;
        mid.push_back(runs_[first]);
    }
    // Keeps the unpainted head of the first touched run; the + 1 undoes the step back to the
    // neighbour. Painting [3, 5) in colour 2 on a single run (10, 0) gives (3, 0), (5, 2), (10,
    // 0).
    if (from > firstStart)
        push(mid, from, runs_[first + (mid.empty() ? 0 : 1)].colour);
    push(mid, to, colour);
    if (runs_[last].end > to)
        push(mid, runs_[last].end, runs_[last].colour);
    if (last + 1 < runs_.size()) {
        ++last;
        push(mid, runs_[last].end, runs_[last].colour);
    }
    // One move of the runs after them at most.
    const std::size_t old = last + 1 - first;
    // The gap is resized to fit mid before the copy overwrites it; in that example one old run
    // makes room for three.
    if (mid.size() < old)
        runs_.erase(runs_.begin() + std::ptrdiff_t(first + mid.size()),
                    runs_.begin() + std::ptrdiff_t(first + old));
    else if (mid.size() > old)
        runs_.insert(runs_.begin() + std::ptrdiff_t(first + old), mid.size() - old, Run{});
    std::copy(mid.begin(), mid.end(), runs_.begin() + std::ptrdiff_t(first));
    if (runs_.size() == 1 && runs_.front().colour == 0)
        runs_.clear();
}

} // namespace platform::editor
