// The word marks of the rich edit in the callers' positions, over the view's own marks, which
// the view moves with every edit and draws as wavy underlines.
#include "RichEdit.h"

#include <algorithm>

namespace platform {

using editor::Pos;

void RichEdit::setMarks(int from, int to, const std::vector<WordMark>& marks) {
    const Pos uFrom = unitOf(from);
    const Pos uTo = unitOf(to);
    std::vector<Mark> all = EditorView::marks();
    // The marks are sorted, so those that start in the range form one run, [first, last). A mark
    // that starts before the range stays, even if it reaches into it.
    auto first = std::lower_bound(all.begin(), all.end(), uFrom,
                                  [](const Mark& m, Pos pos) { return m.from < pos; });
    auto last = std::lower_bound(first, all.end(), uTo,
                                 [](const Mark& m, Pos pos) { return m.from < pos; });
    std::vector<Mark> placed;
    placed.reserve(marks.size());
    for (const WordMark& mark : marks) {
        const Mark m{unitOf(mark.pos), unitOf(mark.end())};
        // Positions inside a line break or a surrogate pair move when converted, so a mark may
        // come out empty. Such marks are dropped, as are those outside the range or overlapping
        // the one placed before: of [0, 5), [3, 8) and [8, 10) the second goes.
        if (m.from < m.to && m.from >= uFrom && m.to <= uTo &&
            (placed.empty() || placed.back().to <= m.from))
            placed.push_back(m);
    }
    // erase() invalidates the old iterators; the one it returns is where the new marks keep the
    // list sorted.
    first = all.erase(first, last);
    all.insert(first, placed.begin(), placed.end());
    EditorView::setMarks(std::move(all));
}

std::vector<WordMark> RichEdit::marks(int from, int to) const {
    const Pos uFrom = unitOf(from);
    const Pos uTo = unitOf(to);
    const std::vector<Mark>& all = EditorView::marks();
    std::vector<WordMark> out;
    // Marks do not overlap, so their ends are in order as well and can be searched for the first
    // one past uFrom.
    auto it = std::upper_bound(all.begin(), all.end(), uFrom,
                               [](Pos pos, const Mark& m) { return pos < m.to; });
    for (; it != all.end() && it->from < uTo; ++it) {
        const int pos = crlfOf(it->from);
        // The length is taken between converted ends, so a line break inside a mark counts as two.
        out.push_back({pos, crlfOf(it->to) - pos});
    }
    return out;
}

std::optional<WordMark> RichEdit::markAt(int pos) const {
    // The position after the last character holds no character, so it has no mark.
    if (pos < 0 || pos >= textLength())
        return std::nullopt;
    const std::vector<WordMark> found = marks(pos, pos + 1);
    if (found.empty() || found.front().pos > pos)
        return std::nullopt;
    return found.front();
}

QString RichEdit::textBetween(int from, int to) const {
    const Pos uFrom = unitOf(std::max(0, from));
    const Pos uTo = unitOf(to);
    // An empty or reversed range gives an empty string.
    return uFrom < uTo ? textOf(uFrom, uTo) : QString();
}

std::pair<int, int> RichEdit::lineSpan(int pos) const {
    const editor::TextDocument& doc = document();
    const Pos line = doc.lineOf(unitOf(std::max(pos, 0)));
    // In "ab", a line break and "cd", position 5 is the "d": its line runs from 4 to 6, the CR and
    // LF being 2 and 3.
    return {crlfOf(doc.lineStart(line)), crlfOf(doc.lineEnd(line))};
}

std::pair<int, int> RichEdit::visibleSpan() const {
    const QRect area = viewport()->rect();
    const int first = positionAt(area.topLeft());
    const int last = positionAt(area.bottomRight());
    return {first, std::max(first, last)};
}

int RichEdit::positionAt(const QPoint& viewportPoint) const {
    // The nearest place between two characters; the character is the one the point is over.
    const editor::TextDocument& doc = document();
    Pos unit = unitAt(viewportPoint);
    // For a character drawn from x 10 to 18, a point at 16 is nearest to the place after it; as 16
    // is left of 18, the step back finds the character itself. At a line's start there is no step,
    // which would lead to the line before. placeUnit() keeps the result off the middle of a
    // surrogate pair.
    if (unit > doc.lineStart(doc.lineOf(unit))) {
        const QRect at = rectOf(unit);
        if (!at.isNull() && viewportPoint.x() < at.left())
            unit = doc.placeUnit(unit - 1);
    }
    return crlfOf(unit);
}

void RichEdit::replaceLetters(const std::vector<LetterReplacement>& edits) {
    if (edits.empty())
        return;
    editor::TextDocument& doc = document();
    // Saved in the callers' positions, because the selection itself is used below to make the
    // edit.
    const int anchor = crlfOf(EditorView::anchor());
    const int active = crlfOf(caret());
    // One edit over the whole stretch, so that one undo takes it back: the text between the
    // replaced stretches is written again as it was, with its colours.
    const Pos from = unitOf(edits.front().pos);
    // Relies on the edits being sorted: one at 4 of length 1 and one at 10 of length 2 give the
    // stretch [4, 12).
    const Pos to = unitOf(edits.back().pos + edits.back().length);
    std::u16string text;
    std::vector<std::uint8_t> colours;
    Pos at = from;
    const auto keep = [&](Pos upTo) {
        // Text and colours grow together, one colour index a unit, and are read before the edit
        // replaces the stretch.
        text += doc.units(at, upTo);
        for (Pos i = at; i < upTo; ++i)
            colours.push_back(doc.colourIndexAt(i));
    };
    for (const LetterReplacement& e : edits) {
        const Pos eFrom = unitOf(e.pos);
        const Pos eTo = unitOf(e.pos + e.length);
        keep(eFrom);
        const std::u16string replacement = e.text.toStdU16String();
        text += replacement;
        colours.insert(colours.end(), replacement.size(), 0);
        // The first unit of the replacement takes the colour of the first replaced character;
        // further units stay at 0, which is painted as no colour.
        if (!replacement.empty())
            colours[colours.size() - replacement.size()] = doc.colourIndexAt(eFrom);
        at = eTo;
    }
    keep(to);
    setSelection(from, to, false);
    insertText(QString::fromStdU16String(text));
    // Equal neighbours are painted in one call: indices 0, 0, 2, 2, 0 colour only from + 2 to from
    // + 4.
    for (std::size_t i = 0; i < colours.size();) {
        std::size_t j = i + 1;
        while (j < colours.size() && colours[j] == colours[i])
            ++j;
        if (colours[i] != 0)
            doc.colour(from + Pos(i), from + Pos(j), doc.paletteColour(colours[i]));
        i = j;
    }
    coloursChanged();
    setSelection(unitOf(anchor), unitOf(active), false);
}

} // namespace platform
