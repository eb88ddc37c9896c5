/*
 * Shows and edits a document while laying out little more than the text near the screen. Long
 * lines are cut into segments; laid builds and caches a QTextLayout for a segment, and painting,
 * hit testing and scrolling walk from top_ through rows, segments and lines. Edits go through
 * replaceRange, undo and redo through showHistoryStep. Both change the document first, then drop
 * stale layouts, repair top_, update the scroll bar and bring the caret into view, and finally
 * move the marks and send the signals. That order matters, because walking rows reads both the
 * cache and top_.
 */
#include "EditorView.h"

#include "CopiedText.h"
#include "core/Cp1251.h"
#include "core/Utf.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTextLine>

#include <algorithm>

namespace platform::editor {

namespace {

// Where a long line's segment is cut when a blank lies this close before the full length.
constexpr Pos kBlankReach = 256;
// Pixels left free at the sides of the text. Wrapping width, painting and hit testing must use the
// same value, or clicks would land beside the characters drawn.
constexpr int kMargin = 4;

using glimt::utf::isHigh;
using glimt::utf::isLow;

QString toQString(const std::u16string& units) {
    // QChar and char16_t are both 16 bits wide. The string takes a copy of the units, so a
    // temporary may be passed.
    return QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(units.size()));
}

} // namespace

EditorView::EditorView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // With compression off, fast key presses arrive as separate events instead of one event with
    // several characters.
    setAttribute(Qt::WA_KeyCompression, false);
    // Rows are wrapped to the viewport's width, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setAcceptDrops(true);
    // The bar counts document lines, not pixels, so a single step is 1.
    verticalScrollBar()->setSingleStep(1);
    updateScrollBar();
}

EditorView::~EditorView() = default;

// ---- segments and layouts -------------------------------------------------------------------

Pos EditorView::segmentCount(Pos line) const {
    const Pos length = doc_.lineEnd(line) - doc_.lineStart(line);
    // Rounds up, so one unit over kSegment makes two segments. An empty line still has one, which
    // gives the caret a place to stand.
    return std::max<Pos>(1, (length + kSegment - 1) / kSegment);
}

Pos EditorView::segmentStart(Pos line, Pos segment) const {
    const Pos start = doc_.lineStart(line);
    if (segment <= 0)
        return start;
    // Each cut is found from its own full length, so it never depends on the ones before it.
    const Pos full = start + segment * kSegment;
    // The cut falls just after the blank, which stays at the end of the earlier segment: with full
    // at 10000 and the nearest blank at 9989, the cut is 9990. The search covers the 256 units
    // before full.
    for (Pos p = full; p > full - kBlankReach; --p)
        if (doc_.at(p - 1) == u' ' || doc_.at(p - 1) == u'\t')
            return p;
    // Without a blank nearby the cut is at the full length, moved back by one if it would split a
    // surrogate pair.
    return isHigh(doc_.at(full - 1)) && isLow(doc_.at(full)) ? full - 1 : full;
}

Pos EditorView::segmentEnd(Pos line, Pos segment) const {
    // A segment ends exactly where the next one starts, so the segments cover the line without gap
    // or overlap.
    return segment + 1 < segmentCount(line) ? segmentStart(line, segment + 1) : doc_.lineEnd(line);
}

EditorView::Row EditorView::segmentOf(Pos unit) const {
    Row row;
    row.line = doc_.lineOf(unit);
    const Pos count = segmentCount(row.line);
    // Division gives a first guess. The limit is needed at the end of a line whose length is an
    // exact multiple of kSegment: at 2 * kSegment the quotient is 2, but the last segment is 1.
    Pos k = std::min(count - 1, (unit - doc_.lineStart(row.line)) / kSegment);
    // Cuts may lie a little before their full length, so a unit shortly before a multiple of
    // kSegment can already belong to the next segment. One step corrects the guess. The row inside
    // the segment is left for the caller to find.
    if (k + 1 < count && unit >= segmentStart(row.line, k + 1))
        ++k;
    else if (k > 0 && unit < segmentStart(row.line, k))
        --k;
    row.segment = k;
    return row;
}

