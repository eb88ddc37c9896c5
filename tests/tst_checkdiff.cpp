// glimt-check --diff taken by the tools that apply patches: every diff is applied by
// `git apply` and by `patch -p1` to a copy of the file, and each must give exactly what
// `--fix` writes.
#include "FileBytes.h"
#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTest>

namespace {

using program::Outcome;

// Only the folder and the input are set here; the other options keep their defaults.
Outcome run(const QString& program, const QStringList& args, const QString& folder,
            const QByteArray& input = {}) {
    return program::run(program, args, {.folder = folder, .input = input});
}

// The parent folders are made first, for names such as "docs/ru/read me.txt".
bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    return filebytes::put(path, bytes);
}

using filebytes::bytesOf;

// The byte order mark is written only when bom is set; a row that leaves it out gets the bare
// encoded text.
QByteArray encoded(const QString& s, const char* encoding, bool bom = false) {
    QStringEncoder e(encoding,
                     bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return e.encode(s);
}

// Lines of filler with the given line break, between the lines to fix.
QString filler(int n, const QString& brk) {
    // The numbering starts at 1 on each call, so a text built from several calls repeats its
    // lines: context alone does not tell where a hunk belongs.
    QString s;
    for (int i = 1; i <= n; ++i)
        s += QString("строка %1").arg(i) + brk;
    return s;
}

} // namespace

