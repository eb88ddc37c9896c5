#include "platform/editor/EditorAccessible.h"
#include "platform/editor/EditorView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextCharFormat>

using platform::editor::EditorView;
using platform::editor::Pos;
using platform::editor::TextDocument;

namespace {

std::u16string units(const QString& text) {
    return text.toStdU16String();
}

QString whole(const EditorView& view) {
    return view.textOf(0, view.document().length());
}

// A shown view with the focus, holding text.
struct Shown {
    explicit Shown(const QString& text, QSize size = QSize(300, 200)) {
        view.resize(size);
        view.document().setUnits(units(text));
        view.textReplaced();
        view.show();
        view.setFocus();
    }
    EditorView view;
};

// The centre of the place before a unit.
QPoint pointOf(EditorView& view, Pos unit) {
    return view.rectOf(unit).center();
}

} // namespace

class TestEditorView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::editor::EditorAccessible::install(); }

    void keysMoveTheCaret_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        // "one two\nthree 😀four": 0 o, 3 blank, 7 break, 8 t, 14 and 15 the pair, 20 the end.
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Right") << 1 << int(Qt::Key_Right) << none << 2 << 2;
        QTest::newRow("Left") << 1 << int(Qt::Key_Left) << none << 0 << 0;
        QTest::newRow("Right over a line break") << 7 << int(Qt::Key_Right) << none << 8 << 8;
        QTest::newRow("Right over a pair") << 14 << int(Qt::Key_Right) << none << 16 << 16;
        QTest::newRow("Left over a pair") << 16 << int(Qt::Key_Left) << none << 14 << 14;
        QTest::newRow("Shift+Right selects") << 1 << int(Qt::Key_Right) << shift << 1 << 2;
        QTest::newRow("Ctrl+Right to the next word") << 0 << int(Qt::Key_Right) << ctrl << 4 << 4;
        QTest::newRow("Ctrl+Left to the word's start") << 6 << int(Qt::Key_Left) << ctrl << 4 << 4;
        QTest::newRow("Home") << 10 << int(Qt::Key_Home) << none << 8 << 8;
        QTest::newRow("End") << 9 << int(Qt::Key_End) << none << 20 << 20;
        QTest::newRow("Shift+End") << 9 << int(Qt::Key_End) << shift << 9 << 20;
        QTest::newRow("Down keeps the column") << 2 << int(Qt::Key_Down) << none << 10 << 10;
        QTest::newRow("Up keeps the column") << 10 << int(Qt::Key_Up) << none << 2 << 2;
        QTest::newRow("Up on the first line to the start")
            << 2 << int(Qt::Key_Up) << none << 0 << 0;
        QTest::newRow("Ctrl+End") << 2 << int(Qt::Key_End) << ctrl << 20 << 20;
        QTest::newRow("Ctrl+Shift+Home") << 9 << int(Qt::Key_Home) << (ctrl | shift) << 9 << 0;
    }

    void keysMoveTheCaret() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        // A fixed-pitch font, so that a column is the same place on both lines.
        Shown s(QStringLiteral("one two\nthree 😀four"));
        s.view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.view.setSelection(from, from, false);
        QTest::keyClick(&s.view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(s.view.anchor(), Pos(anchor));
        QCOMPARE(s.view.caret(), Pos(caret));
    }

    void keysEdit_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret");
        QTest::newRow("Backspace") << 4 << 4 << int(Qt::Key_Backspace) << "a😀\nz" << 3;
        QTest::newRow("Backspace over a pair") << 3 << 3 << int(Qt::Key_Backspace) << "ab\nz" << 1;
        QTest::newRow("Delete over a pair") << 1 << 1 << int(Qt::Key_Delete) << "ab\nz" << 1;
        QTest::newRow("Delete joins lines") << 4 << 4 << int(Qt::Key_Delete) << "a😀bz" << 4;
        QTest::newRow("Backspace removes the selection")
            << 0 << 4 << int(Qt::Key_Backspace) << "\nz" << 0;
        QTest::newRow("Enter replaces the selection")
            << 1 << 3 << int(Qt::Key_Return) << "a\nb\nz" << 2;
    }

    void keysEdit() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, key);
        QFETCH(QString, result);
        QFETCH(int, caret);
        Shown s(QStringLiteral("a😀b\nz"));
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.view.setSelection(from, to, false);
        QTest::keyClick(&s.view, Qt::Key(key));
        QCOMPARE(whole(s.view), result);
        QCOMPARE(s.view.caret(), Pos(caret));
        QVERIFY(s.view.document().isModified());
    }

    // After an edit the view places every unit where a view made afresh over the edited text
    // places it: the lines the edit touched laid out again, the later ones moved with their
    // text, the earlier ones as they were.
    void editsLayOutAsAFreshView_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("typed");
        // "one two\nthree four\nfive\n\nsix seven eight\nnine": 8 t, 19 f, 24 the empty line.
        QTest::newRow("a letter inside a line") << 10 << 10 << "x";
        QTest::newRow("a line break typed") << 10 << 10 << "\n";
        QTest::newRow("two lines pasted") << 21 << 21 << "ab\ncd\nef";
        QTest::newRow("a line break removed") << 7 << 8 << "";
        QTest::newRow("lines replaced by fewer") << 3 << 26 << "Z";
        QTest::newRow("at the very start") << 0 << 0 << "\n\n";
        QTest::newRow("at the very end") << 45 << 45 << " ten\n";
        QTest::newRow("a word made long enough to wrap")
            << 19 << 23 << QStringLiteral("long ").repeated(20);
    }

    void editsLayOutAsAFreshView() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, typed);
        const QString text = QStringLiteral("one two\nthree four\nfive\n\nsix seven eight\nnine");
        QCOMPARE(text.size(), 45);
        Shown edited(text, QSize(300, 400));
        QVERIFY(QTest::qWaitForWindowExposed(&edited.view));
        // Every line laid out before the edit.
        for (Pos u = 0; u <= edited.view.document().length(); ++u)
            QVERIFY(!edited.view.rectOf(u).isNull());
        edited.view.setSelection(from, to, false);
        edited.view.insertText(typed);
        Shown fresh(whole(edited.view), QSize(300, 400));
        QVERIFY(QTest::qWaitForWindowExposed(&fresh.view));
        QCOMPARE(fresh.view.firstVisibleLine(), edited.view.firstVisibleLine());
        for (Pos u = 0; u <= fresh.view.document().length(); ++u)
            QCOMPARE(edited.view.rectOf(u), fresh.view.rectOf(u));
    }

    // What a copy put on the clipboard is the selection's text of that moment, whole, across
    // chunks kept as code page bytes and as UTF-16, whatever is edited or undone afterwards.
    void aCopyKeepsTheTextOfItsMoment() {
        QString text;
        for (int i = 0; i < 10000; ++i)
            text += i % 500 == 7 ? QStringLiteral("中 \U0001F600 line %1\n").arg(i)
                                 : QStringLiteral("Cat Сат line %1\n").arg(i);
        Shown s(text);
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        const Pos from = 5;
        const Pos to = s.view.document().length() - 3;
        QVERIFY(to - from > 3 * 32768);
        s.view.setSelection(from, to, false);
        QVERIFY(s.view.copy());
        const QString copied = text.mid(from, to - from);
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasText());
        // Asked as bytes, as another program's request for the selection asks: UTF-8.
        QVERIFY(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")) ==
                copied.toUtf8());
        s.view.setSelection(0, to, false);
        s.view.insertText(QStringLiteral("new"));
        QCOMPARE(whole(s.view), QStringLiteral("new") + text.mid(to));
        // Compared whole, not printed.
        QVERIFY(QGuiApplication::clipboard()->text() == copied);
        s.view.undo();
        s.view.setSelection(40000, 40010, false);
        s.view.insertText(QStringLiteral("x"));
        QVERIFY(QGuiApplication::clipboard()->text() == copied);
    }

    // Another program asks for the copy as bytes: UTF-8 made straight from the chunks is what
    // Qt's own conversion of the whole text gives, wherever chunks of either kind end.
    void aCopyAskedForAsBytesIsUtf8_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("typedAt");
        QTest::addColumn<QString>("typed");
        constexpr int kChunk = 32768;
        const QString pair = QStringLiteral("\U0001F600");
        const QString high = QString(QChar(0xD83D));
        const QString low = QString(QChar(0xDE00));
        QTest::newRow("code page chunks, three-byte letters among them")
            << QStringLiteral("Ёж и x € № „“ ‰\n").repeated(kChunk / 4) << -1 << QString();
        QTest::newRow("wide chunks with pairs")
            << (QStringLiteral("中") + pair + QStringLiteral("\n")).repeated(kChunk / 2) << -1
            << QString();
        QTest::newRow("a pair where a chunk ends")
            << QStringLiteral("中").repeated(kChunk - 1) + pair + QStringLiteral("ж").repeated(9)
            << -1 << QString();
        QTest::newRow("lone halves before a code page chunk and at the ends")
            << low + QStringLiteral("中").repeated(kChunk - 2) + high +
                   QStringLiteral("жx\n").repeated(kChunk) + high
            << -1 << QString();
        QTest::newRow("a pair typed into code page text")
            << QStringLiteral("ab\nЯ").repeated(kChunk) << kChunk + 1
            << pair + QStringLiteral("中");
        QTest::newRow("a low half typed after a chunk's last high half")
            << QStringLiteral("中").repeated(kChunk - 1) + high + QStringLiteral("中").repeated(9)
            << kChunk << low;
        QTest::newRow("a high half typed before a chunk's first low half")
            << QStringLiteral("中").repeated(kChunk) + low + QStringLiteral("ж").repeated(9)
            << kChunk << high;
        QTest::newRow("a lone half typed before a pair")
            << QStringLiteral("q").repeated(kChunk) + pair << kChunk << high;
    }

    void aCopyAskedForAsBytesIsUtf8() {
        QFETCH(QString, text);
        QFETCH(int, typedAt);
        QFETCH(QString, typed);
        Shown s(text);
        if (typedAt >= 0) {
            s.view.setSelection(typedAt, typedAt, false);
            s.view.insertText(typed);
            text.insert(typedAt, typed);
        }
        QVERIFY(whole(s.view) == text);
        s.view.setSelection(0, s.view.document().length(), false);
        QVERIFY(s.view.copy());
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        // Compared whole, not printed.
        QVERIFY(copied->data(QStringLiteral("text/plain")) == text.toUtf8());
        QVERIFY(copied->text() == text);
    }

    void typingIsUndoneAsOneStep() {
        Shown s(QStringLiteral("x"));
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.view.setSelection(1, 1, false);
        QTest::keyClicks(&s.view, QStringLiteral(" word"));
        QTest::keyClick(&s.view, Qt::Key_Return);
        QTest::keyClicks(&s.view, QStringLiteral("next"));
        QCOMPARE(whole(s.view), QStringLiteral("x word\nnext"));
        QTest::keyClick(&s.view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(whole(s.view), QStringLiteral("x word\n"));
        QTest::keyClick(&s.view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(whole(s.view), QStringLiteral("x word"));
        QTest::keyClick(&s.view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(whole(s.view), QStringLiteral("x"));
        QVERIFY(!s.view.document().isModified());
        QTest::keyClick(&s.view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(whole(s.view), QStringLiteral("x word"));
        QCOMPARE(s.view.caret(), 6);
    }

    // The vertical bar shows while the text does not fit, whenever that comes about in a view
    // already on the screen, and goes when it fits again.
    void theScrollBarShowsOnlyWhenNeeded_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a word") << QStringLiteral("word") << false;
        QTest::newRow("three short lines") << QStringLiteral("a\nb\nc") << false;
        QTest::newRow("many lines") << QStringLiteral("line\n").repeated(100) << true;
        QTest::newRow("two lines, the first wrapped past the screen")
            << QStringLiteral("word ").repeated(400) + QStringLiteral("\nend") << true;
    }
    void theScrollBarShowsOnlyWhenNeeded() {
        QFETCH(QString, typed);
        QFETCH(bool, shown);
        Shown s(QString(), QSize(300, 200));
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        QScrollBar* bar = s.view.verticalScrollBar();
        QVERIFY(!bar->isVisible());
        s.view.insertText(typed);
        // The scroll area hears of the bar's range through a queued call.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(bar->isVisible(), shown);
        // Scrolled to its end and emptied again: nothing left to scroll.
        s.view.selectAll();
        s.view.insertText(QString());
        QCoreApplication::sendPostedEvents();
        QVERIFY(!bar->isVisible());
        QCOMPARE(s.view.firstVisibleLine(), 0);
    }

    void pagesAndTheWheelScroll() {
        QString text;
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("line %1\n").arg(i);
        Shown s(text);
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        QCOMPARE(s.view.firstVisibleLine(), 0);
        QTest::keyClick(&s.view, Qt::Key_PageDown);
        const Pos page = s.view.firstVisibleLine();
        QVERIFY(page > 3);
        QCOMPARE(s.view.verticalScrollBar()->value(), int(page));
        // The caret went down a page with the view, and is on screen.
        QVERIFY(s.view.document().lineOf(s.view.caret()) >= page);
        QVERIFY(s.view.viewport()->rect().contains(s.view.caretRect().center()));
        QTest::keyClick(&s.view, Qt::Key_PageUp);
        QCOMPARE(s.view.firstVisibleLine(), 0);
        QWheelEvent wheel(QPointF(50, 50), s.view.viewport()->mapToGlobal(QPointF(50, 50)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(s.view.viewport(), &wheel);
        QCOMPARE(s.view.firstVisibleLine(), 3);
        s.view.verticalScrollBar()->setValue(250);
        QCOMPARE(s.view.firstVisibleLine(), 250);
    }

    void theMouseSelects() {
        Shown s(QStringLiteral("alpha beta gamma\nsecond line"));
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        QWidget* vp = s.view.viewport();
        // A click between the e and the t of "beta".
        const QPoint beta = (pointOf(s.view, 7) + pointOf(s.view, 8)) / 2;
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, pointOf(s.view, 8));
        QCOMPARE(s.view.caret(), 8);
        QVERIFY(!s.view.hasSelection());
        QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, beta);
        QCOMPARE(s.view.selectionStart(), 6);
        QCOMPARE(s.view.selectionEnd(), 10);
        // A third click at once selects the line and its break.
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, beta);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, beta);
        QCOMPARE(s.view.selectionStart(), 0);
        QCOMPARE(s.view.selectionEnd(), 17);
        // Pressed and dragged from one place to another (outside a selection, which would drag
        // the selected text instead).
        s.view.setSelection(0, 0, false);
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, pointOf(s.view, 2));
        QMouseEvent move(QEvent::MouseMove, pointOf(s.view, 20),
                         vp->mapToGlobal(pointOf(s.view, 20)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, pointOf(s.view, 20));
        QCOMPARE(s.view.anchor(), 2);
        QCOMPARE(s.view.caret(), 20);
        // Shift+click extends it.
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, pointOf(s.view, 25));
        QCOMPARE(s.view.anchor(), 2);
        QCOMPARE(s.view.caret(), 25);
    }

    void selectionGoesToThePrimarySelection() {
        if (!QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no primary selection (the offscreen one has none)");
        Shown s(QStringLiteral("one two"));
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.view.setSelection(0, 0, false);
        QTest::keyClick(&s.view, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection),
                 QStringLiteral("one two"));
    }

    // The middle button puts the primary selection where it is pressed, whatever the caret and
    // the selection were.
    void theMiddleButtonPastesThePrimarySelection() {
        if (!QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no primary selection (the offscreen one has none)");
        Shown s(QStringLiteral("one two"));
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.view.setSelection(0, 7, false);
        QGuiApplication::clipboard()->setText(QStringLiteral("зд\n"), QClipboard::Selection);
        QTest::mouseClick(s.view.viewport(), Qt::MiddleButton, Qt::NoModifier, pointOf(s.view, 4));
        QCOMPARE(whole(s.view), QStringLiteral("one зд\ntwo"));
        QCOMPARE(s.view.caret(), 7);
        QVERIFY(!s.view.hasSelection());
    }

    // A selection too large for one step goes to the primary selection as a copy does, naming
    // the copy to the feedback; stopped, the primary selection keeps what it had.
    void aLargePrimarySelectionIsACopy_data() {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stopped") << true;
        QTest::newRow("run to its end") << false;
    }
    void aLargePrimarySelectionIsACopy() {
        QFETCH(bool, stop);
        if (!QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no primary selection (the offscreen one has none)");
        // Nine million units: more than a copy takes between two looks at its progress.
        const QString text = QStringLiteral("ab\n").repeated(3'000'000);
        Shown s(text);
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        QStringList named;
        int asked = 0;
        s.view.setFeedback([&](const QString& operation) -> TextDocument::Progress {
            named << operation;
            return [&, stop](double) {
                ++asked;
                return !stop;
            };
        });
        QGuiApplication::clipboard()->setText(QStringLiteral("before"), QClipboard::Selection);
        s.view.selectAll();
        QCOMPARE(named, QStringList{QStringLiteral("Копирование ...")});
        QVERIFY(asked >= 1);
        // Compared whole, not printed: nine million characters.
        QVERIFY(QGuiApplication::clipboard()->text(QClipboard::Selection) ==
                (stop ? QStringLiteral("before") : text));
        QCOMPARE(s.view.selectionEnd(), Pos(text.size()));
    }

    // A scripted input method: preedit shown in place but not part of the text, then committed.
    void inputMethodPreeditAndCommit() {
        Shown s(QStringLiteral("ab"));
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.view.setSelection(1, 1, false);
        QVERIFY(s.view.testAttribute(Qt::WA_InputMethodEnabled));
        QCOMPARE(s.view.inputMethodQuery(Qt::ImEnabled).toBool(), true);
        const QRect before = s.view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QTextCharFormat underline;
        underline.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        QList<QInputMethodEvent::Attribute> attributes{
            {QInputMethodEvent::TextFormat, 0, 2, underline},
            {QInputMethodEvent::Cursor, 2, 1, QVariant()}};
        QInputMethodEvent preedit(QStringLiteral("зд"), attributes);
        QApplication::sendEvent(&s.view, &preedit);
        QCOMPARE(whole(s.view), QStringLiteral("ab"));
        // The caret is drawn after the preedit, and the input method is told so.
        const QRect during = s.view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QCOMPARE(during.y(), before.y());
        QCOMPARE(s.view.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
        QCOMPARE(s.view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("здесь"));
        QApplication::sendEvent(&s.view, &commit);
        QCOMPARE(whole(s.view), QStringLiteral("aздесьb"));
        QCOMPARE(s.view.caret(), 6);
        QVERIFY(s.view.inputMethodQuery(Qt::ImCursorRectangle).toRect().x() > before.x());
    }

    // A line of a million characters is laid out a segment at a time: its end is reached and
    // drawn without laying the line out whole.
    void aVeryLongLineIsShownInSegments() {
        Shown s(QString(1000000, u'x') + QStringLiteral("\nnext"));
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        // End goes to the end of the row the caret is on, as in any wrapped text.
        QTest::keyClick(&s.view, Qt::Key_End);
        QVERIFY(s.view.caret() > 0 && s.view.caret() < 200);
        s.view.setSelection(1000000, 1000000, true);
        QVERIFY(s.view.viewport()->rect().contains(s.view.caretRect().center()));
        QTest::keyClick(&s.view, Qt::Key_Right);
        QTest::keyClicks(&s.view, QStringLiteral("z"));
        QCOMPARE(s.view.textOf(999999, 1000006), QStringLiteral("x\nznext"));
        QTest::keyClick(&s.view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(s.view.firstVisibleLine(), 0);
    }

    void textFromOutsideIsDroppedWhereItFalls() {
        Shown s(QStringLiteral("one two"));
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        QMimeData data;
        data.setText(QStringLiteral("X\r\n"));
        const QPoint at = pointOf(s.view, 4);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.view.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.view.viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.view.viewport(), &drop);
        QCOMPARE(whole(s.view), QStringLiteral("one X\ntwo"));
    }

    // What a screen reader reads: the text with real line breaks, colours and marks as
    // attributes, the caret; and what it writes.
    void accessibleTextAndAttributes() {
        Shown s(QStringLiteral("Cat\nzz"));
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.view.document().colour(0, 2, glimt::Red);
        s.view.setMarks({{4, 6}});
        s.view.setSelection(2, 5, false);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&s.view);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::EditableText);
        QAccessibleTextInterface* text = a->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 6);
        QCOMPARE(text->text(0, 6), QStringLiteral("Cat\nzz"));
        QCOMPARE(text->cursorPosition(), 5);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 2);
        QCOMPARE(end, 5);
        QCOMPARE(text->textAtOffset(1, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("Cat\n"));
        QCOMPARE(text->textAtOffset(5, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("zz"));
        QCOMPARE(text->attributes(1, &start, &end), QStringLiteral("color:rgb(255,0,0);"));
        QCOMPARE(start, 0);
        QCOMPARE(end, 2);
        QCOMPARE(text->attributes(2, &start, &end), QString());
        QCOMPARE(text->attributes(4, &start, &end), QStringLiteral("invalid:spelling;"));
        QCOMPARE(start, 4);
        QCOMPARE(end, 6);
        QAccessibleEditableTextInterface* editable = a->editableTextInterface();
        QVERIFY(editable);
        editable->insertText(3, QStringLiteral("s"));
        QCOMPARE(whole(s.view), QStringLiteral("Cats\nzz"));
        editable->deleteText(0, 1);
        QCOMPARE(whole(s.view), QStringLiteral("ats\nzz"));
    }
};

QTEST_MAIN(TestEditorView)
#include "tst_editorview.moc"
