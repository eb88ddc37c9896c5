#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::editor {

// The edits of a document in the order made, for undo and redo, and which of them the saved
// text ends with. Characters typed one after another make one step, as a word typed is undone
// whole; anything else is a step of its own.
class UndoHistory {
public:
    struct Edit {
        std::int64_t at = 0;
        std::u16string removed;
        std::u16string inserted;
    };

    void clear();
    // An edit just made; typed says it is a key typed, which joins a typed step it follows.
    void record(Edit edit, bool typed);
    // No later edit joins the last step.
    void close() { open_ = false; }

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < edits_.size(); }
    // The edit to take back, now counted as undone.
    const Edit& undo();
    // The edit to make again, now counted as done.
    const Edit& redo();

    // Whether the text differs from the one marked clean (by a save, or a load).
    bool modified() const { return !cleanKnown_ || clean_ != done_; }
    void setModified(bool modified);

private:
    std::vector<Edit> edits_;
    std::size_t done_ = 0;
    std::size_t clean_ = 0;
    bool cleanKnown_ = true;
    bool open_ = false;
};

} // namespace platform::editor
