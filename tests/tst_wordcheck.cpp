/*
 * Drives the word checker, its fixes and the look-alike scan through Qt Test and compares what
 * they report with answers written beside the text. A row's text starts as a QString, is turned
 * into the bytes of one encoding, goes through checkWords and comes back as one short line per
 * finding. Some tests hold no written answer but set one path against another: encoding against
 * encoding, the shortcut against the full scan, the scan against the window's colouring. Fixes are
 * judged by the whole byte string that applyFixes returns, so damage outside the repaired letters
 * shows as well.
 */
#include "ModelEditor.h"
#include "core/Catalogue.h"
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

// Passes the length along because a string view need not end in a null. A code point above U+FFFF
// turns into two UTF-16 units, so the result can be longer than the view.
QString str(std::u32string_view s) {
    return QString::fromUcs4(s.data(), qsizetype(s.size()));
}

// A finding in one line: its verdict, the word and its fix ("-" when there is none), where the
// word starts and the columns of its intruders.
QString describe(const WordFinding& f) {
    // Intruder columns count from 1 in the line of text, like the word's own column, and not from
    // the word's start: in "Я пью мoлоко" the word starts at 7 and its Latin o is listed as 8.
    QStringList columns;
    for (const Intruder& i : f.intruders)
        columns << QString::number(i.column);
    // The question mark covers a word whose script could not be settled, such as "Тp" on its own,
    // with one letter from each alphabet.
    const QString script = f.wordScript == Script::Latin      ? "lat"
                           : f.wordScript == Script::Cyrillic ? "cyr"
                                                              : "?";
    // The call with four strings fills %1 to %4 in one pass, and each later call fills the lowest
    // marker still left, so line, column and intruder list must follow in this order. A verdict
    // other than Mixed prints as "wrong".
    return QString("%1 %2 %3>%4 %5:%6 [%7]")
        .arg(f.verdict == Verdict::Mixed ? "mixed" : "wrong", script, str(f.word),
             f.fix.empty() ? QString("-") : str(f.fix))
        .arg(f.line)
        .arg(f.column)
        .arg(columns.join(','));
}

// Keeps the order of the findings, so comparing two of these lists checks how many findings there
// are and their order in the text, besides what each one says.
QStringList describeAll(const std::vector<WordFinding>& findings) {
    QStringList out;
    for (const WordFinding& f : findings)
        out << describe(f);
    return out;
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// Gives the bytes a text has in the given format. The UTF-8 branch has to put the byte order mark
// in front itself, while the UTF-16 branch hands the whole format, mark included, to
// encodeUnicode.
std::string encoded(const QString& s, TextFormat format) {
    switch (format.encoding) {
    case Encoding::Utf8:
        return std::string(byteOrderMark(format)) + s.toStdString();
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        return encodeUnicode(s.toStdU16String(), format);
    // The code page has no byte order mark, so the format's flag plays no part here. Breaking out
    // leads to the return after the switch, which also gives the function a value on its last
    // path.
    case Encoding::Cp1251:
        break;
    }
    return cp1251::encode(s.toStdU16String());
}

} // namespace

// Makes TextFormat known to Qt's meta-type system, so that encodings_data can hold it in a column.
// The macro specialises a Qt template and therefore stands outside every namespace, with the full
// type name.
Q_DECLARE_METATYPE(glimt::TextFormat)

