// What the user does to the view: keys, the mouse, the wheel, input methods, drag and drop.
#include "EditorView.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLine>

namespace platform::editor {

namespace {

// Both halves of a surrogate pair count as part of a word, so the word walks below never take a
// half as a separator. Combining marks count too and stay with their letter.
bool wordUnit(char16_t u) {
    return QChar(u).isLetterOrNumber() || u == u'_' || QChar(u).isMark() || QChar::isSurrogate(u);
}

} // namespace

// Walks back over separators first and then over the word before them, so from 4 in "ab, cd" it
// passes the blank and the comma to 2 and ends at 0. A line break stops both loops.
Pos EditorView::wordStart(Pos unit) const {
    Pos p = unit;
    while (p > 0 && !wordUnit(doc_.at(p - 1)) && doc_.at(p - 1) != u'\n')
        --p;
    while (p > 0 && wordUnit(doc_.at(p - 1)))
        --p;
    // Nothing moved: the unit before is a line break, so step over that one alone. At 0 the result
    // stays 0.
    return p == unit && p > 0 ? p - 1 : p;
}

// The mirror of wordStart, but it takes the word first and the separators after it: from 0 in "ab,
// cd" it returns 4, the start of the next word. Deleting to the end of a word therefore takes the
// blanks behind it too.
Pos EditorView::wordEnd(Pos unit) const {
    const Pos n = doc_.length();
    Pos p = unit;
    while (p < n && wordUnit(doc_.at(p)))
        ++p;
    while (p < n && !wordUnit(doc_.at(p)) && doc_.at(p) != u'\n')
        ++p;
    // Standing right before a line break neither loop moves, so the break itself is stepped over.
    // At the end of the text the result is the length.
    return p == unit && p < n ? p + 1 : p;
}

// The common way for keys and mouse to move the caret. Without extend the anchor follows and the
// selection collapses; with it the anchor stays, so callers that want another anchor set anchor_
// before the call.
void EditorView::moveCaret(Pos to, bool extend) {
    // Kept aside and put back below, so the column for vertical moves survives whatever the calls
    // in between do to it.
    const qreal x = desiredX_;
    caret_ = doc_.placeUnit(to);
    if (!extend)
        anchor_ = caret_;
    doc_.closeStep();
    ensureCaretVisible();
    caretMoved();
    desiredX_ = x;
    if (extend)
        setPrimarySelection();
}

// Only computes the target, without moving anything: it finds the caret's row, steps the given
// number of rows down or up across segments and lines, then looks for the unit nearest the wanted
// x there. Running out of rows gives the end or the start of the text.
Pos EditorView::verticalMove(int rows) const {
    Row r = segmentOf(caret_);
    const Laid* l = &laid(r.line, r.segment);
    QTextLine row = l->layout->lineForTextPosition(int(caret_ - l->start));
    r.row = row.isValid() ? row.lineNumber() : 0;
    // A remembered x wins over the caret's own, so passing through a short row does not lose the
    // column.
    qreal x = desiredX_ >= 0  ? desiredX_
              : row.isValid() ? row.cursorToX(int(caret_ - l->start))
                              : 0;
    for (; rows > 0; --rows)
        if (!nextRow(r))
            return doc_.length();
    for (; rows < 0; ++rows)
        if (!previousRow(r))
            return 0;
    // The walk may have ended in another segment, so the layout and its start have to be fetched
    // again before units are computed from them.
    l = &laid(r.line, r.segment);
    row = l->layout->lineAt(r.row);
    if (!row.isValid())
        return l->start;
    // xToCursor counts from the segment's start. In a segment starting at 100 whose first row
    // holds 10 units, an x past the right edge gives 110, which is already the second row, so the
    // check below turns it into 109.
    Pos to = l->start + row.xToCursor(x);
    // The end of a wrapped row is the start of the next one: stay on the row asked for.
    if (r.row + 1 < l->layout->lineCount() && to >= l->start + row.textStart() + row.textLength())
        to = l->start + row.textStart() + row.textLength() - 1;
    return to;
}

void EditorView::keyPressEvent(QKeyEvent* e) {
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // Used for moves by rows. The target is computed before this runs, but the caret has not moved
    // yet, so the rect still gives the old column. It is recorded only when none is remembered; a
    // caret off the screen counts as 0.
    const auto keepX = [&](Pos to) {
        if (desiredX_ < 0) {
            const QRect r = caretRect();
            desiredX_ = r.isNull() ? 0 : r.x() - 4;
        }
        moveCaret(to, shift);
    };
    // The platform's key sequences are tried before plain text, and the first match wins. Handled
    // keys reach the accept at the end; the others are ignored and return early, so that a parent
    // widget can have them.
    if (e == QKeySequence::Undo) {
        undo();
    } else if (e == QKeySequence::Redo) {
        redo();
    } else if (e == QKeySequence::SelectAll) {
        selectAll();
    } else if (e == QKeySequence::Copy) {
        copy();
    } else if (e == QKeySequence::Cut) {
        cut();
    } else if (e == QKeySequence::Paste) {
        paste();
    } else if (e == QKeySequence::MoveToNextChar || e == QKeySequence::SelectNextChar) {
        // With a selection and no Shift the arrow only collapses it: for 3 to 8, right goes to 8
        // and left to 3, wherever the caret was.
        moveCaret(hasSelection() && !shift ? selectionEnd() : doc_.nextCharacter(caret_), shift);
    } else if (e == QKeySequence::MoveToPreviousChar || e == QKeySequence::SelectPreviousChar) {
        moveCaret(hasSelection() && !shift ? selectionStart() : std::max<Pos>(0, caret_ - 1),
                  shift);
    } else if (e == QKeySequence::MoveToNextWord || e == QKeySequence::SelectNextWord) {
        moveCaret(wordEnd(caret_), shift);
    } else if (e == QKeySequence::MoveToPreviousWord || e == QKeySequence::SelectPreviousWord) {
        moveCaret(wordStart(caret_), shift);
    } else if (e == QKeySequence::MoveToNextLine || e == QKeySequence::SelectNextLine) {
        keepX(verticalMove(1));
    } else if (e == QKeySequence::MoveToPreviousLine || e == QKeySequence::SelectPreviousLine) {
        keepX(verticalMove(-1));
    } else if (e == QKeySequence::MoveToNextPage || e == QKeySequence::SelectNextPage) {
        // One row less than a screenful, so that a row of the old page stays in sight. The view
        // scrolls before the caret moves by as many rows, which leaves ensureCaretVisible little
        // to correct.
        scrollRows(visibleRows() - 1);
        keepX(verticalMove(visibleRows() - 1));
    } else if (e == QKeySequence::MoveToPreviousPage || e == QKeySequence::SelectPreviousPage) {
        scrollRows(-(visibleRows() - 1));
        keepX(verticalMove(-(visibleRows() - 1)));
    } else if (e == QKeySequence::MoveToStartOfLine || e == QKeySequence::SelectStartOfLine ||
               e == QKeySequence::MoveToEndOfLine || e == QKeySequence::SelectEndOfLine) {
        // Start and end mean the row as laid out, not the document's line, so in a wrapped line
        // the caret stops at the edge of the row it is on. Without a valid row it goes to the
        // segment's start.
        const bool toEnd = e == QKeySequence::MoveToEndOfLine || e == QKeySequence::SelectEndOfLine;
        const Row r = segmentOf(caret_);
        const Laid& l = laid(r.line, r.segment);
        const QTextLine row = l.layout->lineForTextPosition(int(caret_ - l.start));
        Pos to = l.start;
        if (row.isValid()) {
            to = l.start + row.textStart();
            if (toEnd) {
                to += row.textLength();
                // A wrapped row ends before the blank it wrapped at.
                if (row.lineNumber() + 1 < l.layout->lineCount() && to > l.start)
                    --to;
            }
        }
        moveCaret(to, shift);
    } else if (e == QKeySequence::MoveToStartOfDocument ||
               e == QKeySequence::SelectStartOfDocument) {
        moveCaret(0, shift);
    } else if (e == QKeySequence::MoveToEndOfDocument || e == QKeySequence::SelectEndOfDocument) {
        moveCaret(doc_.length(), shift);
    } else if (e == QKeySequence::DeleteStartOfWord && !hasSelection()) {
        replaceRange(wordStart(caret_), caret_, QString(), false);
    } else if (e == QKeySequence::DeleteEndOfWord && !hasSelection()) {
        replaceRange(caret_, wordEnd(caret_), QString(), false);
    } else if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~Qt::ShiftModifier)) {
        // A selection is removed as a whole; only without one does the key take the character
        // before the caret. placeUnit keeps the start of that range off the middle of a surrogate
        // pair.
        if (hasSelection())
            replaceRange(selectionStart(), selectionEnd(), QString(), false);
        else if (caret_ > 0)
            replaceRange(doc_.placeUnit(caret_ - 1), caret_, QString(), false);
    } else if (e == QKeySequence::Delete) {
        if (hasSelection())
            replaceRange(selectionStart(), selectionEnd(), QString(), false);
        else if (caret_ < doc_.length())
            replaceRange(caret_, doc_.nextCharacter(caret_), QString(), false);
    } else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
               !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        insertText(QStringLiteral("\n"), false);
    } else if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::NoModifier) {
        e->ignore();
        // Returns before the accept below: a plain Tab is never inserted as text.
        return;
    } else if (!e->text().isEmpty() &&
               !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
               (e->text().at(0).isPrint() || e->text().at(0) == u'\t' ||
                e->text().at(0).isSurrogate())) {
        // Only the first unit of the text is tested. Surrogates are named in the test because
        // isPrint is false for half a pair, which would shut out characters beyond the first
        // 65536.
        insertText(e->text(), true);
    } else {
        e->ignore();
        return;
    }
    e->accept();
}

