#pragma once

#include "Shell.h"

namespace platform {

// The real dialogs, message boxes and browser.
class DesktopShell final : public Shell {
public:
    Answer messageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon,
                      MessageButtons buttons) override;
    FileDialogResult fileDialog(QWidget* owner, const FileDialogRequest& request) override;
    bool openUrl(const QString& url) override;
};

} // namespace platform
