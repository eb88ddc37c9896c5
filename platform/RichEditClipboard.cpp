// The clipboard commands of the rich edit: the text goes out as Qt holds it, line breaks as
// '\n', and comes in only as the document can hold it.
#include "InputFilter.h"
#include "RichEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextCursor>

namespace platform {

QString RichEdit::selectedQtText(int from, int to) const {
    QTextCursor cursor(doc_);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    const QString raw = cursor.selectedText();
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == QChar::ParagraphSeparator) {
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
    if (from != to)
        QGuiApplication::clipboard()->setText(selectedQtText(from, to));
}

void RichEdit::cutToClipboard() {
    takeWidgetSelection();
    if (selection_.anchor() == selection_.active())
        return;
    copyToClipboard();
    replaceSelection(QString());
}

void RichEdit::pasteFromClipboard() {
    takeWidgetSelection();
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        replaceSelection(admissibleText(text, unicode_));
}

void RichEdit::replaceSelection(const QString& text) {
    flush();
    QTextCursor cursor(doc_);
    cursor.setPosition(toQt(selection_.start()));
    cursor.setPosition(toQt(selection_.end()), QTextCursor::KeepAnchor);
    cursor.insertText(text);
    const int end = index_.fromQt(cursor.position());
    selection_.set(end, end, true);
    flush();
}

bool RichEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void RichEdit::insertFromMimeData(const QMimeData* source) {
    if (source->hasText())
        insertPlainText(admissibleText(source->text(), unicode_));
}

QMimeData* RichEdit::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(selectedQtText(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

} // namespace platform
