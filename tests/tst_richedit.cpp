#include "core/Highlighter.h"
#include "platform/RichEdit.h"
#include "platform/TextAdapters.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

using platform::RichEdit;

namespace {

// Which characters came out coloured: 'r' red, 'b' blue, '.' automatic, one per position.
QString colourMap(const RichEdit& edit) {
    QString out;
    for (int i = 0; i < edit.textLength(); ++i) {
        const QColor c = edit.colourAt(i);
        out += !c.isValid()             ? u'.'
               : c == QColor(255, 0, 0) ? u'r'
               : c == QColor(0, 0, 255) ? u'b'
                                        : u'?';
    }
    return out;
}

// Typing as a keyboard layout would, characters QTest's Latin-1 helpers cannot send included.
void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The first position of every line of a text whose line breaks are all CR LF.
std::vector<int> lineStarts(const std::string& text) {
    std::vector<int> starts{0};
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        starts.push_back(int(at) + 2);
    return starts;
}

} // namespace

class TestRichEdit : public QObject {
    Q_OBJECT

private slots:
    // Qt reports the first key typed into a new document as a change of every block from the
    // caret's on: only the character typed may lose its colour.
    void typingKeepsTheColoursAroundIt() {
        RichEdit edit;
        edit.show();
        edit.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        std::string text;
        for (int i = 0; i < 400; ++i)
            text += "Cat bbb\r\n";
        edit.setText(text);
        QVERIFY(edit.highlightPass(true, false));
        edit.setSelStart(45);
        edit.flush();
        QCoreApplication::processEvents();
        const QString before = colourMap(edit);
        type(&edit, QStringLiteral("zz"));
        const QString after = colourMap(edit);
        QCOMPARE(after.size(), before.size() + 2);
        QCOMPARE(after.left(45), before.left(45));
        QCOMPARE(after.mid(45, 2), QStringLiteral(".."));
        QCOMPARE(after.mid(47), before.mid(45));
    }

    void positionsCountLineBreaksAsTwo() {
        RichEdit edit;
        edit.setText("ab\r\ncd\ne\rf");
        QCOMPARE(edit.text(), std::string("ab\r\ncd\r\ne\r\nf"));
        QCOMPARE(edit.textLength(), 12);
        edit.setSelStart(4);
        edit.setSelLength(2);
        QCOMPARE(edit.selText(), std::string("cd"));
        edit.setSelStart(1);
        edit.setSelLength(5);
        QCOMPARE(edit.selText(), std::string("b\r\ncd"));
    }

    void startIsPlacedWhereTheControlCanHoldIt_data() {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("placed");
        // "ab\r\ncd": 0 a, 1 b, 2 CR, 3 LF, 4 c, 5 d, end 6.
        QTest::newRow("inside a line") << 1 << 1;
        QTest::newRow("before the CR") << 2 << 2;
        QTest::newRow("between CR and LF goes before the CR") << 3 << 2;
        QTest::newRow("after the LF") << 4 << 4;
        QTest::newRow("at the end") << 6 << 6;
        QTest::newRow("past the end goes to the end") << 50 << 6;
        QTest::newRow("negative goes to the start") << -3 << 0;
    }

    void startIsPlacedWhereTheControlCanHoldIt() {
        QFETCH(int, asked);
        QFETCH(int, placed);
        RichEdit edit;
        edit.setText("ab\r\ncd");
        edit.setSelStart(asked);
        QCOMPARE(edit.selStart(), placed);
        QCOMPARE(edit.selLength(), 0);
    }

    void negativeLengthSelectsBackwards() {
        RichEdit edit;
        edit.setText("abcdef");
        edit.setSelStart(4);
        edit.setSelLength(-1);
        QCOMPARE(edit.selStart(), 3);
        QCOMPARE(edit.selText(), std::string("d"));
        edit.setSelStart(4);
        edit.setSelLength(-3);
        QCOMPARE(edit.selText(), std::string("bcd"));
        edit.flush();
        // Without the focus the widget shows only the caret, at the far end.
        QVERIFY(!edit.selectionDrawn());
        QCOMPARE(edit.caret(), 1);
    }

    void selectionTextIsCodePageBytes() {
        RichEdit edit;
        edit.setText("\xD1\xE0\xF2 \x98\xA0");
        edit.setSelStart(0);
        edit.setSelLength(edit.textLength());
        QCOMPARE(edit.selText(), std::string("\xD1\xE0\xF2 \x98\xA0"));
    }

