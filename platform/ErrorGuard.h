#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <utility>

namespace platform {

// An error the program raises itself, with a message for the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// The error's text as the error box shows it: a full stop is added when the last character sorts
// after "." so that a sentence ends, while one that already ends in punctuation does not get two.
QString errorBoxText(const QString& message);

// The box of an error that ended a handler: owned by the application, captioned with the
// application's title, a stop icon and one OK.
void showErrorBox(const QString& message);

QString messageOf(const std::exception& error);

// Runs a handler so that no exception can leave it into Qt's event dispatch: an error ends the
// handler and is shown, and the program goes on with the next event. Returns false when the
// handler ended in an error.
template <class Handler> bool guarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& error) {
        try {
            showErrorBox(messageOf(error));
        } catch (...) {
        }
    } catch (...) {
        try {
            showErrorBox(QStringLiteral("Unknown error"));
        } catch (...) {
        }
    }
    return false;
}

} // namespace platform