qreal EditorView::textWidth() const {
    // The minimum keeps the wrapping width positive when the viewport is very narrow.
    return std::max(10, viewport()->width() - 2 * kMargin);
}

void EditorView::forgetLayouts() const {
    layouts_.clear();
}

void EditorView::forgetEditedLayouts() const {
    // Only the lines the last edit touched are laid out again: a key typed into a screenful of
    // text costs one line's layout, not the screen's. The lines after them keep theirs, moved
    // by the breaks and the units the edit added or removed.
    const Change& c = doc_.lastChange();
    // The text before c.at did not change, so its line has the same number before and after the
    // edit. The cached keys still use the old numbering, and so does lastBefore.
    const Pos first = doc_.lineOf(c.at);
    const Pos lastBefore = first + c.removedBreaks;
    const Pos lines = c.addedBreaks - c.removedBreaks;
    const Pos units = c.added - c.removed;
    std::map<std::pair<Pos, Pos>, Laid> kept;
    for (auto& [key, l] : layouts_) {
        if (key.first < first) {
            kept.emplace(key, std::move(l));
        } else if (key.first > lastBefore) {
            // The layouts count from their segment's start, so moving these two document positions
            // is enough; the layout itself is reused as it is.
            l.start += units;
            l.end += units;
            kept.emplace(std::make_pair(key.first + lines, key.second), std::move(l));
        }
    }
    layouts_ = std::move(kept);
}

const EditorView::Laid& EditorView::laid(Pos line, Pos segment) const {
    // Row breaks depend on the width, and this check catches a change of it on the next use. The
    // returned reference lasts until the cache is cleared, here or for its size, so finish with it
    // before asking for another segment.
    if (layoutWidth_ != textWidth()) {
        forgetLayouts();
        layoutWidth_ = textWidth();
    }
    const auto key = std::make_pair(line, segment);
    if (auto it = layouts_.find(key); it != layouts_.end())
        return it->second;
    // Only what the screen needs is kept: a scroll far away starts afresh.
    if (layouts_.size() > 512)
        forgetLayouts();
    Laid& l = layouts_[key];
    l.start = segmentStart(line, segment);
    l.end = segmentEnd(line, segment);
    l.layout =
        std::make_unique<QTextLayout>(toQString(doc_.units(l.start, l.end)), font(), viewport());
    QTextOption option;
    // Breaks at words where possible, but also inside a word wider than the row, which could not
    // be reached otherwise without a horizontal bar.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    l.layout->setTextOption(option);
    l.layout->setCacheEnabled(true);
    QList<QTextLayout::FormatRange> formats;
    doc_.forEachColour(l.start, l.end, [&](Pos s, Pos e, std::uint8_t index) {
        // Text in the automatic colour gets no format and takes the painter's pen, which
        // paintEvent sets to the palette's text colour. It thus follows the palette without a new
        // layout.
        if (index == 0)
            return;
        const glimt::Colour c = doc_.paletteColour(index);
        QTextCharFormat format;
        format.setForeground(QColor(c.r, c.g, c.b));
        formats.append({int(s - l.start), int(e - s), format});
    });
    // Text still being composed by an input method is shown at the caret without entering the
    // document. It shifts the positions behind it inside the layout, which is why callers add
    // preeditOffset() for the caret.
    if (!preedit_.isEmpty() && caret_ >= l.start && caret_ <= l.end) {
        l.layout->setPreeditArea(int(caret_ - l.start), preedit_);
        for (const QTextLayout::FormatRange& r : preeditFormats_)
            formats.append({int(caret_ - l.start) + r.start, r.length, r.format});
    }
    l.layout->setFormats(formats);
    l.layout->beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine row = l.layout->createLine();
        if (!row.isValid())
            break;
        // Each row needs its width before its height is read, and its position is the sum of the
        // heights above it. That sum ends up as the segment's height.
        row.setLineWidth(textWidth());
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    l.layout->endLayout();
    l.height = y;
    return l;
}