    void walkColoursLookAlikes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("eng");
        QTest::addColumn<QString>("colours");
        QTest::newRow("Cat Сат in Eng") << QStringLiteral("Cat Сат") << true << "rr.....";
        QTest::newRow("Cat Сат in Rus") << QStringLiteral("Cat Сат") << false << "....bb.";
        QTest::newRow("Latin Y never, Latin y in Eng") << QStringLiteral("Yy") << true << ".r";
        QTest::newRow("Latin Y never in Rus") << QStringLiteral("Y") << false << ".";
        QTest::newRow("Cyrillic у У о О in Rus") << QStringLiteral("уУоО") << false << "bbbb";
        QTest::newRow("Cyrillic в н т not in Rus") << QStringLiteral("внтВНТ") << false << "...bbb";
        QTest::newRow("Cyrillic letters untouched in Eng")
            << QStringLiteral("АВС") << true << "...";
        QTest::newRow("digits punctuation blanks")
            << QStringLiteral("1 2,.;!?-") << true << ".........";
        QTest::newRow("line breaks visited") << QStringLiteral("a\nb\n\nc") << true << "r.......r";
        QTest::newRow("empty") << QString() << true << "";
    }

    void walkColoursLookAlikes() {
        QFETCH(QString, text);
        QFETCH(bool, eng);
        QFETCH(QString, colours);
        RichEdit edit;
        edit.setText(platform::toCodePage(text));
        glimt::highlightPass(edit, eng, !eng);
        QCOMPARE(colourMap(edit), colours);
        QVERIFY(!edit.isModified());
    }

    void earlierColoursStayAndSelectionEndsOnLast() {
        RichEdit edit;
        edit.setText(platform::toCodePage(QStringLiteral("Cat Сат")));
        glimt::highlightPass(edit, true, false);
        glimt::highlightPass(edit, false, true);
        QCOMPARE(colourMap(edit), QStringLiteral("rr..bb."));
        QCOMPARE(edit.selStart(), edit.textLength() - 1);
        QCOMPARE(edit.selLength(), 1);
    }

    void editsMoveColoursWithTheirText() {
        RichEdit edit;
        edit.setText("zAz\r\nzaz");
        glimt::highlightPass(edit, true, false);
        QCOMPARE(colourMap(edit), QStringLiteral(".r....r."));
        // Edits as the user makes them, in the document's own positions: a line break is one.
        edit.setSelection(0, 0, false);
        edit.insertText(QStringLiteral("zz"));
        QCOMPARE(colourMap(edit), QStringLiteral("...r....r."));
        edit.setSelection(5, 6, false); // the line break: the lines join
        edit.insertText(QString());
        QCOMPARE(edit.text(), std::string("zzzAzzaz"));
        QCOMPARE(colourMap(edit), QStringLiteral("...r..r."));
        edit.insertText(QStringLiteral("A")); // new text is not coloured until the next pass
        QCOMPARE(colourMap(edit), QStringLiteral("...r...r."));
    }

    void coloursReachThePaintedLayout() {
        RichEdit edit;
        edit.resize(300, 200);
        edit.setText("Cat");
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // "Cat": the C and the a are drawn red, the t is not.
        const auto redColumns = [&] {
            const QImage shot = edit.viewport()->grab().toImage();
            QList<int> columns;
            for (int x = 0; x < shot.width(); ++x)
                for (int y = 0; y < shot.height(); ++y)
                    if (const QColor c = shot.pixelColor(x, y);
                        c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                        columns << x;
                        break;
                    }
            return columns;
        };
        QVERIFY(redColumns().isEmpty());
        glimt::highlightPass(edit, true, false);
        QTRY_VERIFY(!redColumns().isEmpty());
        const QList<int> red = redColumns();
        const QFontMetrics metrics(edit.font());
        // Red stops where the t starts, wherever the text begins.
        QVERIFY2(red.last() - red.first() < metrics.horizontalAdvance(QStringLiteral("Ca")) + 2,
                 QByteArray::number(red.last() - red.first()));
        QVERIFY(red.last() - red.first() > metrics.horizontalAdvance(QStringLiteral("C")) / 2);
    }

    void settingTheStartDoesNotScrollButTheLengthDoes() {
        RichEdit edit;
        edit.resize(200, 100);
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += "line\r\n";
        edit.setText(text);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QScrollBar* bar = edit.verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        edit.setSelStart(int(text.size()) - 10);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 0);
        edit.setSelLength(-1);
        QTRY_VERIFY(bar->value() > 0);
    }

    void outsideCharactersBecomeQuestionMarksAsTheyEnter() {
        RichEdit edit;
        edit.show();
        edit.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        type(&edit, QStringLiteral("a\u03B1б"));
        QCOMPARE(edit.text(), platform::toCodePage(QStringLiteral("a?б")));
        QGuiApplication::clipboard()->setText(QStringLiteral("\u4E2D\r\nж\u2028"));
        edit.paste();
        QCOMPARE(edit.text(), platform::toCodePage(QStringLiteral("a?б?\r\nж\r\n")));
    }

    // In a Unicode document the walk sees the code page's letters as ever and '?' for the rest; a
    // character beyond the Basic Multilingual Plane is two positions that nothing comes between.
    void walkOverAUnicodeDocument_data() {
        QTest::addColumn<int>("lead");
        QTest::newRow("short lines") << 0;
        // Lines too long for the control to copy when it tells the halves of a pair apart.
        QTest::newRow("long lines") << 70000;
    }

    void walkOverAUnicodeDocument() {
        QFETCH(int, lead);
        RichEdit edit;
        // lead blanks, then C a t _ 😀 😀 a CR LF, lead blanks, С а т _ 中 α 😀 😀
        const QString blanks(lead, u' ');
        edit.setUnicodeText(blanks + QStringLiteral("Cat 😀a\r\n") + blanks +
                            QStringLiteral("Сат 中α😀"));
        const int p = lead;         // where the first line's text starts
        const int q = 2 * lead + 9; // and the second's
        QCOMPARE(edit.textLength(), 2 * lead + 17);
        QCOMPARE(edit.text(),
                 blanks.toStdString() + "Cat ??a\r\n" + blanks.toStdString() + "\xD1\xE0\xF2 ????");
        edit.setSelStart(p + 5);
        QCOMPARE(edit.selStart(), p + 4);
        edit.setSelStart(p + 6);
        edit.setSelLength(-1);
        QCOMPARE(edit.selStart(), p + 4);
        QCOMPARE(edit.selLength(), 2);
        edit.setSelStart(p + 4);
        edit.setSelLength(1);
        QCOMPARE(edit.selLength(), 0);
        edit.setSelStart(q + 7);
        QCOMPARE(edit.selStart(), q + 6);

        const QString dots(lead, u'.');
        glimt::highlightPass(edit, true, false);
        QCOMPARE(colourMap(edit),
                 dots + QStringLiteral("rr....r..") + dots + QStringLiteral("........"));
        glimt::highlightPass(edit, false, true);
        QCOMPARE(colourMap(edit),
                 dots + QStringLiteral("rr....r..") + dots + QStringLiteral("bb......"));
        // A colour asked for half of the character takes none of it; the whole takes it all.
        edit.setSelStart(p + 5);
        edit.setSelLength(1);
        edit.setSelColor(glimt::Red);
        edit.setSelStart(q + 6);
        edit.setSelLength(2);
        edit.setSelColor(glimt::Blue);
        QCOMPARE(colourMap(edit),
                 dots + QStringLiteral("rr....r..") + dots + QStringLiteral("bb....bb"));
        QCOMPARE(edit.selText(), std::string("??"));
        QCOMPARE(QString::fromStdU16String(edit.unicodeText(glimt::LineBreak::Lf)),
                 blanks + QStringLiteral("Cat 😀a\n") + blanks + QStringLiteral("Сат 中α😀"));
    }

    void shiftEnterStartsANewLine() {
        RichEdit edit;
        edit.show();
        edit.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QTest::keyClicks(&edit, QStringLiteral("a"));
        QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&edit, QStringLiteral("b"));
        QCOMPARE(edit.text(), std::string("a\r\nb"));
    }

    void clipboardCommandsActOnTheKeptSelection() {
        RichEdit edit;
        edit.setText("one two");
        edit.setSelStart(4);
        edit.setSelLength(3);
        edit.copyToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("two"));
        edit.setSelStart(0);
        edit.setSelLength(4);
        edit.cutToClipboard();
        QCOMPARE(edit.text(), std::string("two"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one "));
        edit.setSelStart(3);
        edit.pasteFromClipboard();
        QCOMPARE(edit.text(), std::string("twoone "));
        QCOMPARE(edit.selStart(), 7);
    }

    void copiedLineBreaksAndNoBreakSpacesSurvive() {
        RichEdit edit;
        edit.setText("a\xA0\r\nb");
        edit.selectAllText();
        edit.copyToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\u00A0\nb"));
    }

    void copiedOutsideCharactersSurviveInUnicode() {
        RichEdit edit;
        edit.setUnicodeText(QStringLiteral("a😀\r\n中\u00A0"));
        edit.selectAllText();
        edit.cutToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a😀\n中\u00A0"));
        QCOMPARE(edit.textLength(), 0);
        edit.pasteFromClipboard();
        edit.pasteFromClipboard();
        QCOMPARE(QString::fromStdU16String(edit.unicodeText(glimt::LineBreak::CrLf)),
                 QStringLiteral("a😀\r\n中\u00A0a😀\r\n中\u00A0"));
    }

    void selectionIsNotDrawnWithoutTheFocus() {
        QWidget window;
        auto* edit = new RichEdit(&window);
        auto* other = new QWidget(&window);
        other->setFocusPolicy(Qt::StrongFocus);
        edit->setText("abcdef");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        edit->setSelStart(1);
        edit->setSelLength(3);
        edit->flush();
        QVERIFY(!edit->selectionDrawn());
        QCOMPARE(edit->selText(), std::string("bcd"));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(edit->selectionDrawn());
        QCOMPARE(edit->textOf(edit->selectionStart(), edit->selectionEnd()), QStringLiteral("bcd"));
    }

    void userSelectionIsReadBack() {
        RichEdit edit;
        edit.setText("ab\r\ncd");
        edit.show();
        edit.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // From after the a, Shift+Right over b, the line break and c.
        QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_Right);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(edit.selStart(), 1);
        QCOMPARE(edit.selLength(), 4);
        QCOMPARE(edit.selText(), std::string("b\r\nc"));
    }

    // The control answers text() and selText() from the document's chunks, some kept as code
    // page bytes and some as UTF-16: every kind of edit must leave them saying what the text is.
    void keptTextFollowsEveryEdit_data() {
        QTest::addColumn<bool>("unicode");
        QTest::newRow("code page document") << false;
        // Characters outside the code page stay in the document and are '?' in the copy.
        QTest::newRow("unicode document") << true;
    }

    void keptTextFollowsEveryEdit() {
        QFETCH(bool, unicode);
        RichEdit edit;
        edit.show();
        edit.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        if (unicode)
            edit.setUnicodeText(QStringLiteral("first 😀 line\r\nСат 中 \u0098\u00A0\r\n\r\nlast"));
        else
            edit.setText("first line\r\n\xD1\xE0\xF2 \x98\xA0\r\n\r\nlast");
        const auto fromDocument = [&] {
            // The text in UTF-16 through Qt's own code page conversion.
            QString raw = edit.unitText();
            return platform::toCodePage(raw.replace(u'\n', QStringLiteral("\r\n")));
        };
        std::uint32_t seed = 7;
        const auto next = [&](int below) {
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 8) % std::uint32_t(below));
        };
        const QString pieces[] = {
            QStringLiteral("x"), QStringLiteral("Сат\nCat"), QStringLiteral("\n"),
            unicode ? QStringLiteral("α😀\n中") : QStringLiteral("\u00A0\u0098")};
        for (int step = 0; step < 600; ++step) {
            const int size = int(edit.document().length());
            const int anchor = next(size + 1);
            edit.setSelection(anchor, next(size + 1), false);
            switch (next(7)) {
            case 0:
                type(&edit, pieces[next(4)].left(1));
                break;
            case 1:
                QTest::keyClick(&edit, Qt::Key_Backspace);
                break;
            case 2:
                QTest::keyClick(&edit, Qt::Key_Delete);
                break;
            case 3:
                QTest::keyClick(&edit, Qt::Key_Return);
                break;
            case 4:
                edit.cutToClipboard();
                break;
            case 5:
                QGuiApplication::clipboard()->setText(pieces[next(4)]);
                edit.pasteFromClipboard();
                break;
            case 6:
                QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
                break;
            }
            QCOMPARE(edit.text(), fromDocument());
            QCOMPARE(int(edit.text().size()), edit.textLength());
        }
        edit.selectAllText();
        QCOMPARE(edit.selText(), fromDocument());
    }

    // An edit near the start of a document of many stretches of 64 KiB, then lines far below it
    // read back, as the pass does after Enter in a large file: the lines must be the edited
    // text's, every one of them, however far from the edit and from the line last found.
    void linesFarBelowAnEditNearTheStart_data() {
        QTest::addColumn<QString>("edit");
        QTest::newRow("a line break typed") << "enter";
        QTest::newRow("a line break deleted") << "backspace";
        QTest::newRow("three lines pasted") << "paste";
        QTest::newRow("a letter typed") << "letter";
    }

    void linesFarBelowAnEditNearTheStart() {
        QFETCH(QString, edit);
        constexpr int kLines = 100'000;
        std::string text;
        for (int i = 0; i < kLines; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "line %06d\r\n", i);
            text += line;
        }
        text += "end";
        RichEdit control;
        control.show();
        control.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        control.setText(text);
        // The control's text of a line, and the model's.
        const auto lineAt = [&](const std::string& model, const std::vector<int>& starts,
                                int line) {
            const int from = starts[std::size_t(line)];
            const int to =
                line + 1 < int(starts.size()) ? starts[std::size_t(line) + 1] : int(model.size());
            control.setSelStart(from);
            control.setSelLength(to - from);
            return std::pair{control.selText(),
                             model.substr(std::size_t(from), std::size_t(to - from))};
        };
        // Lines far down are found once before the edit, as the pass and the painting would.
        const std::vector<int> before = lineStarts(text);
        for (const int line : {kLines / 2, kLines - 1, kLines}) {
            const auto [got, want] = lineAt(text, before, line);
            QCOMPARE(got, want);
        }

        // Two lines down from the start, in "line 000002".
        const int at = 2 * 13 + 4;
        control.setSelStart(at);
        control.setSelLength(0);
        control.flush();
        if (edit == "enter") {
            QTest::keyClick(&control, Qt::Key_Return);
            text.insert(std::size_t(at), "\r\n");
        } else if (edit == "backspace") {
            control.setSelStart(3 * 13);
            control.flush();
            QTest::keyClick(&control, Qt::Key_Backspace);
            text.erase(3 * 13 - 2, 2);
        } else if (edit == "paste") {
            QGuiApplication::clipboard()->setText(QStringLiteral("a\nb\nc\n"));
            control.pasteFromClipboard();
            text.insert(std::size_t(at), "a\r\nb\r\nc\r\n");
        } else {
            type(&control, QStringLiteral("x"));
            text.insert(std::size_t(at), "x");
        }

        // Lines far below the edit, each a fresh look-up, and the ones around every few 5,461st
        // lines, where stretches of 64 KiB of the text meet.
        const std::vector<int> starts = lineStarts(text);
        const int lines = int(starts.size());
        std::vector<int> probes{65, lines / 2, lines - 2, lines - 1, 4, lines - 1};
        for (int edge = 1; edge * 5461 < lines; edge += 3)
            for (const int near : {-1, 0, 1})
                probes.push_back(edge * 5461 + near);
        for (const int line : probes) {
            const auto [got, want] = lineAt(text, starts, line);
            const auto shown = [](const std::string& bytes) {
                return QString::fromLatin1(bytes)
                    .replace(u'\r', QLatin1String("\\r"))
                    .replace(u'\n', QLatin1String("\\n"));
            };
            QVERIFY2(got == want, qPrintable(QStringLiteral("line %1: \"%2\" for \"%3\"")
                                                 .arg(line)
                                                 .arg(shown(got), shown(want))));
            QCOMPARE(control.selStart(), starts[std::size_t(line)]);
        }
        QCOMPARE(control.textLength(), int(text.size()));
        QVERIFY(control.text() == text);
    }

    void longTextIsWalkedWhole() {
        RichEdit edit;
        std::string text;
        for (int i = 0; i < 5000; ++i)
            text += "Tom \xD1\xE0\xEC\r\n";
        edit.setText(text);
        glimt::highlightPass(edit, true, false);
        int red = 0;
        for (int i = 0; i < edit.textLength(); ++i)
            red += edit.colourAt(i).isValid();
        QCOMPARE(red, 5000 * 3); // T, o and m; the Cyrillic letters are not Latin
    }
};

QTEST_MAIN(TestRichEdit)
#include "tst_richedit.moc"
