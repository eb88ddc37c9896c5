// The word engine over generated corpora with planted intruders: every planted letter found,
// one-letter words included, and no clean word reported, in UTF-8 and in code page 1251.
#include "core/Cp1251.h"
#include "core/TextEncoding.h"
#include "core/WordCheck.h"
#include "corpus/MixedCorpus.h"

#include <QString>
#include <QTest>

using namespace glimt;

Q_DECLARE_METATYPE(glimt::Encoding)

class TestCheckQuality : public QObject {
    Q_OBJECT

private slots:
    void plantedIntrudersFoundAndNothingElse_data() {
        QTest::addColumn<std::uint32_t>("seed");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<bool>("dense");
        for (const std::uint32_t seed : {1u, 2u, 3u}) {
            QTest::addRow("seed %u, utf-8", seed) << seed << Encoding::Utf8 << true;
            QTest::addRow("seed %u, cp1251", seed) << seed << Encoding::Cp1251 << true;
            QTest::addRow("seed %u, utf-16le", seed) << seed << Encoding::Utf16LE << true;
        }
        QTest::addRow("sparse, utf-8") << 4u << Encoding::Utf8 << false;
        QTest::addRow("sparse, cp1251") << 4u << Encoding::Cp1251 << false;
    }
    void plantedIntrudersFoundAndNothingElse() {
        QFETCH(std::uint32_t, seed);
        QFETCH(Encoding, encoding);
        QFETCH(bool, dense);
        const corpus::Corpus c = dense ? corpus::makeCorpus(1 << 20, seed)
                                       : corpus::makeCorpus(4 << 20, seed, corpus::Sparse);
        const std::u16string text = QString::fromStdString(c.utf8).toStdU16String();
        const TextFormat format{encoding, false};
        const std::string bytes = encoding == Encoding::Utf8     ? c.utf8
                                  : encoding == Encoding::Cp1251 ? cp1251::encode(text)
                                                                 : encodeUnicode(text, format);
        const auto findings = words::checkWords(bytes, format);
        const corpus::Quality q = corpus::evaluate(c, findings);
        QVERIFY(q.planted > (dense ? 1000u : 500u));
        QVERIFY(q.oneLetterPlanted > (dense ? 50u : 5u));
        QVERIFY(c.deliberate > 100);
        QCOMPARE(q.found, q.planted);
        QCOMPARE(q.oneLetterFound, q.oneLetterPlanted);
        QCOMPARE(q.falseLetters, std::size_t(0));
        QCOMPARE(q.falseWords, std::size_t(0));
        // Every word fixed, the corpus comes back with no finding at all.
        const std::string fixed =
            words::applyFixes(bytes, format, findings, words::FixScope::WholeWords);
        QCOMPARE(words::checkWords(fixed, format).size(), std::size_t(0));
    }
};

QTEST_APPLESS_MAIN(TestCheckQuality)
#include "tst_checkquality.moc"
