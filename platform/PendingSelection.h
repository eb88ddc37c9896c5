#pragma once

#include <algorithm>

namespace platform {

// The selection in CR LF positions as the editor's callers last set it, and which side holds the
// newer one. The selection the callers set is handed to the widget only once control returns to
// the event loop, and so is the scrolling that follows it: a walk over every character then
// costs no widget work per character, while what the user sees afterwards is the same. The
// widget's own cursor wins when it moved by itself (typing, a click, a change of the text).
class PendingSelection {
public:
    enum class State {
        InStep,        // both sides agree
        WidgetMoved,   // the widget's cursor is newer: read it before answering
        Pending,       // ours is newer: to be handed to the widget
        PendingScroll, // the same, and the caret is then to be scrolled into view
        Handing,       // being handed to the widget, whose signals are our own doing
    };

    State state() const { return state_; }
    bool pending() const { return state_ == State::Pending || state_ == State::PendingScroll; }
    bool widgetNewer() const { return state_ == State::WidgetMoved; }

    int anchor() const { return anchor_; }
    int active() const { return active_; }
    int start() const { return std::min(anchor_, active_); }
    int end() const { return std::max(anchor_, active_); }

    // The widget's cursor moved or the text changed under it.
    void widgetMoved() {
        if (state_ == State::InStep)
            state_ = State::WidgetMoved;
    }
    // The document was replaced: whatever was pending went with it.
    void documentReplaced() {
        anchor_ = active_ = 0;
        state_ = State::WidgetMoved;
    }
    // The widget's cursor, read back.
    void tookWidget(int anchor, int active) {
        anchor_ = anchor;
        active_ = active;
        state_ = State::InStep;
    }
    // A selection set by a caller; a scroll asked for earlier and not yet done stays asked for.
    void set(int anchor, int active, bool scroll) {
        anchor_ = anchor;
        active_ = active;
        setPending(scroll);
    }
    // The same selection to be handed again (the widget shows it differently with the focus).
    void setPending(bool scroll) {
        state_ = scroll || state_ == State::PendingScroll ? State::PendingScroll : State::Pending;
    }

    // Starts handing the selection over; returns whether the caret is to be scrolled into view.
    bool beginHanding() {
        const bool scroll = state_ == State::PendingScroll;
        state_ = State::Handing;
        return scroll;
    }
    void endHanding() { state_ = State::InStep; }

private:
    int anchor_ = 0;
    int active_ = 0;
    State state_ = State::InStep;
};

} // namespace platform