bool EditorView::nextRow(Row& row) const {
    // Tries the next row of the segment, then the next segment, then the next line. At the end of
    // the document it returns false and leaves row as it was, so callers can go on using it.
    if (row.row + 1 < laid(row.line, row.segment).layout->lineCount()) {
        ++row.row;
        return true;
    }
    if (row.segment + 1 < segmentCount(row.line)) {
        ++row.segment;
        row.row = 0;
        return true;
    }
    if (row.line + 1 < doc_.lineCount()) {
        ++row.line;
        row.segment = 0;
        row.row = 0;
        return true;
    }
    return false;
}

bool EditorView::previousRow(Row& row) const {
    if (row.row > 0) {
        --row.row;
        return true;
    }
    if (row.segment > 0) {
        --row.segment;
    } else if (row.line > 0) {
        --row.line;
        row.segment = segmentCount(row.line) - 1;
    } else {
        return false;
    }
    // Moving up enters the earlier segment at its last row, and that number is known only once the
    // segment is laid out.
    row.row = std::max(0, laid(row.line, row.segment).layout->lineCount() - 1);
    return true;
}

int EditorView::visibleRows() const {
    return std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
}

int EditorView::rowsFromTop(const Row& target, int limit) const {
    // Rows compare by line, then segment, then row. A target above the top is answered without any
    // layout.
    if (std::tie(target.line, target.segment, target.row) <
        std::tie(top_.line, top_.segment, top_.row))
        return -1;
    Row r = top_;
    // The limit bounds the work: a target far below costs a screenful of layouts, not those of the
    // text in between. The result -1 covers both above and too far below.
    for (int n = 0; n <= limit; ++n) {
        if (r.line == target.line && r.segment == target.segment && r.row == target.row)
            return n;
        if (!nextRow(r))
            return -1;
    }
    return -1;
}

bool EditorView::fitsFromTheStart() const {
    // At most a screenful of rows is laid out, the ones shown when the first line is at the top.
    Row r;
    // With 20 visible rows, a document of 20 rows runs out at the 20th step and fits; one of 21
    // rows takes that step and does not.
    for (int n = visibleRows(); n > 0; --n)
        if (!nextRow(r))
            return true;
    return false;
}

void EditorView::updateScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    // The range's signals reach the scroll area, which shows the bar only while the range is not
    // empty: blocked, the bar would keep whatever it was given when the view was last shown or
    // resized. Its value changes here follow the view and move nothing.
    const QScopedValueRollback<bool> setting(settingBar_, true);
    // A view already scrolled away from the start needs the bar, so the rows are counted just when
    // the top is the very first row.
    const bool needed = top_.line > 0 || top_.segment > 0 || top_.row > 0 || !fitsFromTheStart();
    // The range goes up to the last line's index, so that line can be brought to the top. The
    // document counts in Pos but the bar in int, hence the cap.
    bar->setRange(
        0, needed ? int(std::min<Pos>(doc_.lineCount() - 1, std::numeric_limits<int>::max())) : 0);
    bar->setPageStep(visibleRows());
    bar->setValue(int(top_.line));
}

void EditorView::scrollContentsBy(int, int) {
    if (settingBar_)
        return;
    // The bar was moved by the user: its value is the first line shown.
    const Pos line = verticalScrollBar()->value();
    // A bar value that still names the top line changes nothing, which keeps the segment and row
    // reached inside a long line.
    if (line != top_.line) {
        top_ = Row{line, 0, 0};
        viewport()->update();
    }
}

