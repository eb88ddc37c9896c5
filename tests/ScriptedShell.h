/*
 * Stands in for the platform's message boxes, file dialogs and link opening, so that a run needs
 * no user. A test fills the queues beforehand; each box or dialog is recorded first, then takes
 * the front entry of its queue, or a fixed fallback once that is empty.
 */
#pragma once

#include "platform/Shell.h"

#include <QList>

#include <deque>
#include <functional>

// Answers in place of the user and records what was asked.
class ScriptedShell : public platform::Shell {
public:
    struct Message {
        QString text;
        QString caption;
        platform::MessageIcon icon;
        platform::MessageButtons buttons;
        bool ownedByApplication;
    };

    platform::Answer messageBox(QWidget* owner, const QString& text, const QString& caption,
                                platform::MessageIcon icon,
                                platform::MessageButtons buttons) override {
        messages.append(Message{text, caption, icon, buttons, owner == nullptr});
        // With nothing queued, a box that offers only Ok gets Ok and any other gets No, so an
        // unscripted question is declined.
        if (answers.empty())
            return buttons == platform::MessageButtons::Ok ? platform::Answer::Ok
                                                           : platform::Answer::No;
        const platform::Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Each scripted dialog gets the request and says what the user did.
    using DialogScript =
        std::function<platform::FileDialogResult(const platform::FileDialogRequest&)>;

    platform::FileDialogResult fileDialog(QWidget*,
                                          const platform::FileDialogRequest& request) override {
        requests.append(request);
        if (dialogs.empty())
            return platform::FileDialogResult{};
        // Taken off the queue before it runs, so a script may itself queue further dialogs or lead
        // to another one.
        DialogScript script = std::move(dialogs.front());
        dialogs.pop_front();
        return script(request);
    }

    bool openUrl(const QString& url) override {
        urls.append(url);
        return urlOpens;
    }

    QList<Message> messages;
    std::deque<platform::Answer> answers;
    std::deque<DialogScript> dialogs;
    QList<platform::FileDialogRequest> requests;
    QStringList urls;
    bool urlOpens = true;
};