class TestWordCheck : public QObject {
    Q_OBJECT

private slots:
    // Each row is one rule of WordCheck.h at work, in UTF-8.
    void verdicts_data() {
        // Qt Test calls this slot once to build the table, then calls verdicts once for each row.
        // The column names and types here must match the QFETCH lines there, or the fetch fails at
        // run time.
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
        // The c and p are Latin and the о is Cyrillic, so a count of letters would give Latin by
        // two to one. The Russian words around turn it to "сор", which makes 11 and 13 the
        // intruders. The next row drops the sentence, and the same word comes out as "cop" with
        // only its middle letter wrong.
        QTest::newRow("twins all: the sentence beats the majority")
            << "Мы видели cоp вчера" << QStringList{"mixed cyr cоp>сор 1:11 [11,13]"};
        QTest::newRow("twins all and no context: the majority")
            << "cоp" << QStringList{"mixed lat cоp>cop 1:1 [2]"};
        QTest::newRow("twins all, a tie, no context and no word either way: no safe fix")
            << "Тp" << QStringList{"mixed ? Тp>- 1:1 [2]"};
        // The expected fix spells the Cyrillic і as an escape, because on screen it cannot be told
        // from the Latin i that it replaces.
        QTest::newRow("ukrainian i")
            << "Місто Кiїв" << QStringList{"mixed cyr Кiїв>К\u0456їв 1:7 [8]"};
        // Only the Latin o is replaced. The и and its combining breve stay two characters, so a
        // fix that composed them into one letter would fail here.
        QTest::newRow("decomposed letter keeps its mark")
            << QString::fromUtf8("Это мoи\u0306 дом")
            << QStringList{QString::fromUtf8("mixed cyr мoи\u0306>мои\u0306 1:5 [6]")};

        QTest::newRow("one-letter latin c among russian words")
            << "Я пришёл c работы" << QStringList{"wrong cyr c>с 1:10 [10]"};
        QTest::newRow("one-letter latin o, y, K")
            << "Думаю o тебе, y меня. K вам иду"
            << QStringList{"wrong cyr o>о 1:7 [7]", "wrong cyr y>у 1:15 [15]",
                           "wrong cyr K>К 1:23 [23]"};
        // No letter here differs in script from its neighbours, so the verdict is "wrong" and not
        // "mixed", and the whole word is listed as intruders: it starts at 16 and has three
        // letters, hence 16, 17 and 18.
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
        // Each letter in this line has a twin in the other alphabet, so neither word can serve as
        // evidence for the other and nothing is reported.
        QTest::newRow("a line with no genuine word") << "COM cop" << QStringList();
        QTest::newRow("lines do not lend context") << "Купил молоко\nOK" << QStringList();
        QTest::newRow("a name or formula touching a digit")
            << "Формула H2O и порт COM1 заняты" << QStringList();
        QTest::newRow("a click letter belongs to no alphabet")
            << "Мови ǂУнкве та мoва" << QStringList{"mixed cyr мoва>мова 1:16 [17]"};
        QTest::newRow("lone C is a typo, not a hundred")
            << "C днём рождения" << QStringList{"wrong cyr C>С 1:1 [1]"};

        QTest::newRow("deliberate: foreign run with an untwinned letter")
            << "Я пользуюсь iPhoneом и SMSками" << QStringList();
        QTest::newRow("deliberate: hyphenated token")
            << "Купил Wi-Fi-роутер, пришлите e-mail" << QStringList();
        QTest::newRow("inflection of a foreign name in russian")
            << "Программы на iPhoneах и Appleу" << QStringList();
        // A fix swaps letters for their twins and does not correct spelling. The Cyrillic с
        // becomes a Latin c, which gives "Windowc" and not "Windows".
        QTest::newRow("the same ending in english is a typo")
            << "Open the Windowс folder now" << QStringList{"mixed lat Windowс>Windowc 1:10 [16]"};
        QTest::newRow("roman numerals among russian words")
            << "XIV век, Пётр I, глава V, X век, MCMXC год" << QStringList();
        QTest::newRow("what does not read as a numeral is no russian word either")
            << "В XXX веке и XXXX" << QStringList();
        // The two Latin letters read as a numeral once the Х is Latin too, so the word is repaired
        // as "Xiv" in spite of the Russian words on both sides.
        QTest::newRow("roman numeral with a cyrillic X")
            << "В Хiv веке" << QStringList{"mixed lat Хiv>Xiv 1:3 [3]"};

        QTest::newRow("every kind of line break")
            << "первая\r\nвтoрая\nтретья\rчетвёртaя\r\n"
            << QStringList{"mixed cyr втoрая>вторая 2:1 [3]",
                           "mixed cyr четвёртaя>четвёртая 4:1 [8]"};
    }
    void verdicts() {
        // QFETCH finds a column by the variable's name and type, so renaming one here means
        // renaming it in verdicts_data too.
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(describeAll(checkWords(utf8(text), {Encoding::Utf8, false})), expected);
    }

