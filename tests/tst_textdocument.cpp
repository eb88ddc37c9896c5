#include "platform/editor/TextDocument.h"

#include <QTest>

#include <string>

using platform::editor::Pos;
using platform::editor::TextDocument;

namespace {

// Which units came out coloured: 'r' red, 'b' blue, '.' automatic, one per unit.
QString colourMap(const TextDocument& doc) {
    QString out;
    for (Pos i = 0; i < doc.length(); ++i) {
        const auto c = doc.colourAt(i);
        out += !c ? u'.' : *c == glimt::Red ? u'r' : *c == glimt::Blue ? u'b' : u'?';
    }
    return out;
}

std::u16string units(const QString& text) {
    return text.toStdU16String();
}

} // namespace

class TestTextDocument : public QObject {
    Q_OBJECT

private slots:
    void lineBreaksOfEveryKindAreOne_data() {
        QTest::addColumn<bool>("codePage");
        QTest::newRow("code page bytes") << true;
        QTest::newRow("UTF-16 units") << false;
    }

    void lineBreaksOfEveryKindAreOne() {
        QFETCH(bool, codePage);
        TextDocument doc;
        if (codePage)
            doc.setCodePage("ab\r\ncd\ne\rf\r");
        else
            doc.setUnits(u"ab\r\ncd\ne\rf\r");
        QCOMPARE(doc.units(0, doc.length()), std::u16string(u"ab\ncd\ne\nf\n"));
        QCOMPARE(doc.codePage(0, doc.length()), std::string("ab\r\ncd\r\ne\r\nf\r\n"));
        QCOMPARE(doc.crlfLength(), 14);
        QCOMPARE(doc.lineCount(), 5);
        QVERIFY(!doc.isModified());
        QVERIFY(!doc.canUndo());
    }

    void crlfPositionsArePlaced_data() {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("placed");
        // "ab\r\ncd😀": 0 a, 1 b, 2 CR, 3 LF, 4 c, 5 d, 6 and 7 the pair, end 8.
        QTest::newRow("inside a line") << 1 << 1 << 1;
        QTest::newRow("before the CR") << 2 << 2 << 2;
        QTest::newRow("between CR and LF goes before the CR") << 3 << 2 << 2;
        QTest::newRow("after the LF") << 4 << 3 << 4;
        QTest::newRow("before the pair") << 6 << 5 << 6;
        QTest::newRow("between the halves goes before the pair") << 7 << 5 << 6;
        QTest::newRow("at the end") << 8 << 7 << 8;
        QTest::newRow("past the end goes to the end") << 50 << 7 << 8;
        QTest::newRow("negative goes to the start") << -3 << 0 << 0;
    }

    void crlfPositionsArePlaced() {
        QFETCH(int, asked);
        QFETCH(int, unit);
        QFETCH(int, placed);
        TextDocument doc;
        doc.setUnits(u"ab\r\ncd\U0001F600");
        Pos got = -1;
        QCOMPARE(doc.fromCrlf(asked, &got), Pos(unit));
        QCOMPARE(got, Pos(placed));
        QCOMPARE(doc.toCrlf(unit), Pos(placed));
    }

    void linesAreFoundBothWays() {
        TextDocument doc;
        doc.setCodePage("a\nbc\n\nd");
        const Pos starts[] = {0, 2, 5, 6};
        const Pos ends[] = {1, 4, 5, 7};
        QCOMPARE(doc.lineCount(), 4);
        for (Pos line = 0; line < 4; ++line) {
            QCOMPARE(doc.lineStart(line), starts[line]);
            QCOMPARE(doc.lineEnd(line), ends[line]);
            QCOMPARE(doc.lineOf(starts[line]), line);
            QCOMPARE(doc.lineOf(ends[line]), line);
        }
    }

