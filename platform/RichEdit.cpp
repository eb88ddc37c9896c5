#include "RichEdit.h"

#include "DocumentBuilder.h"
#include "InputFilter.h"
#include "RichEditAccessible.h"
#include "TextAdapters.h"
#include "core/Cp1251.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace platform {

RichEdit::RichEdit(QWidget* parent) : QPlainTextEdit(parent), doc_(document()), index_(mirror_) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    installRichEditAccessibility();
    overlay_.reset(std::size_t(doc_->characterCount()));
    connect(doc_, &QTextDocument::contentsChange, this, &RichEdit::onContentsChange);
    const auto moved = [this] { selection_.widgetMoved(); };
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, moved);
    connect(this, &QPlainTextEdit::selectionChanged, this, moved);
}

RichEdit::~RichEdit() = default;

// ---- text ---------------------------------------------------------------------------------

std::string RichEdit::text() const {
    return mirror_.crlfText(std::size_t(textLength()));
}

QString RichEdit::admissible(QStringView text) {
    return admissibleText(text);
}

void RichEdit::setText(std::string_view bytes) {
    setText(bytes, {});
}

bool RichEdit::setText(std::string_view bytes, const Progress& progress) {
    flush();
    PreparedText prepared = prepareCodePage(bytes);
    if (!adopt(prepared.content, progress))
        return false;
    // The bytes are at hand: the mirror is made from them, not read back from the document.
    mirror_.adopt(std::move(prepared.mirror), std::move(prepared.soft), true);
    unicode_ = false;
    foreign_ = false;
    loaded();
    return true;
}

void RichEdit::setUnicodeText(QString text) {
    setUnicodeText(std::move(text), {});
}

bool RichEdit::setUnicodeText(QString text, const Progress& progress) {
    flush();
    // Line breaks of every kind become the one Qt splits blocks at, in place.
    QChar* out = text.data();
    const QChar* in = out;
    const QChar* const end = in + text.size();
    for (; in < end; ++in) {
        if (*in == u'\r') {
            if (in + 1 < end && in[1] == u'\n')
                ++in;
            *out++ = u'\n';
        } else {
            *out++ = *in;
        }
    }
    text.truncate(out - text.constData());
    // Nothing typed, pasted or dropped brings a U+2028 in (it becomes a line break), so a text
    // without one may have its lines gathered like a code page text's.
    const bool gather = !text.contains(QChar::LineSeparator);
    PreparedText prepared = prepareUnicode(text, gather);
    text = QString();
    if (!adopt(prepared.content, progress))
        return false;
    mirror_.load(prepared.content, std::move(prepared.soft), gather);
    unicode_ = true;
    foreign_ = false;
    loaded();
    return true;
}

bool RichEdit::adopt(QStringView content, const Progress& progress) {
    std::unique_ptr<QTextDocument> built = buildDocument(content, *doc_, progress);
    if (!built)
        return false;
    // The first document belongs to Qt's control, which lets it go itself; the others are ours.
    QTextDocument* const ours = doc_->parent() == this ? doc_ : nullptr;
    disconnect(doc_, &QTextDocument::contentsChange, this, &RichEdit::onContentsChange);
    doc_ = built.release();
    doc_->setParent(this);
    setDocument(doc_);
    connect(doc_, &QTextDocument::contentsChange, this, &RichEdit::onContentsChange);
    verticalScrollBar()->setValue(0);
    delete ours;
    return true;
}

void RichEdit::loaded() {
    index_.invalidate();
    lineTextQtPos_ = -1;
    if (mirror_.size() != std::size_t(doc_->characterCount()))
        mirror_.rebuild(*doc_);
    overlay_.reset(std::size_t(doc_->characterCount()));
    selection_.documentReplaced();
    marks_.clear();
    emit documentReplaced();
}

QString RichEdit::qtText() const {
    // U+2029 between blocks, and nothing else of Qt's own in a plain document; the blocks that
    // only cut a long line are joined again, and the lines gathered in a block part again.
    QString raw = doc_->toRawText();
    if (mirror_.lineSeparatorBreaks())
        std::replace(raw.begin(), raw.end(), QChar(QChar::LineSeparator), QChar(kLineEnd));
    const std::vector<int>& soft = mirror_.softBreaks();
    if (soft.empty())
        return raw;
    QChar* out = raw.data() + soft.front();
    for (std::size_t i = 0; i < soft.size(); ++i) {
        const qsizetype from = soft[i] + 1;
        const qsizetype to = i + 1 < soft.size() ? soft[i + 1] : raw.size();
        out = std::copy(raw.constData() + from, raw.constData() + to, out);
    }
    raw.truncate(out - raw.constData());
    return raw;
}