void EditorView::scrollRows(int rows) {
    // One of the two loops runs, depending on the sign, and it stops early at either end of the
    // document.
    for (; rows > 0 && nextRow(top_); --rows) {
    }
    for (; rows < 0 && previousRow(top_); ++rows) {
    }
    updateScrollBar();
    viewport()->update();
}

void EditorView::ensureCaretVisible() {
    // A hidden view has no height to speak of: the caret is brought into view once it shows.
    if (!isVisible()) {
        scrollWhenShown_ = true;
        return;
    }
    scrollWhenShown_ = false;
    Row target = segmentOf(caret_);
    const Laid& l = laid(target.line, target.segment);
    // segmentOf finds the segment but not the row, so the layout is asked which of its rows holds
    // the caret.
    target.row = l.layout->lineForTextPosition(int(caret_ - l.start)).lineNumber();
    target.row = std::max(target.row, 0);
    const int rows = visibleRows();
    // Rows 0 to rows - 1 below the top are on screen; a caret there leaves the view where it is.
    const int at = rowsFromTop(target, rows - 1);
    if (at >= 0)
        return;
    // Must be worked out before top_ is overwritten. A caret above the view goes to the top row,
    // one below goes to the bottom, reached by stepping back rows - 1 rows.
    const bool above = std::tie(target.line, target.segment, target.row) <
                       std::tie(top_.line, top_.segment, top_.row);
    top_ = target;
    if (!above) {
        // The caret's row at the bottom of the view.
        for (int n = 1; n < rows && previousRow(top_); ++n) {
        }
    }
    updateScrollBar();
    viewport()->update();
}

// ---- painting -------------------------------------------------------------------------------

void EditorView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.setPen(pal.color(QPalette::Text));
    const qreal bottom = viewport()->height();
    Row r = top_;
    r.row = 0;
    const Laid* first = &laid(r.line, r.segment);
    // A segment is drawn whole, so drawing starts above the viewport when the top row is not its
    // first. With rows 16 pixels high and top_.row at 3, y starts at -48. rectOf and unitAt repeat
    // this start, and the three must agree.
    qreal y = top_.row < first->layout->lineCount() ? -first->layout->lineAt(top_.row).y() : 0;
    const Pos selFrom = selectionStart();
    const Pos selTo = selectionEnd();
    const bool focused = keyboard_ && hasFocus();
    for (;;) {
        const Laid& l = laid(r.line, r.segment);
        QList<QTextLayout::FormatRange> selections;
        if (selectionShown_ && selTo > l.start && selFrom <= l.end && selFrom != selTo) {
            QTextCharFormat format;
            const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
            format.setBackground(pal.brush(group, QPalette::Highlight));
            format.setForeground(pal.brush(group, QPalette::HighlightedText));
            // The selection is cut to this segment; one spanning several segments is drawn piece
            // by piece, in positions counted from l.start.
            const Pos s = std::max(selFrom, l.start);
            const Pos e = std::min(selTo, l.end);
            // A selected line break shows as a blank after the line's text.
            int length = int(e - s);
            if (selTo > l.end && l.end == doc_.lineEnd(r.line))
                format.setProperty(QTextFormat::FullWidthSelection, false);
            selections.append({int(s - l.start), std::max(length, 0), format});
        }
        const QPointF origin(kMargin, y);
        l.layout->draw(&painter, origin, selections);
        if (dropCaret_ >= l.start && dropCaret_ <= l.end)
            l.layout->drawCursor(&painter, origin, int(dropCaret_ - l.start), 1);
        paintMarks(painter, l, origin);
        // A position on a cut is the end of one segment and the start of the next. Asking
        // segmentOf picks one of them, so the caret is not drawn twice.
        if (focused && caretOn_ && caret_ >= l.start && caret_ <= l.end &&
            segmentOf(caret_).line == r.line && segmentOf(caret_).segment == r.segment)
            l.layout->drawCursor(&painter, origin, int(caret_ - l.start) + preeditOffset(), 1);
        y += l.height;
        if (y > bottom)
            break;
        // Jumping to the segment's last row makes nextRow step to the following segment or line.
        r.row = l.layout->lineCount() - 1;
        if (!nextRow(r))
            break;
        r.row = 0;
    }
}

