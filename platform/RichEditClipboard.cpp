// The clipboard commands of the rich edit: the text goes out as Qt holds it, line breaks as
// '\n', and comes in only as the document can hold it.
#include "InputFilter.h"
#include "RichEdit.h"
#include "core/Cp1251.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextCursor>

#include <algorithm>

namespace platform {

// Takes Qt positions, from no greater than to. Soft breaks, which Qt's document holds as line
// ends, are left out, so the result may be shorter than to - from.
QString RichEdit::selectedQtText(int from, int to) const {
    if (!keepsEveryUnit()) {
        // The code page copy holds every character of such a document: converting it back costs
        // a table look-up a character, not a walk over Qt's fragments.
        const char* const bytes = mirror_.data();
        const std::vector<int>& soft = mirror_.softBreaks();
        auto nextSoft = std::lower_bound(soft.begin(), soft.end(), from);
        QString text(to - from, Qt::Uninitialized);
        QChar* out = text.data();
        for (int i = from; i < to; ++i) {
            const char byte = bytes[i];
            // The soft breaks are sorted, so one iterator follows them along: the bytes "ab\ncd"
            // with a soft break at 2 give "abcd", four units of the five reserved.
            if (byte == '\n' && nextSoft != soft.end() && *nextSoft == i) {
                ++nextSoft;
                continue;
            }
            *out++ = byte == '\n'
                         ? QChar(u'\n')
                         : QChar(glimt::cp1251::toUnicode(static_cast<unsigned char>(byte)));
        }
        text.truncate(out - text.constData());
        return text;
    }
    QTextCursor cursor(doc_);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    const QString raw = cursor.selectedText();
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == QChar::ParagraphSeparator) {
            // selectedText() gives one unit for each position, so raw[i] stands at from + i in the
            // document.
            if (!mirror_.isSoft(from + int(i)))
                text += u'\n';
        } else if (c == QChar::LineSeparator && mirror_.lineSeparatorBreaks()) {
            text += u'\n';
        } else {
            text += c;
        }
    }
    return text;
}

void RichEdit::copyToClipboard() {
    takeWidgetSelection();
    const int from = toQt(selection_.start());
    const int to = toQt(selection_.end());
    // With nothing selected the clipboard keeps what it held.
    if (from != to)
        QGuiApplication::clipboard()->setText(selectedQtText(from, to));
}

void RichEdit::cutToClipboard() {
    takeWidgetSelection();
    if (selection_.anchor() == selection_.active())
        return;
    // Copied first, while the selected text is still there to read.
    copyToClipboard();
    replaceSelection(QString());
}

void RichEdit::pasteFromClipboard() {
    takeWidgetSelection();
    const QString text = QGuiApplication::clipboard()->text();
    // Without this test an empty clipboard would delete the selection.
    if (!text.isEmpty())
        replaceSelection(admit(text));
}

void RichEdit::insertTyped(QStringView text) {
    takeWidgetSelection();
    // Unlike in a paste, an empty text goes through and deletes the selection; the accessible
    // deleteText() relies on that.
    replaceSelection(admit(text));
}

void RichEdit::replaceSelection(const QString& text) {
    flush();
    QTextCursor cursor(doc_);
    cursor.setPosition(toQt(selection_.start()));
    cursor.setPosition(toQt(selection_.end()), QTextCursor::KeepAnchor);
    cursor.insertText(text);
    // The cursor now stands after the new text. Qt counts a line break once and the callers count
    // it twice: after "a\nb" goes in at 0, Qt's 3 becomes 4.
    const int end = index_.fromQt(cursor.position());
    selection_.set(end, end, true);
    flush();
}

bool RichEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void RichEdit::insertFromMimeData(const QMimeData* source) {
    // Text that arrives this way is held to the same rule as a paste.
    if (source->hasText())
        insertPlainText(admit(source->text()));
}

QMimeData* RichEdit::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    // Only plain text is offered, made as for the copy command, so soft breaks stay out here too.
    data->setText(selectedQtText(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

} // namespace platform
