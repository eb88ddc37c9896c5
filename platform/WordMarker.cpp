#include "WordMarker.h"

#include "RichEdit.h"
#include "core/WordMarks.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

#include <algorithm>

namespace platform {

namespace {

// About a millisecond's worth of text for the engine in one slice of the background work.
constexpr int kSlice = 128 * 1024;

// The findings of [from, from + text's length) placed in the editor's positions: each '\n' of
// the text is a line break of two positions.
class PositionCursor {
public:
    PositionCursor(const QString& text, int from) : text_(text), pos_(from) {}
    int at(std::size_t unit) {
        for (; unit_ < unit && unit_ < std::size_t(text_.size()); ++unit_)
            pos_ += text_[qsizetype(unit_)] == u'\n' ? 2 : 1;
        return pos_;
    }

private:
    const QString& text_;
    std::size_t unit_ = 0;
    int pos_;
};

} // namespace

struct WordMarker::Private {
    Private(RichEdit& e, std::function<glimt::Encoding()> enc)
        : editor(e), encoding(std::move(enc)) {}
    RichEdit& editor;
    std::function<glimt::Encoding()> encoding;
    // What is still to check, as sorted stretches of positions that do not touch.
    std::vector<std::pair<int, int>> unchecked;
    QTimer timer;
    QAction fixOne;
    QAction fixAll;
    QAction separator;
    int menuPos = -1;

