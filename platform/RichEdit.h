#pragma once

#include "Progress.h"
#include "WordMark.h"
#include "core/Editor.h"
#include "core/TextEncoding.h"
#include "core/WordCount.h"
#include "editor/EditorView.h"

#include <QColor>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QMenu;

namespace platform {

// The document editor. It speaks to its callers in positions that count each line break as the
// two characters CR LF, as its document does for them.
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
// The selection its callers set is shown at once, but scrolled into view only when control
// returns to the event loop: a walk over every character then costs no layout per character.
class RichEdit : public editor::EditorView, public glimt::Editor {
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
    int textLength() const { return int(document().crlfLength()); }
    // Replaces the whole content by code page 1251 text; CR LF, a lone CR and a lone LF each
    // make one line break. Colours go with the old text. The document is in code page 1251.
    void setText(std::string_view bytes);
    // The same in steps, the document replaced only once it is whole: false, with nothing
    // changed, when progress said stop.
    bool setText(std::string_view bytes, const Progress& progress);
    // Likewise with Unicode text, and the document keeps every character from now on.
    void setUnicodeText(QString text);
    bool setUnicodeText(QString text, const Progress& progress);
    // Likewise with the text a loader made of a file's bytes, code page 1251 or Unicode.
    void setLoadedText(editor::TextLoader& loader, bool unicode);
    // While a file is read into the editor: the start of its text (line breaks as '\n') shown,
    // painted at once, where the document will show it, over the document, which stays as it is
    // beneath until setLoadedText() or endPreview(). Nothing can be typed into it.
    void showPreview(std::u16string_view start);
    void endPreview();
    bool isUnicode() const { return unicode_; }
    // Whether the code page can hold every character of the document (line breaks aside).
    bool holdsOnlyCodePage() const { return document().allCodePage(); }
    // The whole text as the document holds it, each line break of the given kind.
    std::u16string unicodeText(glimt::LineBreak lineBreak) const;
    // The highlighting pass of the "Eng" walk, then the "Rus" walk, each when its mode is on,
    // with the result of glimt::highlightPass over this editor. False when progress said stop:
    // the colours set so far stay, and the selection is where the walk would have been.
    bool highlightPass(bool eng, bool rus, const Progress& progress = {});
    // The Statistics window's figures: glimt::textStatistics of text() in a code page document,
    // of unicodeText(CrLf) in a Unicode one, counted over the document without either copy.
    // None when progress said stop.
    std::optional<glimt::TextStatistics> statistics(const Progress& progress = {}) const;
    // The whole text as the document holds it, each line break the one unit kLineEnd: what a
    // save encodes with no copy in between.
    static constexpr char16_t kLineEnd = u'\n';
    QString unitText() const;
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

    // Scrolls to the selection its callers set now rather than at the next event.
    void flush();
    // Whether the view draws the selection now: it does while it has the focus or its menu is
    // open, else it shows only the caret.
    bool selectionDrawn() const { return selectionShown(); }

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
    // The start of a text being read was painted (showPreview).
    void previewShown();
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
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    bool selectionShown() const;
    void showSelection() { setSelectionShown(selectionShown()); }
    void queueScroll();
    void endWalkAt(int k);
    void loaded();
    // Text as it may enter the document.
    QString admit(QStringView text) const;
    editor::Pos unitOf(int pos) const { return document().fromCrlf(pos); }
    int crlfOf(editor::Pos unit) const { return int(document().toCrlf(unit)); }

    std::unique_ptr<editor::EditorView> preview_;
    bool scrollQueued_ = false;
    bool popupOpen_ = false;
    bool unicode_ = false;
    QString popupMenu_;
};

} // namespace platform
