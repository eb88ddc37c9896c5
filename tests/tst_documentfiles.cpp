/*
 * Checks how the main form opens, saves and closes its document, with a scripted shell in place of
 * real dialogs. A test queues dialog scripts and answers, triggers a menu entry, and then compares
 * the requests and messages the shell recorded with the files on disk, the editor and the globals
 * DocumentFileName and SaveExtension. Scripts and answers have to be queued before the click that
 * uses them. File errors are provoked in a child process that can run unprivileged or under a
 * file-size limit, and its findings come back as an Outcome value.
 */
#include "ChildProcess.h"
#include "WindowFixture.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "platform/Application.h"
#include "platform/Components.h"
#include "platform/ErrorGuard.h"
#include "platform/RichEdit.h"

#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::Answer;
using platform::FileDialogRequest;
using platform::FileDialogResult;

namespace {

// What DocumentFileName holds until the document has a file. The save dialog proposes it as well.
const QString kUntitled = QStringLiteral("Неизвестный");
// The expected texts contain a bare \r because the scripted shell records them as the program
// passed them; turning it into a line feed is the real shell's work.
const QString kCloseText =
    QStringLiteral("Текст документа не сохранен.\rДействительно хотите завершить работу ?");
const QString kCloseCaption = QStringLiteral("Подтвердите завершение работы");
const QString kOpenText = QStringLiteral("Текст документа не сохранен.\rОткрыть другой файл ?");
const QString kOpenCaption = QStringLiteral("Подтвердите открытие");

// What a user does in a file dialog. The dialog reports itself as the real one does: once it has
// appeared, with the type it opened on, and again when the user changes the type box.
ScriptedShell::DialogScript confirm(const QString& path, int type = 0) {
    // The lambda copies its arguments, since it is stored and runs later, when the program asks
    // for a dialog.
    return [=](const FileDialogRequest& request) {
        if (request.onShown)
            request.onShown(request.typeIndex);
        // Type 0 means that the user leaves the type box alone. With confirm(path, 2) on a request
        // that opens on type 1, onTypeChanged gets 2 and the result carries 2; on a request that
        // already opens on 2 no change is reported.
        const int chosen = type == 0 ? request.typeIndex : type;
        if (chosen != request.typeIndex && request.onTypeChanged)
            request.onTypeChanged(chosen);
        // Qt's dialog asks itself whenever the chosen file exists and its prompt is on.
        return FileDialogResult{true, path, chosen, request.overwritePrompt};
    };
}

// Confirms the name and type the dialog proposes.
ScriptedShell::DialogScript confirmProposed() {
    // Returns the request's own file name and type, so a test can show what the program does when
    // the user just presses Enter.
    return [](const FileDialogRequest& request) {
        if (request.onShown)
            request.onShown(request.typeIndex);
        return FileDialogResult{true, request.fileName, request.typeIndex, request.overwritePrompt};
    };
}

ScriptedShell::DialogScript cancel(int type = 0) {
    return [=](const FileDialogRequest& request) {
        if (request.onShown)
            request.onShown(request.typeIndex);
        // The type box can be moved before the dialog is cancelled. The program hears of the
        // change while the dialog is up, and the refused result carries the new type too.
        if (type != 0 && type != request.typeIndex && request.onTypeChanged)
            request.onTypeChanged(type);
        return FileDialogResult{false, QString(), type == 0 ? request.typeIndex : type, false};
    };
}

using fixture::bytesOf;
using fixture::put;
using fixture::systemText;

QStringList entries(const QString& folder) {
    // Hidden files are listed as well, so a leftover helper file with a dot name would show up.
    // Sorting by name gives the comparisons a fixed order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

using child::inChild;
using child::Limits;
using child::Outcome;

// A shell that cannot ask a question.
class QuestionsFail : public ScriptedShell {
public:
    Answer messageBox(QWidget* owner, const QString& text, const QString& caption,
                      platform::MessageIcon icon, platform::MessageButtons buttons) override {
        // Questions throw, but boxes with an OK button still reach the scripted shell and are
        // recorded, so the report of the failed question can be checked.
        if (buttons == platform::MessageButtons::YesNo)
            throw platform::Error(QStringLiteral("No questions today"));
        return ScriptedShell::messageBox(owner, text, caption, icon, buttons);
    }
};

} // namespace

class TestDocumentFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> fx;
    // The fixture's parts, by the names these tests use; set while a test runs.
    ScriptedShell* shell = nullptr;
    // Borrowed from the fixture, like shell and dir: valid between init() and cleanup(), owned by
    // fx.
    TForm1* form1 = nullptr;
    QTemporaryDir* dir = nullptr;

