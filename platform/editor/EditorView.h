#pragma once

#include "TextDocument.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>
#include <QList>
#include <QTextLayout>

class QPainter;

#include <functional>
#include <map>
#include <memory>

namespace platform::editor {

// The view of a TextDocument: a scroll area that lays out with QTextLayout only the lines it
// shows (shaping, bidirectional text and font fallback stay Qt's), wrapped at the view's width at
// word boundaries or anywhere. The caret, the selection, the keys, the mouse, the wheel, drag and
// drop, the X11 primary selection, undo and redo and input methods are its own.
//
// A line longer than kSegment units is laid out in segments of at most that many, cut after a
// blank where one is near, so that no layout is ever larger than a screenful of text needs: the
// cut is a wrap like any other, the text holds no break there.
//
// The vertical scroll bar counts the document's lines; what shows at the top is a line, one of
// its segments and one of that segment's rows.
class EditorView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr Pos kSegment = 4096;

    explicit EditorView(QWidget* parent = nullptr);
    ~EditorView() override;

    TextDocument& document() { return doc_; }
    const TextDocument& document() const { return doc_; }

    // To be called once the document's text was replaced: caret, selection and view to the start,
    // no marks.
    void textReplaced();
    // To be called once colours changed.
    void coloursChanged();

    // The selection in units; the caret is its active end.
    Pos anchor() const { return anchor_; }
    Pos caret() const { return caret_; }
    Pos selectionStart() const { return std::min(anchor_, caret_); }
    Pos selectionEnd() const { return std::max(anchor_, caret_); }
    bool hasSelection() const { return anchor_ != caret_; }
    // Sets the selection, placed off the middle of surrogate pairs; scrolls the caret into view
    // when asked.
    void setSelection(Pos anchor, Pos caret, bool scroll);
    // Whether the selection is drawn: a view without the focus shows only the caret's place.
    void setSelectionShown(bool shown);
    void ensureCaretVisible();

    // Replaces the selection by text as it may enter the document (the filter below decides),
    // the caret after it.
    void insertText(const QString& text, bool typed = false);
    void undo();
    void redo();
    void selectAll();
    // Whether the clipboard got the selection: not when there is none, nor when a long copy was
    // stopped (the clipboard then keeps what it had).
    bool copy() const;
    void cut();
    void paste();

    // The feedback of a long piece of work the view does (the copy of a large selection): given
    // the operation's name, the answer to ask between its steps whether to go on. None unless
    // set.
    using Feedback = std::function<TextDocument::Progress(const QString& operation)>;
    void setFeedback(Feedback feedback) { feedback_ = std::move(feedback); }

    // What the view lets in of typed, pasted or dropped text; by default all of it, with line
    // breaks of every kind as '\n'.
    using Filter = std::function<QString(QStringView)>;
    void setFilter(Filter filter) { filter_ = std::move(filter); }
    // The text of [from, to) as the clipboard takes it, line breaks as '\n'.
    QString textOf(Pos from, Pos to) const;
    // The same made in steps, between which progress may stop it: false then, out left empty.
    bool textOf(Pos from, Pos to, QString& out, const TextDocument::Progress& progress) const;

    // The first line shown, and where a unit or the caret is drawn (a null rect when it is not
    // on screen), in the viewport's coordinates.
    Pos firstVisibleLine() const { return top_.line; }
    QRect rectOf(Pos unit) const;
    QRect caretRect() const { return rectOf(caret_); }
    // The unit under a point of the viewport.
    Pos unitAt(QPoint point) const;

    // Word marks: stretches drawn with a wavy underline, sorted, none overlapping. An edit drops
    // the marks it touches, even only at an end, and moves the later ones with their text.
    struct Mark {
        Pos from = 0;
        Pos to = 0;
        friend bool operator==(const Mark&, const Mark&) = default;
    };
    void setMarks(std::vector<Mark> marks);
    const std::vector<Mark>& marks() const { return marks_; }
    void setMarkColour(const QColor& colour) { markColour_ = colour; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // The text changed, by the user or by a caller through the view.
    void textEdited(const platform::editor::Change& change);
    // The caret or the selection moved, by the user or by a caller.
    void selectionMoved();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // A place in the laid-out text: a line, one of its segments, one of the segment's rows.
    struct Row {
        Pos line = 0;
        Pos segment = 0;
        int row = 0;
    };
    struct Laid {
        Pos start = 0;
        Pos end = 0;
        std::unique_ptr<QTextLayout> layout;
        qreal height = 0;
    };

    Pos segmentCount(Pos line) const;
    Pos segmentStart(Pos line, Pos segment) const;
    Pos segmentEnd(Pos line, Pos segment) const;
    Row segmentOf(Pos unit) const;
    const Laid& laid(Pos line, Pos segment) const;
    void forgetLayouts() const;
    void forgetEditedLayouts() const;
    bool nextRow(Row& row) const;
    bool previousRow(Row& row) const;
    qreal textWidth() const;
    void updateScrollBar();
    // Whether every row of the text is on the screen with the first line at the top.
    bool fitsFromTheStart() const;
    // Rows from the top of the view to row, while that is within limit rows; -1 past it or above.
    int rowsFromTop(const Row& row, int limit) const;
    int visibleRows() const;
    void scrollRows(int rows);
    void moveCaret(Pos to, bool extend);
    Pos verticalMove(int rows) const;
    Pos wordStart(Pos unit) const;
    Pos wordEnd(Pos unit) const;
    void replaceRange(Pos from, Pos to, const QString& text, bool typed);
    void caretMoved();
    void setPrimarySelection() const;
    bool copyTo(QClipboard::Mode mode) const;
    void restartBlink();
    void followEdit();
    void showHistoryStep(Pos at);
    int preeditOffset() const { return preedit_.isEmpty() ? 0 : preeditCursor_; }
    void paintMarks(QPainter& painter, const Laid& laid, QPointF origin) const;

    TextDocument doc_;
    Pos anchor_ = 0;
    Pos caret_ = 0;
    qreal desiredX_ = -1;
    bool selectionShown_ = false;
    bool caretOn_ = true;
    // Between a focus in and a focus out: a popup takes the keyboard without taking the focus.
    bool keyboard_ = false;
    QBasicTimer blink_;
    Row top_;
    bool scrollWhenShown_ = false;
    mutable std::map<std::pair<Pos, Pos>, Laid> layouts_;
    mutable qreal layoutWidth_ = -1;
    std::vector<Mark> marks_;
    QColor markColour_ = QColor(0, 128, 0);
    Filter filter_;
    Feedback feedback_;
    QString preedit_;
    QList<QTextLayout::FormatRange> preeditFormats_;
    int preeditCursor_ = 0;
    // Mouse: the selection made by clicks (1 characters, 2 words, 3 lines) and where it began.
    int clicks_ = 0;
    Pos clickAnchorFrom_ = 0;
    Pos clickAnchorTo_ = 0;
    QPoint pressPoint_;
    bool mayDrag_ = false;
    QBasicTimer tripleClick_;
    Pos dropCaret_ = -1;
    // The bar is being set from the view: its value follows the view, not the other way round.
    bool settingBar_ = false;
};

} // namespace platform::editor
