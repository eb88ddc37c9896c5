#include "core/Lexicon.h"

#include <QTest>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace glimt::words;

namespace {

struct Question {
    Language language;
    std::u32string word;
    bool answer;
};

// Words whose answers a reader of the two languages gives at once, each language asked about
// words of both alphabets.
const std::vector<Question>& questions() {
    static const std::vector<Question> q = {
        {Language::English, U"cape", true},
        {Language::English, U"house", true},
        {Language::English, U"Moscow", true},
        {Language::English, U"xop", false},
        {Language::English, U"cape\u0301", false},
        {Language::English, U"\u0441\u0430\u0440\u0435", false},
        {Language::Russian, U"\u0445\u043E\u0440", true},
        {Language::Russian, U"\u043C\u043E\u043B\u043E\u043A\u043E", true},
        {Language::Russian, U"xop", false},
        {Language::Russian, U"\u0445\u043E\u0440\u0444", false},
    };
    return q;
}

// A word no dictionary holds, a different one for every n.
std::u32string nonsense(std::size_t n) {
    std::u32string w = U"qzx";
    for (; n; n /= 26)
        w += char32_t(U'a' + n % 26);
    return w;
}

} // namespace

class TestLexicon : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const Lexicon& l = Lexicon::system();
        if (!l.installed(Language::English) || !l.installed(Language::Russian))
            QSKIP("the spelling dictionaries (hunspell-en-us, hunspell-ru) are not installed");
    }

    // Asked twice, the second answer kept from the first.
    void answers() {
        Lexicon lexicon;
        for (int round = 0; round < 2; ++round)
            for (const Question& q : questions())
                QVERIFY2(lexicon.isWord(q.language, q.word) == q.answer,
                         qPrintable(QString::fromStdU32String(q.word)));
    }

    // Threads asking at once, from before the dictionaries are read: every one of them gets the
    // answers one thread gets.
    void sameAnswersFromManyThreads() {
        Lexicon lexicon;
        std::atomic<int> wrong{0}, asked{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < 200; ++round)
                    for (std::size_t i = 0; i < questions().size(); ++i) {
                        // Each thread in its own order, so that they ask different words at once.
                        const Question& q = questions()[(i + std::size_t(t)) % questions().size()];
                        wrong += lexicon.isWord(q.language, q.word) != q.answer;
                        ++asked;
                    }
            });
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(asked.load(), int(8 * 200 * questions().size()));
        QCOMPARE(wrong.load(), 0);
    }

    // A text of ever new words: the answers kept are forgotten at some point, never mixed up.
    void answersHoldAfterManyNewWords() {
        Lexicon lexicon;
        for (std::size_t n = 0; n < 70000; ++n)
            QVERIFY(!lexicon.isWord(Language::English, nonsense(n)));
        for (const Question& q : questions())
            QVERIFY2(lexicon.isWord(q.language, q.word) == q.answer,
                     qPrintable(QString::fromStdU32String(q.word)));
    }

    // A folder without dictionaries answers no to everything and says it has none.
    void noDictionaries() {
        const QByteArray empty = QByteArray(GLIMT_SOURCE_DIR) + "/tests/corpus";
        Lexicon lexicon(empty.toStdString());
        QVERIFY(!lexicon.installed(Language::English));
        QVERIFY(!lexicon.has(Language::Russian));
        QVERIFY(!lexicon.isWord(Language::English, U"house"));
        QVERIFY(!lexicon.isWord(Language::Russian, U"\u0445\u043E\u0440"));
    }
};

QTEST_APPLESS_MAIN(TestLexicon)
#include "tst_lexicon.moc"
