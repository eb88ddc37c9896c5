#include "UndoHistory.h"

namespace platform::editor {

void UndoHistory::clear() {
    edits_.clear();
    done_ = clean_ = 0;
    cleanKnown_ = true;
    open_ = false;
}

void UndoHistory::record(Edit edit, bool typed) {
    // What was undone and not made again is gone once a new edit is made; so is the clean mark
    // if it lay there.
    if (done_ < edits_.size()) {
        edits_.resize(done_);
        if (clean_ > done_)
            cleanKnown_ = false;
        open_ = false;
    }
    const bool joins = typed && open_ && !edits_.empty() && clean_ != done_ &&
                       edit.removed.empty() && edits_.back().removed.empty() &&
                       edits_.back().at + std::int64_t(edits_.back().inserted.size()) == edit.at;
    if (joins) {
        edits_.back().inserted += edit.inserted;
    } else {
        edits_.push_back(std::move(edit));
        ++done_;
    }
    open_ = typed;
}

const UndoHistory::Edit& UndoHistory::undo() {
    open_ = false;
    return edits_[--done_];
}

const UndoHistory::Edit& UndoHistory::redo() {
    open_ = false;
    return edits_[done_++];
}

void UndoHistory::setModified(bool modified) {
    open_ = false;
    if (modified) {
        cleanKnown_ = false;
    } else {
        clean_ = done_;
        cleanKnown_ = true;
    }
}

} // namespace platform::editor
