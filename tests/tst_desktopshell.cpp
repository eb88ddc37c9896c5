/*
 * Drives the desktop shell's real file dialogs and message boxes on a live window and checks how
 * they are set up and what they return. A shell call blocks in its own event loop until the dialog
 * closes, so the checks and key presses have to run inside that loop. File dialogs give the test
 * its turn through the request's onShown callback, and message boxes through a zero-delay timer
 * started before the call. What those callbacks see is kept in local variables and compared after
 * the call returns. The tests run in order in one process, and the last one changes the language
 * of Qt's texts for good.
 */
#include "platform/DesktopShell.h"
#include "platform/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using platform::FileDialogRequest;
using platform::FileDialogResult;

namespace {

QList<platform::FileType> documentTypes() {
    // Requests and results count these types from 1 while the type box counts from 0, so type 2 is
    // *.rtf and stands at box index 1.
    return {{QStringLiteral("*.txt"), QStringLiteral("*.txt")},
            {QStringLiteral("*.rtf"), QStringLiteral("*.rtf")}};
}

QFileDialog* openDialog() {
    // Gives null when no modal widget is up, and also when the active one is something else, such
    // as a message box standing over the file dialog.
    return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
}

// Finds a child by object name and type. A null dialog, a wrong name and a wrong type each give
// null, so one QVERIFY on the result covers all three.
template <class T> T* partOf(QWidget* dialog, const char* name) {
    return dialog ? dialog->findChild<T*>(QLatin1String(name)) : nullptr;
}

// Whatever a check inside the dialog's own loop does, the dialog goes away afterwards, so that a
// failed check ends the test instead of leaving it waiting.
class RejectAtEnd {
public:
    ~RejectAtEnd() {
        // The reject is queued because this runs inside the dialog's callback; it takes effect
        // once control is back in the event loop. When the test has already accepted the dialog,
        // no file dialog is active any more and nothing is posted, so the accepted result stands.
        if (QFileDialog* dialog = openDialog())
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    }
};

bool put(const QString& path) {
    // Opening for writing creates an empty file, or empties one that exists. The file is closed
    // when the QFile goes out of scope.
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Answers the next message box with the given button once it is up.
void answerBox(QObject* context, QMessageBox::StandardButton button, QString* text = nullptr) {
    // Must be called before the step that raises the box, since that step blocks until the box is
    // answered. The lambda holds a copy of the text pointer, so the caller's string has to live
    // until then.
    QTimer::singleShot(0, context, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box may not be up at the first turn of the loop, so the function arms itself again
        // and keeps trying until a message box is the active modal widget.
        if (!box) {
            answerBox(context, button, text);
            return;
        }
        if (text)
            *text = box->text();
        // The click closes the box, so its text is copied first. The box has to carry the asked
        // button.
        box->button(button)->click();
    });
}

} // namespace

class TestDesktopShell : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QMainWindow> owner;
    // One shell serves all the tests, while the folder and the owner window are made afresh for
    // each test and each data row.
    platform::DesktopShell shell;

    QString at(const QString& name) const { return dir->filePath(name); }