class TestCheckDiff : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // A skip here skips the whole class, theDiffsForm included, though that one runs neither tool.
    void initTestCase() {
        for (const char* tool : {"git", "patch"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(
                    QString("%1 is not installed (scripts/deps.sh installs it)").arg(tool)));
    }

    // Runs before each function and each data row. removeRecursively deletes the folder itself
    // too, so it is made again under the same path; without this a row would find the files of the
    // row before.
    void init() {
        QVERIFY(dir_.isValid());
        QDir(dir_.path()).removeRecursively();
        QVERIFY(QDir().mkpath(dir_.path()));
    }

    void appliedByGitAndPatch_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QString lf = "\n", crlf = "\r\n";
        const QString text = "Я пью мoлоко с утра." + lf + filler(8, lf) + "I sеe" + lf +
                             filler(2, lf) + "Тоже мoре" + lf + filler(4, lf);
        QTest::newRow("utf-8, hunks apart and merged") << "doc.txt" << text.toUtf8();
        QTest::newRow("utf-8, crlf") << "doc.txt" << QString(text).replace(lf, crlf).toUtf8();
        // With no line feed at all, the whole file is a single unterminated line to git and patch.
        QTest::newRow("lone cr") << "doc.txt" << QString(text).replace(lf, "\r").toUtf8();
        QTest::newRow("no line feed at the end") << "doc.txt" << (filler(3, lf) + "мoре").toUtf8();
        QTest::newRow("crlf, no line break at the end")
            << "doc.txt" << (filler(3, crlf) + "мoре" + crlf + "и мoре").toUtf8();
        // The mark's three bytes belong to the line that changes, so the removed and the added
        // line must both carry them.
        QTest::newRow("byte order mark on the changed first line")
            << "doc.txt" << QByteArray("\xEF\xBB\xBF") + ("мoре" + lf + filler(2, lf)).toUtf8();
        QTest::newRow("code page 1251, crlf")
            << "doc.txt" << encoded(QString(text).replace(lf, crlf), "windows-1251");
        // A line feed is the bytes 0A 00 here, so a tool that splits at 0A puts the 00 at the
        // start of the next line.
        QTest::newRow("utf-16le, byte order mark, crlf")
            << "doc.txt" << encoded(QString(text).replace(lf, crlf), "UTF-16LE", true);
        QTest::newRow("utf-16be, byte order mark") << "doc.txt" << encoded(text, "UTF-16BE", true);
        QTest::newRow("first and last lines, shorter than the context")
            << "doc.txt" << ("мoре" + lf + "и" + lf + "sеa" + lf).toUtf8();
        QTest::newRow("name with a space") << "my notes.txt" << text.toUtf8();
        // A tab otherwise ends the name in a diff's header.
        QTest::newRow("name with a tab and a quote") << "a\tb\"c.txt" << text.toUtf8();
        QTest::newRow("in folders") << "docs/ru/read me.txt" << text.toUtf8();
        QTest::newRow("cyrillic name") << "заметки.txt" << text.toUtf8();
    }
    void appliedByGitAndPatch() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // Three copies of the same bytes: one for glimt-check itself, one for each tool.
        const QString fixed = dir_.filePath("fix"), git = dir_.filePath("git"),
                      patch = dir_.filePath("patch");
        for (const QString& folder : {fixed, git, patch})
            QVERIFY(write(folder + "/" + name, bytes));

        // The diff is taken before the fix, while the file still has its old bytes; status 1 comes
        // with the file left untouched.
        const Outcome diff = run(GLIMT_CHECK, {"--diff", name}, fixed);
        QCOMPARE(diff.status, 1);
        QCOMPARE(bytesOf(fixed + "/" + name), bytes);
        QVERIFY(diff.out.startsWith("--- "));
        QCOMPARE(run(GLIMT_CHECK, {"--fix", name}, fixed).status, 0);
        // The reference for both tools. It must differ from the input, or a diff that changes
        // nothing would pass.
        const QByteArray after = bytesOf(fixed + "/" + name);
        QVERIFY(after != bytes);

        // A dry run that writes nothing, so the apply after it still starts from the old bytes.
        const Outcome check = run("git", {"apply", "--check", "-"}, git, diff.out);
        QVERIFY2(check.status == 0, check.err.constData());
        const Outcome gitApply = run("git", {"apply", "-"}, git, diff.out);
        QVERIFY2(gitApply.status == 0, gitApply.err.constData());
        QCOMPARE(bytesOf(git + "/" + name), after);

        // --batch: a question (such as "File to patch:") is a failure, never a wait.
        const Outcome patched =
            run("patch", {"-p1", "--batch", "--no-backup-if-mismatch"}, patch, diff.out);
        QVERIFY2(patched.status == 0, (patched.out + patched.err).constData());
        QCOMPARE(bytesOf(patch + "/" + name), after);
        // patch also exits with 0 when it had to move a hunk or ignore some of its context, so
        // only its messages show that the line numbers and the context were exact.
        QVERIFY2(!patched.out.contains("fuzz") && !patched.out.contains("offset"),
                 patched.out.constData());
    }

    // The form itself, byte for byte: the names, three lines of context, the file's own line
    // breaks and the mark of a last line without one.
    void theDiffsForm() {
        // Thirteen lines, of which 5 and 13 have a Latin "o" among Cyrillic letters; the last has
        // no line break.
        const QByteArray bytes = "1\r\n2\r\n3\r\n4\r\n\xD0\xBCo\xD1\x80\xD0\xB5\r\n6\r\n7\r\n"
                                 "8\r\n9\r\n10\r\n11\r\n12\r\n\xD0\xB8 \xD0\xBCo\xD1\x80\xD0\xB5";
        QVERIFY(write(dir_.filePath("a b.txt"), bytes));
        const Outcome o = run(GLIMT_CHECK, {"--diff", "./a b.txt"}, dir_.path());
        QCOMPARE(o.status, 1);
        QCOMPARE(o.out,
                 QByteArray("--- a/a b.txt\t\n+++ b/a b.txt\t\n"
                            "@@ -2,7 +2,7 @@\n 2\r\n 3\r\n 4\r\n"
                            "-\xD0\xBCo\xD1\x80\xD0\xB5\r\n+\xD0\xBC\xD0\xBE\xD1\x80\xD0\xB5\r\n"
                            " 6\r\n 7\r\n 8\r\n"
                            "@@ -10,4 +10,4 @@\n 10\r\n 11\r\n 12\r\n"
                            "-\xD0\xB8 \xD0\xBCo\xD1\x80\xD0\xB5\n"
                            "\\ No newline at end of file\n"
                            "+\xD0\xB8 \xD0\xBC\xD0\xBE\xD1\x80\xD0\xB5\n"
                            "\\ No newline at end of file\n"));
    }
};

QTEST_GUILESS_MAIN(TestCheckDiff)
#include "tst_checkdiff.moc"
