// The word engine on Russian sentences that quote English as people write them (SwitchCorpus.h,
// real sentences of Debian's packages): the slips planted into them found, and the English words
// they quote, twins only among them ("eye", "He", "Keep"), left alone.
#include "core/Cp1251.h"
#include "core/TextEncoding.h"
#include "core/Twins.h"
#include "core/WordCheck.h"
#include "corpus/SwitchCorpus.h"

#include <QString>
#include <QTest>

#include <set>

using namespace glimt;

Q_DECLARE_METATYPE(glimt::Encoding)

namespace {

// The characters of each line of a text, its breaks left out.
std::vector<std::u32string> linesOf(const std::string& utf8) {
    std::vector<std::u32string> out;
    for (const QString& l : QString::fromStdString(utf8).split('\n')) {
        QString line = l;
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<uint> ucs = line.toUcs4();
        out.emplace_back(ucs.begin(), ucs.end());
    }
    return out;
}

bool isLatin(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

} // namespace

class TestCodeSwitch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (corpus::switchPool().empty())
            QFAIL("the pool of real sentences (tests/corpus/switch/pool.tsv) cannot be read");
    }

    // The truth is the text's: each planted letter stands at its line and column, in the other
    // alphabet than the letter the writer meant, and turning the planted letters back gives the
    // text as written.
    void truthMatchesTheText() {
        const corpus::Corpus c = corpus::makeSwitchCorpus(corpus::switchPool(), 1 << 20, 7);
        QVERIFY(c.truth.size() > 100);
        std::vector<std::u32string> lines = linesOf(c.utf8);
        const std::vector<std::u32string> written = linesOf(c.original);
        QCOMPARE(lines.size(), written.size());
        std::set<int> kinds;
        for (const corpus::Planted& p : c.truth) {
            kinds.insert(int(p.plant));
            QVERIFY(p.line >= 1 && p.line <= lines.size());
            std::u32string& line = lines[p.line - 1];
            QVERIFY(p.column >= 1 && p.column <= line.size());
            QCOMPARE(uint(line[p.column - 1]), uint(p.letter));
            const char32_t meant = written[p.line - 1][p.column - 1];
            QCOMPARE(uint(words::twinOf(p.letter)), uint(meant));
            const bool latinInCyrillic =
                p.plant == corpus::Plant::LatinInRussian || p.plant == corpus::Plant::OneLetter;
            QCOMPARE(isLatin(p.letter), latinInCyrillic);
            line[p.column - 1] = meant;
        }
        QCOMPARE(lines, written);
        QCOMPARE(kinds.size(), std::size_t(4));
        // One seed, one text.
        QCOMPARE(corpus::makeSwitchCorpus(corpus::switchPool(), 1 << 20, 7).utf8, c.utf8);
        QVERIFY(corpus::makeSwitchCorpus(corpus::switchPool(), 1 << 20, 8).utf8 != c.utf8);
    }

    void plantedSlipsFoundAndNothingElse_data() {
        QTest::addColumn<std::uint32_t>("seed");
        QTest::addColumn<Encoding>("encoding");
        QTest::addRow("seed 1, utf-8") << 1u << Encoding::Utf8;
        QTest::addRow("seed 2, utf-8") << 2u << Encoding::Utf8;
        QTest::addRow("seed 1, cp1251") << 1u << Encoding::Cp1251;
        QTest::addRow("seed 1, utf-16le") << 1u << Encoding::Utf16LE;
    }
    void plantedSlipsFoundAndNothingElse() {
        QFETCH(std::uint32_t, seed);
        QFETCH(Encoding, encoding);
        const corpus::Corpus c = corpus::makeSwitchCorpus(corpus::switchPool(), 1 << 20, seed);
        const std::u16string text = QString::fromStdString(c.utf8).toStdU16String();
        const TextFormat format{encoding, false};
        const std::string bytes = encoding == Encoding::Utf8     ? c.utf8
                                  : encoding == Encoding::Cp1251 ? cp1251::encode(text)
                                                                 : encodeUnicode(text, format);
        const auto findings = words::checkWords(bytes, format);
        const corpus::Quality q = corpus::evaluate(c, findings);
        QVERIFY(q.planted > 1000);
        QVERIFY(q.oneLetterPlanted > 50);
        // Floors: at least 99.5 % of the planted letters, and at most one false finding in a
        // megabyte (the figures of the ten-megabyte run are in the notes of glimt-switch-quality).
        QVERIFY2(q.found * 1000 >= q.planted * FoundPerMille,
                 qPrintable(QString("%1 of %2 found").arg(q.found).arg(q.planted)));
        QVERIFY2(
            q.falseWords <= MaxFalse && q.falseLetters <= MaxFalse,
            qPrintable(
                QString("%1 false words, %2 false letters").arg(q.falseWords).arg(q.falseLetters)));
    }

    // Every fix turns a slip back into the letter the writer meant and touches nothing else:
    // the fixed text is the text as written but for the slips not found or found with no safe
    // fix ("FrееBSD").
    void fixesGiveBackTheWrittenText() {
        const corpus::Corpus c = corpus::makeSwitchCorpus(corpus::switchPool(), 1 << 20, 3);
        const TextFormat format{Encoding::Utf8, false};
        const auto findings = words::checkWords(c.utf8, format);
        const std::vector<std::u32string> fixed =
            linesOf(words::applyFixes(c.utf8, format, findings, words::FixScope::WholeWords));
        std::vector<std::u32string> written = linesOf(c.original);
        QCOMPARE(fixed.size(), written.size());
        std::set<std::pair<std::uint32_t, std::uint32_t>> fixedLetters;
        for (const words::WordFinding& f : findings)
            if (!f.fix.empty())
                for (const words::Intruder& i : f.intruders)
                    fixedLetters.insert({f.line, i.column});
        std::size_t unfixed = 0;
        for (const corpus::Planted& p : c.truth)
            if (!fixedLetters.count({p.line, p.column})) {
                written[p.line - 1][p.column - 1] = p.letter;
                ++unfixed;
            }
        QVERIFY(unfixed * 100 <= c.truth.size());
        for (std::size_t k = 0; k < fixed.size(); ++k)
            QVERIFY2(fixed[k] == written[k], qPrintable(QString("line %1").arg(k + 1)));
    }

private:
    static constexpr std::size_t FoundPerMille = 995, MaxFalse = 1;
};

QTEST_APPLESS_MAIN(TestCodeSwitch)
#include "tst_codeswitch.moc"
