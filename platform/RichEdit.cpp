/*
 * Adapts the editor view to callers who count a line break as two positions, while the document
 * counts it as one unit. Positions are converted on the way in and out. Loading replaces the
 * document, records its kind in unicode_ and ends in loaded, which resets the view and announces
 * the change. Typed and composed input is filtered before the base class handles it. Scrolling to
 * the caret is queued, so that several requests cost one scroll.
 */
#include "RichEdit.h"

#include "InputFilter.h"
#include "TextAdapters.h"
#include "core/Cp1251.h"
#include "editor/EditorAccessible.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QResizeEvent>

namespace platform {

using editor::Pos;

RichEdit::RichEdit(QWidget* parent) : EditorView(parent) {
    editor::EditorAccessible::install();
    setFilter([this](QStringView text) { return admit(text); });
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setMarkColour(markColour());
    // The text's own change, told in the callers' positions.
    connect(this, &EditorView::textEdited, this, [this](const editor::Change& c) {
        // The text before c.at is untouched by the edit, so its position converts the same
        // afterwards. Lengths add one per break: removing "a\nb" is 3 units and 1 break, told as
        // 4.
        const int at = crlfOf(c.at);
        emit edited(at, int(c.removed + c.removedBreaks), int(c.added + c.addedBreaks));
    });
    // What a screen reader announces the control as.
    setAccessibleName(QStringLiteral("Текст документа"));
}

RichEdit::~RichEdit() = default;

// ---- text ---------------------------------------------------------------------------------

std::string RichEdit::text() const {
    return document().codePage(0, document().length());
}

QString RichEdit::admissible(QStringView text) {
    return admissibleText(text);
}

void RichEdit::setText(std::string_view bytes) {
    setText(bytes, {});
}

bool RichEdit::setText(std::string_view bytes, const Progress& progress) {
    // A false return leaves unicode_ as it was and announces nothing.
    if (!document().setCodePage(bytes, progress))
        return false;
    unicode_ = false;
    loaded();
    return true;
}

void RichEdit::setUnicodeText(QString text) {
    setUnicodeText(std::move(text), {});
}

bool RichEdit::setUnicodeText(QString text, const Progress& progress) {
    if (!document().setUnits(unitsView(text), progress))
        return false;
    unicode_ = true;
    loaded();
    return true;
}

void RichEdit::setLoadedText(editor::TextLoader& loader, bool unicode) {
    document().setLoaded(loader);
    unicode_ = unicode;
    // The preview lies over this view and would hide the loaded text, so it goes before
    // documentReplaced is emitted.
    endPreview();
    loaded();
}

void RichEdit::showPreview(std::u16string_view start) {
    if (!preview_) {
        // A view of its own over this one, of the same size, font and palette: what it shows
        // lies where the loaded text will, and the document beneath keeps its caret, selection
        // and scrolling should the reading stop.
        preview_ = std::make_unique<editor::EditorView>(this);
        preview_->setFocusPolicy(Qt::NoFocus);
        preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
        preview_->setAcceptDrops(false);
        preview_->setFrameShape(frameShape());
        preview_->setGeometry(rect());
    }
    preview_->document().setUnits(start);
    preview_->textReplaced();
    preview_->show();
    preview_->raise();
    // repaint draws at once, where update would wait for the event loop.
    preview_->repaint();
    emit previewShown();
}

void RichEdit::endPreview() {
    preview_.reset();
}

void RichEdit::loaded() {
    textReplaced();
    // A scroll queued for the old document is dropped; its flush call may still arrive and then
    // does nothing.
    scrollQueued_ = false;
    emit documentReplaced();
}

QString RichEdit::admit(QStringView text) const {
    // Every character is kept, in a code page document too.
    return admissibleText(text, true);
}

QString RichEdit::unitText() const {
    return textOf(0, document().length());
}

std::u16string RichEdit::unicodeText(glimt::LineBreak lineBreak) const {
    const std::u16string_view lineEnd = glimt::lineBreakUnits(lineBreak);
    const editor::TextDocument& doc = document();
    // The size must be exact, since put writes through a bare pointer: 10 units with 2 breaks and
    // a two-unit line end need 10 + 1 * 2 = 12.
    std::u16string out(std::size_t(doc.length() + (Pos(lineEnd.size()) - 1) * doc.breakCount()),
                       u'\0');
    char16_t* at = out.data();
    const auto put = [&](char16_t u) {
        if (u == u'\n')
            at = std::copy(lineEnd.begin(), lineEnd.end(), at);
        else
            *at++ = u;
    };
    doc.forEachPiece(0, doc.length(), [&](const editor::TextDocument::Piece& piece) {
        for (const char16_t u : piece.units)
            put(u);
        for (const char c : piece.bytes)
            put(glimt::cp1251::toUnicode(static_cast<unsigned char>(c)));
        return true;
    });
    return out;
}

QColor RichEdit::colourAt(int pos) const {
    const editor::TextDocument& doc = document();
    if (pos < 0 || pos >= textLength())
        return QColor();
    const Pos unit = doc.fromCrlf(pos);
    if (unit >= doc.length() || doc.at(unit) == u'\n')
        return QColor();
    const auto colour = doc.colourAt(unit);
    return colour ? QColor(colour->r, colour->g, colour->b) : QColor();
}

bool RichEdit::isModified() const {
    return document().isModified();
}

void RichEdit::setModified(bool modified) {
    document().setModified(modified);
}

// ---- selection ----------------------------------------------------------------------------

void RichEdit::setSelStart(int pos) {
    const Pos unit = document().fromCrlf(pos);
    setSelection(unit, unit, false);
}

int RichEdit::selStart() const {
    return int(document().toCrlf(selectionStart()));
}

int RichEdit::selLength() const {
    // Each end is converted on its own, since the breaks between them add to the length: "a\nb"
    // selected gives 4.
    return int(document().toCrlf(selectionEnd()) - document().toCrlf(selectionStart()));
}

void RichEdit::setSelLength(int length) {
    const Pos start = selectionStart();
    // length counts CR LF too: from 0 in "ab\ncd", 4 leads to unit 3, the start of "cd".
    const Pos end = document().fromCrlf(document().toCrlf(start) + length);
    setSelection(start, end, false);
    queueScroll();
}

std::string RichEdit::selText() const {
    return document().codePage(selectionStart(), selectionEnd());
}

void RichEdit::setSelColor(glimt::Colour colour) {
    if (!hasSelection())
        return;
    document().colour(selectionStart(), selectionEnd(), colour);
    coloursChanged();
}

bool RichEdit::selectionShown() const {
    // A popup takes the focus away, yet the selection has to stay visible while it is open.
    return hasFocus() || popupOpen_;
}

void RichEdit::queueScroll() {
    if (scrollQueued_)
        return;
    scrollQueued_ = true;
    QMetaObject::invokeMethod(this, &RichEdit::flush, Qt::QueuedConnection);
}

void RichEdit::flush() {
    if (!scrollQueued_)
        return;
    scrollQueued_ = false;
    ensureCaretVisible();
}

void RichEdit::selectAllText() {
    // The start goes first, since setSelLength measures from the current selection's start.
    setSelStart(0);
    setSelLength(textLength());
}

void RichEdit::copyToClipboard() {
    copy();
}

void RichEdit::cutToClipboard() {
    cut();
}

void RichEdit::pasteFromClipboard() {
    paste();
}

// ---- events -------------------------------------------------------------------------------

bool RichEdit::event(QEvent* e) {
    // The pending scroll is done before other events, so a click or a paint meets the scrolled
    // view. MetaCall is left out because the queued flush itself arrives as one.
    if (scrollQueued_ && e->type() != QEvent::MetaCall)
        flush();
    // No layout manages the preview, so it is resized here to keep covering this view.
    if (preview_ && e->type() == QEvent::Resize)
        preview_->setGeometry(QRect(QPoint(0, 0), static_cast<QResizeEvent*>(e)->size()));
    return EditorView::event(e);
}

void RichEdit::keyPressEvent(QKeyEvent* e) {
    if (const auto allowed = admissibleKey(*e, true)) {
        EditorView::keyPressEvent(allowed.get());
        // The base class marked the replacement, but Qt looks at the original to decide whether
        // the key goes on to the parent widget.
        e->setAccepted(allowed->isAccepted());
        return;
    }
    EditorView::keyPressEvent(e);
}

void RichEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (const auto allowed = admissibleInput(*e, true)) {
        EditorView::inputMethodEvent(allowed.get());
        return;
    }
    EditorView::inputMethodEvent(e);
}

void RichEdit::focusInEvent(QFocusEvent* e) {
    popupOpen_ = false;
    EditorView::focusInEvent(e);
    showSelection();
}

void RichEdit::focusOutEvent(QFocusEvent* e) {
    popupOpen_ = e->reason() == Qt::PopupFocusReason;
    EditorView::focusOutEvent(e);
    showSelection();
}

void RichEdit::contextMenuEvent(QContextMenuEvent* e) {
    // The menu is looked up by object name on each request; an empty name or no match leaves the
    // event to the parent.
    QMenu* menu = popupMenu_.isEmpty() ? nullptr : window()->findChild<QMenu*>(popupMenu_);
    if (!menu) {
        e->ignore();
        return;
    }
    // A menu opened from the keyboard has no click to go by, so the caret's position is reported.
    const int at = e->reason() == QContextMenuEvent::Mouse ? positionAt(e->pos()) : crlfOf(caret());
    // Emitted before popup, which returns at once, so that receivers can still change the menu
    // before it shows.
    emit contextMenuAboutToShow(menu, at);
    menu->popup(e->globalPos());
    e->accept();
}

} // namespace platform
