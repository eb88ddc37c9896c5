// The word marks of the rich edit: kept in Qt's positions beside the document, moved with every
// edit, and drawn over the painted text as wavy underlines.
#include "RichEdit.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace platform {

int RichEdit::crlfWidth(int qtFrom, int qtTo) const {
    const int last = int(mirror_.size());
    qtTo = std::min(qtTo, last);
    int width = 0;
    for (int i = qtFrom; i < qtTo; ++i)
        width += mirror_.at(i) != '\n' ? 1 : mirror_.isSoft(i) ? 0 : 2;
    return width;
}

void RichEdit::followMarks(int position, int removed, int added) {
    if (marks_.empty())
        return;
    // A mark the edit touches, even only at an end (a letter typed onto the word), goes: its
    // word is no longer the one that was judged.
    const int end = position + removed;
    auto first = std::lower_bound(marks_.begin(), marks_.end(), position,
                                  [](const QtMark& m, int pos) { return m.to < pos; });
    auto last = first;
    while (last != marks_.end() && last->from <= end)
        ++last;
    first = marks_.erase(first, last);
    const int shift = added - removed;
    for (auto it = first; it != marks_.end(); ++it) {
        it->from += shift;
        it->to += shift;
    }
}

void RichEdit::setMarks(int from, int to, const std::vector<WordMark>& marks) {
    const int qtFrom = toQt(from);
    const int qtTo = toQt(to);
    auto first = std::lower_bound(marks_.begin(), marks_.end(), qtFrom,
                                  [](const QtMark& m, int pos) { return m.from < pos; });
    auto last = std::lower_bound(first, marks_.end(), qtTo,
                                 [](const QtMark& m, int pos) { return m.from < pos; });
    std::vector<QtMark> placed;
    placed.reserve(marks.size());
    for (const WordMark& mark : marks) {
        const QtMark qt{toQt(mark.pos), toQt(mark.end())};
        if (qt.from < qt.to && qt.from >= qtFrom && qt.to <= qtTo &&
            (placed.empty() || placed.back().to <= qt.from))
            placed.push_back(qt);
    }
    const bool changed =
        std::size_t(last - first) != placed.size() ||
        !std::equal(first, last, placed.begin(), [](const QtMark& a, const QtMark& b) {
            return a.from == b.from && a.to == b.to;
        });
    if (!changed)
        return;
    first = marks_.erase(first, last);
    marks_.insert(first, placed.begin(), placed.end());
    viewport()->update();
}

std::vector<WordMark> RichEdit::marks(int from, int to) const {
    const int qtFrom = toQt(from);
    const int qtTo = toQt(to);
    std::vector<WordMark> out;
    auto it = std::upper_bound(marks_.begin(), marks_.end(), qtFrom,
                               [](int pos, const QtMark& m) { return pos < m.to; });
    for (; it != marks_.end() && it->from < qtTo; ++it) {
        const int pos = index_.fromQt(it->from);
        out.push_back({pos, index_.fromQt(it->to) - pos});
    }
    return out;
}

std::optional<WordMark> RichEdit::markAt(int pos) const {
    if (pos < 0 || pos >= textLength())
        return std::nullopt;
    const std::vector<WordMark> found = marks(pos, pos + 1);
    if (found.empty() || found.front().pos > pos)
        return std::nullopt;
    return found.front();
}

QString RichEdit::textBetween(int from, int to) const {
    const int qtFrom = toQt(std::max(0, from));
    const int qtTo = toQt(to);
    if (qtFrom >= qtTo)
        return QString();
    QString text = selectedQtText(qtFrom, qtTo);
    // In a document of code page 1251 a line may be gathered with others by U+2028.
    if (mirror_.lineSeparatorBreaks())
        std::replace(text.begin(), text.end(), QChar(QChar::LineSeparator), QChar(u'\n'));
    return text;
}

