#pragma once

#include "CodePageMirror.h"
#include "ColourOverlay.h"
#include "PendingSelection.h"
#include "PositionIndex.h"
#include "core/Editor.h"

#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace platform {

// The document editor. It holds only characters of code page 1251 and speaks to its callers in
// positions that count each line break as the two characters CR LF, whatever Qt counts inside.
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
    // make one line break. Colours go with the old text.
    void setText(std::string_view bytes);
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

    // Text as it may enter the document: line breaks of any kind become '\n' and characters the
    // code page cannot hold become '?'.
    static QString admissible(QStringView text);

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

    QTextDocument* doc_ = nullptr;
    PositionIndex index_;
    CodePageMirror mirror_;
    ColourOverlay overlay_;
    mutable PendingSelection selection_;

    bool flushQueued_ = false;
    bool repaintPending_ = false;
    bool popupOpen_ = false;
    bool loading_ = false;

    QString popupMenu_;
};

} // namespace platform