std::u16string RichEdit::unicodeText(glimt::LineBreak lineBreak) const {
    const QString raw = qtText();
    const std::u16string_view rest = unitsView(raw);
    const std::u16string_view lineEnd = glimt::lineBreakUnits(lineBreak);
    std::u16string out;
    out.reserve(rest.size() + (lineEnd.size() - 1) * std::size_t(doc_->blockCount() - 1));
    for (std::size_t from = 0;;) {
        const std::size_t at = rest.find(kLineEnd, from);
        if (at == std::u16string_view::npos) {
            out.append(rest.substr(from));
            break;
        }
        out.append(rest.substr(from, at - from));
        out.append(lineEnd);
        from = at + 1;
    }
    return out;
}

QColor RichEdit::colourAt(int pos) const {
    if (pos < 0 || pos >= textLength())
        return QColor();
    const PositionIndex::Line& line = index_.lineAt(pos);
    const int offset = pos - line.pos;
    if (offset >= line.length)
        return QColor();
    return overlay_.at(line.qtPos + offset);
}

bool RichEdit::isModified() const {
    return doc_->isModified();
}

void RichEdit::setModified(bool modified) {
    doc_->setModified(modified);
}

// ---- selection ----------------------------------------------------------------------------

int RichEdit::toQt(int pos, int* placed) const {
    int qtPos = index_.toQt(pos, placed);
    // The mirror holds '?' for both halves of a pair: only there is the document itself asked.
    if (keepsEveryUnit() && qtPos > 0 && mirror_.at(qtPos) == '?' && secondHalfAt(qtPos)) {
        --qtPos;
        if (placed)
            --*placed;
    }
    return qtPos;
}

bool RichEdit::secondHalfAt(int qtPos) const {
    // The walk asks along one line after another: the line's text is read once, not a character
    // at a time through the document, unless it is too long to be worth a copy.
    constexpr int kCopiedLine = 1 << 16;
    const PositionIndex::Line* line = index_.current();
    const int offset = line ? qtPos - line->qtPos : -1;
    if (offset <= 0 || offset >= line->length || line->length > kCopiedLine)
        return doc_->characterAt(qtPos).isLowSurrogate() &&
               doc_->characterAt(qtPos - 1).isHighSurrogate();
    // The text of the block that holds the line, which may hold other lines gathered with it.
    if (lineTextQtPos_ != line->qtPos) {
        const QTextBlock block = doc_->findBlock(line->qtPos);
        lineTextQtPos_ = line->qtPos;
        lineTextBase_ = block.position();
        lineText_ = block.text();
    }
    const qsizetype at = qtPos - lineTextBase_;
    if (at <= 0 || at >= lineText_.size())
        return false;
    return lineText_[at].isLowSurrogate() && lineText_[at - 1].isHighSurrogate();
}

void RichEdit::readWidgetSelection() const {
    const QTextCursor cursor = textCursor();
    selection_.tookWidget(index_.fromQt(cursor.anchor()), index_.fromQt(cursor.position()));
}

void RichEdit::setSelStart(int pos) {
    takeWidgetSelection();
    int placed = 0;
    toQt(pos, &placed);
    selection_.set(placed, placed, false);
    scheduleFlush();
}

int RichEdit::selStart() const {
    takeWidgetSelection();
    return selection_.start();
}

int RichEdit::selLength() const {
    takeWidgetSelection();
    return selection_.end() - selection_.start();
}

void RichEdit::setSelLength(int length) {
    takeWidgetSelection();
    const int start = selection_.start();
    int placed = 0;
    toQt(start + length, &placed);
    selection_.set(start, placed, true);
    scheduleFlush();
}

std::string RichEdit::selText() const {
    takeWidgetSelection();
    const int from = selection_.start();
    const int to = selection_.end();
    if (to - from == 1) {
        // One character, as the walk selects them: a line break's half is still '\r' or '\n'.
        const PositionIndex::Line& line = index_.lineAt(from);
        const int offset = from - line.pos;
        return std::string(1, offset < line.length    ? mirror_.at(line.qtPos + offset)
                              : offset == line.length ? '\r'
                                                      : '\n');
    }
    std::string out;
    out.reserve(std::size_t(to - from));
    for (int pos = from; pos < to;) {
        const PositionIndex::Line& line = index_.lineAt(pos);
        int offset = pos - line.pos;
        for (; offset < line.length && pos < to; ++offset, ++pos) {
            out += mirror_.at(line.qtPos + offset);
        }
        if (line.breakWidth == 0)
            continue; // a soft break: the text goes on in the next piece
        if (pos < to && offset == line.length) {
            out += '\r';
            ++pos;
            ++offset;
        }
        if (pos < to && offset == line.length + 1) {
            out += '\n';
            ++pos;
        }
    }
    return out;
}

void RichEdit::setSelColor(glimt::Colour colour) {
    takeWidgetSelection();
    const int from = toQt(selection_.start());
    const int to = toQt(selection_.end());
    if (from == to)
        return;
    overlay_.colour(*doc_, from, to, colour);
    repaintPending_ = true;
    scheduleFlush();
}

