#pragma once

namespace platform {

// Qt's own texts (the file dialogs' labels, the message boxes' buttons) in Russian, as the rest
// of the program speaks, whatever language the user's locale names. Returns whether the
// translation was found; without it Qt's texts stay in English.
bool installQtTranslations();

} // namespace platform
