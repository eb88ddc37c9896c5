/*
 * Checks what markWords finds in a text and what its findings lead to: the word's place, the
 * tooltip, the replacement letters and the menu caption. A text goes in as UTF-16 units together
 * with an encoding, and the marks that come back are handed on to describeMark, letterFixes or
 * fixCaption, or have their offsets compared directly. The encoding matters because it decides
 * whether a replacement letter can be stored at all. The tests share no state, so they can run in
 * any order.
 */
#include "core/WordMarks.h"

#include <QTest>

using namespace glimt;
using namespace glimt::words;

namespace {

std::u16string units(const QString& s) {
    return s.toStdU16String();
}

QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

// The marked words of a text as "from-to" in code units.
QStringList spans(const std::vector<MarkedWord>& marks) {
    QStringList out;
    for (const MarkedWord& m : marks)
        out << QString("%1-%2").arg(m.from).arg(m.to);
    return out;
}

// A text with its fixes applied, back to front so that the offsets hold.
QString fixed(QString text, const std::vector<LetterFix>& fixes) {
    // Needs the fixes in ascending order of from. Walking them in reverse means a replacement of
    // another length would shift only text already dealt with.
    for (auto it = fixes.rbegin(); it != fixes.rend(); ++it)
        text.replace(qsizetype(it->from), qsizetype(it->length),
                     QString::fromStdU16String(it->text));
    return text;
}

} // namespace

// Makes the enum known to Qt's meta-type system, through which addColumn and QFETCH carry the
// column's values.
Q_DECLARE_METATYPE(glimt::Encoding)

class TestWordMarks : public QObject {
    Q_OBJECT

private slots:
    // What the tooltip says, over one marked word of each kind.
    void tooltip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QString>("expected");
        QTest::newRow("latin letter in a russian word")
            << "Мы пьём мoлоко." << Encoding::Utf8
            << "Латинская \"o\" (U+006F) в русском слове \"мoлоко\" → \"молоко\"";
        QTest::newRow("cyrillic letter in an english word")
            << "I sеe the sea." << Encoding::Utf8
            << "Кириллическая \"е\" (U+0435) в английском слове \"sеe\" → \"see\"";
        QTest::newRow("one letter named once however often it comes")
            << "Мы пьём мoлoко." << Encoding::Utf8
            << "Латинская \"o\" (U+006F) в русском слове \"мoлoко\" → \"молоко\"";
        QTest::newRow("the same letter at both ends")
            << "Мы пьём мoлокo с утра, a он нет." << Encoding::Utf8
            << "Латинская \"o\" (U+006F) в русском слове \"мoлокo\" → \"молоко\"";
        QTest::newRow("a whole word in the wrong alphabet")
            << "Он пришёл c работы." << Encoding::Utf8
            << "Латинская \"c\" (U+0063) в русском слове \"c\" → \"с\"";
        // This row and the last one differ only in the encoding. The twin of the Cyrillic letter
        // is ë, which code page 1251 lacks and UTF-8 can hold, so one tooltip ends in a refusal
        // and the other in a fix.
        QTest::newRow("no twin the code page holds")
            << "A Noёl tree" << Encoding::Cp1251
            << "Кириллическая \"ё\" (U+0451) в английском слове \"Noёl\": безопасного "
               "исправления нет";
        QTest::newRow("the same word in UTF-8 has its fix")
            << "A Noёl tree" << Encoding::Utf8
            << "Кириллическая \"ё\" (U+0451) в английском слове \"Noёl\" → \"Noël\"";
    }
    void tooltip() {
        QFETCH(QString, text);
        QFETCH(Encoding, encoding);
        QFETCH(QString, expected);
        const auto marks = markWords(units(text), encoding);
        // A failed QVERIFY leaves the method, so front() is not reached on an empty list. Only the
        // first mark is compared, which lets a row's text go on after the word it is about.
        QVERIFY(!marks.empty());
        QCOMPARE(fromUtf8(describeMark(marks.front().finding)), expected);
    }

    void severalLettersAreNamedTogether() {
        const auto marks = markWords(units("Это мapка для письма."), Encoding::Utf8);
        QCOMPARE(marks.size(), std::size_t(1));
        QCOMPARE(fromUtf8(describeMark(marks[0].finding)),
                 QString("Латинские \"a\" (U+0061), \"p\" (U+0070) в русском слове \"мapка\" → "
                         "\"марка\""));
    }

    // Where the words are, in UTF-16 units, whatever comes before them on their line or above.
    void placesInUnits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first word") << "мoлоко и сыр" << QStringList{"0-6"};
        // The emoji is a surrogate pair: two units and a space put the word at 3. Counting
        // characters would give 2, counting UTF-8 bytes 5.
        QTest::newRow("after a character of two units") << "😀 мoлоко и сыр" << QStringList{"3-9"};
        // The first line takes 13 units with its break, then one letter and a space lead to 15. In
        // UTF-8 bytes the same word would start at 25.
        QTest::newRow("after two-byte letters on an earlier line")
            << "Мы пьём чай.\nИ мoлоко." << QStringList{"15-21"};
        QTest::newRow("after CR LF") << "Мы пьём чай.\r\nИ мoлоко." << QStringList{"16-22"};
        QTest::newRow("none in clean text") << "Мы пьём молоко. I see." << QStringList{};
        QTest::newRow("two on a line") << "мoлоко и мoлоко" << QStringList{"0-6", "9-15"};
    }
    void placesInUnits() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(spans(markWords(units(text), Encoding::Utf8)), expected);
    }

    // A fix changes only the intruders, each into its twin, and leaves every other unit.
    void fixes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one letter") << "Мы пьём мoлоко." << Encoding::Cp1251 << "Мы пьём молоко."
                                    << "Исправить на \"молоко\"";
        QTest::newRow("two letters") << "😀 мoлокo." << Encoding::Utf8 << "😀 молоко."
                                     << "Исправить на \"молоко\"";
        QTest::newRow("latin word") << "I sеe the sea." << Encoding::Utf8 << "I see the sea."
                                    << "Исправить на \"see\"";
        // The word is still marked, but it yields no letter fixes and an empty caption, so the
        // text must come back unchanged.
        QTest::newRow("no safe fix in the code page")
            << "A Noёl tree" << Encoding::Cp1251 << "A Noёl tree"
            << "";
    }
    void fixes() {
        QFETCH(QString, text);
        QFETCH(Encoding, encoding);
        QFETCH(QString, expected);
        QFETCH(QString, caption);
        const auto marks = markWords(units(text), encoding);
        QCOMPARE(marks.size(), std::size_t(1));
        QCOMPARE(fixed(text, letterFixes(marks[0])), expected);
        QCOMPARE(fromUtf8(fixCaption(marks[0].finding)), caption);
    }
};

QTEST_APPLESS_MAIN(TestWordMarks)
#include "tst_wordmarks.moc"
