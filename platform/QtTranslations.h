#pragma once

#include <QLocale>

namespace platform {

// Qt's own texts (the file dialogs' labels, the message boxes' buttons) in the user's language,
// so that they speak it like the rest of the program. Returns whether a translation was found;
// without one Qt's texts stay in English.
bool installQtTranslations(const QLocale& locale = QLocale::system());

} // namespace platform
