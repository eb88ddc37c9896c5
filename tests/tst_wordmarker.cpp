#include "WindowFixture.h"
#include "platform/RichEdit.h"
#include "platform/WordMarker.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

QString spans(const std::vector<platform::WordMark>& marks) {
    QStringList out;
    for (const platform::WordMark& m : marks)
        out << QString("%1+%2").arg(m.pos).arg(m.length);
    return out.join(' ');
}

QStringList captions(const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

const QStringList kDesignedMenu{"Выделить символы", "-", "Копировать", "Вырезать",
                                "Вставить",         "-", "Выход"};

} // namespace

class TestWordMarker : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> fx;
    platform::RichEdit& edit() { return fx->edit(); }
    platform::WordMarker& marker() { return fx->form1->marker(); }
    QString allMarks() { return spans(edit().marks(0, edit().textLength())); }
    // The document's text in code page 1251, line breaks as CR LF.
    QString text() { return QString::fromStdU16String(glimt::cp1251::decode(edit().text())); }

    // The context menu over the character at pos, as a right click there opens it.
    QStringList menuAt(int pos) {
        auto* menu = fx->part<QMenu>("PopupMenu1");
        emit edit().contextMenuAboutToShow(menu, pos);
        return captions(*menu);
    }

private slots:
    void init() { fx = std::make_unique<fixture::Window>(); }
    void cleanup() { fx.reset(); }

    // Which words are marked: only those the word engine reports, wherever they are.
    void marks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one latin letter in a russian text")
            << "Мы пьём мoлоко и чай.\r\nВсё хорошо."
            << "8+6";
        QTest::newRow("on the second line, after CR LF") << "Всё хорошо.\r\nМы пьём мoлоко."
                                                         << "21+6";
        QTest::newRow("english terms in russian text are no mistake")
            << "Откройте файл README в редакторе Emacs и нажмите Enter."
            << "";
        QTest::newRow("a lone latin preposition") << "Он пришёл c работы."
                                                  << "10+1";
        QTest::newRow("empty document") << ""
                                        << "";
    }
    void marks() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        edit().setText(glimt::cp1251::encode(text.toStdU16String()));
        marker().finish();
        QCOMPARE(allMarks(), expected);
    }

    // The marks are made when the event loop is idle, not while the document is loading.
    void marksComeInTheBackground() {
        edit().setText(glimt::cp1251::encode(u"Мы пьём мoлоко."));
        QVERIFY(!marker().idle());
        QCOMPARE(allMarks(), QString());
        QTRY_VERIFY(marker().idle());
        QCOMPARE(allMarks(), QString("8+6"));
    }

    // Scrolled down before the first check: the lines on the screen are checked first, and then
    // the lines above them too, however the stretches left over meet the screen's first line.
    void linesAboveTheScreenAreCheckedToo() {
        QString text;
        for (int line = 0; line < 300; ++line)
            text += line == 10 || line == 200 ? "Мы пьём мoлоко.\r\n" : "Всё хорошо.\r\n";
        fx->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form1.get()));
        edit().setText(glimt::cp1251::encode(text.toStdU16String()));
        edit().verticalScrollBar()->setValue(edit().verticalScrollBar()->maximum() / 2);
        QCoreApplication::processEvents();
        QTRY_VERIFY(marker().idle());
        const int first = 10 * 13 + 8;
        const int second = 10 * 13 + 17 + 189 * 13 + 8;
        QCOMPARE(allMarks(), QString("%1+6 %2+6").arg(first).arg(second));
    }

    // An edit moves the later marks with their words, drops the one it touches and checks the
    // edited line again.
    void marksFollowEdits_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("checked");
        QTest::newRow("a letter before the word") << 0 << "А"
                                                  << "9+6"
                                                  << "9+6";
        QTest::newRow("a line break before the word") << 2 << "\n"
                                                      << "10+6"
                                                      << "10+6";
        QTest::newRow("a letter onto the word's end") << 14 << "x"
                                                      << ""
                                                      << "8+7";
        QTest::newRow("after the word") << 15 << " Да"
                                        << "8+6"
                                        << "8+6";
    }
    void marksFollowEdits() {
        QFETCH(int, at);
        QFETCH(QString, typed);
        QFETCH(QString, moved);
        QFETCH(QString, checked);
        edit().setText(glimt::cp1251::encode(u"Мы пьём мoлоко."));
        marker().finish();
        // An edit at a place of the document's own (no line break before it here).
        edit().setSelection(at, at, false);
        edit().insertText(typed);
        QCOMPARE(allMarks(), moved);
        QVERIFY(!marker().idle());
        marker().finish();
        QCOMPARE(allMarks(), checked);
    }

    // After edits that change which lines a sentence runs over, the marks are those a whole
    // check of the text as it now reads gives: the lines an edit leaves alone keep nothing stale.
    void editsLeaveTheMarksOfAWholeCheck_data() {
        // from and to are the document's own places, where a line break is one.
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("the sentence's next line turned English")
            << "Мы пьём и Bce\r\nхорошо знаем." << 14 << 26 << "we know it" << QStringList{"Bce"};
        QTest::newRow("a line break taken out: the word joins its sentence")
            << "Bce\r\nработает." << 3 << 4 << " " << QStringList{"Bce"};
        QTest::newRow("a line break put in: the word left alone on its line")
            << "Bce работает." << 3 << 4 << "\n"
            << QStringList{};
        QTest::newRow("the line before a marked word's line edited")
            << "Это так:\r\nмы пьём мoлоко." << 0 << 3 << "Всё" << QStringList{"мoлоко"};
    }
    void editsLeaveTheMarksOfAWholeCheck() {
        QFETCH(QString, before);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, typed);
        QFETCH(QStringList, marked);
        edit().setText(glimt::cp1251::encode(before.toStdU16String()));
        marker().finish();
        edit().setSelection(from, to, false);
        edit().insertText(typed);
        marker().finish();
        const QString afterEdits = allMarks();
        QStringList words;
        for (const platform::WordMark& m : edit().marks(0, edit().textLength()))
            words << edit().textBetween(m.pos, m.pos + m.length);
        QCOMPARE(words.join(u'|'), marked.join(u'|'));
        // The same text, checked whole.
        edit().setText(edit().text());
        marker().finish();
        QCOMPARE(afterEdits, allMarks());
    }

    void aMendedWordLosesItsMark() {
        edit().setText(glimt::cp1251::encode(u"Мы пьём мoлоко."));
        marker().finish();
        edit().setSelection(9, 10, false);
        edit().insertText(QStringLiteral("о"));
        marker().finish();
        QCOMPARE(allMarks(), QString());
    }

    void tooltip() {
        edit().setText(glimt::cp1251::encode(u"Мы пьём мoлоко."));
        marker().finish();
        QCOMPARE(marker().describeAt(10),
                 QString("Латинская \"o\" (U+006F) в русском слове \"мoлоко\" → \"молоко\""));
        QCOMPARE(marker().describeAt(3), QString());
    }

    // The fix changes only the intruding letter, keeps its colour, and one undo takes it back.
    void fixIsOneUndoStep() {
        edit().setText(glimt::cp1251::encode(u"Мы пьём мoлоко."));
        fx->highlight(false);
        marker().finish();
        QVERIFY(edit().colourAt(9).isValid());
        QVERIFY(marker().fixWordAt(11));
        QCOMPARE(text(), QString("Мы пьём молоко."));
        QCOMPARE(edit().colourAt(9), QColor(255, 0, 0));
        marker().finish();
        QCOMPARE(allMarks(), QString());
        edit().undo();
        QCOMPARE(text(), QString("Мы пьём мoлоко."));
        edit().redo();
        QCOMPARE(text(), QString("Мы пьём молоко."));
    }

    void fixAllSuchWords() {
        edit().setText(glimt::cp1251::encode(u"мoлоко и мoлоко.\r\nНо мoлокo и мoлоко."));
        marker().finish();
        QVERIFY(marker().fixAllLike(0));
        // The word spelt otherwise stays as it is.
        QCOMPARE(text(), QString("молоко и молоко.\r\nНо мoлокo и молоко."));
        edit().undo();
        QCOMPARE(text(), QString("мoлоко и мoлоко.\r\nНо мoлокo и мoлоко."));
    }

    // Above the designed entries over a marked word; the designed menu alone elsewhere.
    void contextMenu() {
        edit().setText(glimt::cp1251::encode(u"Мы пьём мoлоко."));
        marker().finish();
        const QStringList fixing =
            QStringList{"Исправить на \"молоко\"", "Исправить все такие слова", "-"} +
            kDesignedMenu;
        QCOMPARE(menuAt(9), fixing);
        QCOMPARE(menuAt(3), kDesignedMenu);
        QCOMPARE(menuAt(12), fixing);
        auto* menu = fx->part<QMenu>("PopupMenu1");
        menu->actions().constFirst()->trigger();
        QCOMPARE(text(), QString("Мы пьём молоко."));
    }

    // What a screen reader reads: the text with its line breaks, a marked word as a misspelling
    // and the pass's colours, each over its own run of characters.
    void accessibleAttributes_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // "Cat мoлоко\nмoлоко": the pass in mode "Eng" colours C, a and the Latin o.
        QTest::newRow("red letter") << 0 << "color:rgb(255,0,0);" << 0 << 2;
        QTest::newRow("uncoloured letter") << 2 << "" << 2 << 4;
        QTest::newRow("marked word") << 4 << "invalid:spelling;" << 4 << 5;
        QTest::newRow("red letter of a marked word")
            << 5 << "color:rgb(255,0,0);invalid:spelling;" << 5 << 6;
        QTest::newRow("rest of the marked word") << 7 << "invalid:spelling;" << 6 << 10;
        QTest::newRow("the line after") << 12 << "color:rgb(255,0,0);invalid:spelling;" << 12 << 13;
    }
    void accessibleAttributes() {
        QFETCH(int, offset);
        QFETCH(QString, attributes);
        QFETCH(int, from);
        QFETCH(int, to);
        edit().setText(glimt::cp1251::encode(u"Cat мoлоко\r\nмoлоко"));
        fx->highlight(false);
        marker().finish();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&edit());
        QVERIFY(iface);
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), QString("Cat мoлоко\nмoлоко"));
        int start = -1;
        int end = -1;
        QCOMPARE(text->attributes(offset, &start, &end), attributes);
        QCOMPARE(start, from);
        QCOMPARE(end, to);
    }

    // A word whose twin the code page cannot hold is marked but offers no fix.
    void noFixTheCodePageCannotHold() {
        edit().setUnicodeText(QStringLiteral("A Noёl tree"));
        DocumentFileFormat = {};
        marker().finish();
        QCOMPARE(allMarks(), QString("2+4"));
        QCOMPARE(menuAt(3), kDesignedMenu);
        QVERIFY(!marker().fixWordAt(3));
        QVERIFY(marker().describeAt(3).endsWith(QString(": безопасного исправления нет")));
        DocumentFileFormat.text.encoding = glimt::Encoding::Utf8;
        QVERIFY(marker().fixWordAt(3));
        QCOMPARE(edit().unitText(), QString("A Noël tree"));
    }
};

QTEST_MAIN(TestWordMarker)
#include "tst_wordmarker.moc"