    // The rules for real text, each on a line of the kind Debian's translations and man pages
    // hold (tests/corpus/real), in UTF-8; the language is the one forced with --lang.
    void realText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        // Rows that force no language still name one, so that realText can put each row through
        // the same languageNamed lookup.
        const QString any = "auto";
        // Syntax is not text.
        QTest::newRow("format directives") << "Не удалось открыть %s: %x, 0x%x, %pB, %%0A, %1$s, "
                                              "%(name)s и %i"
                                           << any << none;
        // The s of the directive is a Latin letter, but it must not count as a Latin word when the
        // sentence is weighed. The one real slip, at column 2, is still reported.
        QTest::newRow("a directive's letter tells nothing of its sentence")
            << "Нe могу да отворим датотеку %s"
            << "sr" << QStringList{"mixed cyr Нe>Не 1:1 [2]"};
        QTest::newRow("directives glued to words")
            << "Занято %dВ, %Bслово%b, ~aСлово и %sБ/с" << any << none;
        QTest::newRow("escapes") << "\\nВручную запустить \\a и \\tCтрока" << any << none;
        QTest::newRow("variables and placeholders")
            << "Каталог $HOME, ${x} и {name} c @PACKAGE@" << any << none;
        QTest::newRow("control characters in caret notation")
            << "Команда ^BУбаци у запис^B и ^Cвыход" << any << none;
        QTest::newRow("tags and entities")
            << "Нажмите <b>C</b> и <b>o</b>, <a href=\"x\">сайт</a> &amp; далее" << any << none;
        QTest::newRow("options and metavariables")
            << "Ключ -x или -BM, --sep-string=СТРОКА и --bytes=[-]K" << any << none;
        QTest::newRow("paths, addresses, file names")
            << "Файл /usr/bin/cc, a.txt, .po файле, http://x.org/c и me@c.org" << any << none;
        QTest::newRow("units after numbers") << "Белый 4150 K, средний, и 5 B всего" << any << none;
        QTest::newRow("names such as C++") << "Язык C++ и C# хороши" << any << none;
        QTest::newRow("qt's %1 alone") << "Файл %1 не найден, %2 oткрыт" << any
                                       << QStringList{"mixed cyr oткрыт>открыт 1:23 [23]"};
        // The ampersand takes up a column but is not part of the word: the last one stands at 30,
        // the word starts at 31 and its Latin a is at 32.
        QTest::newRow("an accelerator before a word or inside it")
            << "&Файл, &Правка и Со&хранить, &Фaйл" << any
            << QStringList{"mixed cyr Фaйл>Файл 1:31 [32]"};
        // Context that holds.
        QTest::newRow("a dot in a version ends no sentence")
            << "В Linux 2.6 ядро. О GIMP. ID ресурса" << any << none;
        // The twins alone in their sentence are Latin; an abbreviation's dots keep the Russian
        // words before them.
        QTest::newRow("a full stop ends the sentence before the twins")
            << "Мусор. cоp" << any << QStringList{"mixed lat cоp>cop 1:8 [9]"};
        // Read this with the row before it. After "Мусор." the word "cоp" has no Russian
        // neighbours and is judged Latin, with its о as the intruder. After "т. е." the sentence
        // goes on, so the same letters are judged Cyrillic and the c and p are the intruders.
        QTest::newRow("an abbreviation's dots end no sentence")
            << "Мусор, т. е. cоp\nСтекло, пластик и т. д. cоp" << any
            << QStringList{"mixed cyr cоp>сор 1:14 [14,16]", "mixed cyr cоp>сор 2:25 [25,27]"};
        QTest::newRow("a quoted key") << "Используйте «a» или «bg»." << any << none;
        QTest::newRow("one-letter names")
            << "Символы от a до z, x и y, если A и B, библиотеки C и процесс A" << any << none;
        QTest::newRow("coordinates are names") << "Өлшемі (ені, x орны, y орны)" << any << none;
        QTest::newRow("capitals of twins are acronyms either way")
            << "Режим КР у КА (RGB)" << any << none;
        QTest::newRow("a table's column") << "c      текущий каталог" << any << none;
        // The numbers after the first c do not make it a name, because "31 по 20" is a range and c
        // is the preposition before it. The second с is Cyrillic already and must not be reported.
        QTest::newRow("a range after c")
            << "бит c 31 по 20 и с 7 по 0" << any << QStringList{"wrong cyr c>с 1:5 [5]"};
        // This stands beside the rule that lines do not lend context: "OK" under a Russian line is
        // left alone, yet a one-letter preposition may find the word it governs at the start of
        // the next line.
        QTest::newRow("a preposition at a line's end governs the next line")
            << "значит это женщина c\nдругом" << any << QStringList{"wrong cyr c>с 1:20 [20]"};
        // Two lone Latin letters in one sentence can look like a list of names, which would excuse
        // them both. The guillemets set the E apart as a letter being shown, so only the C at 21
        // is judged, and as a preposition.
        QTest::newRow("a letter in guillemets is shown, not one of a list of names")
            << "ЗАГЛАВНАЯ БУКВА «E» C АКУТОМ" << any << QStringList{"wrong cyr C>С 1:21 [21]"};
        QTest::newRow("an accented letter alone is shown, not a name")
            << "É ЛАТИНСКАЯ БУКВА C АКУТОМ" << any << QStringList{"wrong cyr C>С 1:19 [19]"};
        QTest::newRow("a small c ending a label is the preposition")
            << "Начать c" << any << QStringList{"wrong cyr c>с 1:8 [8]"};
        QTest::newRow("a small c ending a line among other letters is a name")
            << "Из сторон a, b и угла c" << any << none;
        QTest::newRow("the russian conjunction after a comma")
            << "Не Plug & Play, а Bug & Pay!" << any << none;
        // Say what it sees: mixed, no safe fix.
        QTest::newRow("untwinned letters on both sides")
            << "мetaurl каналl Вырезатьt gреждевременный" << any
            << QStringList{"mixed ? мetaurl>- 1:1 [2,3,4,5,6,7]", "mixed ? каналl>- 1:9 [14]",
                           "mixed ? Вырезатьt>- 1:16 [24]", "mixed ? gреждевременный>- 1:26 [26]"};
        // Digits and underscores hold an identifier together as one word. "SQLITE_ОК" therefore
        // starts at 18 and has its Cyrillic letters at 25 and 26, and none of the three names is
        // offered a fix.
        QTest::newRow("identifiers with digits and underscores")
            << "Файл gif89а, код SQLITE_ОК и е2fsck" << any
            << QStringList{"mixed lat gif89а>- 1:6 [11]", "mixed lat SQLITE_ОК>- 1:18 [25,26]",
                           "mixed lat е2fsck>- 1:30 [30]"};
        QTest::newRow("an x between digits is a size's sign")
            << "Формат А4x3, А0x2 и экран 1920x1080" << any << none;
        QTest::newRow("a piece that is a word of its own")
            << "Параметр СЕРВЕР_DNS и ДАМП_BIOSа" << any << none;
        // The underscore belongs to the reported word, unlike the ampersand in the rows above. The
        // finding still names the Latin C, but gives no fix.
        QTest::newRow("an accelerator in a word")
            << "C_ортировать и _Файл" << any << QStringList{"mixed cyr C_ортировать>- 1:1 [1]"};
        // The á has no Cyrillic twin to put in its place, so the word is reported as mixed without
        // a fix.
        QTest::newRow("an accented latin vowel in a cyrillic word")
            << "Хáр" << any << QStringList{"mixed cyr Хáр>- 1:1 [2]"};
        // Deliberate mixes.
        QTest::newRow("keys, sizes, metavariables")
            << "Ответ НнNn или ДдYy, nNнН, размер ШxВ, csН, pБРВ, ПРЕФИКСab, comНОМЕР" << any
            << none;
        QTest::newRow("hotkeys, indices, a symbol before capitals")
            << "Меню ВиD, файл1 [файлN], YІнтервал" << any << none;
        QTest::newRow("a unit after a directive") << "Розмір %s ср"
                                                  << "uk" << none;
        // Compare "iPhoneах" and "Appleу", which pass as foreign names with a Russian ending. Here
        // the Latin part alone is no word and the twin letter completes an English one, so even
        // Russian neighbours do not excuse it.
        QTest::newRow("a latin stem that is no word: an english typo")
            << "Это thе familу и Whilе" << any
            << QStringList{"mixed lat thе>the 1:5 [7]", "mixed lat familу>family 1:9 [14]",
                           "mixed lat Whilе>While 1:18 [22]"};
        // Two of the three letters are Cyrillic, but the word reads as a numeral only in Latin, so
        // the two Х are the intruders and not the I.
        QTest::newRow("a roman numeral with cyrillic X")
            << "ХХI век" << any << QStringList{"mixed lat ХХI>XXI 1:1 [1,2]"};
        // Swapping the twins would still leave two words stuck together, so each is reported
        // without a fix, its Latin letters listed as the intruders.
        QTest::newRow("two words run together get no fix")
            << "МенюMC и MIMEтипи"
            << "uk"
            << QStringList{"mixed cyr МенюMC>- 1:1 [5,6]",
                           "mixed cyr MIMEтипи>- 1:10 [10,11,12,13]"};
        // Fixes that cannot hurt, and the other Cyrillic languages.
        QTest::newRow("latin i in a russian word: no ukrainian letter")
            << "Мiсто"
            << "ru" << QStringList{"mixed cyr Мiсто>- 1:1 [2]"};
        // The same letters as in the row before, with only the language changed. Ukrainian has the
        // letter і, so the fix is offered; Russian has none, so there the word is only reported.
        QTest::newRow("latin i in a ukrainian word")
            << "Мiсто"
            << "uk" << QStringList{"mixed cyr Мiсто>Місто 1:1 [2]"};
        QTest::newRow("a bulgarian e is the verb")
            << "Файлът не e цял"
            << "bg" << QStringList{"wrong cyr e>е 1:11 [11]"};
        QTest::newRow("a kazakh C is the language's name") << "C тақырыптама файлын шығару"
                                                           << "kk" << none;
        QTest::newRow("a symbol's latin I in russian") << "Ток Iмакс = 10 мА" << any << none;
    }
    void realText() {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        CheckOptions options;
        // The lookup's result is dereferenced without a check, so a row may only name a language
        // that languageNamed knows.
        options.language = *languageNamed(language.toStdString());
        QCOMPARE(describeAll(checkWords(utf8(text), {Encoding::Utf8, false}, options)), expected);
    }

    // Russian text that quotes English words, phrases and sentences, as writers switch between
    // the languages: the quoted English is judged as English, the Russian around it as Russian.
    void codeSwitching_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        QTest::newRow("english words of twins in a russian sentence are no mistake")
            << "Фильм «Eye of the Tiger», песня «My Way», кнопки Keep, Copy и Type." << none;
        QTest::newRow("a latin stem with a cyrillic ending among english words is a slip")
            << "Курс: «no exchange ratе is needed», путь: «Directorу in which photos are placed»."
            << QStringList{"mixed lat ratе>rate 1:20 [23]",
                           "mixed lat Directorу>Directory 1:44 [52]"};
        // "Rajcе" ends in the same Cyrillic е as "Debianе" in the next row. What differs is the
        // neighbours: among English words the ending is a slip, among Russian ones it is a case
        // ending and stays.
        QTest::newRow("a name with a russian ending among english words is a slip")
            << "Войдите: «with your Rajcе accоunt»."
            << QStringList{"mixed lat Rajcе>Rajce 1:21 [25]",
                           "mixed lat accоunt>account 1:27 [30]"};
        QTest::newRow("a name with a russian ending among russian words stays")
            << "Работает в Debianе GNU, а в ECN SYNы, на которые нет ответа." << none;
        QTest::newRow("a capital ending of twins is part of an acronym")
            << "Используйте IDЕ и вызов vDSО."
            << QStringList{"mixed lat IDЕ>IDE 1:13 [15]", "mixed lat vDSО>vDSO 1:25 [28]"};
        QTest::newRow("an acronym with a cyrillic twin inside")
            << "Клавиши SНIFТ, база WАIS и эпоха RТС."
            << QStringList{"mixed lat SНIFТ>SHIFT 1:9 [10,13]", "mixed lat WАIS>WAIS 1:21 [22]",
                           "mixed lat RТС>RTC 1:34 [35,36]"};
        QTest::newRow("a latin word going on after a cyrillic capital is a slip")
            << "Утилиты мониторинга AppleТalk." << QStringList{"mixed lat AppleТalk>- 1:21 [26]"};
        QTest::newRow("an x that ends a word is no size")
            << "Эx, хорошо бы отдохнуть." << QStringList{"mixed cyr Эx>Эх 1:1 [2]"};
        // The quotation has eight English words against four whole Russian ones outside it, so a
        // count over the full sentence would take y for Latin. The words of its own clause decide
        // instead.
        QTest::newRow("a latin one-letter word in the russian clause of a sentence quoting english")
            << "Земля y них под каблуком: «Turn on new repositories when they are added»."
            << QStringList{"wrong cyr y>у 1:7 [7]"};
        QTest::newRow("a preposition after a conjunction, a conjunction before a preposition")
            << "Да еще и c погремушкой, так и y этих, а день, a в итоге и жизнь."
            << QStringList{"wrong cyr c>с 1:10 [10]", "wrong cyr y>у 1:31 [31]",
                           "wrong cyr a>а 1:47 [47]"};
        // The word after the c is itself misspelt, with a Latin p. It must still count as a
        // Russian word for the preposition to govern, and both slips are reported on their own.
        QTest::newRow("a preposition before a word with a slip of its own")
            << "Привезла вестей c тpи короба."
            << QStringList{"wrong cyr c>с 1:17 [17]", "mixed cyr тpи>три 1:19 [20]"};
        QTest::newRow("a letter joined by a hyphen or an apostrophe is no name")
            << "Где F-RTO сработает при подсчёте пакетов TCP c включённым SACK. Не все адаптеры "
               "управляют чётностью c помощью параметров: «Create a login if you don't have one»."
            << QStringList{"wrong cyr c>с 1:46 [46]", "wrong cyr c>с 1:101 [101]"};
        QTest::newRow("a one-letter ending that completes an english word is its last letter")
            << "Поле datа и поля perm и modе."
            << QStringList{"mixed lat datа>data 1:6 [9]", "mixed lat modе>mode 1:25 [28]"};
        // The Latin a before "я" is the Russian conjunction and is reported, while the y before
        // "є" is a variable's name and is not. A one-letter word that follows does not settle the
        // matter alone.
        QTest::newRow("the conjunction before a one-letter word, a letter name before one")
            << "Ты поднимай, a я буду пыхтеть. Діапазон змінної y є некоректним."
            << QStringList{"wrong cyr a>а 1:14 [14]"};
        QTest::newRow("a sentence ends at a run of marks")
            << "Перенаселение??? C тех пор это не беда." << QStringList{"wrong cyr C>С 1:18 [18]"};
        // The "t" would make c look like one more letter name if it counted, but the full stop
        // after it ends that sentence before the preposition comes up.
        QTest::newRow("a letter name of another sentence names nothing here")
            << "Нажмите t. Файл открыт c помощью мыши." << QStringList{"wrong cyr c>с 1:24 [24]"};
        QTest::newRow("an english word of twins typed in cyrillic opening an english quote")
            << "Женщина любит ушами: «Кеер a permanent record», а программа: «choose a Тах "
               "Account»."
            << QStringList{"wrong lat Кеер>Keep 1:23 [23,24,25,26]",
                           "wrong lat Тах>Tax 1:72 [72,73,74]"};
        // The look around "A" starts inside the long line: the short one keeps its first word,
        // and "A" after "Кнопка" is a name.
        QTest::newRow("a line that starts within the look keeps its first word")
            << "Предыдущая строка достаточно длинна, чтобы взгляд на слово после неё начался "
               "где-то посреди этой строки.\nКнопка A\nКнопка B"
            << none;
    }
    void codeSwitching() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(describeAll(checkWords(utf8(text), {Encoding::Utf8, false})), expected);
    }

    // A catalogue: each msgstr judged on its own, the msgid's Latin words deliberate, the
    // header's charset honoured, and the fixed catalogue still passes msgfmt -c.
    void catalogue_data() {
        // Each charset gives the same catalogue in other bytes, and the header inside it names the
        // charset in use, so the reader has to take it from there.
        QTest::addColumn<QByteArray>("charset");
        QTest::newRow("utf-8") << QByteArray("UTF-8");
        QTest::newRow("koi8-r") << QByteArray("KOI8-R");
        QTest::newRow("cp1251") << QByteArray("CP1251");
    }
    void catalogue() {
        QFETCH(QByteArray, charset);
        const QString po =
            "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=" + QString(charset) +
            "\\n\"\n\"Language: ru\\n\"\n\n"
            "msgid \"Open the COM port\"\nmsgstr \"Открыть порт COM\"\n\n"
            "msgid \"Open %s\"\nmsgstr \"Oткрыть %s\"\n\n"
            "msgid \"Start with\"\nmsgstr \"\"\n\"Начать c \"\n\"работы\"\n\n"
            "msgid \"Go with\"\nmsgstr \"\"\n\"Пойти c\"\n\" тобой\"\n";
        std::string bytes;
        QVERIFY(convertCharset(po.toStdString(), "UTF-8", charset.toStdString(), bytes));
        // The format comes from the bytes alone. It is reused for checkWords and applyFixes,
        // because offsets found under one encoding mean nothing under another.
        const TextFormat format = detectFormat(bytes);
        const auto findings = checkWords(bytes, format);
        // The extra parentheses keep the commas between the braces from being read by the macro as
        // separate arguments.
        QCOMPARE(describeAll(findings),
                 (QStringList{"mixed cyr Oткрыть>Открыть 10:9 [9]", "wrong cyr c>с 14:9 [9]",
                              "wrong cyr c>с 19:8 [8]"}));
        std::string fixed;
        QString expected = po;
        // The second replacement looks for c, a blank and a quote, which matches only "Начать c ".
        // In "Пойти c" the quote follows at once, so it needs a replacement of its own.
        expected.replace("Oткрыть", "Открыть")
            .replace("c \"", "с \"")
            .replace("Пойти c", "Пойти с");
        QVERIFY(convertCharset(expected.toStdString(), "UTF-8", charset.toStdString(), fixed));
        // The expected text was converted to the same charset, so this compares bytes: three
        // letters change, while the header, the msgids and the line breaks must stay as they were.
        QCOMPARE(applyFixes(bytes, format, findings, FixScope::WholeWords), fixed);
    }

    // One catalogue entry in a language: what its msgid tells of the Latin letters of its msgstr.
    void catalogueEvidence_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("msgid");
        QTest::addColumn<QString>("msgstr");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a name of the msgid rendered in part")
            << "uk"
            << "  -Z, --selinux-user SEUSER   use a specific SEUSER"
            << "  -Z, --selinux-user SEКОР   використати вказаного SEКОР" << QStringList();
        // Two Latin letters, ID, are the end of the msgid's APPID, and the word that keeps them
        // passes. One letter is too little evidence, although A begins both words of the msgid, so
        // the second word is reported.
        QTest::newRow("a name rendered in part keeps two latin letters or more")
            << "be"
            << "APPID ACTION"
            << "IDПРАГРАМЫ ДЗЕЯННЕ, AДЗЕЯННЕ"
            << QStringList{"mixed cyr AДЗЕЯННЕ>АДЗЕЯННЕ 7:29 [29]"};
        // Two of the three letters are Cyrillic, but the msgid has the word EST, and its spelling
        // outweighs the count.
        QTest::newRow("the msgid's name typed with a slip")
            << "bg"
            << "EST"
            << "ЕSТ" << QStringList{"mixed lat ЕSТ>EST 7:9 [9,11]"};
        QTest::newRow("twins all: the msgid's spelling")
            << "sr"
            << "IPTC data"
            << "Подаци IPТC" << QStringList{"mixed lat IPТC>IPTC 7:16 [18]"};
        QTest::newRow("letters the msgid has as a word of their own")
            << "sr"
            << "Expected 0x42 (“B”)"
            << "Очекивао сам 0x42 („Bд)" << QStringList{"mixed cyr Bд>- 7:29 [29]"};
        QTest::newRow("a msgid letter in a word that turns into a word")
            << "ru"
            << "C++ Standard Library"
            << "Cтандартная библиотека C++"
            << QStringList{"mixed cyr Cтандартная>Стандартная 7:9 [9]"};
        // The B came from "Buurk", and the translation writes that sound as Б in "Бурк". The twin
        // of B is В, another letter, so the word is reported without a fix.
        QTest::newRow("a name transliterated from the msgid: the twin is not its letter")
            << "ru"
            << "Burk,Buurk"
            << "Бурк,Bуурк" << QStringList{"mixed cyr Bуурк>- 7:14 [14]"};
        // The twin of the Cyrillic р is a Latin p, while the msgid has r in that place. A fix
        // would give "wap" instead of "war", so none is offered.
        QTest::newRow("a latin twin that is not the msgid's letter")
            << "sr"
            << "Man'o'war"
            << "Ман'о'wар" << QStringList{"mixed lat wар>- 7:15 [16,17]"};
        QTest::newRow("a latin x kept from the msgid is no transliteration of a cyrillic one")
            << "sr"
            << "kx^p stepped"
            << "кx^p корак" << QStringList{"mixed cyr кx>- 7:9 [10]"};
        QTest::newRow("a fix that is the msgid's word")
            << "be"
            << "Open new thunar instances"
            << "Адкрываць новыя асобнікі Тhunar"
            << QStringList{"mixed lat Тhunar>Thunar 7:34 [34]"};
        // The twin would make this "uc", which is not among the msgid's keywords, so the word is
        // reported without a fix. The Latin "us" and the "μс" beside it pass.
        QTest::newRow("two letters among keywords of both alphabets")
            << "bg"
            << "microsecond,us,μs"
            << "микросекунда,us,uс,μс" << QStringList{"mixed lat uс>- 7:25 [26]"};
        QTest::newRow("two letters in a sentence of one alphabet")
            << "be"
            << "Spiral (CW)"
            << "Спіральны (ЗC) узор" << QStringList{"mixed cyr ЗC>ЗС 7:20 [21]"};
    }
    void catalogueEvidence() {
        QFETCH(QString, language);
        QFETCH(QString, msgid);
        QFETCH(QString, msgstr);
        QFETCH(QStringList, expected);
        // The msgid and msgstr go in as they are, without escaping, so a row must not hold a
        // straight double quote or a backslash that is not a valid escape in a catalogue.
        const QString po =
            "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "\"Language: " +
            language + "\\n\"\n\nmsgid \"" + msgid + "\"\nmsgstr \"" + msgstr + "\"\n";
        const std::string bytes = utf8(po);
        QCOMPARE(describeAll(checkWords(bytes, detectFormat(bytes))), expected);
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
        // Holds a slip each way, a one-letter word, and both a CR LF and a lone CR, so one text
        // checks columns, line numbers and the bytes of a fix. The second finding's line starts
        // after the CR LF.
        const QString text = "Мы пьём мoлоко, c утра.\r\nI sеe the sea\rконец";
        const std::string bytes = encoded(text, format);
        const auto findings = checkWords(bytes, format);
        // Comes before the lines that index findings[0]: a failed QCOMPARE leaves the function, so
        // those lines run only when all three findings are there.
        QCOMPARE(describeAll(findings),
                 (QStringList{"mixed cyr мoлоко>молоко 1:9 [10]", "wrong cyr c>с 1:17 [17]",
                              "mixed lat sеe>see 2:3 [4]"}));
        // The first intruder is a Latin o, one byte in CP1251 and UTF-8 and two in UTF-16. A
        // Cyrillic intruder, such as the е in the third finding, would take two bytes in UTF-8.
        const std::size_t unit =
            format.encoding == Encoding::Utf16LE || format.encoding == Encoding::Utf16BE ? 2 : 1;
        // Offsets count bytes from the start of the text, byte order mark included. The eight
        // characters before the word take 8 bytes in CP1251, 14 in UTF-8 and 16 in UTF-16; with
        // the mark that makes 17 for UTF-8 and 18 for UTF-16.
        QCOMPARE(findings[0].offset, byteOrderMark(format).size() +
                                         encoded("Мы пьём ", {format.encoding, false}).size());
        QCOMPARE(findings[0].intruders[0].size, std::uint32_t(unit));
        // In UTF-8 the fixes change the length: the o and the c grow from one byte to two and the
        // е shrinks from two to one, so the result is one byte longer. Replacing in place at the
        // old offsets without allowing for that would spoil the later words.
        QCOMPARE(applyFixes(bytes, format, findings, FixScope::WholeWords),
                 encoded("Мы пьём молоко, с утра.\r\nI see the sea\rконец", format));
    }

    // The verdicts that lean on the sentence or the line come out alike whatever the encoding:
    // a sentence of one alphabet is weighed word by word in each of them.
    void sameVerdictsInEveryEncoding_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("twin words before a sentence of Latin") << "ко c та.s,dr";
        QTest::newRow("a Latin sentence after a mixed one")
            << "ЛОМко c утра.IV Winter song evening sit, think, stand with always";
        QTest::newRow("Russian sentences around an English one")
            << "Мы пьём мoлоко c утра. I see the sea. Работа машина окно сосед";
    }
    void sameVerdictsInEveryEncoding() {
        QFETCH(QString, text);
        const TextFormat utf16{Encoding::Utf16LE, false};
        // The UTF-16 answer is the yardstick, so this test shows where encodings disagree, not
        // whether a verdict is right. The rows may use only characters that CP1251 can hold, or
        // the texts compared would differ.
        const QStringList expected = describeAll(checkWords(encoded(text, utf16), utf16));
        for (const TextFormat format :
             {TextFormat{Encoding::Cp1251, false}, TextFormat{Encoding::Utf8, false},
              TextFormat{Encoding::Utf16BE, false}})
            QCOMPARE(describeAll(checkWords(encoded(text, format), format)), expected);
    }

    // The scan counts plain words of one alphabet by a shortcut; the findings are the full path's
    // wherever a word's count, token or neighbours decide a verdict, in every encoding. The words
    // that decide stand before a comma or a blank, where the shortcut is taken; a name run
    // together with digits is let go by its words' kinds before the look around it is made.
    void scanShortcutChangesNoFinding_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a sentence of twins leaning on its line") << "xop. Жизнь, прекрасна, ";
        // The alpha, like the combining marks in later rows, is not in CP1251. That does no harm
        // to the comparison, because both paths are given the same encoded bytes.
        QTest::newRow("a word with a letter of a third script") << "Это xop l\u03B1mp, ";
        QTest::newRow("a Roman numeral of untwinned letters") << "Это xop DL, CD, ";
        QTest::newRow("a word after a digit") << "Это xop 2lamp, ";
        QTest::newRow("a word before a digit") << "Это xop lamp2.";
        QTest::newRow("a token joined by a hyphen") << "Это lamp-xop, xop-lamp.";
        QTest::newRow("a combining mark in a word") << "Это xop la\u0301mp, ";
        QTest::newRow("the text's end after a word") << "Это xop lamp";
        QTest::newRow("line breaks of every kind") << "Это\rxop lamp\r\nЖук xop\nlamp";
        QTest::newRow("one-letter words weighed by count") << "Он и я, c ним. Dog cat, а tree";
        QTest::newRow("a word before a directive's sign") << "Это xop, лампа%s";
        QTest::newRow("names run together with digits and underscores")
            << "Файл gif89а, SQLITE_ОК и е2fsck; x86_64, ее2 и СЕРВЕР_DNS, 2хор_5k.";
        QTest::newRow("a lone mark between a name's digit and its letters")
            << "Это A0\u05B8о, и B1\u05B8жук, мир.";
    }
    void scanShortcutChangesNoFinding() {
        QFETCH(QString, text);
        for (const TextFormat format :
             {TextFormat{Encoding::Cp1251, false}, TextFormat{Encoding::Utf8, false},
              TextFormat{Encoding::Utf16LE, false}}) {
            const std::string bytes = encoded(text, format);
            // checkWordsFully is the reference here. A row needs no written answer, and a change
            // to the rules keeps this test passing as long as both paths follow it.
            QCOMPARE(describeAll(checkWords(bytes, format)),
                     describeAll(checkWordsFully(bytes, format)));
        }
    }

    // A twin the code page cannot hold is no fix there, and the rest of the text is untouched.
    void noSafeFixWhereTheEncodingLacksTheTwin() {
        // CP1251 has the Cyrillic ё but not the Latin ë, so this one word has a fix in UTF-8 and
        // none in the code page.
        const QString text = "A Noёl tree";
        const std::string cp = encoded(text, {Encoding::Cp1251, false});
        const auto inCodePage = checkWords(cp, {Encoding::Cp1251, false});
        QCOMPARE(describeAll(inCodePage), QStringList{"mixed lat Noёl>- 1:3 [5]"});
        // A finding without a fix must leave its bytes alone, so the result has to equal the
        // input.
        QCOMPARE(applyFixes(cp, {Encoding::Cp1251, false}, inCodePage), cp);
        const auto inUtf8 = checkWords(utf8(text), {Encoding::Utf8, false});
        QCOMPARE(describeAll(inUtf8), QStringList{"mixed lat Noёl>Noël 1:3 [5]"});
    }

    // A stray byte that starts the text is a character of its own for the look around a word
    // too: the word after it is still the word before the next one ("о c утра": "c" is a name
    // after a preposition, in UTF-8 as in UTF-16).
    void aStrayByteAtTheStartHidesNoWord() {
        const TextFormat format{Encoding::Utf8, false};
        // The byte 0x81 can only continue a UTF-8 sequence, and here nothing comes before it to
        // continue. If the look around c took "о" for the tail of a cut word, the preposition
        // would be lost and c would be reported.
        QCOMPARE(describeAll(checkWords("\x81"
                                        "о c утра",
                                        format)),
                 QStringList());
        // The stray byte fills column 1 and "о" column 2, so the next word starts at 4 and its
        // Latin o is at 5.
        QCOMPARE(describeAll(checkWords("\x81"
                                        "о мoлоко",
                                        format)),
                 QStringList{"mixed cyr мoлоко>молоко 1:4 [5]"});
    }

    // Bytes that do not decode end a word and survive a fix as they are.
    void badBytesAreKept() {
        // 0xFF does not occur in UTF-8 at all, and 0xC3 opens a two-byte sequence that the blank
        // after it does not complete. Each fills one column, which puts the second finding at 11,
        // and the first splits "мo" from "локо".
        const std::string bytes = "мo\xFF"
                                  "локо \xC3 мoлоко";
        const auto findings = checkWords(bytes, {Encoding::Utf8, false});
        QCOMPARE(describeAll(findings),
                 (QStringList{"mixed cyr мo>мо 1:1 [2]", "mixed cyr мoлоко>молоко 1:11 [12]"}));
        QCOMPARE(applyFixes(bytes, {Encoding::Utf8, false}, findings),
                 std::string("мо\xFF"
                             "локо \xC3 молоко"));
    }

    // A stray byte where the text starts is a character of its own, as the scan reads it: the
    // look around a word on the next line is not taken for one cut short there, and the
    // preposition "о" still governs the one-letter word after it.
    void aStrayByteFirstCutsNoWordOfTheNextLine() {
        const std::string bytes = "\xBA\nо c утра";
        const TextFormat utf16{Encoding::Utf16LE, false};
        const auto inUtf8 = checkWords(bytes, {Encoding::Utf8, false});
        // Checked on its own before the comparison with UTF-16 below, since two lists that were
        // wrong in the same way would still be equal.
        QCOMPARE(describeAll(inUtf8), QStringList());
        // U+FFFD takes the place of the stray byte, as UTF-16 has no such byte to hold. It is also
        // one character on the first line, so both texts have the same layout.
        QCOMPARE(describeAll(inUtf8),
                 describeAll(checkWords(encoded(QString("\uFFFD\nо c утра"), utf16), utf16)));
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
        // The two flags are opposites, so one alphabet is coloured per run, the one that the scan
        // below is asked for through the mode.
        highlightPass(editor, eng, !eng);
        std::vector<std::size_t> coloured;
        for (const auto& [pos, colour] : editor.colours)
            coloured.push_back(std::size_t(pos));
        std::vector<std::size_t> found;
        for (const LookAlike& l : findLookAlikes(cp, {}, mode))
            found.push_back(l.offset);
        // Both lists are compared in order and in full, so a letter found by one side only, or
        // found twice, fails the test. Offsets and window positions can be compared directly
        // because each character of the code page is one byte.
        QCOMPARE(found, coloured);

        // The same text in UTF-8: the same letters, placed by line and column.
        const std::string utf8Text = QString::fromStdU16String(cp1251::decode(cp)).toStdString();
        const auto inUtf8 = findLookAlikes(utf8Text, {Encoding::Utf8, false}, mode);
        // Has to come before the loop: a failure here leaves the function, so indexing the
        // coloured positions with i stays in range.
        QCOMPARE(inUtf8.size(), coloured.size());
        // The n-th find in UTF-8 must be the n-th coloured byte, turned into Unicode. The byte
        // goes through unsigned char first, because a plain char may be signed and would make
        // Cyrillic bytes negative.
        for (std::size_t i = 0; i < inUtf8.size(); ++i)
            QCOMPARE(inUtf8[i].letter,
                     char32_t(cp1251::toUnicode(static_cast<unsigned char>(cp[coloured[i]]))));
        QCOMPARE(inUtf8.front().line, 1u);
        // The first line is "Cat Сат": the Latin C is at column 1, and its Cyrillic twin follows
        // three letters and a blank, at column 5.
        QCOMPARE(inUtf8.front().column, eng ? 1u : 5u);
        QCOMPARE(inUtf8.back().line, 3u);
    }
};

// Builds a main without an application object, so a test added here must not rely on an event
// loop. The moc output is included after it because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_APPLESS_MAIN(TestWordCheck)
#include "tst_wordcheck.moc"
