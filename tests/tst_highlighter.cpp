#include "ModelEditor.h"
#include "core/Highlighter.h"

#include <QTest>

using namespace glimt;

class TestHighlighter : public QObject {
    Q_OBJECT

private slots:
    // Every byte but the line breaks, in order: exactly the mode's letters take its colour. The
    // sets are written out here letter by letter, in byte order, not taken from the program.
    void everyByteColouredExactlyWhenInTheModesSet_data() {
        QTest::addColumn<bool>("eng");
        QTest::addColumn<QByteArray>("coloured");
        QTest::newRow("Eng: the 25 Latin letters")
            << true << QByteArray("ABCEHIKMOPTXaceiklmnopuxy");
        // А В Е К М Н О Р С Т У Х а е к м о р с у х in code page 1251.
        QTest::newRow("Rus: the 21 Cyrillic letters")
            << false
            << QByteArray("\xC0\xC2\xC5\xCA\xCC\xCD\xCE\xD0\xD1\xD2\xD3\xD5\xE0\xE5\xEA\xEC\xEE\xF0"
                          "\xF1\xF3\xF5");
    }

    void everyByteColouredExactlyWhenInTheModesSet() {
        QFETCH(bool, eng);
        QFETCH(QByteArray, coloured);
        std::string all;
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n')
                all += char(b);
        ModelEditor editor(all);
        highlightPass(editor, eng, !eng);
        QByteArray got;
        for (const auto& [pos, colour] : editor.colours) {
            got += all[std::size_t(pos)];
            QVERIFY(colour == (eng ? Red : Blue));
        }
        QCOMPARE(got.toHex(' '), coloured.toHex(' '));
    }

    void lineBreaksAreVisitedButNeverMatch() {
        ModelEditor editor("a\r\nb\r\n\r\nc");
        highlightPass(editor, true, false);
        QCOMPARE(editor.colours.size(), std::size_t(2)); // "a" and "c"; "b" is not in the set
        QVERIFY(editor.colours.count(0));
        QVERIFY(editor.colours.count(8));
    }

    void selectionEndsOnTheLastCharacter() {
        ModelEditor editor("xyz");
        highlightPass(editor, true, false);
        QCOMPARE(editor.selStart(), 2);
        QCOMPARE(editor.selText(), std::string("z"));
    }

    void noModeCheckedColoursNothing() {
        ModelEditor editor("Cat");
        highlightPass(editor, false, false);
        QVERIFY(editor.colours.empty());
    }
};

QTEST_APPLESS_MAIN(TestHighlighter)
#include "tst_highlighter.moc"