    // The marked word at pos with its finding, judged again over its line.
    std::optional<glimt::words::MarkedWord> wordAt(int pos, int* lineStart = nullptr) const {
        const std::optional<WordMark> mark = editor.markAt(pos);
        if (!mark)
            return std::nullopt;
        const auto [from, to] = editor.lineSpan(pos);
        const QString text = editor.textBetween(from, to);
        PositionCursor cursor(text, from);
        for (glimt::words::MarkedWord& word :
             glimt::words::markWords(text.toStdU16String(), encoding())) {
            const int start = cursor.at(word.from);
            if (start == mark->pos) {
                if (lineStart)
                    *lineStart = from;
                return std::move(word);
            }
            if (start > mark->pos)
                break;
        }
        return std::nullopt;
    }
};

WordMarker::WordMarker(RichEdit& editor, std::function<glimt::Encoding()> encoding)
    : QObject(&editor), d(std::make_unique<Private>(editor, std::move(encoding))) {
    d->timer.setSingleShot(true);
    d->timer.setInterval(0);
    d->separator.setSeparator(true);
    connect(&d->timer, &QTimer::timeout, this, &WordMarker::work);
    connect(&editor, &RichEdit::edited, this, &WordMarker::edited);
    connect(&editor, &RichEdit::documentReplaced, this, &WordMarker::replaced);
    connect(&editor, &RichEdit::contextMenuAboutToShow, this, &WordMarker::offerFixes);
    connect(&d->fixOne, &QAction::triggered, this, [this] { fixWordAt(d->menuPos); });
    connect(&d->fixAll, &QAction::triggered, this, [this] { fixAllLike(d->menuPos); });
    d->fixAll.setText(QStringLiteral("Исправить все такие слова"));
    editor.viewport()->installEventFilter(this);
    replaced();
}

WordMarker::~WordMarker() = default;

bool WordMarker::idle() const {
    return d->unchecked.empty();
}

void WordMarker::replaced() {
    d->unchecked.clear();
    addUnchecked(0, d->editor.textLength());
}

void WordMarker::addUnchecked(int from, int to) {
    auto& list = d->unchecked;
    // Stretches that touch the new one merge with it.
    auto first =
        std::lower_bound(list.begin(), list.end(), from,
                         [](const std::pair<int, int>& s, int pos) { return s.second < pos; });
    auto last = first;
    while (last != list.end() && last->first <= to) {
        from = std::min(from, last->first);
        to = std::max(to, last->second);
        ++last;
    }
    first = list.erase(first, last);
    list.insert(first, {from, to});
    if (!d->timer.isActive())
        d->timer.start();
}

void WordMarker::edited(int pos, int removed, int added) {
    // Later stretches move with their text; the edited one is checked again, line and all, once
    // the event loop comes back, where the document no longer changes under the check.
    const int shift = added - removed;
    for (auto& s : d->unchecked) {
        if (s.first > pos + removed)
            s.first += shift;
        else if (s.first > pos)
            s.first = pos;
        if (s.second >= pos + removed)
            s.second += shift;
        else if (s.second > pos)
            s.second = pos;
    }
    addUnchecked(pos, pos + added);
}

void WordMarker::work() {
    QElapsedTimer clock;
    clock.start();
    // A slice of some milliseconds, then the events again.
    do {
        auto& list = d->unchecked;
        if (list.empty())
            return;
        const auto [top, bottom] = d->editor.visibleSpan();
        // The lines on the screen first: a stretch that holds some of them (touching the first
        // of them is not enough, it would be chosen again for ever).
        auto it = std::find_if(list.begin(), list.end(), [&](const std::pair<int, int>& s) {
            return s.first <= bottom && s.second > top;
        });
        const int pick = it != list.end() ? std::max(it->first, top) : list.front().first;
        const int end = it != list.end() ? std::min(it->second, bottom) : list.front().second;
        int from = d->editor.lineSpan(pick).first;
        int to = std::max(pick, d->editor.lineSpan(std::min(end, pick + kSlice)).second);
        // A line longer than a slice is checked a slice at a time, from the place picked, so
        // that every slice takes something off the stretch.
        if (to - from > 2 * kSlice) {
            from = std::max(from, pick - kSlice / 2);
            to = std::min(to, pick + kSlice);
        }
        check(from, to);
        // [from, to) and its line break are done.
        std::vector<std::pair<int, int>> rest;
        for (const auto& s : list) {
            if (s.second < from || s.first > to + 2) {
                rest.push_back(s);
                continue;
            }
            if (s.first < from)
                rest.emplace_back(s.first, from);
            if (s.second > to + 2)
                rest.emplace_back(to + 2, s.second);
        }
        list = std::move(rest);
    } while (clock.elapsed() < 4);
    if (!d->unchecked.empty())
        d->timer.start();
}

void WordMarker::finish() {
    while (!d->unchecked.empty())
        work();
    d->timer.stop();
}

void WordMarker::check(int from, int to) {
    const QString text = d->editor.textBetween(from, to);
    std::vector<WordMark> marks;
    PositionCursor cursor(text, from);
    for (const glimt::words::MarkedWord& word :
         glimt::words::markWords(text.toStdU16String(), d->encoding())) {
        const int start = cursor.at(word.from);
        marks.push_back({start, cursor.at(word.to) - start});
    }
    d->editor.setMarks(from, to, marks);
}

QString WordMarker::describeAt(int pos) const {
    const auto word = d->wordAt(pos);
    return word ? QString::fromStdString(glimt::words::describeMark(word->finding)) : QString();
}

bool WordMarker::fixWordAt(int pos) {
    int lineStart = 0;
    const auto word = d->wordAt(pos, &lineStart);
    if (!word)
        return false;
    const std::vector<glimt::words::LetterFix> fixes = glimt::words::letterFixes(*word);
    if (fixes.empty())
        return false;
    const QString text = d->editor.textBetween(lineStart, d->editor.lineSpan(pos).second);
    PositionCursor cursor(text, lineStart);
    std::vector<LetterReplacement> edits;
    for (const glimt::words::LetterFix& fix : fixes) {
        const int at = cursor.at(fix.from);
        edits.push_back({at, int(fix.length), QString::fromStdU16String(fix.text)});
    }
    d->editor.replaceLetters(edits);
    return true;
}

bool WordMarker::fixAllLike(int pos) {
    const auto word = d->wordAt(pos);
    if (!word || word->finding.fix.empty())
        return false;
    // Every marked word of the document is judged as it reads now.
    finish();
    const int length = d->editor.textLength();
    const QString text = d->editor.textBetween(0, length);
    PositionCursor cursor(text, 0);
    std::vector<LetterReplacement> edits;
    for (const glimt::words::MarkedWord& other :
         glimt::words::markWords(text.toStdU16String(), d->encoding())) {
        if (other.finding.word != word->finding.word || other.finding.fix != word->finding.fix)
            continue;
        for (const glimt::words::LetterFix& fix : glimt::words::letterFixes(other))
            edits.push_back(
                {cursor.at(fix.from), int(fix.length), QString::fromStdU16String(fix.text)});
    }
    d->editor.replaceLetters(edits);
    return !edits.empty();
}

void WordMarker::offerFixes(QMenu* menu, int pos) {
    // The entries of an earlier right click go first: the designed menu is shared.
    for (QAction* action : {&d->fixOne, &d->fixAll, &d->separator})
        menu->removeAction(action);
    d->menuPos = pos;
    const auto word = d->wordAt(pos);
    if (!word || word->finding.fix.empty())
        return;
    d->fixOne.setText(QString::fromStdString(glimt::words::fixCaption(word->finding)));
    QAction* const firstDesigned = menu->actions().value(0);
    menu->insertActions(firstDesigned, {&d->fixOne, &d->fixAll, &d->separator});
}

bool WordMarker::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::ToolTip && watched == d->editor.viewport()) {
        const auto* help = static_cast<QHelpEvent*>(e);
        const QString text = describeAt(d->editor.positionAt(help->pos()));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, d->editor.viewport());
        return true;
    }
    return QObject::eventFilter(watched, e);
}

} // namespace platform
