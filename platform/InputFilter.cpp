/*
 * Rewrites text on its way into a document so that it holds only what the document can store. The
 * key and input-method functions pass their text through admissibleText and build a replacement
 * event only when something has to change. Null therefore means the caller hands on the original
 * event. Nothing is kept between calls.
 */
#include "InputFilter.h"

#include "core/Cp1251.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace platform {

QString admissibleText(QStringView text, bool unicode) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            // Skipping the '\n' makes "a\r\nb" one break, while "\r\r" still gives two.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += u'\n';
        } else if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            out += u'\n';
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Both halves are consumed together, so an emoji becomes one '?' in the code page, not
            // two.
            ++i;
            if (unicode) {
                out += c;
                out += text[i];
            } else {
                out += u'?';
            }
        } else if (unicode) {
            // Qt's document would take U+FDD0 and U+FDD1 for frame marks and start a line.
            const bool held = !c.isSurrogate() && c != QChar(0xFDD0) && c != QChar(0xFDD1);
            out += held ? c : QChar(QChar::ReplacementCharacter);
        } else {
            out += glimt::cp1251::representable(c.unicode()) ? c : QChar(u'?');
        }
    }
    return out;
}

std::unique_ptr<QKeyEvent> admissibleKey(const QKeyEvent& e, bool unicode) {
    const bool enter = e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter;
    const QString text = e.text();
    // Enter carries "\r", which the filter would turn into "\n", so that every plain Enter would
    // be replaced; its text is left alone.
    const QString allowed = enter ? text : admissibleText(text, unicode);
    if (!(enter && (e.modifiers() & Qt::ShiftModifier)) && allowed == text)
        return nullptr;
    // Shift+Enter would insert a line separator the code page cannot hold: it starts a new line
    // like Enter does.
    return std::make_unique<QKeyEvent>(e.type(), e.key(),
                                       enter ? e.modifiers() & ~Qt::ShiftModifier : e.modifiers(),
                                       allowed, e.isAutoRepeat(), ushort(e.count()));
}

std::unique_ptr<QInputMethodEvent> admissibleInput(const QInputMethodEvent& e, bool unicode) {
    const QString allowed = admissibleText(e.commitString(), unicode);
    if (allowed == e.commitString())
        return nullptr;
    auto copy = std::make_unique<QInputMethodEvent>(e.preeditString(), e.attributes());
    // The replacement range counts in text already in the document, so it stays valid when the
    // committed text gets shorter.
    copy->setCommitString(allowed, e.replacementStart(), e.replacementLength());
    return copy;
}

} // namespace platform
