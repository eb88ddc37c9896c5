// The word engine over generated corpora with planted intruders: every planted letter found,
// one-letter words included, and no clean word reported, in UTF-8 and in code page 1251; and the
// scan's shortcut for plain words gives the findings of the full path to the last field.
#include "core/Cp1251.h"
#include "core/TextEncoding.h"
#include "core/WordCheck.h"
#include "corpus/MixedCorpus.h"

#include <QString>
#include <QTest>

using namespace glimt;

Q_DECLARE_METATYPE(glimt::Encoding)

namespace {

std::string encodedCorpus(const corpus::Corpus& c, Encoding encoding) {
    const std::u16string text = QString::fromStdString(c.utf8).toStdU16String();
    return encoding == Encoding::Utf8     ? c.utf8
           : encoding == Encoding::Cp1251 ? cp1251::encode(text)
                                          : encodeUnicode(text, {encoding, false});
}

// Every field of a finding, so that two lists compare in full.
QString render(const words::WordFinding& f) {
    QString out = QString("%1 %2 %3 %4 %5+%6 %7:%8 %9 ")
                      .arg(int(f.verdict))
                      .arg(int(f.rule))
                      .arg(int(f.wordScript))
                      .arg(int(f.intruderScript))
                      .arg(f.offset)
                      .arg(f.size)
                      .arg(f.line)
                      .arg(f.column)
                      .arg(f.length);
    out += QString::fromStdU32String(f.word) + ">" + QString::fromStdU32String(f.fix) +
           (f.wholeWord ? " whole" : "");
    for (const words::Intruder& i : f.intruders)
        out += QString(" [%1+%2 %3 %4>%5]")
                   .arg(i.offset)
                   .arg(i.size)
                   .arg(i.column)
                   .arg(std::uint32_t(i.letter))
                   .arg(std::uint32_t(i.twin));
    return out;
}

QStringList renderAll(const std::vector<words::WordFinding>& findings) {
    QStringList out;
    for (const words::WordFinding& f : findings)
        out << render(f);
    return out;
}

} // namespace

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
        const TextFormat format{encoding, false};
        const std::string bytes = encodedCorpus(c, encoding);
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

    // The same findings with and without the shortcut, on corpora dense with look-alike words of
    // both alphabets, in every encoding the scan reads.
    void scanShortcutChangesNoFinding_data() {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<bool>("dense");
        QTest::newRow("dense, utf-8") << Encoding::Utf8 << true;
        QTest::newRow("dense, cp1251") << Encoding::Cp1251 << true;
        QTest::newRow("dense, utf-16be") << Encoding::Utf16BE << true;
        QTest::newRow("sparse, utf-8") << Encoding::Utf8 << false;
    }
    void scanShortcutChangesNoFinding() {
        QFETCH(Encoding, encoding);
        QFETCH(bool, dense);
        const corpus::Corpus c =
            dense ? corpus::makeCorpus(1 << 20, 5) : corpus::makeCorpus(2 << 20, 6, corpus::Sparse);
        const std::string bytes = encodedCorpus(c, encoding);
        const QStringList quick = renderAll(words::checkWords(bytes, {encoding, false}));
        QVERIFY(quick.size() > (dense ? 1000 : 200));
        QCOMPARE(quick, renderAll(words::checkWordsFully(bytes, {encoding, false})));
    }
};

QTEST_APPLESS_MAIN(TestCheckQuality)
#include "tst_checkquality.moc"