    template <class T> T* part(const char* name) { return fx->part<T>(name); }
    platform::RichEdit* edit() { return &fx->edit(); }
    platform::SaveDialog* saveDialog() { return part<platform::SaveDialog>("SaveDialog1"); }
    void click(const char* entry) { fx->click(entry); }
    QString at(const QString& name) const { return fx->at(name); }

    // Text the user has typed and not saved.
    void typeText(std::string_view text) {
        edit()->setText(text);
        // Set by hand after the text, so that the document counts as unsaved whatever setText()
        // leaves the flag at.
        edit()->setModified(true);
    }

    // Packs the recorded messages, the document's name and the modified flag into one value, since
    // what a child process changes in its own memory does not reach the test that started it.
    Outcome outcome() const {
        Outcome o;
        for (const ScriptedShell::Message& m : shell->messages)
            o.messages << m.text;
        o.documentFileName = DocumentFileName;
        o.modified = form1->editor().isModified();
        return o;
    }

    // Checks the error boxes and passes over the questions, which have captions of their own. A
    // failed comparison returns from this function alone, so callers in a child ask
    // QTest::currentTestFailed() afterwards.
    void verifyErrorBoxes() const {
        for (const ScriptedShell::Message& m : shell->messages) {
            if (m.buttons != platform::MessageButtons::Ok)
                continue;
            QCOMPARE(m.caption, QStringLiteral("Glimt"));
            QCOMPARE(m.icon, platform::MessageIcon::Stop);
            QVERIFY(m.ownedByApplication);
        }
    }

private slots:
    // Builds a new window, shell and folder for each test and each data row, so no scripts,
    // answers or files carry over.
    void init() {
        fx = std::make_unique<fixture::Window>();
        QVERIFY(fx->dir.isValid());
        QVERIFY(fx->state.isValid());
        shell = &fx->shell;
        form1 = fx->form1.get();
        dir = &fx->dir;
    }

    // Drops the borrowed pointers before the fixture they point into. One test calls this itself,
    // so a second call on an already empty fixture has to do no harm.
    void cleanup() {
        shell = nullptr;
        form1 = nullptr;
        dir = nullptr;
        fx.reset();
    }

    // ---- save as ---------------------------------------------------------------------------

    void saveAsAppendsTheTypesExtensionOnlyWhenMissing_data() {
        // The columns are the type the dialog opens on, the type it is confirmed with, the name
        // typed and the file that must result.
        QTest::addColumn<int>("openType");
        QTest::addColumn<int>("chosenType");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("second type from the start, one-letter name") << 2 << 2 << "a"
                                                                     << "a.rtf";
        QTest::newRow("first type, one-letter name") << 1 << 1 << "a"
                                                     << "a.txt";
        QTest::newRow("name already ends with the extension") << 1 << 1 << "a.txt"
                                                              << "a.txt";
        // The extension is compared without regard to case: A.TXT already ends with .txt and stays
        // as it is.
        QTest::newRow("extension in capitals") << 1 << 1 << "A.TXT"
                                               << "A.TXT";
        // What counts is the extension of the chosen type. With type 2, a.txt does not end with
        // .rtf and becomes a.txt.rtf.
        QTest::newRow("the other type's extension") << 2 << 2 << "a.txt"
                                                    << "a.txt.rtf";
        QTest::newRow("type box changed alone") << 1 << 2 << "a"
                                                << "a.rtf";
        // The dialog opens on type 2 and is confirmed with type 1, so b.rtf lacks .txt and becomes
        // b.rtf.txt. The extension follows the last type reported, not the first.
        QTest::newRow("type box changed back") << 2 << 1 << "b.rtf"
                                               << "b.rtf.txt";
    }