QRect EditorView::rectOf(Pos unit) const {
    Row r = top_;
    const Row target = segmentOf(unit);
    r.row = 0;
    const Laid* first = &laid(r.line, r.segment);
    qreal y = top_.row < first->layout->lineCount() ? -first->layout->lineAt(top_.row).y() : 0;
    const qreal bottom = viewport()->height();
    for (;;) {
        const Laid& l = laid(r.line, r.segment);
        // The walk goes down from the top segment, so a unit in a segment above it or below the
        // viewport gives a null rectangle. Callers must check for that.
        if (r.line == target.line && r.segment == target.segment) {
            const int at = int(unit - l.start) + (unit == caret_ ? preeditOffset() : 0);
            const QTextLine row = l.layout->lineForTextPosition(at);
            if (!row.isValid())
                return QRect(kMargin, int(y), 1, fontMetrics().height());
            const qreal x = row.cursorToX(at);
            return QRect(int(kMargin + x), int(y + row.y()), 1, int(row.height()));
        }
        y += l.height;
        if (y > bottom)
            return QRect();
        r.row = l.layout->lineCount() - 1;
        if (!nextRow(r))
            return QRect();
        r.row = 0;
    }
}

Pos EditorView::unitAt(QPoint point) const {
    Row r = top_;
    r.row = 0;
    const Laid* first = &laid(r.line, r.segment);
    qreal y = top_.row < first->layout->lineCount() ? -first->layout->lineAt(top_.row).y() : 0;
    for (;;) {
        const Laid& l = laid(r.line, r.segment);
        const bool last = point.y() < y + l.height;
        // The step is tried on a copy, so r still names the current segment if this turns out to
        // be the last one.
        Row next = r;
        next.row = l.layout->lineCount() - 1;
        const bool more = nextRow(next);
        // A point below the end of the text is taken by the last segment.
        if (last || !more) {
            const qreal local = point.y() - y;
            int index = 0;
            for (int i = 0; i < l.layout->lineCount(); ++i)
                if (l.layout->lineAt(i).y() <= local)
                    index = i;
            const QTextLine row = l.layout->lineAt(index);
            if (!row.isValid())
                return l.start;
            return doc_.placeUnit(l.start + row.xToCursor(point.x() - kMargin));
        }
        y += l.height;
        r = next;
        r.row = 0;
    }
}

void EditorView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // A new width breaks the text into other rows, so the old row number may not exist. The
    // segment can stay, since cuts do not depend on the width.
    top_.row = 0;
    updateScrollBar();
}

void EditorView::showEvent(QShowEvent* e) {
    QAbstractScrollArea::showEvent(e);
    if (scrollWhenShown_)
        ensureCaretVisible();
}

void EditorView::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::LayoutDirectionChange) {
        // Layouts keep the font and direction they were made with, and the width check in laid
        // would not notice either change.
        forgetLayouts();
        updateScrollBar();
    }
    QAbstractScrollArea::changeEvent(e);
}

// ---- selection and editing ------------------------------------------------------------------

void EditorView::textReplaced() {
    // The cached layouts are filed under line numbers of the old text, so they must go before
    // updateScrollBar walks the rows again.
    forgetLayouts();
    scrollWhenShown_ = false;
    anchor_ = caret_ = 0;
    top_ = Row{};
    marks_.clear();
    preedit_.clear();
    updateScrollBar();
    viewport()->update();
    emit selectionMoved();
}

void EditorView::coloursChanged() {
    // Colours are stored in the layouts as formats, so a repaint alone would show the old ones.
    forgetLayouts();
    viewport()->update();
}

