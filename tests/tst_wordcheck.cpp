#include "ModelEditor.h"
#include "core/Highlighter.h"
#include "core/LookAlikeScan.h"
#include "core/TextSource.h"
#include "core/WordCheck.h"

#include <QStringConverter>
#include <QTest>

#include <string>

using namespace glimt;
using namespace glimt::words;

namespace {

QString str(std::u32string_view s) {
    return QString::fromUcs4(s.data(), qsizetype(s.size()));
}

// A finding in one line: its verdict, the word and its fix ("-" when there is none), where the
// word starts and the columns of its intruders.
QString describe(const WordFinding& f) {
    QStringList columns;
    for (const Intruder& i : f.intruders)
        columns << QString::number(i.column);
    const QString script = f.wordScript == Script::Latin      ? "lat"
                           : f.wordScript == Script::Cyrillic ? "cyr"
                                                              : "?";
    return QString("%1 %2 %3>%4 %5:%6 [%7]")
        .arg(f.verdict == Verdict::Mixed ? "mixed" : "wrong", script, str(f.word),
             f.fix.empty() ? QString("-") : str(f.fix))
        .arg(f.line)
        .arg(f.column)
        .arg(columns.join(','));
}

QStringList describeAll(const std::vector<WordFinding>& findings) {
    QStringList out;
    for (const WordFinding& f : findings)
        out << describe(f);
    return out;
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

std::string encoded(const QString& s, TextFormat format) {
    switch (format.encoding) {
    case Encoding::Utf8:
        return std::string(byteOrderMark(format)) + s.toStdString();
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        return encodeUnicode(s.toStdU16String(), format);
    case Encoding::Cp1251:
        break;
    }
    return cp1251::encode(s.toStdU16String());
}

} // namespace

Q_DECLARE_METATYPE(glimt::TextFormat)

class TestWordCheck : public QObject {
    Q_OBJECT

private slots:
    // Each row is one rule of WordCheck.h at work, in UTF-8.
    void verdicts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("clean russian and english")
            << "Кот и собака. The cat and the dog." << QStringList();
        QTest::newRow("latin o in a russian word")
            << "Я пью мoлоко" << QStringList{"mixed cyr мoлоко>молоко 1:7 [8]"};
        QTest::newRow("cyrillic e in an english word")
            << "I sеe the sea" << QStringList{"mixed lat sеe>see 1:3 [4]"};
        QTest::newRow("capitals") << "МОЛОKО" << QStringList{"mixed cyr МОЛОKО>МОЛОКО 1:1 [5]"};
        QTest::newRow("several intruders in one word")
            << "Сегодня xoрошo" << QStringList{"mixed cyr xoрошo>хорошо 1:9 [9,10,14]"};
        QTest::newRow("twins all: the sentence beats the majority")
            << "Мы видели cоp вчера" << QStringList{"mixed cyr cоp>сор 1:11 [11,13]"};
        QTest::newRow("twins all and no context: the majority")
            << "cоp" << QStringList{"mixed lat cоp>cop 1:1 [2]"};
        QTest::newRow("twins all, a tie, no context and no word either way: no safe fix")
            << "Тp" << QStringList{"mixed ? Тp>- 1:1 [2]"};
        QTest::newRow("ukrainian i")
            << "Місто Кiїв" << QStringList{"mixed cyr Кiїв>К\u0456їв 1:7 [8]"};
        QTest::newRow("decomposed letter keeps its mark")
            << QString::fromUtf8("Это мoи\u0306 дом")
            << QStringList{QString::fromUtf8("mixed cyr мoи\u0306>мои\u0306 1:5 [6]")};