    void saveAsAppendsTheTypesExtensionOnlyWhenMissing() {
        QFETCH(int, openType);
        QFETCH(int, chosenType);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        saveDialog()->setFilterIndex(openType);
        typeText("line one\r\nline two");
        shell->dialogs.push_back(confirm(at(typed), chosenType));
        click("N11");
        QCOMPARE(shell->requests.size(), 1);
        const FileDialogRequest& request = shell->requests.front();
        QCOMPARE(request.kind, FileDialogRequest::Kind::Save);
        QCOMPARE(request.fileName, kUntitled);
        QCOMPARE(request.typeIndex, openType);
        QVERIFY(request.overwritePrompt);
        QCOMPARE(request.types.size(), 2);
        QCOMPARE(request.types.at(0).description, QStringLiteral("*.txt"));
        QCOMPARE(request.types.at(0).mask, QStringLiteral("*.txt"));
        QCOMPARE(request.types.at(1).description, QStringLiteral("*.rtf"));
        QCOMPARE(request.types.at(1).mask, QStringLiteral("*.rtf"));
        QVERIFY(shell->messages.isEmpty());
        // The folder holds exactly one entry, so neither a file under the bare typed name nor a
        // helper file is left behind.
        QCOMPARE(entries(dir->path()), QStringList{written});
        QCOMPARE(bytesOf(at(written)), QByteArray("line one\r\nline two"));
        QCOMPARE(DocumentFileName, at(written));
        // The dialog component has to remember the name actually written, extension included,
        // because the next dialog proposes it.
        QCOMPARE(saveDialog()->fileName(), at(written));
        QCOMPARE(saveDialog()->filterIndex(), chosenType);
        QVERIFY(!edit()->isModified());
    }

