#pragma once

// The main window with its two companions, a scripted user and a temporary folder: what the
// fault and bad-text tests drive the file commands through.

#include "ScriptedShell.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "platform/Application.h"
#include "platform/RichEdit.h"
#include "platform/TextAdapters.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace fixture {

// The user confirms the file in the dialog; just before the dialog closes, whatever is to happen
// to the file system meanwhile happens.
inline ScriptedShell::DialogScript confirm(const QString& path,
                                           std::function<void()> meanwhile = {}) {
    return [=](const platform::FileDialogRequest& request) {
        if (request.onShown)
            request.onShown(request.typeIndex);
        if (meanwhile)
            meanwhile();
        return platform::FileDialogResult{true, path, request.typeIndex, request.overwritePrompt};
    };
}

inline ScriptedShell::DialogScript cancel() {
    return [](const platform::FileDialogRequest& request) {
        if (request.onShown)
            request.onShown(request.typeIndex);
        return platform::FileDialogResult{false, QString(), request.typeIndex, false};
    };
}

inline QByteArray bytesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

inline bool put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

inline QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

inline QString systemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

inline QString cannotOpen(const QString& path, int err) {
    return QStringLiteral("Cannot open file \"") + path + QStringLiteral("\". ") + systemText(err) +
           QLatin1Char('.');
}

inline QString cannotCreate(const QString& path, int err) {
    return QStringLiteral("Cannot create file \"") + path + QStringLiteral("\". ") +
           systemText(err) + QLatin1Char('.');
}

class Window {
public:
    Window() {
        platform::setApplicationTitle(QStringLiteral("Glimt"));
        // A child that gave up root still has to reach the files inside.
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        // Copies kept while a file is written in place go here, not into the user's own folder,
        // and a child that gave up root may make them.
        ::chmod(QFile::encodeName(state.path()).constData(), 0777);
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        override_ = std::make_unique<platform::ShellOverride>(shell);
        form1 = std::make_unique<TForm1>();
        Form1 = form1.get();
        form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        form3 = std::make_unique<TForm3>();
        Form3 = form3.get();
    }
    ~Window() {
        qunsetenv("XDG_STATE_HOME");
        form3.reset();
        form2.reset();
        form1.reset();
        Form1 = nullptr;
        Form2 = nullptr;
        Form3 = nullptr;
        override_.reset();
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    template <class T> T* part(const char* name) const {
        T* found = form1->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    platform::RichEdit& edit() const { return *part<platform::RichEdit>("RichEdit1"); }
    void click(const char* entry) const { part<QAction>(entry)->trigger(); }
    QString at(const QString& name) const { return dir.filePath(name); }
    // The copies of old texts that in-place saves kept.
    QStringList recoveryCopies() const {
        return QDir(state.filePath(QStringLiteral("glimt/recovery"))).entryList(QDir::Files);
    }

    // "Открыть" on a file the user picks.
    void open(const QString& path, std::function<void()> meanwhile = {}) {
        shell.dialogs.push_back(confirm(path, std::move(meanwhile)));
        click("N8");
    }
    // "Сохранить" with its dialog cancelled: the text goes to the document's own file.
    void save() {
        shell.dialogs.push_back(cancel());
        click("N10");
    }
    // "Выделить" in mode "Eng" or "Rus".
    void highlight(bool rus) const {
        part<QRadioButton>(rus ? "RadioButton2" : "RadioButton1")->setChecked(true);
        part<QPushButton>("Button1")->click();
    }

    QStringList messages() const {
        QStringList texts;
        for (const ScriptedShell::Message& m : shell.messages)
            texts << m.text;
        return texts;
    }

    QTemporaryDir dir;
    QTemporaryDir state;
    ScriptedShell shell;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;

private:
    std::unique_ptr<platform::ShellOverride> override_;
};

} // namespace fixture