        QTest::newRow("one-letter latin c among russian words")
            << "Я пришёл c работы" << QStringList{"wrong cyr c>с 1:10 [10]"};
        QTest::newRow("one-letter latin o, y, K")
            << "Думаю o тебе, y меня. K вам иду"
            << QStringList{"wrong cyr o>о 1:7 [7]", "wrong cyr y>у 1:15 [15]",
                           "wrong cyr K>К 1:23 [23]"};
        QTest::newRow("xop among russian words")
            << "В субботу поёт xop большой" << QStringList{"wrong cyr xop>хор 1:16 [16,17,18]"};
        QTest::newRow("саре among english words")
            << "Give me the саре now" << QStringList{"wrong lat саре>cape 1:13 [13,14,15,16]"};
        // Evidence before a verdict: a word of its own language is no mistake, whatever its twin.
        QTest::newRow("COM is a word of its own") << "В пруду живёт COM большой" << QStringList();
        QTest::newRow("соре is a word of its own") << "We will соре with it" << QStringList();
        QTest::newRow("a twin spelling that is no word: an acronym")
            << "Протокол HTTP и порт TCP заняты" << QStringList();
        QTest::newRow("cyrillic a among english words")
            << "This is а test" << QStringList{"wrong lat а>a 1:9 [9]"};
        QTest::newRow("twins all in their own sentence")
            << "В субботу ХОР. A cop is here" << QStringList();
        QTest::newRow("a one-letter label governs nothing") << "Это дом. A" << QStringList();
        QTest::newRow("a sentence with words of both alphabets")
            << "Я люблю Windows и COM" << QStringList();
        QTest::newRow("a line with no genuine word") << "COM cop" << QStringList();
        QTest::newRow("lines do not lend context") << "Купил молоко\nOK" << QStringList();
        QTest::newRow("a name or formula touching a digit")
            << "Формула H2O и порт COM1 заняты" << QStringList();
        QTest::newRow("lone C is a typo, not a hundred")
            << "C днём рождения" << QStringList{"wrong cyr C>С 1:1 [1]"};

        QTest::newRow("deliberate: foreign run with an untwinned letter")
            << "Я пользуюсь iPhoneом и SMSками" << QStringList();
        QTest::newRow("deliberate: hyphenated token")
            << "Купил Wi-Fi-роутер, пришлите e-mail" << QStringList();
        QTest::newRow("inflection of a foreign name in russian")
            << "Программы на iPhoneах и Appleу" << QStringList();
        QTest::newRow("the same ending in english is a typo")
            << "Open the Windowс folder now" << QStringList{"mixed lat Windowс>Windowc 1:10 [16]"};
        QTest::newRow("roman numerals among russian words")
            << "XIV век, Пётр I, глава V, X век, MCMXC год" << QStringList();
        QTest::newRow("what does not read as a numeral is no russian word either")
            << "В XXX веке и XXXX" << QStringList();
        QTest::newRow("roman numeral with a cyrillic X")
            << "В Хiv веке" << QStringList{"mixed lat Хiv>Xiv 1:3 [3]"};

