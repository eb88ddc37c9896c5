#include "ModelEditor.h"
#include "core/Highlighter.h"
#include "core/LookAlikes.h"

#include <QTest>

#include <algorithm>
#include <map>

using namespace glimt;

class TestHighlighter : public QObject {
    Q_OBJECT

private slots:
    void everyByteColouredExactlyWhenInTheModesSet_data() {
        QTest::addColumn<bool>("eng");
        QTest::newRow("Eng") << true;
        QTest::newRow("Rus") << false;
    }

    void everyByteColouredExactlyWhenInTheModesSet() {
        QFETCH(bool, eng);
        std::string all;
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n')
                all += char(b);
        ModelEditor editor(all);
        highlightPass(editor, eng, !eng);
        const auto& set = eng ? std::span<const unsigned char>(LatinLookAlikes)
                              : std::span<const unsigned char>(CyrillicLookAlikes);
        for (int i = 0; i < int(all.size()); ++i) {
            const bool inSet =
                std::find(set.begin(), set.end(), static_cast<unsigned char>(all[i])) != set.end();
            QCOMPARE(editor.colours.count(i) == 1, inSet);
            if (inSet)
                QVERIFY(editor.colours[i] == (eng ? Red : Blue));
        }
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