    // Position look-ups far below an edit near the start of a document of many chunks: every
    // line is "line NNNNNN" and a break, so where each starts is known by arithmetic.
    void lookUpsFarBelowAnEditInALargeDocument_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("removed");
        QTest::newRow("a character typed") << QStringLiteral("x") << 0;
        QTest::newRow("a line break typed") << QStringLiteral("\n") << 0;
        QTest::newRow("a line break removed") << QString() << 1;
        QTest::newRow("a pair typed") << QStringLiteral("😀") << 0;
        QTest::newRow("many lines pasted") << QStringLiteral("pasted\n").repeated(20000) << 0;
    }

    void lookUpsFarBelowAnEditInALargeDocument() {
        QFETCH(QString, typed);
        QFETCH(int, removed);
        std::string text;
        constexpr int kLines = 100000;
        for (int i = 0; i < kLines; ++i)
            text += "line " + std::to_string(1000000 + i) + "\r\n";
        TextDocument doc;
        doc.setCodePage(text);
        constexpr Pos kLine = 13; // units a line, its break included
        QCOMPARE(doc.length(), kLine * kLines);
        QCOMPARE(doc.fromCrlf(99000 * (kLine + 1) + 5), 99000 * kLine + 5);
        // At the end of the first line: its break is the one removed.
        doc.replace(12, 12 + removed, units(typed));
        const Pos added = Pos(typed.size()) - removed;
        const Pos addedBreaks = Pos(typed.count(u'\n')) - removed;
        QCOMPARE(doc.length(), kLine * kLines + added);
        QCOMPARE(doc.breakCount(), kLines + addedBreaks);
        for (const int line : {2, 5000, 77777, 99999}) {
            const Pos unit = Pos(line) * kLine + added;
            const Pos crlf = Pos(line) * (kLine + 1) + added + addedBreaks;
            QCOMPARE(doc.toCrlf(unit), crlf);
            QCOMPARE(doc.fromCrlf(crlf + 3), unit + 3);
            QCOMPARE(doc.lineOf(unit), Pos(line) + addedBreaks);
            QCOMPARE(doc.lineStart(line + addedBreaks), unit);
            QCOMPARE(doc.codePage(unit, unit + kLine),
                     "line " + std::to_string(1000000 + line) + "\r\n");
        }
    }

    // New text takes the automatic colour, removed text takes its colours with it.
    void editsCarryColoursWithTheirText() {
        TextDocument doc;
        doc.setCodePage("zAz\r\nzaz");
        std::array<bool, 256> latin{};
        latin['A'] = latin['a'] = true;
        doc.colourWhere(latin, glimt::Red, 0, doc.length());
        QCOMPARE(colourMap(doc), QStringLiteral(".r...r."));
        doc.replace(0, 0, u"zz");
        QCOMPARE(colourMap(doc), QStringLiteral("...r...r."));
        doc.replace(5, 6, u""); // the line break: the lines join
        QCOMPARE(doc.codePage(0, doc.length()), std::string("zzzAzzaz"));
        QCOMPARE(colourMap(doc), QStringLiteral("...r..r."));
        doc.replace(5, 5, u"A");
        QCOMPARE(colourMap(doc), QStringLiteral("...r...r."));
        doc.colour(0, 2, glimt::Blue);
        QCOMPARE(colourMap(doc), QStringLiteral("bb.r...r."));
        // A later pass adds its colour and takes none away.
        std::array<bool, 256> z{};
        z['z'] = true;
        doc.colourWhere(z, glimt::Blue, 0, doc.length());
        QCOMPARE(colourMap(doc), QStringLiteral("bbbrb.brb"));
    }

    void codePageReadsGiveQuestionMarksForOthers() {
        TextDocument doc;
        doc.setUnits(u"\u0421\u0430\u0442 \u4E2D\U0001F600\u00A0\n");
        QCOMPARE(doc.codePage(0, doc.length()), std::string("\xD1\xE0\xF2 ???\xA0\r\n"));
        QCOMPARE(doc.codePage(0, doc.length(), false), std::string("\xD1\xE0\xF2 ???\xA0\n"));
    }

    void typedCharactersAreUndoneTogether() {
        TextDocument doc;
        doc.setCodePage("ab");
        doc.replace(2, 2, u"c", true);
        doc.replace(3, 3, u"d", true);
        doc.replace(0, 1, u"");
        QCOMPARE(doc.units(0, doc.length()), std::u16string(u"bcd"));
        QCOMPARE(doc.undo(), 1);
        QCOMPARE(doc.units(0, doc.length()), std::u16string(u"abcd"));
        QCOMPARE(doc.undo(), 2);
        QCOMPARE(doc.units(0, doc.length()), std::u16string(u"ab"));
        QVERIFY(!doc.isModified());
        QVERIFY(!doc.canUndo());
        QCOMPARE(doc.redo(), 4);
        QCOMPARE(doc.units(0, doc.length()), std::u16string(u"abcd"));
        QVERIFY(doc.isModified());
    }

    void savedTextIsUnmodifiedOnlyAtItsStep() {
        TextDocument doc;
        doc.setCodePage("a");
        doc.replace(1, 1, u"b", true);
        doc.setModified(false);
        // Typing on after a save is a step of its own, so an undo comes back to the saved text.
        doc.replace(2, 2, u"c", true);
        QVERIFY(doc.isModified());
        doc.undo();
        QVERIFY(!doc.isModified());
        doc.undo();
        QVERIFY(doc.isModified());
        // A new edit there throws away the step the saved text ended with.
        doc.replace(0, 0, u"z");
        doc.undo();
        QVERIFY(doc.isModified());
    }

    // A code page text and a Unicode text of the letters the code page holds keep one byte a
    // character; only a chunk with others takes two.
    void textIsKeptInABytePerCharacterWhereItCanBe_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("bytesPerUnit");
        QTest::newRow("Latin and Cyrillic") << QStringLiteral("Сат and Cat\n") << 1;
        QTest::newRow("Chinese") << QStringLiteral("中文 and Cat\n") << 2;
    }

    void textIsKeptInABytePerCharacterWhereItCanBe() {
        QFETCH(QString, line);
        QFETCH(int, bytesPerUnit);
        TextDocument doc;
        doc.setUnits(units(line.repeated(100000)));
        const double perUnit = double(doc.heldBytes()) / double(doc.length());
        QVERIFY2(perUnit > bytesPerUnit && perUnit < bytesPerUnit + 0.5,
                 QByteArray::number(perUnit));
    }
};

QTEST_APPLESS_MAIN(TestTextDocument)
#include "tst_textdocument.moc"