        QTest::newRow("every kind of line break")
            << "первая\r\nвтoрая\nтретья\rчетвёртaя\r\n"
            << QStringList{"mixed cyr втoрая>вторая 2:1 [3]",
                           "mixed cyr четвёртaя>четвёртая 4:1 [8]"};
    }
    void verdicts() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(describeAll(checkWords(utf8(text), {Encoding::Utf8, false})), expected);
    }

    // The same text in every encoding: the same findings, and the fix rewrites exactly the
    // intruders' bytes.
    void encodings_data() {
        QTest::addColumn<TextFormat>("format");
        QTest::newRow("cp1251") << TextFormat{Encoding::Cp1251, false};
        QTest::newRow("utf-8") << TextFormat{Encoding::Utf8, false};
        QTest::newRow("utf-8 bom") << TextFormat{Encoding::Utf8, true};
        QTest::newRow("utf-16 le") << TextFormat{Encoding::Utf16LE, true};
        QTest::newRow("utf-16 be") << TextFormat{Encoding::Utf16BE, true};
    }
    void encodings() {
        QFETCH(TextFormat, format);
        const QString text = "Мы пьём мoлоко, c утра.\r\nI sеe the sea\rконец";
        const std::string bytes = encoded(text, format);
        const auto findings = checkWords(bytes, format);
        QCOMPARE(describeAll(findings),
                 (QStringList{"mixed cyr мoлоко>молоко 1:9 [10]", "wrong cyr c>с 1:17 [17]",
                              "mixed lat sеe>see 2:3 [4]"}));
        const std::size_t unit =
            format.encoding == Encoding::Utf16LE || format.encoding == Encoding::Utf16BE ? 2 : 1;
        QCOMPARE(findings[0].offset, byteOrderMark(format).size() +
                                         encoded("Мы пьём ", {format.encoding, false}).size());
        QCOMPARE(findings[0].intruders[0].size, std::uint32_t(unit));
        QCOMPARE(applyFixes(bytes, format, findings, FixScope::WholeWords),
                 encoded("Мы пьём молоко, с утра.\r\nI see the sea\rконец", format));
    }

    // A twin the code page cannot hold is no fix there, and the rest of the text is untouched.
    void noSafeFixWhereTheEncodingLacksTheTwin() {
        const QString text = "A Noёl tree";
        const std::string cp = encoded(text, {Encoding::Cp1251, false});
        const auto inCodePage = checkWords(cp, {Encoding::Cp1251, false});
        QCOMPARE(describeAll(inCodePage), QStringList{"mixed lat Noёl>- 1:3 [5]"});
        QCOMPARE(applyFixes(cp, {Encoding::Cp1251, false}, inCodePage), cp);
        const auto inUtf8 = checkWords(utf8(text), {Encoding::Utf8, false});
        QCOMPARE(describeAll(inUtf8), QStringList{"mixed lat Noёl>Noël 1:3 [5]"});
    }

    // Bytes that do not decode end a word and survive a fix as they are.
    void badBytesAreKept() {
        const std::string bytes = "мo\xFF"
                                  "локо \xC3 мoлоко";
        const auto findings = checkWords(bytes, {Encoding::Utf8, false});
        QCOMPARE(describeAll(findings),
                 (QStringList{"mixed cyr мo>мо 1:1 [2]", "mixed cyr мoлоко>молоко 1:11 [12]"}));
        QCOMPARE(applyFixes(bytes, {Encoding::Utf8, false}, findings),
                 std::string("мо\xFF"
                             "локо \xC3 молоко"));
    }

    // --mode parity: exactly the characters the window's walk colours, over the same text.
    void lookAlikesAreWhatTheWindowColours_data() {
        QTest::addColumn<bool>("eng");
        QTest::newRow("Eng") << true;
        QTest::newRow("Rus") << false;
    }
    void lookAlikesAreWhatTheWindowColours() {
        QFETCH(bool, eng);
        const Mode mode = eng ? Mode::Eng : Mode::Rus;
        std::string cp = cp1251::encode(u"Cat Сат\r\nYy Уу ёЁ\r\n");
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n')
                cp += char(b);
        ModelEditor editor(cp);
        highlightPass(editor, eng, !eng);
        std::vector<std::size_t> coloured;
        for (const auto& [pos, colour] : editor.colours)
            coloured.push_back(std::size_t(pos));
        std::vector<std::size_t> found;
        for (const LookAlike& l : findLookAlikes(cp, {}, mode))
            found.push_back(l.offset);
        QCOMPARE(found, coloured);

        // The same text in UTF-8: the same letters, placed by line and column.
        const std::string utf8Text = QString::fromStdU16String(cp1251::decode(cp)).toStdString();
        const auto inUtf8 = findLookAlikes(utf8Text, {Encoding::Utf8, false}, mode);
        QCOMPARE(inUtf8.size(), coloured.size());
        for (std::size_t i = 0; i < inUtf8.size(); ++i)
            QCOMPARE(inUtf8[i].letter,
                     char32_t(cp1251::toUnicode(static_cast<unsigned char>(cp[coloured[i]]))));
        QCOMPARE(inUtf8.front().line, 1u);
        QCOMPARE(inUtf8.front().column, eng ? 1u : 5u);
        QCOMPARE(inUtf8.back().line, 3u);
    }
};

QTEST_APPLESS_MAIN(TestWordCheck)
#include "tst_wordcheck.moc"
