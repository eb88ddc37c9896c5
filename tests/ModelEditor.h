#pragma once

#include "core/Editor.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

// An editor over a plain byte string, placing positions as the real control does: one between
// CR and LF goes back before the CR, one past the end goes to the end. The highlighting tests and
// the highlighting fuzzer both walk it.
class ModelEditor : public glimt::Editor {
public:
    explicit ModelEditor(std::string text) : text_(std::move(text)) {}

    std::string text() const override { return text_; }
    void setSelStart(int pos) override { anchor_ = active_ = place(pos); }
    int selStart() const override { return std::min(anchor_, active_); }
    void setSelLength(int length) override {
        const int start = selStart();
        anchor_ = start;
        active_ = place(start + length);
    }
    std::string selText() const override {
        const int from = std::min(anchor_, active_);
        return text_.substr(std::size_t(from), std::size_t(std::abs(active_ - anchor_)));
    }
    void setSelColor(glimt::Colour colour) override {
        for (int i = std::min(anchor_, active_); i < std::max(anchor_, active_); ++i)
            colours[i] = colour;
    }

    std::map<int, glimt::Colour> colours;
    int anchor_ = 0, active_ = 0;

private:
    int place(int pos) const {
        pos = std::clamp(pos, 0, int(text_.size()));
        if (pos > 0 && pos < int(text_.size()) && text_[pos - 1] == '\r' && text_[pos] == '\n')
            --pos;
        return pos;
    }
    std::string text_;
};