    void laterSaveWritesThatSameFile_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed with the name proposed") << true;
        QTest::newRow("cancelled") << false;
    }

    void laterSaveWritesThatSameFile() {
        QFETCH(bool, confirmed);
        typeText("first");
        // Type 2 turns the typed a into a.rtf, which is the file the second save must hit.
        shell->dialogs.push_back(confirm(at("a"), 2));
        click("N11");
        QCOMPARE(DocumentFileName, at("a.rtf"));
        typeText("second\r\n");
        // Once the document has a file, cancelling the dialog of N10 does not cancel the save:
        // both rows end with the new text in a.rtf.
        shell->dialogs.push_back(confirmed ? confirmProposed() : cancel());
        click("N10");
        QCOMPARE(shell->requests.size(), 2);
        QCOMPARE(shell->requests.at(1).fileName, at("a.rtf"));
        QCOMPARE(shell->requests.at(1).typeIndex, 2);
        QCOMPARE(entries(dir->path()), QStringList{"a.rtf"});
        QCOMPARE(bytesOf(at("a.rtf")), QByteArray("second\r\n"));
        QCOMPARE(DocumentFileName, at("a.rtf"));
        QVERIFY(!edit()->isModified());
        QVERIFY(shell->messages.isEmpty());
    }

    void nextDialogOpensOnTheTypeOfTheLastConfirmedSave() {
        typeText("x");
        shell->dialogs.push_back(confirm(at("a"), 2));
        click("N11");
        // The type box moved in a dialog that was then cancelled.
        shell->dialogs.push_back(cancel(1));
        click("N11");
        // SaveExtension follows the type box at once, even in a dialog that is cancelled, while
        // the component's filter index stays at 2.
        QCOMPARE(SaveExtension, QStringLiteral(".txt"));
        shell->dialogs.push_back(cancel());
        click("N10");
        // Confirms with the type left alone. The result b.rtf, not b.txt, shows that the extension
        // is set anew from the type a later dialog opens on, in spite of the .txt left above.
        shell->dialogs.push_back(confirm(at("b")));
        click("N11");
        QCOMPARE(shell->requests.size(), 4);
        QCOMPARE(shell->requests.at(0).typeIndex, 1);
        QCOMPARE(shell->requests.at(1).typeIndex, 2);
        QCOMPARE(shell->requests.at(2).typeIndex, 2);
        QCOMPARE(shell->requests.at(3).typeIndex, 2);
        QCOMPARE(entries(dir->path()), (QStringList{"a.rtf", "b.rtf"}));
    }

    void saveAsAsksBeforeReplacingAFileTheDialogDidNotAskAbout_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("question");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("extension appended, answered Yes") << "a" << true << Answer::Yes << true;
        QTest::newRow("extension appended, answered No") << "a" << true << Answer::No << false;
        // No is queued here although no question is expected. If the program did ask, it would get
        // No and the file would keep its old text, so the row would fail.
        QTest::newRow("the dialog asked itself") << "a.txt" << false << Answer::No << true;
    }

    void saveAsAsksBeforeReplacingAFileTheDialogDidNotAskAbout() {
        QFETCH(QString, typed);
        QFETCH(bool, question);
        QFETCH(Answer, answer);
        QFETCH(bool, replaced);
        QVERIFY(put(at("a.txt"), "old"));
        typeText("new");
        shell->answers.push_back(answer);
        // For the typed name a, the dialog could ask about a but not about a.txt, the name made
        // afterwards by adding the extension. The program has to ask about that one itself.
        shell->dialogs.push_back(confirm(at(typed), 1));
        click("N11");
        if (question) {
            QCOMPARE(shell->messages.size(), 1);
            const ScriptedShell::Message& box = shell->messages.front();
            QCOMPARE(
                box.text,
                QStringLiteral("Файл \"%1\" уже существует.\rЗаменить его ?").arg(at("a.txt")));
            QCOMPARE(box.caption, QStringLiteral("Подтвердите замену"));
            QCOMPARE(box.icon, platform::MessageIcon::Question);
            QCOMPARE(box.buttons, platform::MessageButtons::YesNo);
            QVERIFY(box.ownedByApplication);
        } else {
            QVERIFY(shell->messages.isEmpty());
        }
        QCOMPARE(bytesOf(at("a.txt")), replaced ? QByteArray("new") : QByteArray("old"));
        // A refused replacement counts as no save at all: the document keeps its earlier name and
        // stays modified.
        QCOMPARE(DocumentFileName, replaced ? at("a.txt") : kUntitled);
        QCOMPARE(edit()->isModified(), !replaced);
        QCOMPARE(entries(dir->path()), QStringList{"a.txt"});
    }

    // ---- save -------------------------------------------------------------------------------

    void saveCancelledWithoutAFileWritesNothing() {
        // A cancelled dialog falls back on the document's own file. Here there is none yet, so
        // nothing may be written.
        typeText("unsaved");
        shell->dialogs.push_back(cancel());
        click("N10");
        QCOMPARE(shell->requests.size(), 1);
        QCOMPARE(shell->requests.front().fileName, kUntitled);
        // Not even a file of that name in the current folder.
        QCOMPARE(entries(dir->path()), QStringList());
        QVERIFY(edit()->isModified());
        QCOMPARE(DocumentFileName, kUntitled);
        QVERIFY(shell->messages.isEmpty());
    }

    void saveNeverAppendsTheExtension() {
        typeText("text");
        // Unlike N11, N10 takes the confirmed name as it is: plain with type 2 stays plain and
        // does not become plain.rtf.
        shell->dialogs.push_back(confirm(at("plain"), 2));
        click("N10");
        QCOMPARE(entries(dir->path()), QStringList{"plain"});
        QCOMPARE(DocumentFileName, at("plain"));
        QVERIFY(!edit()->isModified());
    }

    void closeAfterSaveAsksNothingUntilTheTextChanges() {
        form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1));
        typeText("text");
        shell->dialogs.push_back(confirm(at("a"), 1));
        click("N11");
        QVERIFY(!edit()->isModified());
        // Nothing is unsaved, so the form closes without a question. Closing hides it and does not
        // destroy it, which lets the test show it again.
        QVERIFY(form1->close());
        QVERIFY(shell->messages.isEmpty());
        form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1));
        edit()->setFocus();
        QTRY_VERIFY(edit()->hasFocus());
        // A real key press is used here, so that the modified flag comes from the editor and is
        // not set by the test.
        QTest::keyClicks(edit(), "!");
        QVERIFY(edit()->isModified());
        shell->answers.push_back(Answer::No);
        QVERIFY(!form1->close());
        QCOMPARE(shell->messages.size(), 1);
        QCOMPARE(shell->messages.front().text, kCloseText);
        QVERIFY(form1->isVisible());
    }

    // ---- open -------------------------------------------------------------------------------

    void openTakesEveryKindOfLineEnd_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n\r\nc\r\n");
        QTest::newRow("lone LF") << QByteArray("a\nb\n\nc\n");
        QTest::newRow("lone CR") << QByteArray("a\rb\r\rc\r");
        // Read from the left: CR LF is one break, then LF and CR after b are one each, and the
        // last CR is the fourth. That gives the same four breaks as the other rows.
        QTest::newRow("mixed, LF CR is two breaks") << QByteArray("a\r\nb\n\rc\r");
    }

    void openTakesEveryKindOfLineEnd() {
        QFETCH(QByteArray, file);
        QVERIFY(put(at("lines.txt"), file));
        shell->dialogs.push_back(confirm(at("lines.txt")));
        click("N8");
        QCOMPARE(shell->requests.size(), 1);
        QCOMPARE(shell->requests.front().kind, FileDialogRequest::Kind::Open);
        QVERIFY(shell->requests.front().fileMustExist);
        QVERIFY(shell->requests.front().pathMustExist);
        // Whatever the file used, the editor gives its text back with CR LF for each break.
        QCOMPARE(edit()->text(), std::string("a\r\nb\r\n\r\nc\r\n"));
        // Four line breaks shown, whether between blocks or inside one.
        QCOMPARE(edit()->unitText(), QStringLiteral("a\nb\n\nc\n"));
        QCOMPARE(DocumentFileName, at("lines.txt"));
        QVERIFY(!edit()->isModified());
        // Saved back under the same name, with CR LF.
        shell->dialogs.push_back(cancel());
        click("N10");
        QCOMPARE(bytesOf(at("lines.txt")), QByteArray("a\r\nb\r\n\r\nc\r\n"));
        QVERIFY(shell->messages.isEmpty());
    }

    void everyByteButCrAndLfSurvivesOpenThenSave() {
        QByteArray file;
        // Collects 254 byte values, zero included. CR and LF are left out because a lone one would
        // come back as a CR LF pair.
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                file += char(b);
        // Puts the two left-out bytes back as one proper line break in the middle, which survives
        // unchanged and brings the size to 256.
        file.insert(100, "\r\n");
        QCOMPARE(file.size(), 256);
        QVERIFY(put(at("all.rtf"), file));
        shell->dialogs.push_back(confirm(at("all.rtf"), 2));
        click("N8");
        // The length counts a line break as two characters, so it equals the size of the file.
        QCOMPARE(edit()->textLength(), 256);
        edit()->setModified(true);
        shell->dialogs.push_back(cancel());
        click("N10");
        QVERIFY(shell->messages.isEmpty());
        QCOMPARE(bytesOf(at("all.rtf")), file);
    }

    void openAsksFirstWhenTheTextIsUnsaved_data() {
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("unsaved, answered Yes") << true << Answer::Yes << true;
        QTest::newRow("unsaved, answered No") << true << Answer::No << false;
        // The queued No is a trap: were the question asked, the file would not be opened and the
        // row would fail.
        QTest::newRow("saved: no question") << false << Answer::No << true;
    }

    void openAsksFirstWhenTheTextIsUnsaved() {
        QFETCH(bool, unsaved);
        QFETCH(Answer, answer);
        QFETCH(bool, opened);
        QVERIFY(put(at("other.txt"), "other"));
        edit()->setText("mine");
        edit()->setModified(unsaved);
        shell->answers.push_back(answer);
        shell->dialogs.push_back(confirm(at("other.txt")));
        click("N8");
        if (unsaved) {
            QCOMPARE(shell->messages.size(), 1);
            const ScriptedShell::Message& box = shell->messages.front();
            QCOMPARE(box.text, kOpenText);
            QCOMPARE(box.caption, kOpenCaption);
            QCOMPARE(box.icon, platform::MessageIcon::Question);
            QCOMPARE(box.buttons, platform::MessageButtons::YesNo);
            QVERIFY(box.ownedByApplication);
        } else {
            QVERIFY(shell->messages.isEmpty());
        }
        // After No the open dialog must not even appear, so the queued script stays unused.
        QCOMPARE(shell->requests.size(), opened ? 1 : 0);
        QCOMPARE(edit()->text(), std::string(opened ? "other" : "mine"));
        QCOMPARE(edit()->isModified(), !opened);
        QCOMPARE(DocumentFileName, opened ? at("other.txt") : kUntitled);
    }

    void openCancelledChangesNothing() {
        // Saying Yes to the question gives nothing away yet: the text has to last until a file has
        // really been chosen and read.
        typeText("mine");
        shell->answers.push_back(Answer::Yes);
        shell->dialogs.push_back(cancel());
        click("N8");
        QCOMPARE(edit()->text(), std::string("mine"));
        QVERIFY(edit()->isModified());
        QCOMPARE(DocumentFileName, kUntitled);
    }

    // ---- failures ---------------------------------------------------------------------------

    void aFileThatCannotBeOpened_data() {
        QTest::addColumn<QString>("name");
        // Permission bits do not hold back a privileged user, so rows that rely on them run in a
        // child without privileges.
        QTest::addColumn<bool>("unprivileged");
        QTest::addColumn<int>("err");
        QTest::newRow("missing file") << "missing.txt" << false << ENOENT;
        QTest::newRow("folder where a file is expected") << "folder.txt" << false << EISDIR;
        QTest::newRow("file under a regular file") << "plain.txt/a.txt" << false << ENOTDIR;
        QTest::newRow("unreadable file") << "secret.txt" << true << EACCES;
    }

    void aFileThatCannotBeOpened() {
        QFETCH(QString, name);
        QFETCH(bool, unprivileged);
        QFETCH(int, err);
        QVERIFY(QDir(dir->path()).mkdir("folder.txt"));
        QVERIFY(put(at("plain.txt"), "plain"));
        QVERIFY(put(at("secret.txt"), "secret"));
        QVERIFY(::chmod(QFile::encodeName(at("secret.txt")).constData(), 0) == 0);
        // The document has a file already, and unsaved changes.
        QVERIFY(put(at("earlier.txt"), "earlier"));
        shell->dialogs.push_back(confirm(at("earlier.txt")));
        click("N8");
        QCOMPARE(DocumentFileName, at("earlier.txt"));
        edit()->setText("changed");
        edit()->setModified(true);
        shell->answers.push_back(Answer::Yes);
        shell->dialogs.push_back(confirm(at(name)));
        // The first limit drops privileges, and -1 sets no limit on file size. The lambda runs in
        // the child, so all that is to be checked must travel back in the result.
        const Outcome o = inChild(Limits{unprivileged, -1}, [&] {
            click("N8");
            verifyErrorBoxes();
            Outcome result = outcome();
            // A check that fails in the child is not seen by the test itself, so it is turned into
            // a failure text that the parent compares with an empty string.
            if (QTest::currentTestFailed())
                result.failure = QStringLiteral("the error box is not as it should be");
            if (edit()->text() != "changed")
                result.failure = QStringLiteral("the editor lost its text");
            return result;
        });
        QCOMPARE(o.failure, QString());
        // Both boxes are expected in this order: the question about the unsaved text, answered
        // Yes, then the error with the system's text for err and a full stop.
        QCOMPARE(o.messages, (QStringList{kOpenText, QStringLiteral("Cannot open file \"") +
                                                         at(name) + QStringLiteral("\". ") +
                                                         systemText(err) + QLatin1Char('.')}));
        // The failed open must not take over the new name, or a later save would go to the wrong
        // file.
        QCOMPARE(o.documentFileName, at("earlier.txt"));
        QVERIFY(o.modified);
    }

    void aFileThatCannotBeWritten_data() {
        QTest::addColumn<QString>("entry");
        // The column chosen is what the dialog returns, and target is the file the program then
        // tries to write. They differ for save as, where .txt is added.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("unprivileged");
        QTest::addColumn<qint64>("fileSizeLimit");
        QTest::addColumn<int>("err");
        QTest::newRow("folder is a regular file")
            << "N10"
            << "plain.txt/a.txt"
            << "plain.txt/a.txt" << false << qint64(-1) << ENOTDIR;
        QTest::newRow("folder missing") << "N10"
                                        << "nowhere/a.txt"
                                        << "nowhere/a.txt" << false << qint64(-1) << ENOENT;
        QTest::newRow("folder where the file is expected")
            << "N10"
            << "folder.txt"
            << "folder.txt" << false << qint64(-1) << EISDIR;
        QTest::newRow("folder refuses new files")
            << "N10"
            << "locked/new.txt"
            << "locked/new.txt" << true << qint64(-1) << EACCES;
        QTest::newRow("read-only file") << "N10"
                                        << "readonly.txt"
                                        << "readonly.txt" << true << qint64(-1) << EACCES;
        // The text is 1000 bytes long against a limit of 64, so writing breaks off with EFBIG. The
        // old file has to survive that.
        QTest::newRow("file-size limit") << "N10"
                                         << "old.txt"
                                         << "old.txt" << false << qint64(64) << EFBIG;
        // The folder takes no new files, but old.txt itself may be written, so the save cannot go
        // through a new file beside it. Even then the refused save must leave the old content
        // whole.
        QTest::newRow("file-size limit where the folder refuses new files")
            << "N10"
            << "locked/old.txt"
            << "locked/old.txt" << true << qint64(64) << EFBIG;
        QTest::newRow("save as, file-size limit") << "N11"
                                                  << "old"
                                                  << "old.txt" << false << qint64(64) << EFBIG;
        QTest::newRow("save as, folder is a regular file")
            << "N11"
            << "plain.txt/a"
            << "plain.txt/a.txt" << false << qint64(-1) << ENOTDIR;
    }

    void aFileThatCannotBeWritten() {
        QFETCH(QString, entry);
        QFETCH(QString, chosen);
        QFETCH(QString, target);
        QFETCH(bool, unprivileged);
        QFETCH(qint64, fileSizeLimit);
        QFETCH(int, err);
        QDir root(dir->path());
        QVERIFY(root.mkdir("folder.txt"));
        QVERIFY(root.mkdir("locked"));
        QVERIFY(put(at("plain.txt"), "plain"));
        QVERIFY(put(at("readonly.txt"), "read only\r\n"));
        QVERIFY(::chmod(QFile::encodeName(at("readonly.txt")).constData(), 0444) == 0);
        QVERIFY(put(at("old.txt"), "old text\r\n"));
        QVERIFY(put(at("locked/old.txt"), "old text\r\n"));
        QVERIFY(::chmod(QFile::encodeName(at("locked/old.txt")).constData(), 0666) == 0);
        // Done last, because once the folder is read-only an unprivileged run could not put
        // old.txt into it.
        QVERIFY(::chmod(QFile::encodeName(at("locked")).constData(), 0555) == 0);
        // The document has a file already, and unsaved changes longer than the limit.
        edit()->setText("earlier");
        // Gives the document a file before anything fails, so the test can show that the name and
        // content of earlier.txt outlive the failed save.
        shell->dialogs.push_back(confirm(at("earlier.txt"), 1));
        click("N11");
        QCOMPARE(DocumentFileName, at("earlier.txt"));
        QVERIFY(shell->messages.isEmpty());
        typeText(std::string(1000, 'x'));
        shell->dialogs.push_back(confirm(at(chosen), 1));
        // Save as asks before replacing a file whose name got the extension appended.
        QStringList expected;
        // True for the row that turns old into old.txt, which exists. In the other save as row
        // plain.txt/a.txt cannot exist, as plain.txt is no folder, and in the N10 rows both names
        // are the same.
        if (chosen != target && QFileInfo::exists(at(target))) {
            shell->answers.push_back(Answer::Yes);
            expected
                << QStringLiteral("Файл \"%1\" уже существует.\rЗаменить его ?").arg(at(target));
        }
        expected << QStringLiteral("Cannot create file \"") + at(target) + QStringLiteral("\". ") +
                        systemText(err) + QLatin1Char('.');
        // Content and folder listing are taken before the attempt and compared after it, so that
        // both a damaged target and a leftover helper file are noticed.
        const QByteArray before = bytesOf(at(target));
        const QString folder = QFileInfo(at(target)).absolutePath();
        const QStringList filesBefore = entries(folder);
        // The limits hold in the child alone, so the test itself can go on reading and writing
        // files freely.
        const Outcome o = inChild(Limits{unprivileged, fileSizeLimit}, [&] {
            click(qPrintable(entry));
            verifyErrorBoxes();
            Outcome result = outcome();
            if (QTest::currentTestFailed())
                result.failure = QStringLiteral("the error box is not as it should be");
            return result;
        });
        QCOMPARE(o.failure, QString());
        QCOMPARE(o.messages, expected);
        QCOMPARE(o.documentFileName, at("earlier.txt"));
        QVERIFY(o.modified);
        QCOMPARE(bytesOf(at(target)), before);
        QCOMPARE(entries(folder), filesBefore);
        QCOMPARE(bytesOf(at("earlier.txt")), QByteArray("earlier"));
    }

    void aSaveWithinTheLimitGoesThrough() {
        // The same limits as above, with a text that fits: the refusal above is the limit's.
        QDir root(dir->path());
        QVERIFY(root.mkdir("locked"));
        QVERIFY(put(at("locked/old.txt"), "old text\r\n"));
        QVERIFY(::chmod(QFile::encodeName(at("locked/old.txt")).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(at("locked")).constData(), 0555) == 0);
        typeText("fits");
        // The path is confirmed through N10, which adds no extension and leaves the overwrite
        // question to the dialog, so no message is expected.
        shell->dialogs.push_back(confirm(at("locked/old.txt"), 1));
        // The text fits has 4 bytes, well below the limit of 64. The save has to succeed although
        // the folder takes no new files.
        const Outcome o = inChild(Limits{true, 64}, [&] {
            click("N10");
            return outcome();
        });
        QCOMPARE(o.failure, QString());
        QCOMPARE(o.messages, QStringList());
        QCOMPARE(o.documentFileName, at("locked/old.txt"));
        QVERIFY(!o.modified);
        QCOMPARE(bytesOf(at("locked/old.txt")), QByteArray("fits"));
        // No helper file may remain beside the saved one.
        QCOMPARE(entries(at("locked")), QStringList{"old.txt"});
    }

    // ---- the close question -----------------------------------------------------------------

    void closeAsksAboutUnsavedChangesOnEveryRoute_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("closes");
        // Each of the four routes gets three rows, twelve in all. In the saved rows No is queued
        // as a trap: a question would keep the window open and fail the row.
        for (const char* route : {"Выход in the main menu", "Выход in the context menu",
                                  "close box", "end of the session"}) {
            QTest::addRow("%s, unsaved, Yes", route) << route << true << Answer::Yes << true;
            QTest::addRow("%s, unsaved, No", route) << route << true << Answer::No << false;
            QTest::addRow("%s, saved", route) << route << false << Answer::No << true;
        }
    }

    void closeAsksAboutUnsavedChangesOnEveryRoute() {
        QFETCH(QString, route);
        QFETCH(bool, unsaved);
        QFETCH(Answer, answer);
        QFETCH(bool, closes);
        form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1));
        edit()->setText("text");
        edit()->setModified(unsaved);
        shell->answers.push_back(answer);
        // By the menu entries and the close box the window goes away exactly when closing is
        // allowed; the session route overrides this below.
        bool visibleAfter = closes ? false : true;
        if (route == QLatin1String("Выход in the main menu")) {
            click("N13");
        } else if (route == QLatin1String("Выход in the context menu")) {
            click("N7");
        } else if (route == QLatin1String("close box")) {
            // Closes the native window instead of calling the form's close(), so the request
            // arrives as it does from the window system.
            form1->windowHandle()->close();
        } else {
            // The session's end just asks for permission. The answer is the return value, and the
            // window stays up in either case.
            QCOMPARE(form1->sessionMayEnd(), closes);
            // The session's end closes nothing itself.
            visibleAfter = true;
        }
        QCOMPARE(form1->isVisible(), visibleAfter);
        if (unsaved) {
            QCOMPARE(shell->messages.size(), 1);
            const ScriptedShell::Message& box = shell->messages.front();
            QCOMPARE(box.text, kCloseText);
            QCOMPARE(box.caption, kCloseCaption);
            QCOMPARE(box.icon, platform::MessageIcon::Question);
            QCOMPARE(box.buttons, platform::MessageButtons::YesNo);
            QVERIFY(box.ownedByApplication);
        } else {
            QVERIFY(shell->messages.isEmpty());
        }
        // Answering Yes does not mark the text as saved; the flag is left as it was on each route.
        QCOMPARE(edit()->isModified(), unsaved);
    }

    void aCloseQuestionThatFailsKeepsTheWindow() {
        // In place of the usual windows: these are answered by a shell that cannot ask.
        cleanup();
        fixture::BasicWindow<QuestionsFail> failing;
        failing.form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(failing.form1.get()));
        failing.edit().setText("text");
        failing.edit().setModified(true);
        // A question that throws counts as a refusal: the window stays, and the unsaved text with
        // it.
        QVERIFY(!failing.form1->close());
        QVERIFY(failing.form1->isVisible());
        QVERIFY(!failing.form1->sessionMayEnd());
        // The questions threw before they could be recorded, so the two messages are the error
        // boxes, one from close() and one from sessionMayEnd().
        QCOMPARE(failing.shell.messages.size(), 2);
        // The error's own text has no full stop; it is added when the box is shown.
        QCOMPARE(failing.shell.messages.front().text, QStringLiteral("No questions today."));
    }
};

QTEST_MAIN(TestDocumentFiles)
#include "tst_documentfiles.moc"