void EditorView::setMarks(std::vector<Mark> marks) {
    // marks_ must be in ascending order without overlaps: drawing, edits and the accessibility
    // attributes find their place in it by binary search.
    if (marks == marks_)
        return;
    marks_ = std::move(marks);
    viewport()->update();
}

void EditorView::paintMarks(QPainter& painter, const Laid& l, QPointF origin) const {
    // Finds the first mark that ends after the segment's start. A mark crossing a cut is therefore
    // found for both segments, and each draws its own part.
    auto it = std::upper_bound(marks_.begin(), marks_.end(), l.start,
                               [](Pos pos, const Mark& m) { return pos < m.to; });
    if (it == marks_.end() || it->from >= l.end)
        return;
    painter.save();
    // Whole pixels of the one colour, never lightened by smoothing: the contrast holds.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(markColour_);
    pen.setWidthF(1.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (; it != marks_.end() && it->from < l.end; ++it) {
        const int from = int(std::max(it->from, l.start) - l.start);
        const int to = int(std::min(it->to, l.end) - l.start);
        for (int i = 0; i < l.layout->lineCount(); ++i) {
            const QTextLine row = l.layout->lineAt(i);
            const int rowFrom = row.textStart();
            const int rowTo = rowFrom + row.textLength();
            // Both ranges are half-open, so a mark that ends where a row starts leaves nothing on
            // that row.
            if (to <= rowFrom || from >= rowTo)
                continue;
            const qreal x1 = origin.x() + row.cursorToX(std::max(from, rowFrom));
            const qreal x2 = origin.x() + row.cursorToX(std::min(to, rowTo));
            const qreal y = origin.y() + row.y() + row.ascent() + 2.0;
            // Up and down every two pixels, as misspellings are underlined.
            QPainterPath wave(QPointF(x1, y));
            bool up = true;
            // The last point is pulled back to x2: from 10 to 15 the wave has points at 12, 14 and
            // 15, and does not run under the next character.
            for (qreal x = x1 + 2.0; x < x2 + 2.0; x += 2.0, up = !up)
                wave.lineTo(std::min(x, x2), up ? y - 1.5 : y + 0.5);
            painter.drawPath(wave);
        }
    }
    painter.restore();
}

void EditorView::followEdit() {
    const Change& c = doc_.lastChange();
    if (!marks_.empty()) {
        // A mark the edit touches, even only at an end (a letter typed onto the word), goes:
        // its word is no longer the one that was judged.
        const Pos end = c.at + c.removed;
        // The search compares with m.to < pos, so a mark ending exactly at the edit is included.
        // One unit typed at 7 with marks [4, 7) and [10, 14) drops the first and moves the second
        // to [11, 15).
        auto first = std::lower_bound(marks_.begin(), marks_.end(), c.at,
                                      [](const Mark& m, Pos pos) { return m.to < pos; });
        auto last = first;
        while (last != marks_.end() && last->from <= end)
            ++last;
        first = marks_.erase(first, last);
        for (auto it = first; it != marks_.end(); ++it) {
            it->from += c.added - c.removed;
            it->to += c.added - c.removed;
        }
    }
    // Sent after the marks have moved, so a receiver that reads or replaces them works with
    // positions in the new text.
    emit textEdited(c);
}

void EditorView::setSelectionShown(bool shown) {
    if (shown == selectionShown_)
        return;
    selectionShown_ = shown;
    viewport()->update();
}

void EditorView::setSelection(Pos anchor, Pos caret, bool scroll) {
    anchor_ = doc_.placeUnit(anchor);
    caret_ = doc_.placeUnit(caret);
    desiredX_ = -1;
    doc_.closeStep();
    if (scroll)
        ensureCaretVisible();
    // Runs last because the signal and the accessibility events report the caret and selection as
    // they now stand.
    caretMoved();
}

void EditorView::caretMoved() {
    restartBlink();
    viewport()->update();
    // The events are built only while an accessibility client is active, which spares the work on
    // ordinary caret moves.
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, int(caret_));
        QAccessible::updateAccessibility(&moved);
        QAccessibleTextSelectionEvent selected(this, int(selectionStart()), int(selectionEnd()));
        QAccessible::updateAccessibility(&selected);
    }
    emit selectionMoved();
}

