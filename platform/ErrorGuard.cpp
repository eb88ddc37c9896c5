/*
 * Turns an exception into the text and box the user sees: messageOf picks the text, and
 * showErrorBox ends it as a sentence before showing it.
 */
#include "ErrorGuard.h"

#include "Application.h"
#include "Shell.h"

namespace platform {

Error::Error(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString errorBoxText(const QString& message) {
    // The empty test comes first because back() needs a character; "Disk full" gains a stop,
    // "Done!" does not, as '!' sorts before '.'.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString& message) {
    shell().messageBox(nullptr, errorBoxText(message), applicationTitle(), MessageIcon::Stop,
                       MessageButtons::Ok);
}

QString messageOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->message();
    return QString::fromLocal8Bit(error.what());
}

} // namespace platform
