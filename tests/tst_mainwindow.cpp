/*
 * Drives the main window through its menus, buttons and keys, then checks what a user would
 * notice: geometry, menu wording, coloured characters, clipboard contents, modal windows and error
 * boxes. Qt Test calls init() before a test function, or before each data row of one, and
 * cleanup() after it, so no run inherits text, focus or recorded messages from the one before.
 * Tests find controls by object name, act on them, and compare widget state, the clipboard or what
 * the fixture's shell recorded. Those that depend on focus, exposure or a native window handle
 * show the form and wait for it first. A function ending in _data supplies the rows for its
 * namesake.
 */
#include "WindowFixture.h"
#include "platform/ErrorGuard.h"
#include "platform/RichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

// The helpers stay outside the private slots section because Qt Test runs what is declared there
// as a test. The object itself lives for the whole program run, so state that belongs to one test
// has to sit in fx.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> fx;

    // The name is the Qt object name, so renaming a control or an action breaks the tests at run
    // time, not at compile time.
    template <class T> T* part(const char* name) { return fx->part<T>(name); }
    platform::RichEdit* edit() { return &fx->edit(); }

private slots:
    // make_unique builds the new window before the assignment would destroy an old one, so it
    // relies on cleanup() having emptied fx; otherwise two windows would exist at once for a
    // moment.
    void init() { fx = std::make_unique<fixture::Window>(); }

    // Runs after a failed test too, since a failing QVERIFY or QCOMPARE merely returns from the
    // test function.
    void cleanup() { fx.reset(); }

    void geometryAfterCreate() {
        QCOMPARE(fx->form1->outerLeft(), 400);
        QCOMPARE(fx->form1->outerTop(), 200);
        QCOMPARE(fx->form1->outerWidth(), 510);
        // 340 asked, below the minimum height.
        QCOMPARE(fx->form1->outerHeight(), 350);
        QCOMPARE(DocumentFileName, QStringLiteral("Неизвестный"));
        QCOMPARE(fx->form1->windowTitle(), QStringLiteral("Glimt"));
    }

    // The sizes asked for are outer ones, while the rectangles are relative to each control's
    // parent. From 500x350 to 600x400 the editor and the group box grow by 100 in width, but the
    // button keeps its 300 and moves right by 100. Only the editor takes the extra 50 in height;
    // the other two move down by it. The last row asks for less than the minimum and expects the
    // same rectangles as the minimum row.
    void layoutFollowsTheWindowSize_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("editor");
        QTest::addColumn<QRect>("button");
        QTest::addColumn<QRect>("group");
        QTest::newRow("600x400") << QSize(600, 400) << QRect(3, 3, 578, 275)
                                 << QRect(275, 286, 300, 25) << QRect(8, 280, 264, 41);
        QTest::newRow("minimum 500x350") << QSize(500, 350) << QRect(3, 3, 478, 225)
                                         << QRect(175, 236, 300, 25) << QRect(8, 230, 164, 41);
        QTest::newRow("below the minimum") << QSize(300, 200) << QRect(3, 3, 478, 225)
                                           << QRect(175, 236, 300, 25) << QRect(8, 230, 164, 41);
    }

    void layoutFollowsTheWindowSize() {
        QFETCH(QSize, window);
        QFETCH(QRect, editor);
        QFETCH(QRect, button);
        QFETCH(QRect, group);
        fx->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form1.get()));
        fx->form1->setOuterWidth(window.width());
        fx->form1->setOuterHeight(window.height());
        // A resize of a shown window may arrive through the event loop, so the first comparison
        // retries until the layout has caught up. The ones after it can then compare once.
        QTRY_COMPARE(edit()->geometry(), editor);
        QCOMPARE(part<QPushButton>("Button1")->geometry(), button);
        QCOMPARE(part<QGroupBox>("GroupBox2")->geometry(), group);
        QVERIFY(fx->form1->outerWidth() >= 500 && fx->form1->outerHeight() >= 350);
    }

    void menusAreAsDesigned() {
        // Turns a menu into one string per entry, such as "Открыть=N8", with a bare "-" for a
        // separator, so a single comparison covers wording, order and object names.
        const auto captions = [](const QWidget* menu) {
            QStringList out;
            for (const QAction* a : menu->actions())
                out << (a->isSeparator() ? QStringLiteral("-")
                                         : a->text() + QLatin1Char('=') + a->objectName());
            return out;
        };
        // Here the object name comes first and the text second, the reverse of captions(); the
        // name is the menu's, not that of the action which opens it.
        QStringList top;
        for (const QAction* a : part<QMenuBar>("MainMenu1")->actions())
            top << a->menu()->objectName() + QLatin1Char('=') + a->text();
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(top, (QStringList{"A1=Файл", "N14=Правка", "N15=Сервис", "N23=?"}));
        QCOMPARE(captions(part<QMenu>("A1")),
                 (QStringList{"Открыть=N8", "-", "Сохранить=N10", "Сохранить как ...=N11", "-",
                              "Выход=N13"}));
        QCOMPARE(captions(part<QMenu>("N14")),
                 (QStringList{"Выделить все=N22", "-", "Копировать=N18", "Вырезать=N19",
                              "Вставить=N20"}));
        QCOMPARE(captions(part<QMenu>("N15")), (QStringList{"Статистика=N16"}));
        QCOMPARE(captions(part<QMenu>("N23")),
                 (QStringList{"Перейти на сайт=N24", "-", "О программе=N26"}));
        QCOMPARE(captions(part<QMenu>("PopupMenu1")),
                 (QStringList{"Выделить символы=N1", "-", "Копировать=N3", "Вырезать=N4",
                              "Вставить=N5", "-", "Выход=N7"}));
        // Covers the actions at any depth below the form. An '&' in the text would make Qt treat
        // the next character as a mnemonic. The object name is passed as the failure message, to
        // tell which action broke the rule.
        for (const QAction* a : fx->form1->findChildren<QAction*>()) {
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->objectName()));
            QVERIFY2(!a->text().contains(u'&'), qPrintable(a->objectName()));
        }
        // Separators appear above without their names, so the names are checked here.
        for (const char* name : {"N2", "N6", "N9", "N12", "N21", "N25"})
            QVERIFY(part<QAction>(name)->isSeparator());
    }

    // Each character of the expected string stands for one character of the text: "rr....." means
    // that positions 0 and 1 are coloured and the other five are not.
    void highlightButtonAndContextEntryRunThePass_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("rus");
        QTest::addColumn<QString>("colours");
        QTest::newRow("Выделить in Eng") << "Button1" << false << "rr.....";
        QTest::newRow("Выделить in Rus") << "Button1" << true << "....bb.";
        QTest::newRow("Выделить символы in Eng") << "N1" << false << "rr.....";
    }

    void highlightButtonAndContextEntryRunThePass() {
        QFETCH(QString, trigger);
        QFETCH(bool, rus);
        QFETCH(QString, colours);
        // The escapes are single bytes, Cyrillic letters in Windows-1251, so the text is seven
        // characters long: three Latin letters, a space and three Cyrillic ones.
        edit()->setText("Cat \xD1\xE0\xF2");
        if (rus)
            part<QRadioButton>("RadioButton2")->setChecked(true);
        // Also shows that Eng is the mode at start, and that choosing Rus unchecks it.
        QCOMPARE(part<QRadioButton>("RadioButton1")->isChecked(), !rus);
        if (trigger == QLatin1String("Button1"))
            part<QPushButton>("Button1")->click();
        else
            part<QAction>("N1")->trigger();
        QString got;
        // The test is whether a colour is set at all; the letter 'r' or 'b' comes from the row's
        // mode, not from the colour found.
        for (int i = 0; i < edit()->textLength(); ++i)
            got += edit()->colourAt(i).isValid() ? (rus ? u'b' : u'r') : u'.';
        QCOMPARE(got, colours);
    }

    // Return, keypad Enter and space each press the focused button. Escape does not, and Enter on
    // a radio button must not reach the highlight button as a default button would allow.
    void keysOnTheFocusedControl_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("colours");
        QTest::newRow("Enter on Выделить") << "Button1" << int(Qt::Key_Return) << "rr.....";
        QTest::newRow("keypad Enter on Выделить") << "Button1" << int(Qt::Key_Enter) << "rr.....";
        QTest::newRow("space bar on Выделить") << "Button1" << int(Qt::Key_Space) << "rr.....";
        QTest::newRow("Escape on Выделить") << "Button1" << int(Qt::Key_Escape) << ".......";
        QTest::newRow("Enter on the mode button")
            << "RadioButton1" << int(Qt::Key_Return) << ".......";
    }

    // Keys reach the window as the window system delivers them, to whatever has the focus: a
    // button is pressed only when it has it.
    void keysOnTheFocusedControl() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, colours);
        fx->form1->show();
        // Being exposed is not enough here: a widget gains keyboard focus only in an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(fx->form1.get()));
        edit()->setText("Cat \xD1\xE0\xF2");
        auto* target = part<QWidget>(qPrintable(focus));
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(fx->form1->windowHandle(), Qt::Key(key));
        QString got;
        for (int i = 0; i < edit()->textLength(); ++i)
            got += edit()->colourAt(i).isValid() ? u'r' : u'.';
        QCOMPARE(got, colours);
    }

    // Shift+F10 opens the editor's context menu, as the Menu key does (which the window system
    // turns into the same request, and the end-to-end test of the menus shows).
    void contextMenuFromTheKeyboard() {
        fx->form1->show();
        QVERIFY(QTest::qWaitForWindowActive(fx->form1.get()));
        edit()->setFocus();
        QTRY_VERIFY(edit()->hasFocus());
        auto* menu = part<QMenu>("PopupMenu1");
        QTest::keyClick(fx->form1->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        // The menu may open after keyClick() returns, so its visibility is polled. A popup is a
        // window of its own, so its pos() is in screen coordinates and is mapped into the editor
        // below.
        QTRY_VERIFY(menu->isVisible());
        // It opens where the text cursor is, inside the editor.
        QVERIFY(edit()->rect().contains(edit()->mapFromGlobal(menu->pos())));
        menu->close();
    }

    // Up and Down move between "Eng" and "Rus", side by side, as Left and Right do.
    void arrowsBetweenTheModes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("Down from Eng") << int(Qt::Key_Down) << "RadioButton1"
                                       << "RadioButton2";
        QTest::newRow("Right from Eng") << int(Qt::Key_Right) << "RadioButton1"
                                        << "RadioButton2";
        QTest::newRow("Up from Rus") << int(Qt::Key_Up) << "RadioButton2"
                                     << "RadioButton1";
        QTest::newRow("Left from Rus") << int(Qt::Key_Left) << "RadioButton2"
                                       << "RadioButton1";
    }

    void arrowsBetweenTheModes() {
        QFETCH(int, key);
        QFETCH(QString, from);
        QFETCH(QString, to);
        fx->form1->show();
        QVERIFY(QTest::qWaitForWindowActive(fx->form1.get()));
        auto* start = part<QRadioButton>(qPrintable(from));
        // Checked before it gets the focus, so that the row begins in its own mode; the rows that
        // start from Rus need this. The key must then move both the check mark and the focus.
        start->setChecked(true);
        start->setFocus();
        QTRY_VERIFY(start->hasFocus());
        QTest::keyClick(fx->form1->windowHandle(), Qt::Key(key));
        auto* end = part<QRadioButton>(qPrintable(to));
        QVERIFY(end->isChecked());
        QVERIFY(end->hasFocus());
        QVERIFY(!start->isChecked());
    }

    void copyOnlyFromTheEditorCutAndPasteAlways() {
        fx->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form1.get()));
        edit()->setText("one two");
        // A known value in the clipboard, so that a copy that does nothing can be told from one
        // that overwrites it.
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        edit()->setSelStart(0);
        edit()->setSelLength(3);
        auto* button = part<QPushButton>("Button1");
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        part<QAction>("N18")->trigger(); // Копировать: nothing, the focus is on the button
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("clip"));
        part<QAction>("N19")->trigger(); // Вырезать acts on the editor all the same
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one"));
        QCOMPARE(edit()->text(), std::string(" two"));
        // The cut left the caret at 0 in " two", so pasting "one" there restores the full text and
        // the second half can select "two" at position 4.
        part<QAction>("N20")->trigger(); // Вставить too
        QCOMPARE(edit()->text(), std::string("one two"));
        edit()->setFocus();
        QTRY_VERIFY(edit()->hasFocus());
        edit()->setSelStart(4);
        edit()->setSelLength(3);
        part<QAction>("N3")->trigger(); // the context menu's Копировать
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("two"));
    }

    void selectAllSelectsTheWholeText() {
        edit()->setText("ab\r\ncd");
        part<QAction>("N22")->trigger();
        // The selection must include the line break as the same two characters, CR and LF, that
        // were put in.
        QCOMPARE(edit()->selStart(), 0);
        QCOMPARE(edit()->selText(), std::string("ab\r\ncd"));
    }

    void homePageOpensThroughTheShell_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opens") << true;
        QTest::newRow("the shell cannot open it") << false;
    }

    void homePageOpensThroughTheShell() {
        QFETCH(bool, opens);
        fx->shell.urlOpens = opens;
        part<QAction>("N24")->trigger();
        // In both rows the address is handed over exactly once and no message box follows, even
        // when the shell reports that it could not open it.
        QCOMPARE(fx->shell.urls, QStringList{platform::homePage()});
        QVERIFY(fx->shell.messages.isEmpty());
    }

    void exitClosesTheWindow() {
        fx->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form1.get()));
        part<QAction>("N7")->trigger();
        QVERIFY(!fx->form1->isVisible());
    }

    void statisticsAndAboutShowModally_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("letters");
        QTest::newRow("Статистика") << "N16"
                                    << "Статистика" << 0;
        // A count long enough to let events in before its window is up.
        QTest::newRow("Статистика of a long text") << "N16"
                                                   << "Статистика" << 30'000'000;
        QTest::newRow("О программе") << "N26"
                                     << "О программе" << 0;
    }

    void statisticsAndAboutShowModally() {
        QFETCH(QString, entry);
        QFETCH(QString, caption);
        QFETCH(int, letters);
        fx->edit().setText(std::string(std::size_t(letters), 'a'));
        fx->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form1.get()));
        // Filled in by the callback while the modal window is up, and checked after it has closed.
        platform::Form* shown = nullptr;
        bool modal = false;
        QWindow* transientFor = nullptr;
        // Has to be set up before the trigger below, which does not return while the modal window
        // is open. The callback closes that window, so without it the test would hang. The
        // transient parent is read here, while the native window is certain to exist.
        fixture::whenModalUp(this, [&](QWidget* up) {
            shown = qobject_cast<platform::Form*>(up);
            modal = shown && shown->isModal();
            transientFor = shown ? shown->windowHandle()->transientParent() : nullptr;
            if (shown)
                shown->close();
        });
        part<QAction>(qPrintable(entry))->trigger();
        QVERIFY(shown);
        QVERIFY(modal);
        // Transient for the main window, which the desktop then places it over.
        QCOMPARE(transientFor, fx->form1->windowHandle());
        QCOMPARE(shown->windowTitle(), caption);
        QVERIFY(!shown->isVisible());
    }

    // The last character decides: one that sorts after the full stop (0x2E) gets a full stop
    // added. A slash (0x2F) and letters do, while a comma (0x2C), a double quote (0x22) and the
    // full stop itself do not. Empty text stays empty.
    void errorBoxTextRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter gets a full stop") << "Disk full"
                                                 << "Disk full.";
        QTest::newRow("full stop kept single") << "Done."
                                               << "Done.";
        QTest::newRow("comma sorts before the full stop") << "a,"
                                                          << "a,";
        QTest::newRow("slash sorts after it") << "a/"
                                              << "a/.";
        QTest::newRow("closing quote sorts before it") << "file \"x\""
                                                       << "file \"x\"";
        QTest::newRow("cyrillic letter") << "Ошибка"
                                         << "Ошибка.";
        QTest::newRow("empty") << ""
                               << "";
    }

    void errorBoxTextRule() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(platform::errorBoxText(message), shown);
    }

    void anErrorInAHandlerIsShownAndTheProgramGoesOn() {
        // guarded() catches the error, reports it through the shell and returns false. The box
        // text went through the full stop rule, so "Boom" arrives as "Boom.".
        const bool finished =
            platform::guarded([] { throw platform::Error(QStringLiteral("Boom")); });
        QVERIFY(!finished);
        QCOMPARE(fx->shell.messages.size(), 1);
        const auto& box = fx->shell.messages.front();
        QCOMPARE(box.text, QStringLiteral("Boom."));
        QCOMPARE(box.caption, QStringLiteral("Glimt"));
        QCOMPARE(box.icon, platform::MessageIcon::Stop);
        QCOMPARE(box.buttons, platform::MessageButtons::Ok);
        QVERIFY(box.ownedByApplication);
        // A handler that does not throw yields true, also right after one that failed.
        QVERIFY(platform::guarded([] {}));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
