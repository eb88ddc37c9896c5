/*
 * Answers screen readers and other assistive tools for an EditorView by turning Qt's accessibility
 * calls into reads of the view's document, caret, selection and marks. Once the factory is
 * installed, Qt can build this interface for a view when it needs one. The queries for the text
 * before, at and after an offset share one path: bounds finds the stretch, then text(start, end)
 * fetches it. Edits set the view's selection and then insert over it, so they pass through the
 * view's own filter and signals. Nothing is cached here, so an answer reflects the document at the
 * moment of the call.
 */
#include "EditorAccessible.h"

#include "EditorView.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace platform::editor {

namespace {

// Qt offers the class name of the object and then those of its base classes. A null return says
// the object is not ours and lets the search go on.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("platform::editor::EditorView") && object &&
        object->isWidgetType())
        if (auto* view = qobject_cast<EditorView*>(object))
            return new EditorAccessible(view);
    return nullptr;
}

// The most text one answer about a line gives: a line of many megabytes is read in windows.
constexpr Pos kWindow = 1 << 16;

} // namespace

EditorAccessible::EditorAccessible(EditorView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

void EditorAccessible::install() {
    // The static's initialiser runs once, so repeated calls still register a single factory.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

EditorView* EditorAccessible::view() const {
    return static_cast<EditorView*>(widget());
}

void* EditorAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The caller turns the void pointer straight into the interface type, so the cast must first
    // move it to that base's part of the object. With several bases, a plain this would be the
    // wrong address.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString EditorAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        const TextDocument& doc = view()->document();
        return view()->textOf(0, std::min<Pos>(doc.length(), kWindow));
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State EditorAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

void EditorAccessible::selection(int index, int* start, int* end) const {
    *start = *end = 0;
    // The view holds one selection, so index 0 is the one that exists; another index gives 0, 0.
    if (index == 0 && view()->hasSelection()) {
        *start = int(view()->selectionStart());
        *end = int(view()->selectionEnd());
    }
}

int EditorAccessible::selectionCount() const {
    return view()->hasSelection() ? 1 : 0;
}

void EditorAccessible::addSelection(int start, int end) {
    setSelection(0, start, end);
}

void EditorAccessible::removeSelection(int) {
    // Collapses the selection at the caret and leaves the scroll position alone.
    view()->setSelection(view()->caret(), view()->caret(), false);
}

void EditorAccessible::setSelection(int, int start, int end) {
    view()->setSelection(start, end, true);
}

int EditorAccessible::cursorPosition() const {
    return int(view()->caret());
}

void EditorAccessible::setCursorPosition(int position) {
    view()->setSelection(position, position, true);
}

QString EditorAccessible::text(int start, int end) const {
    const Pos n = view()->document().length();
    // A negative or too large end means the end of the text: in 12 units, (5, -1) reads [5, 12). A
    // start at or past the end gives an empty string.
    if (end < 0 || end > n)
        end = int(n);
    return view()->textOf(std::clamp<Pos>(start, 0, n), end);
}

int EditorAccessible::characterCount() const {
    return int(std::min<Pos>(view()->document().length(), std::numeric_limits<int>::max()));
}

void EditorAccessible::bounds(int offset, QAccessible::TextBoundaryType type, int* start,
                              int* end) const {
    const TextDocument& doc = view()->document();
    const Pos n = doc.length();
    const Pos at = std::clamp<Pos>(offset, 0, n);
    if (type == QAccessible::NoBoundary) {
        *start = 0;
        *end = int(n);
        return;
    }
    const Pos line = doc.lineOf(at);
    const Pos lineStart = doc.lineStart(line);
    const Pos lineEnd = doc.lineEnd(line);
    // In "ab\ncd" offset 1 gives [0, 3), break included, and offset 4 gives [3, 5): the last line
    // has no break, hence the limit at n.
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
        // A line with its break, as a text control gives it.
        *start = int(lineStart);
        *end = int(std::min(lineEnd + 1, n));
        return;
    }
    if (type == QAccessible::CharBoundary) {
        *start = int(doc.placeUnit(at));
        *end = int(doc.nextCharacter(*start));
        return;
    }
    // Words and sentences within a window of the line around the offset.
    const Pos from = std::max(lineStart, at - kWindow / 2);
    // Half of kWindow is 32768, so offset 100000 in a first line of a million units reads [67232,
    // 132768). A sentence reaching beyond that is cut at the window's edge.
    const Pos to = std::min(lineEnd, at + kWindow / 2);
    const QString window = view()->textOf(from, to);
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                 : QTextBoundaryFinder::Sentence,
                               window);
    finder.setPosition(int(at - from));
    int s = finder.isAtBoundary() ? int(at - from) : finder.toPreviousBoundary();
    // The backward search may have moved the finder, so it is set back to the offset before
    // looking forward.
    finder.setPosition(int(at - from));
    int e = finder.toNextBoundary();
    // The finder returns -1 when it has no boundary on that side; the window's own edge then
    // stands in for it.
    if (s < 0)
        s = 0;
    if (e < 0)
        e = int(window.size());
    *start = int(from) + s;
    *end = int(from) + e;
}

QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                                       int* end) const {
    bounds(offset, type, start, end);
    return text(*start, *end);
}

QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                           int* start, int* end) const {
    int s = 0;
    int e = 0;
    bounds(offset, type, &s, &e);
    if (s <= 0) {
        *start = *end = 0;
        return QString();
    }
    // The unit just before this stretch belongs to the previous one. In "one two" the word at
    // offset 5 starts at 4, so unit 3 is asked about and the blank [3, 4) is the answer.
    bounds(s - 1, type, start, end);
    return text(*start, *end);
}

QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                          int* start, int* end) const {
    int s = 0;
    int e = 0;
    bounds(offset, type, &s, &e);
    if (e >= characterCount()) {
        *start = *end = characterCount();
        return QString();
    }
    // Ends are exclusive, so e is already the first unit of the following stretch.
    bounds(e, type, start, end);
    return text(*start, *end);
}

QRect EditorAccessible::characterRect(int offset) const {
    QRect r = view()->rectOf(offset);
    if (r.isNull())
        return QRect();
    // As wide as the character: up to where the next one starts on the same row.
    const QRect next = view()->rectOf(view()->document().nextCharacter(offset));
    // The right edge of a QRect is inclusive, hence the -1: lefts of 10 and 18 give a width of 8.
    // If the next character is off screen, on another row or further left, an average width is
    // used.
    if (!next.isNull() && next.top() == r.top() && next.left() > r.left())
        r.setRight(next.left() - 1);
    else
        r.setWidth(view()->fontMetrics().averageCharWidth());
    return QRect(view()->viewport()->mapToGlobal(r.topLeft()), r.size());
}

int EditorAccessible::offsetAtPoint(const QPoint& point) const {
    return int(view()->unitAt(view()->viewport()->mapFromGlobal(point)));
}

void EditorAccessible::scrollToSubstring(int startIndex, int) {
    // Scrolling is done by placing the caret at the start index, which also drops the selection.
    view()->setSelection(startIndex, startIndex, true);
}

QString EditorAccessible::attributes(int offset, int* start, int* end) const {
    const TextDocument& doc = view()->document();
    const Pos n = doc.length();
    *start = *end = offset;
    if (offset < 0 || offset >= n)
        return QString();
    // The run around offset is that of one mark (or none) and one colour, inside its line.
    const Pos line = doc.lineOf(offset);
    Pos from = std::max(doc.lineStart(line), Pos(offset) - kWindow);
    // The offset of a line break equals lineEnd, which would leave an empty range; reaching to
    // offset + 1 makes the break a run of its own.
    Pos to = std::min(std::max(doc.lineEnd(line), Pos(offset) + 1), Pos(offset) + kWindow);
    const std::vector<EditorView::Mark>& marks = view()->marks();
    // The first mark that ends after offset: it holds offset, or is the next one.
    const auto next =
        std::upper_bound(marks.begin(), marks.end(), Pos(offset),
                         [](Pos pos, const EditorView::Mark& m) { return pos < m.to; });
    const bool marked = next != marks.end() && next->from <= offset;
    if (marked) {
        // With marks [10, 15) and [20, 24), offset 12 is limited to [10, 15), while offset 17
        // falls in the gap and is limited to [15, 20).
        from = std::max(from, next->from);
        to = std::min(to, next->to);
    } else {
        if (next != marks.end())
            to = std::min(to, next->from);
        if (next != marks.begin())
            from = std::max(from, std::prev(next)->to);
    }
    // One unit in the automatic colour is the answer unless a colour run below holds the offset.
    Pos s = offset;
    Pos e = offset + 1;
    std::uint8_t index = 0;
    doc.forEachColour(from, to, [&](Pos a, Pos b, std::uint8_t c) {
        if (a <= offset && offset < b) {
            s = a;
            e = b;
            index = c;
        }
    });
    *start = int(s);
    *end = int(e);
    QString out;
    if (index != 0) {
        const glimt::Colour c = doc.paletteColour(index);
        out += QStringLiteral("color:rgb(%1,%2,%3);").arg(c.r).arg(c.g).arg(c.b);
    }
    if (marked)
        out += QStringLiteral("invalid:spelling;");
    return out;
}

void EditorAccessible::deleteText(int start, int end) {
    replaceText(start, end, QString());
}

void EditorAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void EditorAccessible::replaceText(int start, int end, const QString& text) {
    // The range becomes the selection first because insertText replaces whatever is selected. With
    // start equal to end this is a plain insertion, and with empty text a deletion.
    view()->setSelection(start, end, true);
    view()->insertText(text);
}

} // namespace platform::editor
