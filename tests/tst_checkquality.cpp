// The word engine over generated corpora with planted intruders: every planted letter found,
// one-letter words included, and no clean word reported, in UTF-8 and in code page 1251.
#include "core/Cp1251.h"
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
        for (const std::uint32_t seed : {1u, 2u, 3u}) {
            QTest::addRow("seed %u, utf-8", seed) << seed << Encoding::Utf8;
            QTest::addRow("seed %u, cp1251", seed) << seed << Encoding::Cp1251;
        }
    }
    void plantedIntrudersFoundAndNothingElse() {
        QFETCH(std::uint32_t, seed);
        QFETCH(Encoding, encoding);
        const corpus::Corpus c = corpus::makeCorpus(1 << 20, seed);
        const std::string bytes =
            encoding == Encoding::Utf8
                ? c.utf8
                : cp1251::encode(QString::fromStdString(c.utf8).toStdU16String());
        const auto findings = words::checkWords(bytes, {encoding, false});
        const corpus::Quality q = corpus::evaluate(c, findings);
        QVERIFY(q.planted > 1000);
        QVERIFY(q.oneLetterPlanted > 50);
        QVERIFY(c.deliberate > 100);
        QCOMPARE(q.found, q.planted);
        QCOMPARE(q.oneLetterFound, q.oneLetterPlanted);
        QCOMPARE(q.falseLetters, std::size_t(0));
        QCOMPARE(q.falseWords, std::size_t(0));
        // Every word fixed, the corpus comes back with no finding at all.
        const std::string fixed = words::applyFixes(bytes, {encoding, false}, findings);
        QCOMPARE(words::checkWords(fixed, {encoding, false}).size(), std::size_t(0));
    }
};

QTEST_APPLESS_MAIN(TestCheckQuality)
#include "tst_checkquality.moc"
