#pragma once

#include "core/TextEncoding.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QMenu;

namespace platform {

class RichEdit;

// Marks the words of the editor's document that the word engine reports, as the user types:
// the lines an edit touched are checked again, those on the screen first, and the rest of the
// document in slices of some milliseconds whenever the event loop is idle, so that nothing waits
// for a whole check. Over a marked word the tooltip says what is wrong with it, and the context
// menu offers its fix above its designed entries.
class WordMarker : public QObject {
    Q_OBJECT

public:
    // encoding tells the document's encoding, which a fix must be written back in.
    WordMarker(RichEdit& editor, std::function<glimt::Encoding()> encoding);
    ~WordMarker() override;

    // Whether every line is checked and marked as it now reads.
    bool idle() const;
    // Checks every line now, for those that cannot wait for the event loop.
    void finish();

    // What the tooltip over the character at pos says; empty where no word is marked.
    QString describeAt(int pos) const;
    // Fixes the marked word at pos, or every word spelt as it is, as one step that one undo
    // takes back; false where there is no marked word with a safe fix.
    bool fixWordAt(int pos);
    bool fixAllLike(int pos);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void edited(int pos, int removed, int added);
    void replaced();
    void addUnchecked(int from, int to);
    void work();
    void check(int from, int to);
    void offerFixes(QMenu* menu, int pos);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