bool EditorView::focusNextPrevChild(bool next) {
    // Tab moves the focus on, as the window's other controls expect.
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// Committed text goes into the document, while the text still being composed is held only in
// preedit_ and replaces the previous one with each event. The commit comes first, so the new
// composition is shown at the caret's place after it.
void EditorView::inputMethodEvent(QInputMethodEvent* e) {
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        // The range to replace is relative to the caret and becomes the selection, which
        // insertText then replaces: caret 10, start -3 and length 3 select 7 to 10. An existing
        // selection takes precedence. An empty commit with a length just deletes.
        if (e->replacementLength() > 0 && !hasSelection()) {
            const Pos from = std::clamp<Pos>(caret_ + e->replacementStart(), 0, doc_.length());
            const Pos to = std::clamp<Pos>(from + e->replacementLength(), 0, doc_.length());
            anchor_ = from;
            caret_ = to;
        }
        insertText(e->commitString(), true);
    }
    preedit_ = e->preeditString();
    preeditFormats_.clear();
    // The cursor stands at the end of the composed text unless an attribute below places it
    // elsewhere.
    preeditCursor_ = int(preedit_.size());
    for (const QInputMethodEvent::Attribute& a : e->attributes()) {
        if (a.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = a.value.value<QTextFormat>().toCharFormat();
            if (format.isValid())
                preeditFormats_.append({a.start, a.length, format});
        } else if (a.type == QInputMethodEvent::Cursor) {
            preeditCursor_ = a.start;
        }
    }
    // The cached layouts were made with the previous composition, so they are dropped before the
    // repaint.
    forgetLayouts();
    viewport()->update();
    e->accept();
}

