#pragma once

#include "core/Editor.h"
#include "core/TextEncoding.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCharFormat>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The document editor. It speaks to its callers in positions that count each line break as the
// two characters CR LF, whatever Qt counts inside.
//
// A document read from code page 1251 holds only characters of that code page: whatever else is
// typed, pasted or dropped into it becomes '?'. A document read from UTF-8 or UTF-16 (the
// Unicode mode) keeps every character. Either way, text() and selText() give the text in code
// page 1251, a character the code page cannot hold as '?', so the walk never matches one.
//
// A character outside the Basic Multilingual Plane counts as two positions, its two UTF-16 code
// units, and nothing is ever placed between them: like a position between the CR and the LF of a
// line break, a position between the two halves is placed before the character. A selection
// therefore holds either the whole character or none of it, and so does every colour.
//
// Positions that fall between the CR and the LF of a line break are placed before the CR, at the
// end of the line's text; positions past the end are placed at the end.
//
// The selection the callers set is kept here and handed to the widget once control returns to
// the event loop, and so is the scrolling that follows it: a walk over every character then
// costs no widget work per character, while what the user sees afterwards is the same.
//
// The text is also kept in code page 1251 beside the document, so that what the walk asks for one
// character at a time, and the whole text that a save or the statistics asks for, costs no
// conversion.
//
// Text colours are kept as one byte per character beside the document and handed to the text
// layout only for the blocks being painted; they are never part of the document, so they never
// mark it modified and never reach a file.
class RichEdit : public QPlainTextEdit, public glimt::Editor {
    Q_OBJECT
    // The name of the window's menu that opens on a right click.
    Q_PROPERTY(QString popupMenu READ popupMenu WRITE setPopupMenu)

public:
    explicit RichEdit(QWidget* parent = nullptr);
    ~RichEdit() override;

    std::string text() const override;
    void setSelStart(int pos) override;
    int selStart() const override;
    void setSelLength(int length) override;
    std::string selText() const override;
    void setSelColor(glimt::Colour colour) override;

    int selLength() const;
    // The length of text(), without building it.
    int textLength() const {
        if (length_ < 0)
            countLength();
        return length_;
    }
    // Replaces the whole content by code page 1251 text; CR LF, a lone CR and a lone LF each
    // make one line break. Colours go with the old text. The document is in code page 1251.
    void setText(std::string_view bytes);
    // Likewise with Unicode text, and the document keeps every character from now on. The text
    // must not hold U+2029, U+FDD0 or U+FDD1, which Qt's document takes for its own marks.
    void setUnicodeText(QString text);
    bool isUnicode() const { return unicode_; }
    // The whole text as the document holds it, each line break of the given kind.
    std::u16string unicodeText(glimt::LineBreak lineBreak) const;
    // The colour of the character at pos; invalid for the automatic colour or a line break.
    QColor colourAt(int pos) const;

    bool isModified() const;
    void setModified(bool modified);

    void selectAllText();
    void cutToClipboard();
    void copyToClipboard();
    void pasteFromClipboard();

    QString popupMenu() const { return popupMenu_; }
    void setPopupMenu(const QString& name) { popupMenu_ = name; }

    // Hands the kept selection and colours to the widget now rather than at the next event.
    void flush();

    // Text as it may enter the document: line breaks of any kind become '\n'. In code page 1251
    // characters the code page cannot hold become '?'; in Unicode every character stays, but a
    // lone half of a surrogate pair, which no file can hold, becomes U+FFFD.
    static QString admissible(QStringView text, bool unicode = false);

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // One block of the document with its first position in both counts.
    struct Line {
        QTextBlock block;
        int pos = 0;    // in CR LF positions
        int qtPos = 0;  // in Qt's positions
        int length = 0; // characters, without the line break
        bool last = true;
    };
    Line makeLine(const QTextBlock& block, int pos, int qtPos) const;

    // The walk asks for the same line, and for the same state of the selection, several times
    // per character: the answers that need nothing new are inline.
    static bool contains(const Line& line, int pos) {
        return pos >= line.pos && (pos < line.pos + line.length + 2 || line.last);
    }
    const Line& lineAt(int pos) const {
        if (!lineValid_ || !contains(line_, pos))
            seekLine(pos);
        return line_;
    }
    void seekLine(int pos) const;
    void countLength() const;
    // Qt's position for pos, and pos itself placed where the control can hold it.
    int toQt(int pos, int* placed = nullptr) const;
    int fromQt(int qtPos) const;

    void takeWidgetSelection() const {
        if (widgetMoved_ && !selectionPending_)
            readWidgetSelection();
    }
    void readWidgetSelection() const;
    void scheduleFlush() {
        if (!flushQueued_)
            queueFlush();
    }
    void queueFlush();
    bool selectionShown() const;
    void replaceSelection(const QString& text);
    QString selectedQtText(int from, int to) const;

    void onContentsChange(int position, int removed, int added);
    void readBytes(int from, int to);
    void loaded();
    void applyColours(const QTextBlock& block);
    std::uint8_t paletteIndex(glimt::Colour colour);
    std::uint8_t paletteIndexOf(glimt::Colour colour);

    mutable int length_ = -1;
    mutable Line line_;
    mutable bool lineValid_ = false;

    // The selection in CR LF positions; the widget's own cursor wins when it moved by itself.
    mutable int anchor_ = 0;
    mutable int active_ = 0;
    mutable bool widgetMoved_ = false;
    bool selectionPending_ = false;
    bool scrollPending_ = false;
    bool repaintPending_ = false;
    bool flushQueued_ = false;
    bool syncing_ = false;
    bool popupOpen_ = false;

    // Asked for once per character by the walk: kept rather than fetched through the widget.
    QTextDocument* doc_ = nullptr;
    glimt::Colour lastColour_{};
    // The first Qt position of the block last marked for new colours, -1 once anything may have
    // coloured it since.
    int staleQtPos_ = -1;
    std::uint8_t lastIndex_ = 0;

    // The text in code page 1251, one byte per Qt position, '\n' at the end of each block: what
    // text() and selText() give, without converting the document's UTF-16 each time.
    std::string bytes_;
    bool loading_ = false;
    bool unicode_ = false;
    std::vector<std::uint8_t> colours_; // palette index per Qt position; 0 is automatic
    std::vector<QColor> palette_;
    std::vector<QTextCharFormat> formats_;

    QString popupMenu_;
};

} // namespace platform
