#pragma once

// What every window test stands on: the main window with its two companions, a scripted user and
// a temporary folder; a window's components by their design names; and the one check of a window
// shown modally.

#include "ScriptedShell.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "platform/Application.h"
#include "platform/RichEdit.h"
#include "platform/TextAdapters.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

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

// The colour of the editor's character at pos as one letter: 'r' red, 'b' blue, '.' the
// automatic colour, '?' any other.
inline char colourLetterAt(const platform::RichEdit& edit, int pos) {
    const QColor c = edit.colourAt(pos);
    return !c.isValid() ? '.' : c == QColor(255, 0, 0) ? 'r' : c == QColor(0, 0, 255) ? 'b' : '?';
}

// A component of a window by its name in the design. A missing one ends the run, naming it: the
// checks that follow would only fail less clearly.
template <class T> T* part(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no component %s", name);
    return found;
}

// What any window shown modally is checked for, filled in while it is up.
struct ModalShowing {
    bool ran = false;
    // It was the application's modal window, and visible.
    bool modal = false;
    // Its "Закрыть" button (Button1) had the focus.
    bool focusOnClose = false;
    // closeIt() alone ended the showing.
    bool hiddenByClosing = false;
};

// Runs act once a modal window (expected, where named) is up, on the event loop's turn after it
// came: whatever the work before it does (a count that lets events in while it runs) cannot make
// act come first and find no window, which would leave the test waiting in the modal loop.
// Should none come within ten seconds, act gets what is up then, perhaps nothing.
inline void whenModalUp(QObject* context, const std::function<void(QWidget*)>& act,
                        QWidget* expected = nullptr, QDeadlineTimer until = QDeadlineTimer(10000)) {
    QTimer::singleShot(0, context, [=] {
        QWidget* up = QApplication::activeModalWidget();
        const bool there = up && up->isVisible() && (!expected || up == expected);
        if (!there && !until.hasExpired()) {
            whenModalUp(context, act, expected, until);
            return;
        }
        act(up && up->isVisible() ? up : nullptr);
    });
}

// Shows window modally through the main window's menu entry, lets look act on it once it is up,
// then closes it with closeIt; should that not end the showing, the window is hidden so that a
// failure cannot leave the test waiting in the modal loop. Returns once the showing has ended.
inline void showModally(ModalShowing& seen, platform::Form& window, const char* entry,
                        const std::function<void()>& look, const std::function<void()>& closeIt) {
    whenModalUp(
        &window,
        [&](QWidget* up) {
            seen.ran = true;
            seen.modal = up == &window;
            auto* button = part<QPushButton>(window, "Button1");
            seen.focusOnClose =
                QTest::qWaitFor([&] { return QApplication::focusWidget() == button; }, 2000);
            look();
            closeIt();
            seen.hiddenByClosing = !window.isVisible();
            if (window.isVisible())
                QTimer::singleShot(0, &window, [&window] { window.hide(); });
        },
        &window);
    part<QAction>(*Form1, entry)->trigger();
}

// The ways a user ends a window shown modally, each a row's name and the closing closeBy() takes:
// its "Закрыть" clicked, a key where the focus is, or the close box.
inline constexpr std::pair<const char*, const char*> kClosings[] = {
    {"Закрыть clicked", "click"},
    {"Enter on the focused Закрыть", "Return"},
    {"keypad Enter on the focused Закрыть", "Enter"},
    {"space bar on the focused Закрыть", "Space"},
    {"close box", "close box"},
};

// Closes window as a closing of kClosings says.
inline void closeBy(QWidget& window, const QString& closing) {
    if (closing == QLatin1String("close box")) {
        // What the window system sends when the frame's close box is pressed.
        QCloseEvent close;
        QApplication::sendEvent(window.windowHandle(), &close);
    } else if (closing == QLatin1String("click")) {
        QTest::mouseClick(part<QPushButton>(window, "Button1"), Qt::LeftButton);
    } else {
        const Qt::Key key = closing == QLatin1String("Return")  ? Qt::Key_Return
                            : closing == QLatin1String("Enter") ? Qt::Key_Enter
                                                                : Qt::Key_Space;
        // Through the window, as the window system delivers keys: to the focus.
        QTest::keyClick(window.windowHandle(), key);
    }
}

// The three windows as the program makes them, answered by a shell of class S (ScriptedShell or
// one made from it), with the document's globals as at start-up and the working folder in a
// temporary one. Make it in init(): from then on a warning about a connection fails the test
// function, for a design naming a handler the window lacks would only warn.
template <class S> class BasicWindow {
    static_assert(std::is_base_of_v<ScriptedShell, S>);

public:
    BasicWindow() : startFolder_(QDir::currentPath()) {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("connect|No such slot")));
        platform::setApplicationTitle(QStringLiteral("Glimt"));
        // A child that gave up root still has to reach the files inside.
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        QDir::setCurrent(dir.path());
        // Copies kept while a file is written in place go here, not into the user's own folder,
        // and a child that gave up root may make them.
        ::chmod(QFile::encodeName(state.path()).constData(), 0777);
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        resetDocumentGlobals();
        override_ = std::make_unique<platform::ShellOverride>(shell);
        form1 = std::make_unique<TForm1>();
        Form1 = form1.get();
        form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        form3 = std::make_unique<TForm3>();
        Form3 = form3.get();
    }
    ~BasicWindow() {
        form3.reset();
        form2.reset();
        form1.reset();
        Form1 = nullptr;
        Form2 = nullptr;
        Form3 = nullptr;
        override_.reset();
        resetDocumentGlobals();
        qunsetenv("XDG_STATE_HOME");
        QDir::setCurrent(startFolder_);
        // Folders a test locked must open again to be removed.
        for (const QString& name : entries(dir.path()))
            ::chmod(QFile::encodeName(dir.filePath(name)).constData(), 0755);
    }
    BasicWindow(const BasicWindow&) = delete;
    BasicWindow& operator=(const BasicWindow&) = delete;

    // A component of the main window.
    template <class T> T* part(const char* name) const { return fixture::part<T>(*form1, name); }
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
    S shell;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;

private:
    // The program starts with these empty; a test before must not leave its document behind.
    static void resetDocumentGlobals() {
        DocumentFileName.clear();
        SaveExtension.clear();
        DocumentFileFormat = {};
    }

    QString startFolder_;
    std::unique_ptr<platform::ShellOverride> override_;
};

using Window = BasicWindow<ScriptedShell>;

} // namespace fixture
