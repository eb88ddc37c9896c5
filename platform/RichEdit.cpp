#include "RichEdit.h"

#include "core/Cp1251.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Marks a block whose layout already carries its colours; Qt gives new blocks -1.
constexpr int kColoured = 1;
constexpr int kStale = -1;

// Beyond this distance a line is found by bisection over block numbers instead of by stepping.
constexpr int kStepLimit = 64;

char16_t unit(QChar c) {
    return c.unicode();
}

} // namespace

RichEdit::RichEdit(QWidget* parent) : QPlainTextEdit(parent) {
    palette_.push_back(QColor());
    formats_.emplace_back();
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    doc_ = document();
    colours_.assign(std::size_t(doc_->characterCount()), 0);
    bytes_.assign(std::size_t(doc_->characterCount()), '\n');
    connect(doc_, &QTextDocument::contentsChange, this, &RichEdit::onContentsChange);
    const auto moved = [this] {
        if (!syncing_)
            widgetMoved_ = true;
    };
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, moved);
    connect(this, &QPlainTextEdit::selectionChanged, this, moved);
}

RichEdit::~RichEdit() = default;

// ---- positions ----------------------------------------------------------------------------

void RichEdit::countLength() const {
    // Qt counts the blocks by walking them: the walk asks for the length once per character.
    length_ = doc_->characterCount() + doc_->blockCount() - 2;
}

RichEdit::Line RichEdit::makeLine(const QTextBlock& block, int pos, int qtPos) const {
    return Line{block, pos, qtPos, block.length() - 1, !block.next().isValid()};
}

void RichEdit::seekLine(int pos) const {
    if (!lineValid_) {
        line_ = makeLine(doc_->firstBlock(), 0, 0);
        lineValid_ = true;
    }
    if (contains(line_, pos))
        return;
    for (int step = 0; step < kStepLimit; ++step) {
        if (pos < line_.pos) {
            const QTextBlock prev = line_.block.previous();
            if (!prev.isValid())
                break;
            const int length = prev.length() - 1;
            line_ = makeLine(prev, line_.pos - length - 2, line_.qtPos - length - 1);
        } else {
            if (line_.last)
                break;
            line_ = makeLine(line_.block.next(), line_.pos + line_.length + 2,
                             line_.qtPos + line_.length + 1);
        }
        if (contains(line_, pos))
            return;
    }
    // The last block whose first CR LF position is at or before pos.
    int low = 0;
    int high = doc_->blockCount() - 1;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (doc_->findBlockByNumber(mid).position() + mid <= pos)
            low = mid;
        else
            high = mid - 1;
    }
    const QTextBlock block = doc_->findBlockByNumber(low);
    line_ = makeLine(block, block.position() + low, block.position());
}

int RichEdit::toQt(int pos, int* placed) const {
    pos = std::clamp(pos, 0, textLength());
    const Line& line = lineAt(pos);
    // Off the middle of a line break (or past the end), the position goes back to the end of
    // the line's text.
    int offset = std::min(pos - line.pos, line.length);
    // Nor between the halves of a surrogate pair. The copy holds '?' for both halves, so only
    // there is the document itself asked.
    if (unicode_ && offset > 0 && offset < line.length &&
        bytes_[std::size_t(line.qtPos + offset)] == '?' &&
        doc_->characterAt(line.qtPos + offset).isLowSurrogate() &&
        doc_->characterAt(line.qtPos + offset - 1).isHighSurrogate())
        --offset;
    if (placed)
        *placed = line.pos + offset;
    return line.qtPos + offset;
}

int RichEdit::fromQt(int qtPos) const {
    if (lineValid_ && qtPos >= line_.qtPos && qtPos <= line_.qtPos + line_.length)
        return line_.pos + (qtPos - line_.qtPos);
    const QTextBlock block = doc_->findBlock(qtPos);
    return qtPos + block.blockNumber();
}

// ---- text ---------------------------------------------------------------------------------

std::string RichEdit::text() const {
    std::string out(std::size_t(textLength()), '\0');
    char* o = out.data();
    // Everything but the document's own last block end, each block end as CR LF.
    const char* from = bytes_.data();
    const char* const end = bytes_.data() + bytes_.size() - 1;
    while (from < end) {
        const auto* lf = static_cast<const char*>(std::memchr(from, '\n', std::size_t(end - from)));
        const char* const stop = lf ? lf : end;
        o = std::copy(from, stop, o);
        if (!lf)
            break;
        *o++ = '\r';
        *o++ = '\n';
        from = lf + 1;
    }
    return out;
}

QString RichEdit::admissible(QStringView text, bool unicode) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += u'\n';
        } else if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            out += u'\n';
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            if (unicode) {
                out += c;
                out += text[i];
            } else {
                out += u'?';
            }
        } else if (unicode) {
            out += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        } else {
            out += glimt::cp1251::representable(unit(c)) ? c : QChar(u'?');
        }
    }
    return out;
}

