#include "core/Cp1251.h"
#include "core/WordCount.h"
#include "platform/TextAdapters.h"

#include <QByteArray>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

using namespace glimt;

namespace {

QByteArray encoded(std::u16string_view text) {
    return QByteArray::fromStdString(cp1251::encode(text));
}

bool isSeparator(unsigned char c) {
    return std::find(WordSeparators.begin(), WordSeparators.end(), c) != WordSeparators.end();
}

// The word count spelled out position by position: a word is counted at its last character,
// the one followed by a separator or by the end of the text.
long long wordsByPosition(std::string_view text) {
    long long words = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isSeparator(static_cast<unsigned char>(text[i])))
            continue;
        if (i + 1 == text.size() || isSeparator(static_cast<unsigned char>(text[i + 1])))
            ++words;
    }
    return words;
}

long long nonSpaceByPosition(std::string_view text) {
    return std::count_if(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c != 32 && c != 9 && c != 13 && c != 10 && c != 0xA0;
    });
}

} // namespace

class TestWordCount : public QObject {
    Q_OBJECT

private slots:
    void figures_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<long long>("words");
        QTest::addColumn<long long>("nonSpace");

        QTest::newRow("empty") << QByteArray() << 0LL << 0LL;
        QTest::newRow("three blanks") << QByteArray("   ") << 0LL << 0LL;
        QTest::newRow("only separators, every one of them")
            << QByteArray("\t\n\r !,-.:;?") << 0LL << 7LL;
        QTest::newRow("two words joined by a comma and a blank")
            << QByteArray("abc, def") << 2LL << 7LL;
        QTest::newRow("hyphen between two letters") << QByteArray("a-b") << 2LL << 3LL;
        QTest::newRow("apostrophe inside a word") << QByteArray("don't") << 1LL << 5LL;
        QTest::newRow("two lines of two letters with CR LF")
            << QByteArray("ab\r\ncd") << 2LL << 4LL;
        QTest::newRow("lone LF and lone CR separate") << QByteArray("a\nb\rc") << 3LL << 3LL;
        QTest::newRow("tab separates") << QByteArray("a\tb") << 2LL << 2LL;
        QTest::newRow("letters above 127") << encoded(u"Привет, мир") << 2LL << 10LL;
        QTest::newRow("mixed alphabets in one word") << encoded(u"Glimtёж") << 1LL << 7LL;
        QTest::newRow("digits") << QByteArray("2024 12.5") << 3LL << 8LL;
        QTest::newRow("word at the very end") << QByteArray("abc. d") << 2LL << 5LL;
        QTest::newRow("one character") << QByteArray("x") << 1LL << 1LL;
        QTest::newRow("separator at the very end") << QByteArray("abc?") << 1LL << 4LL;
        QTest::newRow("separator at the very start") << QByteArray("!abc") << 1LL << 4LL;
        QTest::newRow("every separator ends a word")
            << QByteArray("a\tb\nc\rd e!f,g-h.i:j;k?l") << 12LL << 19LL;
        QTest::newRow("a run of separators ends one word")
            << QByteArray("a ,-.\r\n b") << 2LL << 5LL;
        // The no-break space (0xA0, octal 240) is white space for the second figure but not a
        // separator.
        QTest::newRow("no-break space joins a word") << QByteArray("a\240b") << 1LL << 2LL;
        QTest::newRow("no-break space alone") << QByteArray("\240") << 1LL << 0LL;
        QTest::newRow("quotes and brackets belong to words")
            << QByteArray("(a) \"b\" [c]") << 3LL << 9LL;
        QTest::newRow("NUL belongs to a word") << QByteArray("a\0b", 3) << 1LL << 3LL;
        QByteArray high;
        for (int b = 128; b < 256; ++b)
            high.append(char(b));
        QTest::newRow("every byte above 127 is a word character") << high << 1LL << 127LL;
    }

    void figures() {
        QFETCH(QByteArray, text);
        QFETCH(long long, words);
        QFETCH(long long, nonSpace);
        const TextStatistics stats = textStatistics(platform::bytesView(text));
        QCOMPARE(stats.words, words);
        QCOMPARE(stats.nonSpace, nonSpace);
        QCOMPARE(countWords(platform::bytesView(text)), words);
        QCOMPARE(countNonSpace(platform::bytesView(text)), nonSpace);
    }

    // A Unicode document counts by the same separators; a character outside the Basic
    // Multilingual Plane is one character, whatever its second half, U+DC00 to U+DFFF.
    void unicodeFigures_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<long long>("words");
        QTest::addColumn<long long>("nonSpace");
        QTest::newRow("empty") << QString() << 0LL << 0LL;
        QTest::newRow("letters of both alphabets")
            << QStringLiteral("Привет, world!") << 2LL << 13LL;
        QTest::newRow("no-break space joins, blank separates")
            << QStringLiteral("a\u00A0b c") << 2LL << 3LL;
        QTest::newRow("outside the code page") << QStringLiteral("中文 αβ") << 2LL << 4LL;
        // Second halves U+DC00, U+DEFF, U+DF00, U+DFFF, and U+DFFF again after U+DBFF.
        QTest::newRow("second halves at both ends of their range")
            << QStringLiteral("\U00010000\U000102FF\U00010300\U000103FF\U0010FFFF") << 1LL << 5LL;
        // Second halves U+DF3F, U+DFE0 and U+DF7A.
        QTest::newRow("pictographs whose second half is above U+DF00")
            << QStringLiteral("\U0001F33F \U0001F3E0!\U0001F37A") << 3LL << 4LL;
        // Second half U+DE00.
        QTest::newRow("a pictograph whose second half is below U+DF00")
            << QStringLiteral("x\U0001F600y") << 1LL << 3LL;
        QTest::newRow("between letters of the code page")
            << QStringLiteral("ж\U0001F37Az-\U0001D11E") << 2LL << 5LL;
    }

    void unicodeFigures() {
        QFETCH(QString, text);
        QFETCH(long long, words);
        QFETCH(long long, nonSpace);
        const TextStatistics stats = textStatistics(text.toStdU16String());
        QCOMPARE(stats.words, words);
        QCOMPARE(stats.nonSpace, nonSpace);
    }

    void separatorsAreExactlyTheEleven() {
        QByteArray separators;
        for (int b = 0; b < 256; ++b)
            if (isSeparator(static_cast<unsigned char>(b)))
                separators.append(char(b));
        QCOMPARE(separators, QByteArray("\t\n\r !,-.:;?"));
    }

    // Long texts of random bytes, thick with separators and white space, against the count
    // spelled out position by position: every kind of run boundary and every byte value occurs.
    void agreesWithThePositionByPositionCount_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<unsigned>("seed");
        for (int length : {1, 2, 3, 15, 16, 17, 63, 64, 65, 1000, 100003})
            for (unsigned seed : {1u, 7u, 2024u})
                QTest::addRow("%d bytes, seed %u", length, seed) << length << seed;
    }

    void agreesWithThePositionByPositionCount() {
        QFETCH(int, length);
        QFETCH(unsigned, seed);
        const QByteArray common("\t\n\r !,-.:;?\240ab\340\377");
        std::uint32_t state = seed;
        QByteArray text;
        for (int i = 0; i < length; ++i) {
            state = state * 1664525u + 1013904223u;
            const unsigned pick = state >> 24;
            text.append(pick < 128 ? common.at(int(pick % unsigned(common.size()))) : char(pick));
        }
        const TextStatistics stats = textStatistics(platform::bytesView(text));
        QCOMPARE(stats.words, wordsByPosition(platform::bytesView(text)));
        QCOMPARE(stats.nonSpace, nonSpaceByPosition(platform::bytesView(text)));
    }

    // A text counted in pieces gives the figures of the whole, wherever the cuts fall: inside a
    // word, inside a run of separators, between a CR and its LF, between the halves of a pair.
    void piecesCountAsTheWhole_data() {
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<int>("piece");
        for (const bool unicode : {false, true})
            for (const int piece : {1, 2, 3, 5, 64, 4095, 32768, 200000})
                QTest::addRow("%s in pieces of %d", unicode ? "UTF-16" : "code page", piece)
                    << unicode << piece;
    }

    void piecesCountAsTheWhole() {
        QFETCH(bool, unicode);
        QFETCH(int, piece);
        const std::u16string common = u"\t\n\r !,-.:;?\u00A0ab\u0436\u4E2D\U0001F600\r\n";
        std::uint32_t state = 2024;
        std::u16string units;
        std::string bytes;
        while (units.size() < 150000) {
            state = state * 1664525u + 1013904223u;
            const unsigned pick = state >> 24;
            const char16_t u = pick < 200 ? common[pick % common.size()] : char16_t(pick);
            units += u;
            bytes += char(pick < 200 ? "\t\n\r !,-.:;?\240ab\346\0\r\n"[pick % 17] : char(pick));
        }
        StatisticsCounter counter;
        const std::size_t size = unicode ? units.size() : bytes.size();
        for (std::size_t at = 0; at < size; at += std::size_t(piece)) {
            if (unicode)
                counter.add(std::u16string_view(units).substr(at, std::size_t(piece)));
            else
                counter.add(std::string_view(bytes).substr(at, std::size_t(piece)));
        }
        const TextStatistics whole = unicode ? textStatistics(units) : textStatistics(bytes);
        QVERIFY(whole.words > 1000);
        QCOMPARE(counter.total().words, whole.words);
        QCOMPARE(counter.total().nonSpace, whole.nonSpace);
    }

    // Counters of consecutive parts, each counted apart and joined in order, give the figures of
    // the whole wherever the cuts fall (inside a word, among separators, between the halves of a
    // pair) and however many parts are empty.
    void joinedPartsCountAsTheWhole_data() {
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<int>("part");
        for (const bool unicode : {false, true})
            for (const int part : {1, 2, 7, 1000, 65536})
                QTest::addRow("%s in parts of %d", unicode ? "UTF-16" : "code page", part)
                    << unicode << part;
    }

    void joinedPartsCountAsTheWhole() {
        QFETCH(bool, unicode);
        QFETCH(int, part);
        const std::u16string units =
            u"Слово, word-word; \U0001F600x\u00A0y ещё:раз?\r\n\t \u4E2Dконец. "
            u"abcdefghijklmnopqrstuvwxyz,,  ";
        std::u16string text16;
        while (text16.size() < 200000)
            text16 += units;
        const std::string text8 = cp1251::encode(text16);
        const std::size_t size = unicode ? text16.size() : text8.size();
        StatisticsCounter joined;
        joined.join(StatisticsCounter()); // nothing counted joins as nothing
        for (std::size_t at = 0; at < size; at += std::size_t(part)) {
            StatisticsCounter apart;
            if (unicode)
                apart.add(std::u16string_view(text16).substr(at, std::size_t(part)));
            else
                apart.add(std::string_view(text8).substr(at, std::size_t(part)));
            joined.join(apart);
            joined.join(StatisticsCounter());
        }
        const TextStatistics whole = unicode ? textStatistics(text16) : textStatistics(text8);
        QVERIFY(whole.words > 10000);
        QCOMPARE(joined.total().words, whole.words);
        QCOMPARE(joined.total().nonSpace, whole.nonSpace);
    }

    // Code page pieces and UTF-16 ones may follow each other, a word running on across them.
    void piecesOfBothKindsJoin() {
        StatisticsCounter counter;
        counter.add(std::string_view("ab, c"));
        counter.add(std::u16string_view(u"d\u4E2D e"));
        counter.add(std::string_view("\240f"));
        counter.add(std::u16string_view(u"\U0001F600"));
        // "ab", "cd中", "e\u00A0f😀".
        QCOMPARE(counter.total().words, 3LL);
        QCOMPARE(counter.total().nonSpace, 9LL);
    }
};

QTEST_APPLESS_MAIN(TestWordCount)
#include "tst_wordcount.moc"
