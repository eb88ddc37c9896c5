#pragma once

#include <QString>

#include <memory>

class QKeyEvent;
class QInputMethodEvent;

namespace platform {

// What may enter a document that holds only characters of code page 1251.

// Text as it may enter the document: line breaks of any kind become '\n' and characters the code
// page cannot hold become '?'.
QString admissibleText(QStringView text);

// The key press to hand on in place of e, or null when e may pass as it is.
std::unique_ptr<QKeyEvent> admissibleKey(const QKeyEvent& e);

// The same for text from an input method.
std::unique_ptr<QInputMethodEvent> admissibleInput(const QInputMethodEvent& e);

} // namespace platform
