/*
 * Presents the rich edit to Qt's accessibility framework as a multi-line editable text. Qt asks
 * the installed factory for an interface, and the object it gets keeps no text of its own: queries
 * are answered from the edit's document, text cursor, marks and colour overlay as they stand at
 * that moment. Offsets from outside are clamped to the document before they reach a cursor. Edits
 * go the other way: the range first becomes the widget's selection, then insertTyped() replaces it
 * with text filtered by admit(), as a paste is.
 */
#include "RichEditAccessible.h"

#include "RichEdit.h"

#include <QAccessibleWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace platform {

// The rich edit's text counted as Qt's document counts it, one unit a line end, each line end
// read as '\n': the offsets are Qt's positions, and every position is a character of the text.
class RichEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit RichEditAccessible(RichEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText), edit_(edit) {}

    // The casts matter: with several base classes each interface sits at its own address inside
    // the object, and the void pointer must hold that address.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !edit_->isReadOnly();
        s.readOnly = edit_->isReadOnly();
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        // The value of the control is its whole text; the other kinds stay the widget's own.
        if (t == QAccessible::Value)
            return text(0, characterCount());
        return QAccessibleWidget::text(t);
    }

    // ---- text ----

    int characterCount() const override { return document()->characterCount() - 1; }

    QString text(int startOffset, int endOffset) const override {
        startOffset = std::clamp(startOffset, 0, characterCount());
        // The end is clamped to no less than the start, so a reversed range reads as empty: in a
        // longer text, (5, 2) becomes (5, 5).
        endOffset = std::clamp(endOffset, startOffset, characterCount());
        QTextCursor cursor(document());
        cursor.setPosition(startOffset);
        cursor.setPosition(endOffset, QTextCursor::KeepAnchor);
        QString text = cursor.selectedText();
        // selectedText() gives U+2029 between blocks and U+2028 for a line break inside one. Each
        // gives way to a single unit, so offsets into the result still match the document.
        for (QChar& c : text)
            if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
                c = u'\n';
        return text;
    }

    int cursorPosition() const override { return edit_->textCursor().position(); }

    void setCursorPosition(int position) override {
        QTextCursor cursor = edit_->textCursor();
        // Moves the anchor along with the caret, so a selection is dropped.
        cursor.setPosition(std::clamp(position, 0, characterCount()));
        edit_->setTextCursor(cursor);
    }

    int selectionCount() const override { return edit_->textCursor().hasSelection() ? 1 : 0; }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        const QTextCursor cursor = edit_->textCursor();
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }

    // The edit has a single selection, so adding one replaces it.
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }

    void removeSelection(int selectionIndex) override {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = edit_->textCursor();
        cursor.clearSelection();
        edit_->setTextCursor(cursor);
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor(document());
        cursor.setPosition(std::clamp(startOffset, 0, characterCount()));
        // The anchor stays at startOffset and the caret goes to endOffset; a reversed pair
        // therefore selects the same text with the caret at its front.
        cursor.setPosition(std::clamp(endOffset, 0, characterCount()), QTextCursor::KeepAnchor);
        edit_->setTextCursor(cursor);
    }

    QRect characterRect(int offset) const override {
        QTextCursor cursor(document());
        cursor.setPosition(std::clamp(offset, 0, characterCount()));
        QRect r = edit_->cursorRect(cursor);
        cursor.movePosition(QTextCursor::NextCharacter);
        const QRect next = edit_->cursorRect(cursor);
        // A caret rectangle has no character width, so the width comes from the next caret place:
        // lefts of 10 and 18 give a right edge of 17, eight pixels, as QRect counts its right edge
        // in. At a line's end or the end of the text there is no such place, and the caret's
        // rectangle stands.
        if (next.top() == r.top() && next.left() > r.left())
            r.setRight(next.left() - 1);
        return QRect(edit_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = edit_->viewport()->mapFromGlobal(point);
        return edit_->cursorForPosition(local).position();
    }

    // The end is shown first and the start last, so that the start wins when the range does not
    // fit in the view. The caret is left at startIndex.
    void scrollToSubstring(int startIndex, int endIndex) override {
        QTextCursor cursor(document());
        cursor.setPosition(std::clamp(endIndex, 0, characterCount()));
        edit_->setTextCursor(cursor);
        edit_->ensureCursorVisible();
        cursor.setPosition(std::clamp(startIndex, 0, characterCount()));
        edit_->setTextCursor(cursor);
        edit_->ensureCursorVisible();
    }

    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        const int count = characterCount();
        // The place after the last character holds none, so offset stops at count - 1; std::max
        // keeps the upper bound from falling below 0 in an empty document.
        offset = std::clamp(offset, 0, std::max(0, count - 1));
        // The run around offset is that of the same mark and colour, inside its block.
        const QTextBlock block = document()->findBlock(offset);
        int from = block.position();
        // A block's length counts its separator, which is left out here.
        int to = std::min(count, block.position() + block.length() - 1);
        const std::vector<RichEdit::QtMark>& marks = edit_->marks_;
        // The first mark that ends after offset: it holds offset, or is the next one.
        const auto next =
            std::upper_bound(marks.begin(), marks.end(), offset,
                             [](int pos, const RichEdit::QtMark& m) { return pos < m.to; });
        // With marks [2, 5) and [8, 10), offset 5 finds the second mark, which starts later: the
        // offset is unmarked, and its run is held between 5 and 8.
        const bool marked = next != marks.end() && next->from <= offset;
        if (marked) {
            from = std::max(from, next->from);
            to = std::min(to, next->to);
        } else {
            if (next != marks.end())
                to = std::min(to, next->from);
            if (next != marks.begin())
                from = std::max(from, std::prev(next)->to);
        }
        const ColourOverlay& overlay = edit_->overlay_;
        const QColor colour = overlay.at(offset);
        int start = offset;
        // Inside those bounds the run grows both ways while the colour stays the same.
        while (start > from && overlay.at(start - 1) == colour)
            --start;
        int end = offset + 1;
        while (end < to && overlay.at(end) == colour)
            ++end;
        *startOffset = start;
        *endOffset = std::max(end, start);
        QString out;
        // An invalid colour is the automatic one and is not announced.
        if (colour.isValid())
            out += QStringLiteral("color:rgb(%1,%2,%3);")
                       .arg(colour.red())
                       .arg(colour.green())
                       .arg(colour.blue());
        if (marked)
            out += QStringLiteral("invalid:spelling;");
        return out;
    }

    // ---- editing ----

    void deleteText(int startOffset, int endOffset) override {
        replaceText(startOffset, endOffset, QString());
    }

    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }

    void replaceText(int startOffset, int endOffset, const QString& text) override {
        // Tested before setSelection(), so that a refused edit leaves the selection alone too.
        if (edit_->isReadOnly())
            return;
        setSelection(0, startOffset, endOffset);
        edit_->insertTyped(text);
    }

private:
    QTextDocument* document() const { return edit_->document(); }

    RichEdit* edit_;
};

namespace {

QAccessibleInterface* richEditFactory(const QString& className, QObject* object) {
    // The static_cast rests on this name, which is the class name with its namespace as moc
    // records it. For any other object the null result lets Qt look further.
    if (className == QLatin1String("platform::RichEdit") && object && object->isWidgetType())
        return new RichEditAccessible(static_cast<RichEdit*>(object));
    return nullptr;
}

} // namespace

void installRichEditAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(richEditFactory);
        return true;
    }();
    (void)installed;
}

} // namespace platform