QVariant EditorView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // caretRect is in the viewport's coordinates, the input method expects the widget's.
        return caretRect().translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return int(caret_ - doc_.lineStart(doc_.lineOf(caret_)));
    case Qt::ImAnchorPosition:
        // Relative to the start of the caret's line, like the cursor position, and clamped to that
        // line. For a line from 100 to 140, an anchor at 50 gives 0 and one at 200 gives 40.
        return int(
            std::clamp(anchor_ - doc_.lineStart(doc_.lineOf(caret_)), Pos(0),
                       doc_.lineEnd(doc_.lineOf(caret_)) - doc_.lineStart(doc_.lineOf(caret_))));
    case Qt::ImSurroundingText: {
        const Pos line = doc_.lineOf(caret_);
        const Pos start = doc_.lineStart(line);
        // Starts at the line's start to agree with the positions above, and is cut at 16384 units
        // so that a huge line is not copied for each query.
        return textOf(start, std::min(doc_.lineEnd(line), start + 4 * kSegment));
    }
    case Qt::ImCurrentSelection:
        return textOf(selectionStart(), std::min(selectionEnd(), selectionStart() + kSegment));
    case Qt::ImMaximumTextLength:
        return QVariant();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImAbsolutePosition:
        return qlonglong(caret_);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void EditorView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    keyboard_ = true;
    restartBlink();
    viewport()->update();
}