std::pair<int, int> RichEdit::lineSpan(int pos) const {
    pos = std::max(pos, 0);
    // A line cut by soft breaks goes on in the next piece, and began in the one before.
    PositionIndex::Line line = index_.lineAt(pos);
    int start = line.pos;
    while (start > 0) {
        const PositionIndex::Line& before = index_.lineAt(start - 1);
        if (before.breakWidth != 0 || before.pos == start)
            break;
        start = before.pos;
    }
    line = index_.lineAt(pos);
    while (line.breakWidth == 0 && !line.last)
        line = index_.lineAt(line.pos + line.length);
    return {start, line.pos + line.length};
}

std::pair<int, int> RichEdit::visibleSpan() const {
    const QRect area = viewport()->rect();
    const int first = positionAt(area.topLeft());
    const int last = positionAt(area.bottomRight());
    return {first, std::max(first, last)};
}

int RichEdit::positionAt(const QPoint& viewportPoint) const {
    // The nearest place between two characters; the character is the one the point is over.
    const QTextCursor cursor = cursorForPosition(viewportPoint);
    int qtPos = cursor.position();
    if (qtPos > cursor.block().position() && viewportPoint.x() < cursorRect(cursor).left())
        --qtPos;
    return index_.fromQt(qtPos);
}

void RichEdit::replaceLetters(const std::vector<LetterReplacement>& edits) {
    if (edits.empty())
        return;
    flush();
    takeWidgetSelection();
    const int anchor = selection_.anchor();
    const int active = selection_.active();
    QTextCursor cursor(doc_);
    cursor.beginEditBlock();
    // Back to front, so that the positions before each edit stay as they were given.
    std::vector<std::pair<int, QColor>> colours;
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        const int from = toQt(it->pos);
        const int to = toQt(it->pos + it->length);
        colours.emplace_back(from, overlay_.at(from));
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.insertText(it->text);
    }
    cursor.endEditBlock();
    for (const auto& [at, colour] : colours) {
        if (colour.isValid()) {
            const QRgb rgb = colour.rgb();
            overlay_.colour(
                *doc_, at, at + 1,
                {std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)), std::uint8_t(qBlue(rgb))});
            repaintPending_ = true;
        }
    }
    selection_.set(anchor, active, false);
    flush();
}

void RichEdit::paintMarks() {
    if (marks_.empty())
        return;
    QPainter painter(viewport());
    // Whole pixels of the one colour, never lightened by smoothing: the contrast holds.
    QPen pen(markColour());
    pen.setWidthF(1.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF offset = contentOffset();
    const qreal bottom = viewport()->rect().bottom();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(offset);
        if (box.top() > bottom)
            break;
        const int blockFrom = block.position();
        const int blockTo = blockFrom + block.length();
        const QTextLayout* layout = block.layout();
        auto it = std::upper_bound(marks_.begin(), marks_.end(), blockFrom,
                                   [](int pos, const QtMark& m) { return pos < m.to; });
        for (; it != marks_.end() && it->from < blockTo; ++it) {
            const int from = std::max(it->from, blockFrom) - blockFrom;
            const int to = std::min(it->to, blockTo) - blockFrom;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int lineFrom = line.textStart();
                const int lineTo = lineFrom + line.textLength();
                if (to <= lineFrom || from >= lineTo)
                    continue;
                const qreal x1 = box.left() + line.cursorToX(std::max(from, lineFrom));
                const qreal x2 = box.left() + line.cursorToX(std::min(to, lineTo));
                const qreal y = box.top() + line.y() + line.ascent() + 2.0;
                // Up and down every two pixels, as misspellings are underlined.
                QPainterPath wave(QPointF(x1, y));
                bool up = true;
                for (qreal x = x1 + 2.0; x < x2 + 2.0; x += 2.0, up = !up)
                    wave.lineTo(std::min(x, x2), up ? y - 1.5 : y + 0.5);
                painter.drawPath(wave);
            }
        }
    }
}

} // namespace platform