void EditorView::restartBlink() {
    // The caret is shown at once after a move instead of waiting out a dark phase.
    caretOn_ = true;
    // The flash time covers a whole cycle of on and off, so 1000 ms means a change every 500. If
    // the system gives zero, the timer stops and the caret stays lit.
    const int interval = QApplication::cursorFlashTime() / 2;
    if (interval > 0 && keyboard_)
        blink_.start(interval, this);
    else
        blink_.stop();
}

void EditorView::timerEvent(QTimerEvent* e) {
    if (e->timerId() == blink_.timerId()) {
        caretOn_ = !caretOn_;
        viewport()->update();
        return;
    }
    if (e->timerId() == tripleClick_.timerId()) {
        // A QBasicTimer repeats until stopped, so stopping it at the first tick makes it fire
        // once.
        tripleClick_.stop();
        return;
    }
    QAbstractScrollArea::timerEvent(e);
}

void EditorView::replaceRange(Pos from, Pos to, const QString& text, bool typed) {
    // A view into the string's own buffer, valid while text lives; nothing is copied at this
    // point.
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()),
                                    std::size_t(text.size()));
    const Pos before = doc_.length();
    // Assistive technology is told what went and what came, up to a window of it.
    constexpr Pos kTold = 1 << 16;
    const bool tell = QAccessible::isActive();
    // The removed text has to be read before the replacement, as it can't be read from the
    // document afterwards.
    const QString removed =
        tell && to > from ? textOf(from, std::min(to, from + kTold)) : QString();
    doc_.replace(from, to, units, typed);
    // The units added are worked out from the document's length, not from the text passed in. If
    // 100 units become 103 after replacing [10, 14), then 7 were added and the caret goes to 17.
    const Pos added = doc_.length() - before + (to - from);
    anchor_ = caret_ = from + added;
    desiredX_ = -1;
    // When nothing was removed or inserted, no line changed and the cached layouts stay.
    if (to > from || !units.empty())
        forgetEditedLayouts();
    // The edit may have removed the line or segment shown at the top. This is put right before the
    // scroll bar and the caret are handled, since both start from top_.
    if (top_.line >= doc_.lineCount())
        top_ = Row{doc_.lineCount() - 1, 0, 0};
    else if (top_.segment >= segmentCount(top_.line))
        top_ = Row{top_.line, 0, 0};
    updateScrollBar();
    ensureCaretVisible();
    if (tell) {
        if (!removed.isEmpty()) {
            QAccessibleTextRemoveEvent gone(this, int(from), removed);
            QAccessible::updateAccessibility(&gone);
        }
        if (added > 0) {
            QAccessibleTextInsertEvent came(this, int(from),
                                            textOf(from, from + std::min(added, kTold)));
            QAccessible::updateAccessibility(&came);
        }
    }
    // Marks move and textEdited is sent before caretMoved sends selectionMoved, so receivers of
    // the latter find the marks already in place.
    followEdit();
    caretMoved();
}

void EditorView::insertText(const QString& text, bool typed) {
    const QString admitted = filter_ ? filter_(text) : text;
    // The filter can leave nothing of the text. With a selection the call still goes on and
    // deletes it; without one there is nothing to do.
    if (admitted.isEmpty() && !hasSelection())
        return;
    replaceRange(selectionStart(), selectionEnd(), admitted, typed);
}

void EditorView::undo() {
    if (doc_.canUndo())
        showHistoryStep(doc_.undo());
}

void EditorView::redo() {
    if (doc_.canRedo())
        showHistoryStep(doc_.redo());
}