private slots:
    // Runs before each test and data row. If a check fails here, Qt Test skips the test function
    // itself.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        owner = std::make_unique<QMainWindow>();
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
    }

    void cleanup() {
        owner.reset();
        dir.reset();
    }

    void openDialogIsSetUpAsAsked() {
        QVERIFY(put(at("b.rtf")));
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Open;
        request.types = documentTypes();
        request.typeIndex = 2;
        request.fileName = at("b.rtf");
        request.pathMustExist = true;
        request.fileMustExist = true;
        // 0 is no valid type, so the later comparison with 2 also proves that the callback ran at
        // all.
        int shownWith = 0;
        request.onShown = [&](int type) {
            // Stands before the first check because a failed QVERIFY returns from the lambda at
            // once; the destructor then still closes the dialog and fileDialog() can return.
            RejectAtEnd rejectAtEnd;
            shownWith = type;
            QFileDialog* dialog = openDialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->parentWidget(), owner.get());
            QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
            // A default suffix would make Qt add an extension to a typed name, so it has to stay
            // empty.
            QCOMPARE(dialog->defaultSuffix(), QString());
            QVERIFY(dialog->isSizeGripEnabled());
            // The request holds one full path. The dialog must split it: the folder becomes its
            // directory, and the name line shows just b.rtf.
            QCOMPARE(dialog->directory().absolutePath(), dir->path());
            auto* types = partOf<QComboBox>(dialog, "fileTypeCombo");
            QVERIFY(types);
            QCOMPARE(types->count(), 2);
            QCOMPARE(types->itemText(0), QStringLiteral("*.txt"));
            QCOMPARE(types->itemText(1), QStringLiteral("*.rtf"));
            QCOMPARE(types->currentIndex(), 1);
            auto* name = partOf<QLineEdit>(dialog, "fileNameEdit");
            QVERIFY(name);
            QCOMPARE(name->text(), QStringLiteral("b.rtf"));
        };
        const FileDialogResult result = shell.fileDialog(owner.get(), request);
        QCOMPARE(shownWith, 2);
        QVERIFY(!result.accepted);
        // A rejected dialog still reports the type it stood on.
        QCOMPARE(result.typeIndex, 2);
        QVERIFY(!openDialog());
    }

    void saveDialogTakesATypedNameAndEnter_data() {
        QTest::addColumn<int>("openType");
        QTest::addColumn<bool>("switchType");
        QTest::addColumn<int>("chosenType");
        QTest::newRow("first type kept") << 1 << false << 1;
        QTest::newRow("second type kept") << 2 << false << 2;
        QTest::newRow("type box switched") << 1 << true << 2;
    }

    void saveDialogTakesATypedNameAndEnter() {
        QFETCH(int, openType);
        QFETCH(bool, switchType);
        QFETCH(int, chosenType);
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Save;
        request.types = documentTypes();
        request.typeIndex = openType;
        request.fileName = at("proposed");
        request.overwritePrompt = true;
        // Gathers changes made while the dialog is up. Opening on a type must not count as one, so
        // the list stays empty unless the box is switched, and then holds the single entry 2.
        QList<int> typeChanges;
        request.onTypeChanged = [&](int type) { typeChanges << type; };
        request.onShown = [&](int) {
            QFileDialog* dialog = openDialog();
            RejectAtEnd rejectAtEnd;
            QVERIFY(dialog);
            QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
            auto* name = partOf<QLineEdit>(dialog, "fileNameEdit");
            QVERIFY(name);
            // The proposed name stands selected in the focused line: typing replaces it.
            QTRY_VERIFY(name->hasFocus());
            QCOMPARE(name->text(), QStringLiteral("proposed"));
            if (switchType) {
                auto* types = partOf<QComboBox>(dialog, "fileTypeCombo");
                QVERIFY(types);
                types->setFocus();
                QTRY_VERIFY(types->hasFocus());
                // One step down in the type box moves it from type 1 to type 2.
                QTest::keyClick(types, Qt::Key_Down);
                name->setFocus();
                QTRY_VERIFY(name->hasFocus());
                // Selects the name again after the trip to the type box, so that the typed letter
                // replaces "proposed" instead of being added to it.
                name->selectAll();
            }
            QTest::keyClicks(name, QStringLiteral("a"));
            QTest::keyClick(name, Qt::Key_Return);
        };
        const FileDialogResult result = shell.fileDialog(owner.get(), request);
        QVERIFY(result.accepted);
        // No extension of the dialog's own.
        QCOMPARE(result.fileName, at("a"));
        QCOMPARE(result.typeIndex, chosenType);
        QCOMPARE(typeChanges, switchType ? QList<int>{2} : QList<int>{});
        // No file named a exists, so no question came up, yet the flag is set. It means that the
        // dialog's own prompt was on for this name, not that the user saw a box.
        QVERIFY(result.overwriteConfirmed);
    }

    void saveDialogAsksBeforeReplacing_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("Yes replaces") << QMessageBox::Yes;
        QTest::newRow("No stays in the dialog") << QMessageBox::No;
    }

    void saveDialogAsksBeforeReplacing() {
        QFETCH(QMessageBox::StandardButton, answer);
        QVERIFY(put(at("a.txt")));
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Save;
        request.types = documentTypes();
        request.fileName = at("a.txt");
        request.overwritePrompt = true;
        QString asked;
        bool stillOpen = false;
        request.onShown = [&](int) {
            QFileDialog* dialog = openDialog();
            RejectAtEnd rejectAtEnd;
            auto* name = partOf<QLineEdit>(dialog, "fileNameEdit");
            QVERIFY(name);
            // Arranged before the key press, because Return opens the overwrite question and
            // keyClick() does not come back until that question is answered.
            answerBox(this, answer, &asked);
            QTest::keyClick(name, Qt::Key_Return);
            // After No the file dialog is the active modal widget again. After Yes it has closed,
            // so openDialog() no longer finds it. In the No case rejectAtEnd then ends the dialog,
            // which is why the result is not accepted.
            stillOpen = openDialog() == dialog;
        };
        const FileDialogResult result = shell.fileDialog(owner.get(), request);
        QVERIFY(asked.contains(QStringLiteral("a.txt")));
        QCOMPARE(result.accepted, answer == QMessageBox::Yes);
        QCOMPARE(stillOpen, answer == QMessageBox::No);
        if (result.accepted) {
            QCOMPARE(result.fileName, at("a.txt"));
            QVERIFY(result.overwriteConfirmed);
        }
    }

    void selectingAFileReportsTheTypeChosen() {
        QVERIFY(put(at("a.rtf")));
        QVERIFY(put(at("b.rtf")));
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Save;
        request.types = documentTypes();
        request.typeIndex = 2;
        // The name x matches no file; the path serves to open the dialog on the test folder.
        request.fileName = at("x");
        QList<int> selections;
        request.onSelectionChanged = [&](int type) { selections << type; };
        request.onShown = [&](int) {
            QFileDialog* dialog = openDialog();
            RejectAtEnd rejectAtEnd;
            auto* list = partOf<QListView>(dialog, "listView");
            QVERIFY(list);
            auto* model = qobject_cast<QFileSystemModel*>(list->model());
            QVERIFY(model);
            // QFileSystemModel reads a folder in the background, so the test waits until both
            // files have rows before it selects one.
            QTRY_VERIFY(model->index(at("b.rtf")).isValid() &&
                        model->rowCount(list->rootIndex()) == 2);
            list->setCurrentIndex(model->index(at("b.rtf")));
            // The report may arrive after the selection call has returned, so it is awaited here,
            // before rejectAtEnd closes the dialog.
            QTRY_VERIFY(!selections.isEmpty());
        };
        shell.fileDialog(owner.get(), request);
        QVERIFY(!selections.isEmpty());
        QCOMPARE(selections.last(), 2);
    }

    void questionBoxBreaksItsLinesAtCarriageReturns() {
        QString shown;
        bool modal = false;
        // Queued before the blocking call below, so it runs in the message box's own loop.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text();
            modal = box->windowModality() == Qt::ApplicationModal;
            box->button(QMessageBox::No)->click();
        });
        const platform::Answer answer = shell.messageBox(
            nullptr, QStringLiteral("first <b>line</b>\rsecond line"), QStringLiteral("caption"),
            platform::MessageIcon::Question, platform::MessageButtons::YesNo);
        QCOMPARE(answer, platform::Answer::No);
        // The carriage return has become a line feed, and the tags come through as they were
        // passed.
        QCOMPARE(shown, QStringLiteral("first <b>line</b>\nsecond line"));
        QVERIFY(modal);
    }

    // A box the application owns comes up over the window the user works in, its centre on
    // that window's centre, not wherever the screen's middle is.
    void questionBoxIsCentredOverTheActiveWindow() {
        owner->setGeometry(40, 60, 700, 500);
        owner->activateWindow();
        // The box is given no owner, so the shell must find the window by its being active;
        // without this wait there might be none yet.
        QVERIFY(QTest::qWaitForWindowActive(owner.get()));
        QRect box;
        QTimer::singleShot(0, this, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown)
                return;
            box = shown->frameGeometry();
            shown->button(QMessageBox::No)->click();
        });
        shell.messageBox(nullptr, QStringLiteral("?"), QStringLiteral("caption"),
                         platform::MessageIcon::Question, platform::MessageButtons::YesNo);
        // A default QRect is not valid, so this fails if the lambda found no box to measure.
        QVERIFY(box.isValid());
        const QPoint offset = box.center() - owner->frameGeometry().center();
        // The slack of 4 pixels is shared by both directions: an offset of 2,-2 adds up to 4 and
        // passes, while 3,2 adds up to 5 and fails.
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QString("box centred %1,%2 off the window's centre")
                                .arg(offset.x())
                                .arg(offset.y())));
    }

    // Last: the translation stays installed for the rest of the process. The test runs under
    // an English locale: the program's windows speak Russian, and Qt's parts of them do too.
    void qtsOwnTextsSpeakRussianWhateverTheLocale() {
        // Under a Russian locale Russian texts would not show that the installed translation is
        // what brings them.
        QVERIFY2(QLocale::system().language() != QLocale::Russian,
                 "the test needs a locale other than Russian");
        QVERIFY(platform::installQtTranslations());
        QStringList buttons;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            box->button(QMessageBox::Yes)->click();
        });
        shell.messageBox(nullptr, QStringLiteral("?"), QStringLiteral("caption"),
                         platform::MessageIcon::Question, platform::MessageButtons::YesNo);
        // The order of the buttons depends on the platform's style, so they are sorted before the
        // comparison.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("&Да"), QStringLiteral("&Нет")}));
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Save;
        request.types = documentTypes();
        QString label;
        request.onShown = [&](int) {
            RejectAtEnd rejectAtEnd;
            // If the label is not found the string stays empty and the comparison after the dialog
            // fails.
            if (auto* name = partOf<QLabel>(openDialog(), "fileNameLabel"))
                label = name->text();
        };
        shell.fileDialog(owner.get(), request);
        QCOMPARE(label, QStringLiteral("&Имя файла:"));
    }
};

// Runs the private slots in the order they are declared, which is what keeps the translation test
// last.
QTEST_MAIN(TestDesktopShell)
#include "tst_desktopshell.moc"
