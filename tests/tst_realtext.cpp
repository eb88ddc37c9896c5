// The word engine on real text: a sample of Debian's Russian translations, man pages and
// fortunes judged by hand (tests/corpus/real/judged.tsv, built by build-corpus.sh). Every word
// the engine reports is compared with the words the judge listed as real mistakes.
#include "core/WordCheck.h"

#include <QFile>
#include <QStringList>
#include <QTest>

#include <map>
#include <set>

#ifndef GLIMT_JUDGED_CATALOGUES_TSV
// Without a definition from the build, the name is relative, so the test finds the file only when
// run from the directory that holds it. A definition given instead must be a string literal, as it
// goes straight to QFile.
#define GLIMT_JUDGED_CATALOGUES_TSV "judged-catalogues.tsv"
#endif
#ifndef GLIMT_JUDGED_TSV
#define GLIMT_JUDGED_TSV "judged.tsv"
#endif

using namespace glimt;

// Both tests score the engine the same way. For each row, the distinct words reported are matched
// with the distinct words judged, and the totals over all rows give precision (right out of
// reported) and recall (right out of real). Disagreements are gathered along the way and printed
// before the floors are checked.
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
            // Drops the line feed that readLine keeps. The last row needs one too, or it would
            // lose its final character.
            const QString line = QString::fromUtf8(file.readLine()).chopped(1);
            if (line.startsWith('#') || line.isEmpty())
                continue;
            const QStringList columns = line.split('\t');
            // A row without mistakes still needs its second tab, since split keeps the empty third
            // column. Its truth is then empty, and any word reported there counts as false.
            QCOMPARE(columns.size(), 3);
            ++lines;
            const std::string text = columns[1].toStdString();
            std::set<QString> truth;
            for (const QString& w : columns[2].split(',', Qt::SkipEmptyParts))
                truth.insert(w);
            words::CheckOptions options;
            options.kind = words::TextKind::Plain;
            // A set, so a word reported twice in one row counts once; the same word in two rows
            // counts twice.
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
        // Guards against a cut or emptied sample, on which the percentages would mean little.
        QVERIFY(lines > 250);
        QVERIFY(real > 90);
        // With no findings at all this is 0.0 / 0.0, a NaN, which fails the floor below instead of
        // passing it.
        const double precision = 100.0 * double(right) / double(findings);
        const double recall = 100.0 * double(right) / double(real);
        qInfo("%zu lines, %zu real mistakes; %zu findings, %zu right: precision %.1f %%, recall "
              "%.1f %%",
              lines, real, findings, right, precision, recall);
        // Printed ahead of the floors because a failing QVERIFY2 returns at once and would hide
        // the words behind the drop.
        for (const QString& w : wrong)
            qInfo("%s", qPrintable(w));
        // The floors this sample stands at; a rule that loses any of it shows here.
        QVERIFY2(precision >= 96.0, qPrintable(QString::number(precision)));
        // With 91 real mistakes, the fewest allowed above, 89 right give 97.8 and pass, while 88
        // give 96.7 and fail.
        QVERIFY2(recall >= 97.0, qPrintable(QString::number(recall)));
    }

    // Catalogue entries of six languages in which a word was found or fixed, judged by hand
    // (judged-catalogues.tsv): each entry read as a catalogue of its own, in its language. A fix
    // must be the judge's, letter for letter: --fix on a real catalogue changes only real
    // mistakes, and only into what they should be.
    void judgedCatalogueEntries() {
        if (words::dictionariesMissing())
            QSKIP("the spelling dictionaries (hunspell-en-us, hunspell-ru) are not installed");
        QFile file(GLIMT_JUDGED_CATALOGUES_TSV);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        std::size_t entries = 0, findings = 0, right = 0, real = 0, wrongFixes = 0;
        std::set<QString> languages;
        QStringList wrong;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).chopped(1);
            if (line.startsWith('#') || line.isEmpty())
                continue;
            const QStringList columns = line.split('\t');
            QCOMPARE(columns.size(), 5);
            ++entries;
            languages.insert(columns[0]);
            std::map<QString, QString> truth; // word -> its fix, "-" for none
            for (const QString& w : columns[4].split(',', Qt::SkipEmptyParts)) {
                // Splits at the last '>', so "teh>the" gives at = 3, the word "teh" and the fix
                // "the". A fix therefore cannot contain '>' itself.
                const qsizetype at = w.lastIndexOf('>');
                QVERIFY2(at > 0, qPrintable(line));
                truth[w.left(at)] = w.mid(at + 1);
            }
            // The columns are pasted in unchanged, so quotes and backslashes in the sample must
            // already be escaped as PO requires. The header entry carries the charset and the
            // row's language.
            const QString po = "msgid \"\"\nmsgstr \"\"\n"
                               "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: " +
                               columns[0] + "\\n\"\n\nmsgid \"" + columns[2] + "\"\nmsgstr \"" +
                               columns[3] + "\"\n";
            const std::string bytes = po.toStdString();
            std::map<QString, QString> reported;
            // If a word is reported more than once in an entry, the fix of its last finding is the
            // one compared.
            for (const words::WordFinding& f : words::checkWords(bytes, detectFormat(bytes)))
                reported[QString::fromStdU32String(f.word)] =
                    f.fix.empty() ? QString("-") : QString::fromStdU32String(f.fix);
            real += truth.size();
            findings += reported.size();
            const QString where = columns[0] + " " + columns[1] + ": ";
            for (const auto& [word, fix] : reported) {
                const auto t = truth.find(word);
                if (t == truth.end()) {
                    wrong << "false: " + where + word;
                    continue;
                }
                // Finding the word is scored apart from fixing it: a wrong fix leaves precision
                // and recall untouched and is counted on its own.
                ++right;
                // Offering no fix is accepted even where the judge has one. Offering any fix where
                // the judge wrote "-" is a wrong fix.
                if (fix != "-" && fix != t->second) {
                    ++wrongFixes;
                    wrong << "wrong fix: " + where + word + " -> " + fix + ", not " + t->second;
                }
            }
            for (const auto& [word, fix] : truth)
                if (!reported.count(word))
                    wrong << "missed: " + where + word;
        }
        QVERIFY(entries > 300);
        QCOMPARE(languages.size(), std::size_t(6));
        const double precision = 100.0 * double(right) / double(findings);
        const double recall = 100.0 * double(right) / double(real);
        qInfo("%zu entries, %zu real mistakes; %zu findings, %zu right: precision %.1f %%, recall "
              "%.1f %%; %zu wrong fixes",
              entries, real, findings, right, precision, recall, wrongFixes);
        for (const QString& w : wrong)
            qInfo("%s", qPrintable(w));
        QCOMPARE(wrongFixes, std::size_t(0));
        // The floors this sample stands at.
        QVERIFY2(precision >= 98.0, qPrintable(QString::number(precision)));
        // With 100 real mistakes one miss still passes at 99.0; with fewer, a single miss fails.
        QVERIFY2(recall >= 99.0, qPrintable(QString::number(recall)));
    }
};

// No application object is created, so nothing these tests reach may depend on one.
QTEST_APPLESS_MAIN(TestRealText)
#include "tst_realtext.moc"
