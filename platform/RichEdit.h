#pragma once

#include "CodePageMirror.h"
#include "ColourOverlay.h"
#include "DocumentBuilder.h"
#include "PendingSelection.h"
#include "PositionIndex.h"
#include "WordMark.h"
#include "core/Editor.h"
#include "core/TextEncoding.h"

#include <QPlainTextEdit>

class QMenu;

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The document editor. It speaks to its callers in positions that count each line break as the
// two characters CR LF, whatever Qt counts inside.
//
// Every character typed, pasted or dropped is kept, in a document read from code page 1251 too
// (whose file may then be written in UTF-8, or with '?' for them: the window's matter). A
// document read from UTF-8 or UTF-16 is in the Unicode mode. Either way, text() and selText()
// give the text in code page 1251, each code unit the code page cannot hold as '?', so the walk
// never matches one.
//
// A character outside the Basic Multilingual Plane counts as two positions, its two UTF-16 code
// units, and nothing is ever placed between them: like a position between the CR and the LF of a
// line break, a position between the two halves is placed before the character. A selection
// therefore holds either the whole character or none of it, and so does every colour.
//
// It composes the parts that each keep one concern beside Qt's document: the position index
// (CR LF positions onto Qt's), the code page mirror of the text, the colour overlay and the
// selection its callers set, handed to the widget when control returns to the event loop.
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
    int textLength() const { return index_.length(); }
    // Replaces the whole content by code page 1251 text; CR LF, a lone CR and a lone LF each
    // make one line break. Colours go with the old text. The document is in code page 1251.
    void setText(std::string_view bytes);
    // The same in steps, the document replaced only once it is whole: false, with nothing
    // changed, when progress said stop.
    bool setText(std::string_view bytes, const Progress& progress);
    // Likewise with Unicode text, and the document keeps every character from now on. The text
    // must not hold U+2029, U+FDD0 or U+FDD1, which Qt's document takes for its own marks.
    void setUnicodeText(QString text);
    bool setUnicodeText(QString text, const Progress& progress);
    bool isUnicode() const { return unicode_; }
    // Whether the code page can hold every character of the document (line breaks aside).
    bool holdsOnlyCodePage() const;
    // The whole text as the document holds it, each line break of the given kind.
    std::u16string unicodeText(glimt::LineBreak lineBreak) const;
    // The highlighting pass of the "Eng" walk, then the "Rus" walk, each when its mode is on,
    // with the result of glimt::highlightPass over this editor. False when progress said stop:
    // the colours set so far stay, and the selection is where the walk would have been.
    bool highlightPass(bool eng, bool rus, const Progress& progress = {});
    // The whole text as Qt's document holds it, each line break the one unit kLineEnd: what a
    // save encodes with no copy in between.
    static constexpr char16_t kLineEnd = 0x2029;
    QString qtText() const;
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

    // Text over the selection as if it were typed: what the document may hold of it.
    void insertTyped(QStringView text);

    // Hands the kept selection and colours to the widget now rather than at the next event.
    void flush();

    // Text as it may enter a code page 1251 document: line breaks of any kind become '\n' and
    // characters the code page cannot hold become '?'.
    static QString admissible(QStringView text);

    // ---- word marks: wavy underlines that follow the text ----
    // An edit drops the marks it touches and moves the later ones with their words; a new
    // document has none. Marks are never part of the document: they neither mark it modified
    // nor reach a file, and leave the colours and the selection alone.

    // Replaces the marks that start in [from, to) by marks, sorted, each inside [from, to).
    void setMarks(int from, int to, const std::vector<WordMark>& marks);
    // The marks that overlap [from, to), in order.
    std::vector<WordMark> marks(int from, int to) const;
    // The mark holding the character at pos.
    std::optional<WordMark> markAt(int pos) const;
    // The text of [from, to) as the document holds it, each line break one '\n'.
    QString textBetween(int from, int to) const;
    // The line holding pos, from its first position to its end, the line break left out.
    std::pair<int, int> lineSpan(int pos) const;
    // The first and the last position of the lines on the screen.
    std::pair<int, int> visibleSpan() const;
    // The position of the character under a point of the viewport.
    int positionAt(const QPoint& viewportPoint) const;
    // Replaces each stretch by its text, as one step that one undo takes back; a replaced
    // character's colour goes to the character that takes its place. The stretches are sorted
    // and do not overlap; the selection is left as it was.
    void replaceLetters(const std::vector<LetterReplacement>& edits);

signals:
    // The text changed: from pos, removed positions gave way to added ones.
    void edited(int pos, int removed, int added);
    // The whole content was replaced (setText, setUnicodeText).
    void documentReplaced();
    // The context menu is about to open over the character at pos; whatever is connected may
    // change it now.
    void contextMenuAboutToShow(QMenu* menu, int pos);

    // Files from the desktop were dropped onto the editor: their local paths, in the order
    // given. The editor inserts nothing for them; what to open is the window's matter.
    void filesDropped(const QStringList& paths);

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
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    friend class RichEditAccessible;

    // The index's placing, and never between the halves of a surrogate pair.
    int toQt(int pos, int* placed = nullptr) const;
    bool secondHalfAt(int qtPos) const;
    void takeWidgetSelection() const {
        if (selection_.widgetNewer())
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
    void endWalkAt(int k);
    bool adopt(QStringView content, const Progress& progress);
    void loaded();
    // Text as it may enter the document, noting whether the code page holds it.
    QString admit(QStringView text);
    void noteForeign(QStringView admitted);
    bool keepsEveryUnit() const { return unicode_ || foreign_; }
    int crlfWidth(int qtFrom, int qtTo) const;
    void followMarks(int position, int removed, int added);
    void paintMarks();

    QTextDocument* doc_ = nullptr;
    CodePageMirror mirror_;
    PositionIndex index_;
    ColourOverlay overlay_;
    mutable PendingSelection selection_;

    bool flushQueued_ = false;
    bool repaintPending_ = false;
    bool popupOpen_ = false;
    bool unicode_ = false;
    // A document of code page 1251 that was given characters the code page cannot hold.
    bool foreign_ = false;
    // The text of the line the walk last asked about, for telling the halves of pairs apart.
    mutable int lineTextQtPos_ = -1;
    mutable int lineTextBase_ = 0;
    mutable QString lineText_;

    QString popupMenu_;

    // Word marks in Qt positions, sorted, none overlapping.
    struct QtMark {
        int from = 0;
        int to = 0;
    };
    std::vector<QtMark> marks_;
};

} // namespace platform