void RichEdit::setText(std::string_view bytes) {
    flush();
    QString content(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* out = content.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            *out++ = u'\n';
        } else {
            *out++ = QChar(glimt::cp1251::toUnicode(byte));
        }
    }
    content.truncate(out - content.constData());
    // The bytes are at hand: the copy is made from them, not read back from the document.
    loading_ = true;
    setPlainText(content);
    loading_ = false;
    bytes_.resize(std::size_t(content.size()) + 1);
    char* b = bytes_.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (byte == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            *b++ = '\n';
        } else {
            *b++ = byte;
        }
    }
    *b = '\n';
    unicode_ = false;
    loaded();
}

void RichEdit::setUnicodeText(QString text) {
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
    loading_ = true;
    setPlainText(text);
    loading_ = false;
    bytes_.resize(std::size_t(text.size()) + 1);
    char* b = bytes_.data();
    for (const QChar c : std::as_const(text)) {
        const int byte = glimt::cp1251::fromUnicode(unit(c));
        *b++ = byte < 0 ? '?' : char(byte);
    }
    *b = '\n';
    unicode_ = true;
    loaded();
}

void RichEdit::loaded() {
    if (bytes_.size() != std::size_t(doc_->characterCount())) {
        bytes_.assign(std::size_t(doc_->characterCount()), '\n');
        readBytes(0, doc_->characterCount());
    }
    colours_.assign(std::size_t(doc_->characterCount()), 0);
    anchor_ = active_ = 0;
    widgetMoved_ = true;
}

