#pragma once

#include <QString>

#include <memory>

class QKeyEvent;
class QInputMethodEvent;

namespace platform {

// What may enter a document: in code page 1251 only what that code page holds; in Unicode every
// character.

// Text as it may enter the document: line breaks of any kind become '\n'. In code page 1251,
// characters the code page cannot hold become '?'; in Unicode every character stays, but a lone
// half of a surrogate pair, which no file can hold, becomes U+FFFD, and so do U+FDD0 and U+FDD1,
// which Qt's document cannot hold.
QString admissibleText(QStringView text, bool unicode = false);

// The key press to hand on in place of e, or null when e may pass as it is.
std::unique_ptr<QKeyEvent> admissibleKey(const QKeyEvent& e, bool unicode = false);

// The same for text from an input method.
std::unique_ptr<QInputMethodEvent> admissibleInput(const QInputMethodEvent& e,
                                                   bool unicode = false);

} // namespace platform