void EditorView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    keyboard_ = false;
    blink_.stop();
    viewport()->update();
}

// ---- the mouse ------------------------------------------------------------------------------

void EditorView::mousePressEvent(QMouseEvent* e) {
    const Pos unit = unitAt(e->position().toPoint());
    if (e->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection()) {
            // The selection is collapsed at the click first, so the inserted text replaces
            // nothing.
            anchor_ = caret_ = unit;
            const QString text = clipboard->text(QClipboard::Selection);
            if (!text.isEmpty())
                insertText(text);
        }
        e->accept();
        return;
    }
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    pressPoint_ = e->position().toPoint();
    // Qt reports the second click as a double click, not a press, so a press while this timer runs
    // is the third one.
    if (tripleClick_.isActive()) {
        // A third click selects the line.
        tripleClick_.stop();
        clicks_ = 3;
        const Pos line = doc_.lineOf(unit);
        clickAnchorFrom_ = doc_.lineStart(line);
        // Takes the line break along: a line from 10 to 20 is selected up to 21. The last line has
        // none, hence the limit.
        clickAnchorTo_ = std::min(doc_.lineEnd(line) + 1, doc_.length());
        anchor_ = clickAnchorFrom_;
        moveCaret(clickAnchorTo_, true);
        return;
    }
    clicks_ = 1;
    // A press inside the selection may begin a drag, so the selection must stay as it is for now.
    // mouseMoveEvent starts the drag, or mouseReleaseEvent places the caret if none came. With
    // Shift the press extends the selection instead.
    mayDrag_ = hasSelection() && unit >= selectionStart() && unit < selectionEnd() &&
               !(e->modifiers() & Qt::ShiftModifier);
    if (mayDrag_)
        return;
    moveCaret(unit, e->modifiers() & Qt::ShiftModifier);
}

void EditorView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const Pos unit = unitAt(e->position().toPoint());
    clicks_ = 2;
    mayDrag_ = false;
    // The finder sees only the clicked line, so its positions are offsets from base. In "foo bar"
    // starting at 100, a click at 105 is position 5, between the boundaries 4 and 7, and selects
    // 104 to 107.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, textOf(doc_.lineStart(doc_.lineOf(unit)),
                                                                 doc_.lineEnd(doc_.lineOf(unit))));
    const Pos base = doc_.lineStart(doc_.lineOf(unit));
    finder.setPosition(int(unit - base));
    Pos from = unit;
    Pos to = unit;
    if (!finder.isAtBoundary() || (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)) {
        const int end = finder.toNextBoundary();
        // Looking for the end moved the finder, so it is set back before the start is sought.
        finder.setPosition(int(unit - base));
        const int start = finder.isAtBoundary() ? int(unit - base) : finder.toPreviousBoundary();
        from = base + std::max(start, 0);
        to = base + (end < 0 ? int(unit - base) : end);
    }
    // Between words, as on the blank at 103 in that example, no word was found and the single
    // character is selected. At a line break or the end of the text the selection stays empty.
    if (from == to && to < doc_.length() && doc_.at(to) != u'\n')
        to = doc_.nextCharacter(to);
    // Kept for mouseMoveEvent, which extends by whole words while this one stays selected.
    clickAnchorFrom_ = from;
    clickAnchorTo_ = to;
    anchor_ = from;
    moveCaret(to, true);
    tripleClick_.start(QApplication::doubleClickInterval(), this);
}

