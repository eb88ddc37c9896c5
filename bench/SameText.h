#pragma once
// Whether what a program gave back (its clipboard, the file it saved) is the text it was given,
// taken piece by piece as it comes so that a gigabyte is never held twice: the same bytes, or
// the same text with LF where the file had CR LF, and with the run of letters typed into it
// (one letter, typed at one or two places) where the bench typed them; the changes some programs
// make on saving (spaces off a line's end, a line break after the last line) are named.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

class SameText {
public:
    SameText(std::string_view original, char typed = 0) : original_(original), typed_(typed) {}

    void feed(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size && !differs_; ++i)
            step(data[i]);
        received_ += size;
    }

    std::size_t received() const { return received_; }
    std::size_t typedFound() const { return typedFound_; }
    // The lines of the original (from 1) where each run of typed letters stands.
    const std::vector<std::size_t>& typedLines() const { return typedLines_; }

    // The verdict once all is in: "same bytes", "same text, LF line breaks", or where it differs.
    std::string verdict() const {
        char where[160];
        if (differs_) {
            std::snprintf(where, sizeof where, "differs at byte %zu of %zu", at_, original_.size());
            return where;
        }
        if (at_ < original_.size() && endOfSpaces() != original_.size()) {
            std::snprintf(where, sizeof where, "only %zu of %zu bytes", at_, original_.size());
            return where;
        }
        std::string out = lf_ ? "same text, LF line breaks" : "same bytes";
        for (std::size_t i = 0; i < typedLines_.size(); ++i)
            out += (i ? ", " : ", letters typed at line ") + std::to_string(typedLines_[i]);
        if (stripped_ || at_ < original_.size())
            out += ", spaces at a line's end taken off";
        // A line break after the last line is what some programs add on saving.
        if (trailingBreak_)
            out += ", a line break added at the end";
        return out;
    }

private:
    void step(char c) {
        const std::size_t before = typedFound_;
        take(c);
        const bool typed = typedFound_ != before;
        if (typed && !inTyped_)
            typedLines_.push_back(line_);
        inTyped_ = typed;
    }

    void take(char c) {
        if (trailingBreak_) {
            // Nothing but the one line break may follow the end.
            if (!(c == '\n' && pendingCr_)) {
                differs_ = true;
                return;
            }
            pendingCr_ = false;
            return;
        }
        if (at_ < original_.size()) {
            const char o = original_[at_];
            if (c == o) {
                line_ += c == '\n';
                ++at_;
                return;
            }
            if (c == '\n' && o == '\r' && at_ + 1 < original_.size() &&
                original_[at_ + 1] == '\n') {
                ++line_;
                at_ += 2;
                lf_ = true;
                return;
            }
            if (typed_ && c == typed_) {
                ++typedFound_;
                return;
            }
            // Spaces at the end of a line, which some programs take off the lines edited.
            const std::size_t end = endOfSpaces();
            if (end != at_ &&
                (end == original_.size() || original_[end] == '\r' || original_[end] == '\n')) {
                at_ = end;
                stripped_ = true;
                return take(c);
            }
            differs_ = true;
            return;
        }
        if (typed_ && c == typed_) {
            ++typedFound_;
            return;
        }
        if (c == '\n' || c == '\r') {
            trailingBreak_ = true;
            pendingCr_ = c == '\r';
            return;
        }
        differs_ = true;
    }

    std::size_t endOfSpaces() const {
        std::size_t end = at_;
        while (end < original_.size() && (original_[end] == ' ' || original_[end] == '\t'))
            ++end;
        return end;
    }

    std::string_view original_;
    char typed_;
    std::size_t at_ = 0;
    std::size_t received_ = 0;
    std::size_t typedFound_ = 0;
    std::size_t line_ = 1;
    std::vector<std::size_t> typedLines_;
    bool inTyped_ = false;
    bool stripped_ = false;
    bool lf_ = false;
    bool differs_ = false;
    bool trailingBreak_ = false;
    bool pendingCr_ = false;
};

} // namespace bench