std::u16string RichEdit::unicodeText(glimt::LineBreak lineBreak) const {
    // Qt's raw text has U+2029 between blocks and nothing else of its own in a plain document.
    const QString raw = doc_->toRawText();
    const std::u16string_view rest(reinterpret_cast<const char16_t*>(raw.utf16()),
                                   std::size_t(raw.size()));
    const std::u16string_view lineEnd = glimt::lineBreakUnits(lineBreak);
    std::u16string out;
    out.reserve(rest.size() + (lineEnd.size() - 1) * std::size_t(doc_->blockCount() - 1));
    for (std::size_t from = 0;;) {
        const std::size_t at = rest.find(char16_t(QChar::ParagraphSeparator), from);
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
    const Line& line = lineAt(pos);
    const int offset = pos - line.pos;
    if (offset >= line.length)
        return QColor();
    return palette_[colours_[std::size_t(line.qtPos + offset)]];
}

bool RichEdit::isModified() const {
    return doc_->isModified();
}

void RichEdit::setModified(bool modified) {
    doc_->setModified(modified);
}

// ---- selection ----------------------------------------------------------------------------

void RichEdit::readWidgetSelection() const {
    widgetMoved_ = false;
    const QTextCursor cursor = textCursor();
    anchor_ = fromQt(cursor.anchor());
    active_ = fromQt(cursor.position());
}

void RichEdit::setSelStart(int pos) {
    takeWidgetSelection();
    int placed = 0;
    toQt(pos, &placed);
    anchor_ = active_ = placed;
    selectionPending_ = true;
    scheduleFlush();
}

int RichEdit::selStart() const {
    takeWidgetSelection();
    return std::min(anchor_, active_);
}

int RichEdit::selLength() const {
    takeWidgetSelection();
    return std::abs(active_ - anchor_);
}

void RichEdit::setSelLength(int length) {
    takeWidgetSelection();
    const int start = std::min(anchor_, active_);
    int placed = 0;
    toQt(start + length, &placed);
    anchor_ = start;
    active_ = placed;
    selectionPending_ = true;
    scrollPending_ = true;
    scheduleFlush();
}

std::string RichEdit::selText() const {
    takeWidgetSelection();
    const int from = std::min(anchor_, active_);
    const int to = std::max(anchor_, active_);
    if (to - from == 1) {
        // One character, as the walk selects them: a line break's half is still '\r' or '\n'.
        const Line& line = lineAt(from);
        const int offset = from - line.pos;
        return std::string(1, offset < line.length    ? bytes_[std::size_t(line.qtPos + offset)]
                              : offset == line.length ? '\r'
                                                      : '\n');
    }
    std::string out;
    out.reserve(std::size_t(to - from));
    for (int pos = from; pos < to;) {
        const Line& line = lineAt(pos);
        int offset = pos - line.pos;
        for (; offset < line.length && pos < to; ++offset, ++pos) {
            out += bytes_[std::size_t(line.qtPos + offset)];
        }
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
    const int from = toQt(std::min(anchor_, active_));
    const int to = toQt(std::max(anchor_, active_));
    if (from == to)
        return;
    const std::uint8_t index = paletteIndex(colour);
    std::fill(colours_.begin() + from, colours_.begin() + to, index);
    if (lineValid_ && from >= line_.qtPos && to <= line_.qtPos + line_.length + 1) {
        // The walk colours a line's look-alikes one by one: the line is marked once.
        if (staleQtPos_ != line_.qtPos) {
            line_.block.setUserState(kStale);
            staleQtPos_ = line_.qtPos;
        }
    } else {
        const QTextBlock last = doc_->findBlock(to - 1);
        for (QTextBlock b = doc_->findBlock(from); b.isValid(); b = b.next()) {
            b.setUserState(kStale);
            if (b == last)
                break;
        }
    }
    repaintPending_ = true;
    scheduleFlush();
}

std::uint8_t RichEdit::paletteIndex(glimt::Colour colour) {
    if (lastIndex_ != 0 && colour == lastColour_)
        return lastIndex_;
    lastColour_ = colour;
    lastIndex_ = paletteIndexOf(colour);
    return lastIndex_;
}

std::uint8_t RichEdit::paletteIndexOf(glimt::Colour colour) {
    const QColor wanted(colour.r, colour.g, colour.b);
    for (std::size_t i = 1; i < palette_.size(); ++i)
        if (palette_[i] == wanted)
            return std::uint8_t(i);
    if (palette_.size() == 256)
        return 255; // a document needs two colours; the last slot serves any beyond 255
    palette_.push_back(wanted);
    QTextCharFormat format;
    format.setForeground(wanted);
    formats_.push_back(format);
    return std::uint8_t(palette_.size() - 1);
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
    if (selectionPending_) {
        selectionPending_ = false;
        syncing_ = true;
        QTextCursor cursor(doc_);
        const int active = toQt(active_);
        // The widget draws a selection even without the focus; a collapsed cursor hides it
        // until the focus comes back.
        cursor.setPosition(selectionShown() ? toQt(anchor_) : active);
        cursor.setPosition(active, QTextCursor::KeepAnchor);
        const int vertical = verticalScrollBar()->value();
        setTextCursor(cursor);
        if (scrollPending_)
            ensureCursorVisible();
        else
            verticalScrollBar()->setValue(vertical);
        scrollPending_ = false;
        syncing_ = false;
        widgetMoved_ = false;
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

// ---- clipboard ----------------------------------------------------------------------------

QString RichEdit::selectedQtText(int from, int to) const {
    QTextCursor cursor(doc_);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void RichEdit::copyToClipboard() {
    takeWidgetSelection();
    const int from = toQt(std::min(anchor_, active_));
    const int to = toQt(std::max(anchor_, active_));
    if (from != to)
        QGuiApplication::clipboard()->setText(selectedQtText(from, to));
}

void RichEdit::cutToClipboard() {
    takeWidgetSelection();
    if (anchor_ == active_)
        return;
    copyToClipboard();
    replaceSelection(QString());
}

void RichEdit::pasteFromClipboard() {
    takeWidgetSelection();
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        replaceSelection(admissible(text, unicode_));
}

void RichEdit::replaceSelection(const QString& text) {
    flush();
    const int from = std::min(anchor_, active_);
    QTextCursor cursor(doc_);
    cursor.setPosition(toQt(from));
    cursor.setPosition(toQt(std::max(anchor_, active_)), QTextCursor::KeepAnchor);
    cursor.insertText(text);
    const int end = fromQt(cursor.position());
    anchor_ = active_ = end;
    widgetMoved_ = false;
    selectionPending_ = true;
    scrollPending_ = true;
    flush();
}

bool RichEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void RichEdit::insertFromMimeData(const QMimeData* source) {
    if (source->hasText())
        insertPlainText(admissible(source->text(), unicode_));
}

QMimeData* RichEdit::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(selectedQtText(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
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
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const QString text = e->text();
    const QString allowed = enter ? text : admissible(text, unicode_);
    if ((enter && (e->modifiers() & Qt::ShiftModifier)) || allowed != text) {
        // Shift+Enter would insert a line separator the code page cannot hold: it starts a new
        // line like Enter does.
        QKeyEvent copy(e->type(), e->key(),
                       enter ? e->modifiers() & ~Qt::ShiftModifier : e->modifiers(), allowed,
                       e->isAutoRepeat(), ushort(e->count()));
        QPlainTextEdit::keyPressEvent(&copy);
        e->setAccepted(copy.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void RichEdit::inputMethodEvent(QInputMethodEvent* e) {
    const QString allowed = admissible(e->commitString(), unicode_);
    if (allowed != e->commitString()) {
        QInputMethodEvent copy(e->preeditString(), e->attributes());
        copy.setCommitString(allowed, e->replacementStart(), e->replacementLength());
        QPlainTextEdit::inputMethodEvent(&copy);
        return;
    }
    QPlainTextEdit::inputMethodEvent(e);
}

void RichEdit::focusInEvent(QFocusEvent* e) {
    takeWidgetSelection();
    popupOpen_ = false;
    QPlainTextEdit::focusInEvent(e);
    selectionPending_ = true;
    flush();
}

void RichEdit::focusOutEvent(QFocusEvent* e) {
    takeWidgetSelection();
    popupOpen_ = e->reason() == Qt::PopupFocusReason;
    QPlainTextEdit::focusOutEvent(e);
    selectionPending_ = true;
    flush();
}

void RichEdit::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = popupMenu_.isEmpty() ? nullptr : window()->findChild<QMenu*>(popupMenu_);
    if (!menu) {
        e->ignore();
        return;
    }
    menu->popup(e->globalPos());
    e->accept();
}

// ---- colours ------------------------------------------------------------------------------

void RichEdit::onContentsChange(int position, int removed, int added) {
    length_ = -1;
    lineValid_ = false;
    staleQtPos_ = -1;
    if (!selectionPending_)
        widgetMoved_ = true;
    const auto count = std::size_t(doc_->characterCount());
    const auto from = std::size_t(position);
    if (from + std::size_t(removed) <= colours_.size() &&
        colours_.size() - std::size_t(removed) + std::size_t(added) == count) {
        // New text takes the automatic colour: only a pass says what is a look-alike.
        if (removed > added) {
            colours_.erase(colours_.begin() + position + added,
                           colours_.begin() + position + removed);
        } else if (added > removed) {
            colours_.insert(colours_.begin() + position + removed, std::size_t(added - removed), 0);
        }
        std::fill(colours_.begin() + position, colours_.begin() + position + added, 0);
    } else {
        colours_.assign(count, 0);
    }
    if (!loading_) {
        if (from + std::size_t(removed) <= bytes_.size() &&
            bytes_.size() - std::size_t(removed) + std::size_t(added) == count) {
            if (removed > added)
                bytes_.erase(from + std::size_t(added), std::size_t(removed - added));
            else if (added > removed)
                bytes_.insert(from + std::size_t(removed), std::size_t(added - removed), '\n');
            readBytes(position, position + added);
        } else {
            bytes_.assign(count, '\n');
            readBytes(0, int(count));
        }
    }
    const QTextBlock last = doc_->findBlock(position + added);
    for (QTextBlock b = doc_->findBlock(position); b.isValid(); b = b.next()) {
        b.setUserState(kStale);
        if (b == last)
            break;
    }
}

void RichEdit::readBytes(int from, int to) {
    // The document's last character is its closing block end, which no cursor can select.
    const int selectable = std::min(to, doc_->characterCount() - 1);
    if (from < selectable) {
        QTextCursor cursor(doc_);
        cursor.setPosition(from);
        cursor.setPosition(selectable, QTextCursor::KeepAnchor);
        const QString text = cursor.selectedText();
        char* b = bytes_.data() + from;
        const qsizetype n = std::min<qsizetype>(text.size(), selectable - from);
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = unit(text[i]);
            const int byte = glimt::cp1251::fromUnicode(u);
            *b++ = u == QChar::ParagraphSeparator ? '\n' : byte < 0 ? '?' : char(byte);
        }
    }
    for (int pos = std::max(from, selectable); pos < to; ++pos)
        bytes_[std::size_t(pos)] = '\n';
}

void RichEdit::applyColours(const QTextBlock& block) {
    if (block.userState() == kColoured)
        return;
    staleQtPos_ = -1;
    QTextLayout* layout = block.layout();
    QList<QTextLayout::FormatRange> ranges;
    const int base = block.position();
    const int length = block.length() - 1;
    for (int i = 0; i < length;) {
        const std::uint8_t index = colours_[std::size_t(base + i)];
        int j = i + 1;
        while (j < length && colours_[std::size_t(base + j)] == index)
            ++j;
        if (index != 0)
            ranges.append(QTextLayout::FormatRange{i, j - i, formats_[index]});
        i = j;
    }
    // Setting formats throws the block's lines away; a block that never had colours keeps them.
    if (!ranges.isEmpty() || !layout->formats().isEmpty())
        layout->setFormats(ranges);
    QTextBlock marked = block;
    marked.setUserState(kColoured);
}

void RichEdit::paintEvent(QPaintEvent* e) {
    QPointF offset = contentOffset();
    const qreal bottom = viewport()->rect().bottom();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        applyColours(block);
        offset.ry() += blockBoundingRect(block).height();
        if (offset.y() > bottom)
            break;
    }
    QPlainTextEdit::paintEvent(e);
}

} // namespace platform