// An undone or redone step can change any line: the caret goes where it happened.
void EditorView::showHistoryStep(Pos at) {
    forgetLayouts();
    anchor_ = caret_ = doc_.placeUnit(at);
    if (top_.line >= doc_.lineCount())
        top_ = Row{doc_.lineCount() - 1, 0, 0};
    // The line number has just been checked against the new text, but the old segment and row may
    // not exist in it, so the view starts at the line's beginning.
    top_.segment = 0;
    top_.row = 0;
    updateScrollBar();
    ensureCaretVisible();
    followEdit();
    caretMoved();
}

void EditorView::selectAll() {
    anchor_ = 0;
    caret_ = doc_.length();
    doc_.closeStep();
    caretMoved();
    // Runs after the ends are set, because the copy reads the selection from them. The view is not
    // scrolled to the new caret.
    setPrimarySelection();
}

QString EditorView::textOf(Pos from, Pos to) const {
    QString text;
    textOf(from, to, text, {});
    return text;
}

namespace {

// The units copied between two looks at the progress: some milliseconds of work.
constexpr Pos kCopyStep = 8 << 20;

} // namespace

bool EditorView::textOf(Pos from, Pos to, QString& out,
                        const TextDocument::Progress& progress) const {
    // Cleared first and filled only on completion, so a stopped copy leaves out empty and returns
    // false. An empty range is a success with empty text.
    out.clear();
    from = std::max<Pos>(from, 0);
    to = std::min(to, doc_.length());
    if (from >= to)
        return true;
    // Straight into the string, chunk by chunk: a whole document is copied once.
    QString text(qsizetype(to - from), Qt::Uninitialized);
    char16_t* const base = reinterpret_cast<char16_t*>(text.data());
    std::vector<TextDocument::Piece> pieces;
    for (Pos at = from; at < to;) {
        const Pos end = std::min(to, at + kCopyStep);
        pieces.clear();
        doc_.forEachPiece(at, end, [&](const TextDocument::Piece& piece) {
            pieces.push_back(piece);
            return true;
        });
        // The pieces are placed by their distance from the start of the whole range, so each step
        // fills its own part of the string. They are converted before the next step clears the
        // list.
        convertPieces(pieces, base, from);
        at = end;
        // Asked between steps and not after the last: 20,000,000 units take three steps of
        // 8,388,608 and two questions, at about 0.42 and 0.84.
        if (progress && at < to && !progress(double(at - from) / double(to - from)))
            return false;
    }
    out = std::move(text);
    return true;
}

bool EditorView::copy() const {
    return copyTo(QClipboard::Clipboard);
}

bool EditorView::copyTo(QClipboard::Mode mode) const {
    if (!hasSelection())
        return false;
    auto copied = std::make_unique<CopiedText>();
    const TextDocument::Progress progress =
        feedback_ ? feedback_(QStringLiteral("Копирование ...")) : TextDocument::Progress();
    // A stopped copy returns before the clipboard is touched, so its earlier contents stay and the
    // partial copy is freed here.
    if (!copied->take(doc_, selectionStart(), selectionEnd(), progress))
        return false;
    // The clipboard takes ownership of the data, hence release(): the pointer must not delete it
    // as well.
    QGuiApplication::clipboard()->setMimeData(copied.release(), mode);
    return true;
}

void EditorView::cut() {
    // A copy stopped half-way cuts nothing.
    if (!copy())
        return;
    replaceRange(selectionStart(), selectionEnd(), QString(), false);
}

void EditorView::paste() {
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard, or one without text, leaves the selection alone instead of deleting it.
    // Other text goes through insertText and so through the filter.
    if (!text.isEmpty())
        insertText(text);
}

void EditorView::setPrimarySelection() const {
    // A large selection is a large copy like any other, with its feedback; stopped, the primary
    // selection keeps what it had.
    if (QGuiApplication::clipboard()->supportsSelection())
        copyTo(QClipboard::Selection);
}

} // namespace platform::editor
