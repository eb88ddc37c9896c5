// The word engine on real text: a sample of Debian's Russian translations, man pages and
// fortunes judged by hand (tests/corpus/real/judged.tsv, built by build-corpus.sh). Every word
// the engine reports is compared with the words the judge listed as real mistakes.
#include "core/WordCheck.h"

#include <QFile>
#include <QStringList>
#include <QTest>

#include <set>

#ifndef GLIMT_JUDGED_TSV
#define GLIMT_JUDGED_TSV "judged.tsv"
#endif

using namespace glimt;

class TestRealText : public QObject {
    Q_OBJECT

private slots:
    void judgedSample() {
        if (words::dictionariesMissing())
            QSKIP("the spelling dictionaries (hunspell-en-us, hunspell-ru) are not installed");
        QFile file(GLIMT_JUDGED_TSV);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        std::size_t findings = 0, right = 0, real = 0, lines = 0;
        QStringList wrong;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).chopped(1);
            if (line.startsWith('#') || line.isEmpty())
                continue;
            const QStringList columns = line.split('\t');
            QCOMPARE(columns.size(), 3);
            ++lines;
            const std::string text = columns[1].toStdString();
            std::set<QString> truth;
            for (const QString& w : columns[2].split(',', Qt::SkipEmptyParts))
                truth.insert(w);
            words::CheckOptions options;
            options.kind = words::TextKind::Plain;
            std::set<QString> reported;
            for (const words::WordFinding& f :
                 words::checkWords(text, {Encoding::Utf8, false}, options))
                reported.insert(QString::fromStdU32String(f.word));
            real += truth.size();
            findings += reported.size();
            for (const QString& w : reported) {
                if (truth.count(w))
                    ++right;
                else
                    wrong << "false: " + w + " | " + columns[1].left(100);
            }
            for (const QString& w : truth)
                if (!reported.count(w))
                    wrong << "missed: " + w + " | " + columns[1].left(100);
        }
        QVERIFY(lines > 250);
        QVERIFY(real > 90);
        const double precision = 100.0 * double(right) / double(findings);
        const double recall = 100.0 * double(right) / double(real);
        qInfo("%zu lines, %zu real mistakes; %zu findings, %zu right: precision %.1f %%, recall "
              "%.1f %%",
              lines, real, findings, right, precision, recall);
        for (const QString& w : wrong)
            qInfo("%s", qPrintable(w));
        // The floors this sample stands at; a rule that loses any of it shows here.
        QVERIFY2(precision >= 95.0, qPrintable(QString::number(precision)));
        QVERIFY2(recall >= 95.0, qPrintable(QString::number(recall)));
    }
};

QTEST_APPLESS_MAIN(TestRealText)
#include "tst_realtext.moc"
