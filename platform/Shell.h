#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace platform {

// Everything that asks the user or the desktop something goes through one Shell, so that tests
// can answer in place of a person.

enum class MessageIcon { None, Question, Stop, Warning, Information };
enum class MessageButtons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

struct FileType {
    QString description;
    QString mask;
};

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QList<FileType> types;
    int typeIndex = 1; // 1-based
    QString fileName;
    bool overwritePrompt = false;
    bool pathMustExist = false;
    bool fileMustExist = false;
    // Called with the type chosen at that moment when the dialog has appeared, when the selected
    // file changes and when the type box changes.
    std::function<void(int typeIndex)> onShown;
    std::function<void(int typeIndex)> onSelectionChanged;
    std::function<void(int typeIndex)> onTypeChanged;
};

struct FileDialogResult {
    bool accepted = false;
    QString fileName;
    int typeIndex = 1;
    // True when the dialog itself asked before replacing fileName.
    bool overwriteConfirmed = false;
};

class Shell {
public:
    virtual ~Shell() = default;
    // A box owned by the application when owner is null.
    virtual Answer messageBox(QWidget* owner, const QString& text, const QString& caption,
                              MessageIcon icon, MessageButtons buttons) = 0;
    virtual FileDialogResult fileDialog(QWidget* owner, const FileDialogRequest& request) = 0;
    virtual bool openUrl(const QString& url) = 0;
};

// The shell in force: the desktop's own unless a test put another in place.
Shell& shell();

// Puts a shell in place for as long as it lives.
class ShellOverride {
public:
    explicit ShellOverride(Shell& replacement);
    ~ShellOverride();
    ShellOverride(const ShellOverride&) = delete;
    ShellOverride& operator=(const ShellOverride&) = delete;

private:
    Shell* previous_;
};

} // namespace platform