bool RichEdit::selectionShown() const {
    return hasFocus() || popupOpen_;
}

void RichEdit::queueFlush() {
    flushQueued_ = true;
    QMetaObject::invokeMethod(this, &RichEdit::flush, Qt::QueuedConnection);
}

void RichEdit::flush() {
    flushQueued_ = false;
    if (selection_.pending()) {
        const bool scroll = selection_.beginHanding();
        QTextCursor cursor(doc_);
        const int active = toQt(selection_.active());
        // The widget draws a selection even without the focus; a collapsed cursor hides it
        // until the focus comes back.
        cursor.setPosition(selectionShown() ? toQt(selection_.anchor()) : active);
        cursor.setPosition(active, QTextCursor::KeepAnchor);
        const int vertical = verticalScrollBar()->value();
        setTextCursor(cursor);
        if (scroll)
            ensureCursorVisible();
        else
            verticalScrollBar()->setValue(vertical);
        selection_.endHanding();
    }
    if (repaintPending_) {
        repaintPending_ = false;
        viewport()->update();
    }
}

void RichEdit::selectAllText() {
    setSelStart(0);
    setSelLength(textLength());
}

// ---- events -------------------------------------------------------------------------------

bool RichEdit::event(QEvent* e) {
    if (flushQueued_ && e->type() != QEvent::MetaCall)
        flush();
    return QPlainTextEdit::event(e);
}

bool RichEdit::viewportEvent(QEvent* e) {
    if (flushQueued_)
        flush();
    return QPlainTextEdit::viewportEvent(e);
}

void RichEdit::keyPressEvent(QKeyEvent* e) {
    if (const auto allowed = admissibleKey(*e, true)) {
        noteForeign(allowed->text());
        QPlainTextEdit::keyPressEvent(allowed.get());
        e->setAccepted(allowed->isAccepted());
        return;
    }
    noteForeign(e->text());
    QPlainTextEdit::keyPressEvent(e);
}

void RichEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (const auto allowed = admissibleInput(*e, true)) {
        noteForeign(allowed->commitString());
        QPlainTextEdit::inputMethodEvent(allowed.get());
        return;
    }
    noteForeign(e->commitString());
    QPlainTextEdit::inputMethodEvent(e);
}

QString RichEdit::admit(QStringView text) {
    QString admitted = admissibleText(text, true);
    noteForeign(admitted);
    return admitted;
}

void RichEdit::noteForeign(QStringView admitted) {
    if (unicode_ || foreign_)
        return;
    for (const QChar c : admitted)
        if (!glimt::cp1251::representable(c.unicode())) {
            foreign_ = true;
            return;
        }
}

bool RichEdit::holdsOnlyCodePage() const {
    if (!keepsEveryUnit())
        return true;
    const QString text = qtText();
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == QChar(kLineEnd) || glimt::cp1251::representable(c.unicode());
    });
}

void RichEdit::focusInEvent(QFocusEvent* e) {
    takeWidgetSelection();
    popupOpen_ = false;
    QPlainTextEdit::focusInEvent(e);
    selection_.setPending(false);
    flush();
}

void RichEdit::focusOutEvent(QFocusEvent* e) {
    takeWidgetSelection();
    popupOpen_ = e->reason() == Qt::PopupFocusReason;
    QPlainTextEdit::focusOutEvent(e);
    selection_.setPending(false);
    flush();
}

void RichEdit::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = popupMenu_.isEmpty() ? nullptr : window()->findChild<QMenu*>(popupMenu_);
    if (!menu) {
        e->ignore();
        return;
    }
    const int at = e->reason() == QContextMenuEvent::Mouse ? positionAt(e->pos())
                                                           : index_.fromQt(textCursor().position());
    emit contextMenuAboutToShow(menu, at);
    menu->popup(e->globalPos());
    e->accept();
}

// ---- the parts follow the document ---------------------------------------------------------

void RichEdit::onContentsChange(int position, int removed, int added) {
    // The removed text's width is read off the mirror before it follows.
    const int removedWidth = crlfWidth(position, position + removed);
    index_.invalidate(position);
    lineTextQtPos_ = -1;
    selection_.widgetMoved();
    const CodePageMirror::Change change = mirror_.follow(*doc_, position, removed, added);
    overlay_.follow(*doc_, change.position, change.removed, change.added, position,
                    position + added);
    followMarks(position, removed, added);
    emit edited(index_.fromQt(position), removedWidth, crlfWidth(position, position + added));
}

void RichEdit::paintEvent(QPaintEvent* e) {
    QPointF offset = contentOffset();
    const qreal bottom = viewport()->rect().bottom();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        overlay_.apply(block);
        offset.ry() += blockBoundingRect(block).height();
        if (offset.y() > bottom)
            break;
    }
    QPlainTextEdit::paintEvent(e);
    paintMarks();
}

} // namespace platform