void EditorView::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPoint point = e->position().toPoint();
    if (mayDrag_) {
        if ((point - pressPoint_).manhattanLength() < QApplication::startDragDistance())
            return;
        mayDrag_ = false;
        auto* data = new QMimeData;
        data->setText(textOf(selectionStart(), selectionEnd()));
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        // Taken before exec, which returns only when the drag is over; a drop into this view
        // changes the selection meanwhile.
        const Pos from = selectionStart();
        const Pos to = selectionEnd();
        // Only a move to another target removes the text here. For a drop into this view dropEvent
        // has already taken it from its old place.
        if (drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction) == Qt::MoveAction &&
            drag->target() != viewport() && drag->target() != this)
            replaceRange(from, to, QString(), false);
        return;
    }
    // Past the edges the view scrolls along.
    if (point.y() < 0)
        scrollRows(-1);
    else if (point.y() > viewport()->height())
        scrollRows(1);
    // Looked up after the scrolling, so that it is the unit now under the pointer.
    const Pos unit = unitAt(point);
    if (clicks_ == 1) {
        moveCaret(unit, true);
    } else if (clicks_ >= 2) {
        // Before the first word or line the anchor changes to its far end, so it stays selected:
        // with 10 to 14 double-clicked, dragging to 5 puts the anchor at 14. The one added to unit
        // keeps wordStart from leaving a word whose first unit is under the pointer.
        if (unit < clickAnchorFrom_) {
            anchor_ = clickAnchorTo_;
            moveCaret(clicks_ == 2 ? wordStart(unit + 1) : doc_.lineStart(doc_.lineOf(unit)), true);
        } else {
            anchor_ = clickAnchorFrom_;
            // The caret never comes back inside what was first clicked. After a triple click up to
            // 21, the line's end at 20 would otherwise drop the line break from the selection.
            moveCaret(std::max(clicks_ == 2 ? wordEnd(unit) : doc_.lineEnd(doc_.lineOf(unit)),
                               clickAnchorTo_),
                      true);
        }
    }
}

void EditorView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    if (mayDrag_) {
        // A click inside the selection that was not a drag places the caret.
        mayDrag_ = false;
        moveCaret(unitAt(e->position().toPoint()), false);
    }
    setPrimarySelection();
}

void EditorView::wheelEvent(QWheelEvent* e) {
    const int steps = e->angleDelta().y() / 40; // three rows a notch
    if (e->modifiers() & Qt::ControlModifier) {
        e->ignore();
        return;
    }
    // A positive delta means turning the wheel away from the user, which shows earlier rows, hence
    // the sign.
    scrollRows(-steps);
    e->accept();
}

// ---- drag and drop --------------------------------------------------------------------------

void EditorView::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
    else
        e->ignore();
}

void EditorView::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData()->hasText()) {
        // Remembers where the text would land while the drag hovers; leaving or dropping sets it
        // back to -1, which means none.
        dropCaret_ = unitAt(e->position().toPoint());
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
    viewport()->update();
}

void EditorView::dragLeaveEvent(QDragLeaveEvent*) {
    dropCaret_ = -1;
    viewport()->update();
}

void EditorView::dropEvent(QDropEvent* e) {
    dropCaret_ = -1;
    viewport()->update();
    if (!e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    Pos at = unitAt(e->position().toPoint());
    const bool inside = e->source() == this || e->source() == viewport();
    // A move within the view is done completely here: take the text, remove it, insert it at the
    // new place and select it there.
    if (inside && e->dropAction() == Qt::MoveAction && hasSelection()) {
        const Pos from = selectionStart();
        const Pos to = selectionEnd();
        // Dropping the selection onto itself, its two ends included, changes nothing.
        if (at >= from && at <= to) {
            e->ignore();
            return;
        }
        const QString text = textOf(from, to);
        replaceRange(from, to, QString(), false);
        // The removal shifted everything behind it. With 10 to 15 moved to 20, the place to insert
        // is now 15.
        if (at > to)
            at -= to - from;
        anchor_ = caret_ = at;
        insertText(text);
        // insertText leaves the caret after the text, so setting the anchor back to its start
        // selects what was moved.
        anchor_ = at;
        e->acceptProposedAction();
        return;
    }
    // Copies and text from elsewhere go in at the drop point with nothing selected, so they
    // replace nothing.
    anchor_ = caret_ = at;
    insertText(e->mimeData()->text());
    e->acceptProposedAction();
}

} // namespace platform::editor
