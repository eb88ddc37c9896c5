// glimt-check end to end: the program itself, run on files in a temporary folder.
#include "FileBytes.h"
#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using program::Outcome;

// outFile: standard output goes there instead of being read.
Outcome runCheck(const QStringList& args, const QString& folder = {}, const QByteArray& input = {},
                 const std::function<void()>& inChild = {}, const QString& outFile = {}) {
    // GLIMT_CHECK is the program's path, set by the build. inChild lets a test put limits on the
    // run without putting them on the test program, and empty input means the program reads an
    // empty standard input.
    return program::run(GLIMT_CHECK, args,
                        {.folder = folder, .input = input, .inChild = inChild, .outFile = outFile});
}

using filebytes::bytesOf;
using filebytes::put;

// Gives one byte per letter. The code page is looked up by name, because Qt's built-in list of
// encodings does not hold it.
QByteArray cp1251(const QString& s) {
    QStringEncoder e("windows-1251");
    return e.encode(s);
}

QByteArray utf16le(const QString& s) {
    // Without WriteBom the encoder leaves out the FF FE mark at the start.
    QStringEncoder e(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return e.encode(s);
}

// Three letters are in the wrong alphabet: a Latin o at 1:8, a Latin c standing alone at 1:14 and
// a Cyrillic е at 2:4. They look right on the screen, so retyping this text would silently remove
// what the tests look for.
const QString Mixed = "Я пью мoлоко c утра.\nI sеe the sea\n";

// The findings as tests/json_readback.py reads them with python3's json module.
QByteArray readBack(const QByteArray& output, const char* format) {
    // Failures come back as text in place of the result, so the caller's comparison fails and
    // shows the reason.
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral(GLIMT_SOURCE_DIR "/tests/json_readback.py"),
                                        QString::fromLatin1(format)});
    if (!p.waitForStarted(10000))
        return "python3 did not start";
    p.write(output);
    // The script reads to the end of its input, so without this it would wait until the time
    // limit.
    p.closeWriteChannel();
    // A crash, a run over 60 seconds and a non-zero exit are treated alike: the JSON was not read
    // back.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "python3 refused it: " + p.readAllStandardError();
    return p.readAllStandardOutput();
}

} // namespace

class TestGlimtCheck : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Where a fix written in place keeps the old text meanwhile, not the user's own folder.
    QTemporaryDir state_;
    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    // Set in the test program's own environment, which the programs it starts inherit.
    void initTestCase() { qputenv("XDG_STATE_HOME", QFile::encodeName(state_.path())); }

    void init() {
        QVERIFY(dir_.isValid());
        // Runs before each data row. removeRecursively takes the folder itself away as well, so it
        // is made again under the same path. state_ is not emptied, so a copy left there by one
        // test would be seen by a later one.
        QDir(dir_.path()).removeRecursively();
        QVERIFY(QDir().mkpath(dir_.path()));
    }

    void exitStatuses_data() {
        QTest::addColumn<QStringList>("args");
        // 0 means nothing to report, 1 findings, 2 a run that could not be done as asked. Help and
        // version count as 0.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::newRow("clean") << QStringList{"clean.txt"} << 0 << "";
        QTest::newRow("findings") << QStringList{"mixed.txt"} << 1 << "";
        QTest::newRow("missing file")
            << QStringList{"none.txt"} << 2 << "glimt-check: none.txt: No such file or directory\n";
        QTest::newRow("folder without -r")
            << QStringList{"sub"} << 2
            << "glimt-check: sub: is a folder (-r checks the files in it)\n";
        QTest::newRow("folder with -r") << QStringList{"-r", "sub"} << 1 << "";
        QTest::newRow("bad option") << QStringList{"--colour"} << 2
                                    << "glimt-check: unknown option --colour\nTry 'glimt-check "
                                       "--help'.\n";
        // A wrong command line is answered with the message and a pointer to --help; a wrong file
        // above gets the message alone.
        QTest::newRow("bad format") << QStringList{"--format=xml", "clean.txt"} << 2
                                    << "glimt-check: unknown format \"xml\" (text, json or "
                                       "sarif)\nTry 'glimt-check --help'.\n";
        QTest::newRow("fix and diff") << QStringList{"--fix", "--diff", "mixed.txt"} << 2
                                      << "glimt-check: --fix and --diff exclude each other\nTry "
                                         "'glimt-check --help'.\n";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "";
    }
    void exitStatuses() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, err);
        QVERIFY(put(path("clean.txt"), "Кот и собака. The cat.\n"));
        QVERIFY(put(path("mixed.txt"), Mixed.toUtf8()));
        QVERIFY(QDir().mkpath(path("sub")));
        QVERIFY(put(path("sub/a.txt"), Mixed.toUtf8()));
        const Outcome o = runCheck(args, dir_.path());
        QCOMPARE(o.status, status);
        // Compared in full, so a row with an empty err also proves that findings do not spill onto
        // the error stream.
        QCOMPARE(QString::fromUtf8(o.err), err);
    }

    // Command lines as getopt_long reads them: short options clustered, values glued or apart,
    // long names cut short, options after the files, "--" before a file named like an option.
    void commandLines_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        // The start of the expected output; empty means there must be no output at all.
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString found = "sub/a.txt:1:8:";
        const QString tryHelp = "\nTry 'glimt-check --help'.\n";
        // Read as -r, then -j with the value 4: an option that takes a value swallows the rest of
        // its cluster.
        QTest::newRow("clustered, value glued") << QStringList{"-rj4", "sub"} << 1 << found << "";
        QTest::newRow("clustered, value apart")
            << QStringList{"-rj", "4", "sub"} << 1 << found << "";
        // Each name is cut to a beginning that fits one option. The value of --jo comes after the
        // equals sign, that of --form as the next argument.
        QTest::newRow("long names cut short")
            << QStringList{"--rec", "--jo=2", "--form", "text", "sub"} << 1 << found << "";
        QTest::newRow("option after the folder") << QStringList{"sub", "-r"} << 1 << found << "";
        // After the two dashes -r is a file name. The file does not exist, so the answer is the
        // system's error without the hint about --help.
        QTest::newRow("file after --") << QStringList{"--", "-r"} << 2 << ""
                                       << "glimt-check: -r: No such file or directory\n";
        // Just the program's name is checked, so the row does not change with the version.
        QTest::newRow("-V") << QStringList{"-V"} << 0 << "glimt-check "
                            << "";
        // --e begins both --encoding and --ext, so the program names the candidates and picks
        // neither.
        QTest::newRow("ambiguous")
            << QStringList{"--e=utf-8", "sub"} << 2 << ""
            << "glimt-check: option --e is ambiguous (--encoding, --ext)" + tryHelp;
        QTest::newRow("value to an option without one")
            << QStringList{"--fix=yes"} << 2 << ""
            << "glimt-check: option --fix takes no value" + tryHelp;
        QTest::newRow("long option without its value")
            << QStringList{"--format"} << 2 << ""
            << "glimt-check: option --format needs a value" + tryHelp;
        // -j is the last letter of the cluster and no argument follows, so there is nothing to
        // take as its value.
        QTest::newRow("short option without its value")
            << QStringList{"-rj"} << 2 << ""
            << "glimt-check: option -j needs a value" + tryHelp;
        QTest::newRow("unknown short option in a cluster")
            << QStringList{"-rx", "sub"} << 2 << ""
            << "glimt-check: unknown option -x" + tryHelp;
        QTest::newRow("ambiguous between two settings")
            << QStringList{"--col=byte", "sub"} << 2 << ""
            << "glimt-check: option --col is ambiguous (--column, --color)" + tryHelp;
        // Either option is fine by itself; the pair is refused before the folder is looked at, so
        // there is no output.
        QTest::newRow("byte columns in sarif")
            << QStringList{"--column=byte", "--format=sarif", "sub"} << 2 << ""
            << "glimt-check: --column=byte is not for SARIF, whose columns count code points" +
                   tryHelp;
        QTest::newRow("bad colour setting")
            << QStringList{"--color=sometimes", "sub"} << 2 << ""
            << "glimt-check: unknown colour setting \"sometimes\" (auto, always or never)" +
                   tryHelp;
        // Glued to its option, 0 is read as the value and then refused: the number of jobs starts
        // at 1.
        QTest::newRow("bad value") << QStringList{"-j0", "sub"} << 2 << ""
                                   << "glimt-check: --jobs needs a number above 0" + tryHelp;
    }
    void commandLines() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QVERIFY(QDir().mkpath(path("sub")));
        QVERIFY(put(path("sub/a.txt"), Mixed.toUtf8()));
        const Outcome o = runCheck(args, dir_.path());
        QCOMPARE(o.status, status);
        // The two cases need separate checks, since any output starts with an empty string and the
        // second check alone would prove nothing.
        if (out.isEmpty())
            QCOMPARE(o.out, QByteArray());
        else
            QVERIFY2(QString::fromUtf8(o.out).startsWith(out), o.out.constData());
        QCOMPARE(QString::fromUtf8(o.err), err);
    }

    // The man page and --help name the same options, and the program takes each of them: given
    // a value it may refuse, the answer is never that the option is unknown.
    void manPageNamesTheOptions() {
        QFile man(GLIMT_CHECK_MAN);
        QVERIFY(man.open(QIODevice::ReadOnly));
        QStringList manNames;
        const QList<QByteArray> lines = man.readAll().split('\n');
        // Starts at 1 because each line is judged by the one before it: the line after .TP is the
        // one that carries the option names.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines[i - 1] != ".TP")
                continue;
            // Matches names set in bold, with hyphens written as \- in the page's source. A line
            // with \fB\-j\fR and \fB\-\-jobs\fR gives -j and --jobs.
            static const QRegularExpression name(
                R"(\\fB((?:\\-){1,2}[a-zA-Z0-9]+(?:\\-[a-z0-9]+)*)\\fR)");
            for (const auto& m : name.globalMatch(QString::fromUtf8(lines[i])))
                manNames << m.captured(1).replace("\\-", "-");
        }
        // Guards the pattern: if it stopped matching, manNames would be empty and the loop at the
        // end would check nothing.
        QVERIFY(manNames.contains("--format"));
        QStringList helpNames;
        // An option line in the help has two blanks, perhaps a short name with a comma, then the
        // long name. A line starting "  -j, --jobs" gives -j and --jobs; a line with a long name
        // alone has an empty first group.
        static const QRegularExpression option(R"(^  (?:(-[a-zA-Z]), )?\s*(--[a-z0-9-]+))");
        for (const QString& line : QString::fromUtf8(runCheck({"--help"}).out).split('\n')) {
            const QRegularExpressionMatch m = option.match(line);
            if (m.hasMatch())
                helpNames << (m.captured(1).isEmpty() ? QStringList{} : QStringList{m.captured(1)})
                          << m.captured(2);
        }
        // Compared as lists, so the order and any repetition must agree as well, with a short name
        // ahead of its long one.
        QCOMPARE(helpNames, manNames);
        for (const QString& name : manNames) {
            // With =x a long option that needs a value gets one, and one that takes none complains
            // about the value. Both answers show that the name is known.
            const QString arg = name.startsWith("--") ? name + "=x" : name;
            // The file does not exist, so the status says nothing here and is not looked at.
            const Outcome o = runCheck({arg, "--", "none.txt"}, dir_.path());
            QVERIFY2(!o.err.contains("unknown option") && !o.err.contains("ambiguous"),
                     o.err.constData());
        }
    }

    // A file that cannot be read is named, and the ones around it are still checked. The
    // refusal holds for root too: a path through a file is no path.
    void unreadableAmongReadable() {
        QVERIFY(put(path("a.txt"), Mixed.toUtf8()));
        // An ordinary file used as a folder in the path below: the system answers "Not a
        // directory", whoever asks.
        QVERIFY(put(path("plain"), "x"));
        QVERIFY(put(path("c.txt"), "мoре\n"));
        const Outcome o = runCheck({"a.txt", "plain/b.txt", "c.txt"}, dir_.path());
        // The error outweighs the findings, which alone would give 1.
        QCOMPARE(o.status, 2);
        QCOMPARE(o.err, QByteArray("glimt-check: plain/b.txt: Not a directory\n"));
        const QList<QByteArray> lines = o.out.split('\n');
        // Three findings in a.txt, one in c.txt, and the empty piece after the last newline.
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[0].startsWith("a.txt:1:8: "));
        // The file after the refused one is still checked, and its finding comes in the order of
        // the command line.
        QVERIFY(lines[3].startsWith("c.txt:1:2: "));
    }

    void textFormat() {
        QVERIFY(put(path("mixed.txt"), Mixed.toUtf8()));
        const Outcome o = runCheck({"mixed.txt"}, dir_.path());
        // A finding gives file, line and column, the letter with its code, the word, and the
        // corrected word after the arrow. The lone c is a different case: its own word is plain
        // Latin and the words around it decide.
        QCOMPARE(
            QString::fromUtf8(o.out),
            QString("mixed.txt:1:8: warning: Latin \"o\" (U+006F) in Cyrillic word \"мoлоко\" → "
                    "\"молоко\"\n"
                    "mixed.txt:1:14: warning: Latin \"c\" (U+0063) in Latin word \"c\" among "
                    "Cyrillic words → \"с\"\n"
                    "mixed.txt:2:4: warning: Cyrillic \"е\" (U+0435) in Latin word \"sеe\" → "
                    "\"see\"\n"));
        // One Cyrillic and one Latin letter. The finding is still reported, and the text says that
        // there is no fix in place of the arrow.
        QVERIFY(put(path("nofix.txt"), "Тp\n"));
        QCOMPARE(
            QString::fromUtf8(runCheck({"nofix.txt"}, dir_.path()).out),
            QString("nofix.txt:1:2: warning: Latin \"p\" (U+0070) in mixed word \"Тp\": no safe "
                    "fix\n"));
    }

    void jsonFormat() {
        QVERIFY(put(path("mixed.txt"), Mixed.toUtf8()));
        const Outcome o = runCheck({"--format=json", "mixed.txt"}, dir_.path());
        QCOMPARE(o.status, 1);
        QList<QByteArray> lines = o.out.split('\n');
        // Taking off the last piece and requiring it to be empty proves that the output ends with
        // a newline.
        QCOMPARE(lines.takeLast(), QByteArray());
        QCOMPARE(lines.size(), 3);
        QList<QJsonObject> objects;
        for (const QByteArray& line : lines) {
            QJsonParseError e;
            // Each line has to be a complete JSON document by itself, so that a reader can go line
            // by line.
            const QJsonDocument d = QJsonDocument::fromJson(line, &e);
            QVERIFY2(e.error == QJsonParseError::NoError, line.constData());
            objects << d.object();
        }
        QCOMPARE(objects[0]["path"].toString(), QString("mixed.txt"));
        QCOMPARE(objects[0]["line"].toInt(), 1);
        QCOMPARE(objects[0]["column"].toInt(), 8);
        QCOMPARE(objects[0]["kind"].toString(), QString("mixed"));
        QCOMPARE(objects[0]["letter"].toString(), QString("o"));
        QCOMPARE(objects[0]["code"].toString(), QString("U+006F"));
        QCOMPARE(objects[0]["word"].toString(), QString("мoлоко"));
        QCOMPARE(objects[0]["fix"].toString(), QString("молоко"));
        // The lone c: no second alphabet in its word, so the kind differs from "mixed" and
        // wordScript names the alphabet the word should be in.
        QCOMPARE(objects[1]["kind"].toString(), QString("wrong-alphabet"));
        QCOMPARE(objects[1]["wordScript"].toString(), QString("Cyrillic"));
        // script belongs to the letter, not to the word: here a Cyrillic letter sits in a Latin
        // word.
        QCOMPARE(objects[2]["script"].toString(), QString("Cyrillic"));
        // The letter's twin, and the word's columns (its end just past it).
        QCOMPARE(objects[0]["twin"].toString(), QString("о"));
        // End columns point just past the last character: the letter takes column 8, the word
        // columns 7 to 12.
        QCOMPARE(objects[0]["endColumn"].toInt(), 9);
        QCOMPARE(objects[0]["wordStart"].toInt(), 7);
        QCOMPARE(objects[0]["wordEnd"].toInt(), 13);
        QCOMPARE(objects[2]["twin"].toString(), QString("e"));
        QVERIFY(put(path("nofix.txt"), "Тp\n"));
        const QJsonObject noFix =
            QJsonDocument::fromJson(runCheck({"--format=json", "nofix.txt"}, dir_.path()).out)
                .object();
        // The key must be there with the value null. A missing key would give an undefined value,
        // for which isNull is false.
        QVERIFY(noFix["fix"].isNull());
        QCOMPARE(noFix["wordStart"].toInt(), 1);
        // A word of two letters at the start of the line: columns 1 and 2, so the end is 3.
        QCOMPARE(noFix["wordEnd"].toInt(), 3);
    }

    // Columns in characters by default and in bytes of the line's UTF-8 with --column=byte,
    // whatever the file's encoding, for the letter, its end and its word.
    void columns_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("text");    // the last finding's line
        QTest::addColumn<QList<int>>("json"); // its column, endColumn, wordStart, wordEnd
        const QString line = "Я пью мoлоко.\n";
        const QStringList chars{"--column=char"}, bytes{"--column=byte"};
        QTest::newRow("utf-8, characters")
            << line.toUtf8() << chars << "doc.txt:1:8: warning:" << QList<int>{8, 9, 7, 13};
        QTest::newRow("utf-8, characters by default")
            << line.toUtf8() << QStringList() << "doc.txt:1:8: warning:" << QList<int>{8, 9, 7, 13};
        // Cyrillic letters take two bytes: Я is 1-2, the blank 3, пью 4-9, the blank 10, м 11-12,
        // and the Latin o is byte 13. Four more Cyrillic letters end at 21, so the word's end is
        // 22.
        QTest::newRow("utf-8, bytes")
            << line.toUtf8() << bytes << "doc.txt:1:13: warning:" << QList<int>{13, 14, 11, 22};
        // In the file itself the o is the eighth byte. The columns still come from the line's
        // UTF-8 form, so they equal those of the row above.
        QTest::newRow("code page 1251, bytes of its utf-8")
            << cp1251(line) << bytes << "doc.txt:1:13: warning:" << QList<int>{13, 14, 11, 22};
        // In this file even the Latin o takes two bytes, and there is a mark at the start; neither
        // may show in the columns.
        QTest::newRow("utf-16, bytes of its utf-8")
            << utf16le(line) << bytes << "doc.txt:1:13: warning:" << QList<int>{13, 14, 11, 22};
        QTest::newRow("crlf, second line") << QString("мoре\r\nЯ мoре\r\n").toUtf8() << bytes
                                           << "doc.txt:2:6: warning:" << QList<int>{6, 7, 4, 11};
        QTest::newRow("lone cr, second line") << cp1251("мoре\rЯ мoре\r") << bytes
                                              << "doc.txt:2:6: warning:" << QList<int>{6, 7, 4, 11};
        // The emoji is one character, so the o is column 4. Counting UTF-16 units, of which it
        // takes two, would give 5.
        QTest::newRow("beyond the basic plane, characters")
            << QString("😀 мoре\n").toUtf8() << chars
            << "doc.txt:1:4: warning:" << QList<int>{4, 5, 3, 7};
        // The same line in bytes: the emoji takes 1-4, the blank 5, м 6-7, and the o is byte 8.
        QTest::newRow("beyond the basic plane, bytes")
            << QString("😀 мoре\n").toUtf8() << bytes
            << "doc.txt:1:8: warning:" << QList<int>{8, 9, 6, 13};
        // The encoding is forced because FF cannot occur in UTF-8 and the program might otherwise
        // settle on another one. The stray byte is column 1, the blank 2, м 3-4, the o 5.
        QTest::newRow("a byte that does not decode counts one")
            << QByteArray("\xFF ") + QString("мoре\n").toUtf8()
            << QStringList{"--column=byte", "--encoding=utf-8"}
            << "doc.txt:1:5: warning:" << QList<int>{5, 6, 3, 10};
    }
    void columns() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, options);
        QFETCH(QString, text);
        QFETCH(QList<int>, json);
        QVERIFY(put(path("doc.txt"), bytes));
        const Outcome t = runCheck(options + QStringList{"doc.txt"}, dir_.path());
        QCOMPARE(t.status, 1);
        // trimmed drops the final newline, so the last piece is the last finding and not an empty
        // string. The rows with two lines depend on that.
        const QList<QByteArray> lines = t.out.trimmed().split('\n');
        QVERIFY2(QString::fromUtf8(lines.last()).startsWith(text), t.out.constData());
        // A second run over the same file: the text gives just the letter's column, while JSON
        // also has its end and the word's two columns.
        const Outcome j =
            runCheck(QStringList{"--format=json"} + options + QStringList{"doc.txt"}, dir_.path());
        const QJsonObject o = QJsonDocument::fromJson(j.out.trimmed().split('\n').last()).object();
        QCOMPARE((QList<int>{o["column"].toInt(), o["endColumn"].toInt(), o["wordStart"].toInt(),
                             o["wordEnd"].toInt()}),
                 json);
    }

    // Colour as terminals show it, the intruding letter on a background of its own: on a
    // terminal by default, never into a pipe, and NO_COLOR (not empty) or TERM=dumb turn the
    // default off; --color=always and never are what they say. A terminal is made by script(1).
    void colour_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("environment");
        // Whether the program's output is a terminal or a pipe; coloured is then whether an escape
        // byte must appear.
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("default, terminal") << QStringList() << QStringList() << true << true;
        QTest::newRow("default, pipe") << QStringList() << QStringList() << false << false;
        QTest::newRow("default, terminal, NO_COLOR")
            << QStringList() << QStringList{"NO_COLOR=1"} << true << false;
        // A variable that is set but empty counts as not set, so the colours stay on.
        QTest::newRow("default, terminal, empty NO_COLOR")
            << QStringList() << QStringList{"NO_COLOR="} << true << true;
        QTest::newRow("default, dumb terminal")
            << QStringList() << QStringList{"TERM=dumb"} << true << false;
        QTest::newRow("always, pipe, NO_COLOR")
            << QStringList{"--color=always"} << QStringList{"NO_COLOR=1"} << false << true;
        QTest::newRow("never, terminal")
            << QStringList{"--color=never"} << QStringList() << true << false;
        // As a filter the program writes findings to the error stream, so it is that stream being
        // a terminal which turns the colours on.
        QTest::newRow("fix as a filter, findings to a terminal")
            << QStringList{"--fix", "-"} << QStringList() << true << true;
        // Even an explicit request for colour must not put escape sequences into output meant for
        // a parser.
        QTest::newRow("json stays plain")
            << QStringList{"--color=always", "--format=json"} << QStringList() << false << false;
    }
    void colour() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, environment);
        QFETCH(bool, terminal);
        QFETCH(bool, coloured);
        QVERIFY(put(path("doc.txt"), QString("мoре\n").toUtf8()));
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The environment of whoever runs the tests must not decide the result, so both variables
        // start from a known state and the row's own settings go on top.
        env.remove("NO_COLOR");
        env.insert("TERM", "xterm");
        // Splits at the first equals sign; "NO_COLOR=" yields the name and an empty value, which
        // is what the empty row needs.
        for (const QString& e : environment)
            env.insert(e.section('=', 0, 0), e.section('=', 1));
        p.setProcessEnvironment(env);
        // With "-" among the arguments the text comes from standard input, so no file name is
        // added and the report speaks of <stdin>.
        const bool filter = args.contains("-");
        QStringList command = QStringList{GLIMT_CHECK} + args;
        if (!filter)
            command << "doc.txt";
        // script(1) runs the command on a pseudo-terminal and hands its output on to the pipe read
        // here. It gets one string for a shell, joined with blanks, so an argument with a blank or
        // a shell character would need quoting.
        if (terminal) {
            if (QStandardPaths::findExecutable("script").isEmpty())
                QSKIP("script(1) is not installed (util-linux)");
            // The command's standard input from the file: script's terminal is its only input.
            p.start("script",
                    {"-qec", command.join(' ') + (filter ? " < doc.txt" : ""), "/dev/null"});
        } else {
            // takeFirst removes the program's name, and start takes the list by reference, so what
            // it sees as arguments is the rest.
            p.start(command.takeFirst(), command);
        }
        QVERIFY(p.waitForStarted(10000));
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        // Both streams are joined, since the filter row reports on the error stream and a terminal
        // does not keep the two apart.
        const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
        // Checked first: empty output has no escape byte either and would pass the rows that
        // expect none.
        QVERIFY2(out.contains("doc.txt") || out.contains("<stdin>"), out.constData());
        QCOMPARE(out.contains('\x1b'), coloured);
        // The terminal turns a newline into CR LF, hence the CRs are removed. The location is
        // bold, the intruder bright on red in both places, and the letter put in its stead is
        // green.
        if (coloured && !filter)
            QCOMPARE(QString::fromUtf8(out).remove('\r'),
                     QString("\x1b[1mdoc.txt:1:2:\x1b[0m \x1b[1;35mwarning:\x1b[0m Latin "
                             "\"\x1b[1;97;41mo\x1b[0m\" (U+006F) in Cyrillic word "
                             "\"м\x1b[1;97;41mo\x1b[0mре\" → \"м\x1b[1;32mо\x1b[0mре\"\n"));
    }

    // The properties SARIF 2.1.0 requires (a version, runs, a tool driver with a name, results
    // with a message) and the ones code scanning reads (rule, location, region).
    void sarifFormat() {
        QVERIFY(put(path("mixed.txt"), Mixed.toUtf8()));
        QVERIFY(put(path("my file.txt"), "I sеe\n"));
        const Outcome o = runCheck({"--format=sarif", "mixed.txt", "my file.txt"}, dir_.path());
        QCOMPARE(o.status, 1);
        QJsonParseError e;
        // The output is parsed as one document covering both files, unlike the JSON format with
        // its object per line.
        const QJsonObject log = QJsonDocument::fromJson(o.out, &e).object();
        QCOMPARE(e.error, QJsonParseError::NoError);
        QCOMPARE(log["version"].toString(), QString("2.1.0"));
        QVERIFY(log["$schema"].toString().contains("sarif-2.1.0"));
        const QJsonArray runs = log["runs"].toArray();
        QCOMPARE(runs.size(), 1);
        const QJsonObject run = runs[0].toObject();
        const QJsonObject driver = run["tool"].toObject()["driver"].toObject();
        QCOMPARE(driver["name"].toString(), QString("glimt-check"));
        // Collected so that the loop below can check that a result refers to a rule the log itself
        // defines.
        QStringList ruleIds;
        for (const auto& r : driver["rules"].toArray())
            ruleIds << r.toObject()["id"].toString();
        QCOMPARE(run["columnKind"].toString(), QString("unicodeCodePoints"));
        const QJsonArray results = run["results"].toArray();
        // Three findings in mixed.txt and one in "my file.txt"; the last one is examined in detail
        // below.
        QCOMPARE(results.size(), 4);
        for (const auto& v : results) {
            const QJsonObject r = v.toObject();
            QVERIFY(ruleIds.contains(r["ruleId"].toString()));
            QVERIFY(!r["message"].toObject()["text"].toString().isEmpty());
            const QJsonObject loc =
                r["locations"].toArray()[0].toObject()["physicalLocation"].toObject();
            QVERIFY(loc["region"].toObject()["startLine"].toInt() >= 1);
            QVERIFY(loc["region"].toObject()["startColumn"].toInt() >= 1);
            QVERIFY(r["fixes"].toArray().size() == 1);
        }
        const QJsonObject last = results[3].toObject();
        const QJsonObject loc =
            last["locations"].toArray()[0].toObject()["physicalLocation"].toObject();
        // A URI cannot hold a blank, so the name is percent-encoded; a relative path stays
        // relative.
        QCOMPARE(loc["artifactLocation"].toObject()["uri"].toString(), QString("my%20file.txt"));
        QCOMPARE(loc["region"].toObject()["startColumn"].toInt(), 4);
        // The region is the intruder itself: one code point, its end column past it.
        QCOMPARE(loc["region"].toObject()["endColumn"].toInt(), 5);
        // The fix is a replacement of the one wrong letter, not of the word: columns 4 to 5 are
        // deleted and a Latin e goes in.
        const QJsonObject replacement = last["fixes"]
                                            .toArray()[0]
                                            .toObject()["artifactChanges"]
                                            .toArray()[0]
                                            .toObject()["replacements"]
                                            .toArray()[0]
                                            .toObject();
        QCOMPARE(replacement["insertedContent"].toObject()["text"].toString(), QString("e"));
        const QJsonObject deleted = replacement["deletedRegion"].toObject();
        QCOMPARE(deleted["startColumn"].toInt(), 4);
        QCOMPARE(deleted["endColumn"].toInt(), 5);
        // What code scanning shows beside a result: the tool's page, each rule's texts and page.
        QVERIFY(driver["informationUri"].toString().startsWith("http"));
        for (const auto& v : driver["rules"].toArray()) {
            const QJsonObject rule = v.toObject();
            // The loop covers the rules the log defines, including any that none of the findings
            // used.
            QVERIFY(!rule["fullDescription"].toObject()["text"].toString().isEmpty());
            QVERIFY(!rule["help"].toObject()["text"].toString().isEmpty());
            QVERIFY(rule["helpUri"].toString().startsWith("http"));
        }
        // Every file named, with its encoding.
        const QJsonArray artifacts = run["artifacts"].toArray();
        QCOMPARE(artifacts.size(), 2);
        QCOMPARE(artifacts[1].toObject()["location"].toObject()["uri"].toString(),
                 QString("my%20file.txt"));
        QCOMPARE(artifacts[1].toObject()["encoding"].toString(), QString("UTF-8"));

        // An absolute path is a file: URI; standard input is the first artifact, described as
        // what it is; a code page file says so.
        QVERIFY(put(path("cp.txt"), cp1251("мoре\r\n")));
        // Each of the three inputs has one finding, so the result's index is also the input's
        // position on the command line.
        const Outcome mixedInputs = runCheck({"--format=sarif", path("my file.txt"), "-", "cp.txt"},
                                             dir_.path(), QString("мoре\n").toUtf8());
        const QJsonObject run2 = QJsonDocument::fromJson(mixedInputs.out)["runs"][0].toObject();
        // Indexing a JSON value by a missing key or position gives an undefined value, so a
        // changed layout makes the comparisons fail and does not crash the test.
        const auto uriOf = [&](int result) {
            return run2["results"][result]["locations"][0]["physicalLocation"]["artifactLocation"]
                .toObject();
        };
        QCOMPARE(uriOf(0)["uri"].toString(),
                 QString::fromUtf8(QUrl::fromLocalFile(path("my file.txt")).toEncoded()));
        // Standard input is second on the command line but has place 0 among the artifacts. Having
        // no URI, its result refers to it by that index.
        QCOMPARE(uriOf(1)["index"].toInt(), 0);
        QCOMPARE(run2["artifacts"][0]["location"]["description"]["text"].toString(),
                 QString("standard input"));
        QCOMPARE(run2["artifacts"][0]["encoding"].toString(), QString("UTF-8"));
        // The artifacts are standard input, then the two files in their order, so index 2 is
        // cp.txt.
        QCOMPARE(run2["artifacts"][2]["encoding"].toString(), QString("windows-1251"));
        QCOMPARE(uriOf(2)["uri"].toString(), QString("cp.txt"));

        // No findings is still a whole log.
        QVERIFY(put(path("clean.txt"), "clean\n"));
        const Outcome clean = runCheck({"--format=sarif", "clean.txt"}, dir_.path());
        // A log without results is still output, but the status says that nothing was found.
        QCOMPARE(clean.status, 0);
        QCOMPARE(QJsonDocument::fromJson(clean.out)["runs"][0]["results"].toArray().size(), 0);
        // As a filter the fixed text is the output and the whole log goes to the error stream.
        const Outcome filter =
            runCheck({"--fix", "--format=sarif"}, dir_.path(), QString("мoре\n").toUtf8());
        // The corrected text has standard output to itself, so the log below has to be a complete
        // document on the other stream.
        QCOMPARE(filter.out, QString("море\n").toUtf8());
        QCOMPARE(QJsonDocument::fromJson(filter.err)["runs"][0]["results"].toArray().size(), 1);
    }

    // Whatever a file's name holds, each output format is JSON that a strict parser reads back
    // to the very bytes of the name.
    void namesThatJsonMustEscape_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("backslash") << QByteArray("a\\b.txt");
        QTest::newRow("double quote") << QByteArray("a\"b.txt");
        QTest::newRow("tab") << QByteArray("a\tb.txt");
        QTest::newRow("newline") << QByteArray("a\nb.txt");
        QTest::newRow("carriage return") << QByteArray("a\rb.txt");
        // The string is split in two because a hex escape takes all the hex digits that follow:
        // written together, the b would become part of the number.
        QTest::newRow("U+0001") << QByteArray("a\x01"
                                              "b.txt");
        QTest::newRow("U+000B and U+000C") << QByteArray("a\x0B\x0C"
                                                         "b.txt");
        QTest::newRow("U+001F") << QByteArray("a\x1F"
                                              "b.txt");
        // Ends with a backslash and an n as two separate characters, which must not come back as a
        // newline.
        QTest::newRow("all of them, and a blank")
            << QByteArray("\\\"\t\n\r\x01\x0B\x0C\x1F \\\"\\n.txt");
    }
    void namesThatJsonMustEscape() {
        QFETCH(QByteArray, name);
        QVERIFY(put(path(QFile::decodeName(name)), "I sеe\n"));
        // The script prints the name in hex, so names with newlines or control characters still
        // fit on one line of its answer.
        const QByteArray hex = name.toHex();
        const QString arg = QFile::decodeName(name);

        const Outcome json = runCheck({"--format=json", arg}, dir_.path());
        QCOMPARE(json.status, 1);
        QCOMPARE(readBack(json.out, "json"), hex + " 1 4\n");

        const Outcome sarif = runCheck({"--format=sarif", arg}, dir_.path());
        QCOMPARE(sarif.status, 1);
        QCOMPARE(readBack(sarif.out, "sarif"), hex + " 1 4 5\n");
    }

    // --fix on real files: exactly the intruders' bytes change, in the file's own encoding;
    // the mode is kept and the file is replaced, not rewritten in place.
    void fixInPlace_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        // With --fix-words the lone c is corrected along with the two mixed words. Nothing is left
        // to report, so the status is 0.
        QTest::newRow("utf-8, lf")
            << Mixed.toUtf8() << QString("Я пью молоко с утра.\nI see the sea\n").toUtf8()
            << QStringList{"--fix-words"} << 0;
        // The lone c is a whole word in the wrong alphabet. Without the option it stays in the
        // file, and the status is 1 because of it.
        QTest::newRow("whole words only with --fix-words")
            << Mixed.toUtf8() << QString("Я пью молоко c утра.\nI see the sea\n").toUtf8()
            << QStringList() << 1;
        // The byte order mark and the CR LF ends must come through. The second line has nothing to
        // fix and shows that its bytes are left alone.
        QTest::newRow("utf-8 bom, crlf")
            << QByteArray("\xEF\xBB\xBF") + QString("мoлоко\r\nи\r\n").toUtf8()
            << QByteArray("\xEF\xBB\xBF") + QString("молоко\r\nи\r\n").toUtf8() << QStringList()
            << 0;
        // The replacement letters are written in the code page, one byte for one, so the file
        // keeps its length.
        QTest::newRow("cp1251, crlf")
            << cp1251("Я пью мoлоко c утра.\r\nI sеe\r\n")
            << cp1251("Я пью молоко с утра.\r\nI see\r\n") << QStringList{"--fix-words"} << 0;
        // Lone CRs must not be turned into another line end, and the mark at the start must
        // neither vanish nor double.
        QTest::newRow("utf-16le bom, cr")
            << utf16le("мoлоко\rI sеe\r") << utf16le("молоко\rI see\r") << QStringList() << 0;
        // C3 and D0 begin a two-byte sequence but no continuation follows, and FF cannot occur in
        // UTF-8. Decoding and encoding the whole text would change these bytes; here just the o
        // turns from one byte into two.
        QTest::newRow("bad bytes kept, utf-8 forced")
            << QByteArray("\xFF мo\xC3локо \xD0\n") << QByteArray("\xFF мо\xC3локо \xD0\n")
            << QStringList{"--encoding=utf-8"} << 0;
        // The first line is fixed and the second has no safe fix, so the file is changed and the
        // status is still 1.
        QTest::newRow("no safe fix stays")
            << QString("мoлоко\nТp\n").toUtf8() << QString("молоко\nТp\n").toUtf8() << QStringList()
            << 1;
    }
    void fixInPlace() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        const QString file = path("doc.txt");
        QVERIFY(put(file, before));
        // A mode unlike the usual one for a new file, so a replacement that forgot to copy it
        // would be noticed.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
        struct stat old;
        QVERIFY(::stat(QFile::encodeName(file).constData(), &old) == 0);

        // Run first, while there is still something to change: a diff must show the change and
        // leave the file as it was.
        const Outcome diff =
            runCheck(QStringList{"--diff"} + options + QStringList{"doc.txt"}, dir_.path());
        QCOMPARE(bytesOf(file), before);
        QVERIFY(diff.out.startsWith("--- a/doc.txt\n+++ b/doc.txt\n@@ -1"));

        const Outcome o =
            runCheck(QStringList{"--fix"} + options + QStringList{"doc.txt"}, dir_.path());
        QCOMPARE(o.status, status);
        QCOMPARE(bytesOf(file), after);
        struct stat now;
        QVERIFY(::stat(QFile::encodeName(file).constData(), &now) == 0);
        QCOMPARE(now.st_mode & 07777, mode_t(0640));
        // The new file is made while the old one still exists, so the two cannot share a number;
        // an equal one would mean a write in place.
        QVERIFY(now.st_ino != old.st_ino);
        // Hidden files are listed too, so a temporary file left beside the document would be
        // found.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.txt"});
        // Fixed once, nothing is left to fix.
        const Outcome again =
            runCheck(QStringList{"--fix"} + options + QStringList{"doc.txt"}, dir_.path());
        // The same status as before: what the first run could not fix is reported again, and what
        // it fixed does not come back as a finding.
        QCOMPARE(again.status, status);
        QCOMPARE(bytesOf(file), after);
    }

    // A fixed catalogue is one msgfmt -c still takes: the fixes leave its format strings, escapes
    // and plural forms as they were, in the charset its header names. msgfmt is gettext's, which
    // scripts/deps.sh installs; a machine without it fails here rather than passing unseen.
    void fixedCatalogueStillPassesMsgfmt_data() {
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("fixed");
        // The wrong letters stand in words beside directives. In the last entry a letter touches
        // %s directly; the expected text keeps both as they are.
        const QString directives = "#, c-format\n"
                                   "msgid \"Bad address 0x%x in block %i\"\n"
                                   "msgstr \"Неверный адрес 0x%x в блoке %i\"\n\n"
                                   "#, c-format\n"
                                   "msgid \"Copy %1$s to %2$s\"\n"
                                   "msgstr \"Кoпировать %1$s в %2$s\"\n\n"
                                   "#, c-format\n"
                                   "msgid \"%s seconds left\"\n"
                                   "msgstr \"Осталось %sс, пoдождите\"\n\n";
        // Built from the broken text by replacing three words, so that everything else, down to
        // the directives, is the same by construction.
        const QString directivesFixed = QString(directives)
                                            .replace("блoке", "блоке")
                                            .replace("Кoпировать", "Копировать")
                                            .replace("пoдождите", "подождите");
        // In the catalogue \a is an escape of a backslash and a Latin letter beside Cyrillic text,
        // and %%0A is a literal percent sign followed by 0A. Neither may be changed to the
        // look-alike letter.
        const QString escapes = "msgid \"Ring the bell\\a\"\n"
                                "msgstr \"Подать звукoвой сигнал\\a\"\n\n"
                                "#, c-format\n"
                                "msgid \"A new line is written as %%0A, nothing else\"\n"
                                "msgstr \"Перевод строки пишется как %%0A, нe иначе\"\n\n";
        const QString escapesFixed =
            QString(escapes).replace("звукoвой", "звуковой").replace("нe иначе", "не иначе");
        const QString plurals = "#, c-format\n"
                                "msgid \"%d file\"\n"
                                "msgid_plural \"%d files\"\n"
                                "msgstr[0] \"%d фaйл\"\n"
                                "msgstr[1] \"%d файла\"\n"
                                "msgstr[2] \"%d фaйлов\"\n";
        // The closing quote in the first pattern keeps it to the form that ends there; the longer
        // third form has a replacement of its own, and the second needs none.
        const QString pluralsFixed =
            QString(plurals).replace("фaйл\"", "файл\"").replace("фaйлов", "файлов");
        QTest::newRow("c format directives beside cyrillic letters")
            << QByteArray("UTF-8") << directives << directivesFixed;
        QTest::newRow("an escape and a literal percent")
            << QByteArray("UTF-8") << escapes << escapesFixed;
        QTest::newRow("plural forms") << QByteArray("UTF-8") << plurals << pluralsFixed;
        // The three groups together in a code page where a Cyrillic letter takes one byte; the
        // charset is also what the header states.
        QTest::newRow("koi8-r header") << QByteArray("KOI8-R") << directives + escapes + plurals
                                       << directivesFixed + escapesFixed + pluralsFixed;
    }
    void fixedCatalogueStillPassesMsgfmt() {
        QFETCH(QByteArray, charset);
        QFETCH(QString, entries);
        QFETCH(QString, fixed);
        // msgfmt -c checks these fields. The charset must be the one the text is encoded in, and
        // the plural rule has three forms to match msgstr[0] to msgstr[2].
        const QString header =
            "msgid \"\"\nmsgstr \"\"\n"
            "\"Project-Id-Version: demo 1.0\\n\"\n"
            "\"PO-Revision-Date: 2024-03-01 12:00+0300\\n\"\n"
            "\"Last-Translator: Ivan Petrov <ivan@example.org>\\n\"\n"
            "\"Language-Team: Russian <ru@example.org>\\n\"\n"
            "\"Language: ru\\n\"\n"
            "\"MIME-Version: 1.0\\n\"\n"
            "\"Content-Type: text/plain; charset=" +
            QString(charset) +
            "\\n\"\n"
            "\"Content-Transfer-Encoding: 8bit\\n\"\n"
            "\"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && \"\n"
            "\"n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n\n";
        QStringEncoder encoder(charset.constData());
        // An encoding name that Qt cannot look up gives an invalid encoder; the test then stops
        // here and not on a puzzling comparison.
        QVERIFY(encoder.isValid());
        const QByteArray before = encoder.encode(header + entries);
        const QByteArray after = encoder.encode(header + fixed);
        // The encoder remembers errors over both calls, so this rules out a letter that the
        // charset cannot hold in either text.
        QVERIFY(!encoder.hasError());
        const auto msgfmt = [&] {
            // The compiled catalogue goes to /dev/null; the status and the messages are what
            // counts.
            return program::run("msgfmt", {"-c", "-o", "/dev/null", "ru.po"},
                                {.folder = dir_.path()});
        };
        QVERIFY(put(path("ru.po"), before));
        const Outcome taken = msgfmt();
        // The broken catalogue has to pass as well. Otherwise a failure after the fix could come
        // from the sample and not from the fix. Warnings leave the status at 0, so the error
        // stream must be empty too.
        QVERIFY2(taken.status == 0 && taken.err.isEmpty(),
                 "msgfmt -c (gettext) before the fix: " + taken.err);

        // Status 0 requires that nothing is left to report, hence --fix-words along with --fix.
        const Outcome o = runCheck({"--fix", "--fix-words", "ru.po"}, dir_.path());
        QCOMPARE(o.status, 0);
        QCOMPARE(o.err, QByteArray());
        QStringDecoder decoder(charset.constData());
        const QString read = decoder.decode(bytesOf(path("ru.po")));
        // Compared as text first, which gives a readable message, and then as bytes, which also
        // covers what decoding would hide.
        QCOMPARE(read, header + fixed);
        QCOMPARE(bytesOf(path("ru.po")), after);
        const Outcome check = msgfmt();
        QVERIFY2(check.status == 0 && check.err.isEmpty(), "msgfmt -c after the fix: " + check.err);
    }

    // Without spelling dictionaries a word made all of twins cannot be weighed against its twin,
    // so only words typed in two alphabets are reported; the run says so once on the error
    // stream, however many files it checks. With the dictionaries each file has a finding.
    void withoutDictionaries_data() {
        QTest::addColumn<QStringList>("texts"); // a.txt, b.txt, ...
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("status");
        // The finding in a.txt that two rows share. The letters of both alphabets are in one word,
        // which needs no dictionary to notice.
        const QString mixed = "a.txt:1:8: warning: Latin \"o\" (U+006F) in Cyrillic word "
                              "\"мoлоко\" → \"молоко\"\n";
        QTest::newRow("a mixed word is still reported")
            << QStringList{"Я пью мoлоко\n"} << mixed << 1;
        // xop and the lone c are Latin throughout and could be real Latin words, so without
        // dictionaries they are passed over and the status is 0.
        QTest::newRow("a whole word of twins is not")
            << QStringList{"В субботу поёт xop большой, а я пришёл c работы\n"} << "" << 0;
        // a.txt and c.txt hold mixed words and are reported; b.txt has just xop and is missing
        // from the output.
        QTest::newRow("the notice comes once for several files")
            << QStringList{"Я пью мoлоко\n", "В субботу поёт xop\n", "I sеe the sea\n"}
            << mixed + "c.txt:1:4: warning: Cyrillic \"е\" (U+0435) in Latin word \"sеe\" → "
                       "\"see\"\n"
            << 1;
    }
    void withoutDictionaries() {
        QFETCH(QStringList, texts);
        QFETCH(QString, out);
        QFETCH(int, status);
        QStringList files;
        for (const QString& text : texts) {
            // The name comes from the number of files so far: a.txt for the first text, b.txt for
            // the second. Single letters are enough for up to 26 texts.
            files << QString(QChar(char('a' + files.size()))) + ".txt";
            QVERIFY(put(path(files.last()), text.toUtf8()));
        }
        QVERIFY(QDir().mkpath(path("no-dictionaries")));
        // Calls program::run itself because runCheck has no way to set a variable. The folder it
        // points to exists but is empty, so no dictionary is found in it.
        const Outcome o = program::run(
            GLIMT_CHECK, files,
            {.folder = dir_.path(), .set = {"GLIMT_DICTIONARIES=" + path("no-dictionaries")}});
        QCOMPARE(QString::fromUtf8(o.out), out);
        QCOMPARE(QString::fromUtf8(o.err),
                 QString("glimt-check: no spelling dictionaries (hunspell-en-us, hunspell-ru): "
                         "only words typed in two alphabets are reported\n"));
        QCOMPARE(o.status, status);
        for (const QString& file : files) {
            // The counterpart: with the usual dictionaries the same files give a finding each and
            // no notice. This needs the dictionaries to be installed on the machine.
            const Outcome with = runCheck({file}, dir_.path());
            QCOMPARE(with.status, 1);
            QCOMPARE(with.err, QByteArray());
        }
    }

    // --lang names the Cyrillic language whose letters judge the words: Ukrainian's "і" is its
    // own letter, a Latin "i" in its place takes it; Russian has no such letter, so a Latin "i"
    // gets no fix at all.
    void language_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("status");
        // The same input as in the two rows that get no fix. The option alone makes the і of
        // Ukrainian available as a replacement.
        QTest::newRow("uk: a latin i takes the ukrainian letter")
            << QStringList{"--lang=uk"} << "Мiсто\n"
            << "<stdin>:1:2: warning: Latin \"i\" (U+0069) in Cyrillic word \"Мiсто\" → "
               "\"Місто\"\n"
            << "" << 1;
        // The word has no letter that would show it to be Ukrainian, so the program reports the
        // Latin i and offers nothing.
        QTest::newRow("told by the letters: no ukrainian letter guessed")
            << QStringList() << "Мiсто\n"
            << "<stdin>:1:2: warning: Latin \"i\" (U+0069) in Cyrillic word \"Мiсто\": no safe "
               "fix\n"
            << "" << 1;
        // Here the і is the Cyrillic letter itself, so nothing is mixed and there is no finding.
        QTest::newRow("uk: the ukrainian letter is the language's")
            << QStringList{"--lang", "uk"} << "Місто\n"
            << ""
            << "" << 0;
        QTest::newRow("ru: the same word is a finding with no fix")
            << QStringList{"--lang=ru"} << "Мiсто\n"
            << "<stdin>:1:2: warning: Latin \"i\" (U+0069) in Cyrillic word \"Мiсто\": no safe "
               "fix\n"
            << "" << 1;
        // The values are language codes, so uk is accepted and ua is not. The run ends before the
        // input is checked.
        QTest::newRow("bad value")
            << QStringList{"--lang=ua"} << "Мiсто\n"
            << ""
            << "glimt-check: unknown language \"ua\" (auto, ru, uk, be, bg, sr or kk)\nTry "
               "'glimt-check --help'.\n"
            << 2;
    }
    void language() {
        QFETCH(QStringList, args);
        QFETCH(QString, text);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(int, status);
        // No file is named, so the text goes through standard input and the findings speak of
        // <stdin>.
        const Outcome o = runCheck(args, dir_.path(), text.toUtf8());
        QCOMPARE(QString::fromUtf8(o.out), out);
        QCOMPARE(QString::fromUtf8(o.err), err);
        QCOMPARE(o.status, status);
    }

    // Output that cannot be written is an error whatever the format, said once, and stops the
    // run: a full disk (/dev/full), and a short write under a limit on the output file's size
    // (which holds for root too), where --fix as a filter must not let `&& mv` go on.
    void outputThatCannotBeWritten_data() {
        QTest::addColumn<QStringList>("args");
        // An absolute path is used as it stands; a plain name becomes a file in the temporary
        // folder.
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("err");
        const QString full = "glimt-check: write error: No space left on device\n";
        const QString tooLarge = "glimt-check: write error: File too large\n";
        QTest::newRow("text, full disk") << QStringList{"a.txt", "b.txt"} << "/dev/full" << full;
        QTest::newRow("json, full disk")
            << QStringList{"--format=json", "a.txt"} << "/dev/full" << full;
        QTest::newRow("sarif, full disk")
            << QStringList{"--format=sarif", "a.txt"} << "/dev/full" << full;
        QTest::newRow("diff, full disk") << QStringList{"--diff", "a.txt"} << "/dev/full" << full;
        // Even the help has to notice that its output was lost, where it would normally end with
        // 0.
        QTest::newRow("help, full disk") << QStringList{"--help"} << "/dev/full" << full;
        // There are no findings, but the log is output all the same, so losing it turns a clean
        // run into an error.
        QTest::newRow("clean file's sarif log, full disk")
            << QStringList{"--format=sarif", "clean.txt"} << "/dev/full" << full;
        // Without a file name the program reads the large input. The limit holds for files, so the
        // findings on the error stream still get through the pipe.
        QTest::newRow("fix as a filter, short write")
            << QStringList{"--fix", "--format=json"} << "out.txt" << tooLarge;
        QTest::newRow("findings, short write") << QStringList{"-", "-j1"} << "out.txt" << tooLarge;
    }
    void outputThatCannotBeWritten() {
        QFETCH(QStringList, args);
        QFETCH(QString, to);
        QFETCH(QString, err);
        if (to.startsWith('/') && !QFileInfo::exists(to))
            QSKIP("this system has no /dev/full");
        QVERIFY(put(path("a.txt"), Mixed.toUtf8()));
        QVERIFY(put(path("b.txt"), Mixed.toUtf8()));
        QVERIFY(put(path("clean.txt"), "clean\n"));
        // 300,000 bytes with findings spread through them, more than the limit below lets out.
        QByteArray big;
        // arg pads the number to five places, so the lines are equally long, 14 bytes each, with
        // one wrong letter in each of them.
        for (int i = 0; i < 20000; ++i)
            big += QString("мoре %1\n").arg(i, 5).toUtf8();
        const Outcome o = runCheck(
            args, dir_.path(), big,
            [] {
                // By default the signal for passing the size limit ends the process. Ignoring it
                // carries over into the started program, whose write then fails with "File too
                // large" like any other failed write.
                std::signal(SIGXFSZ, SIG_IGN);
                // Soft and hard limit are both 4096 bytes. /dev/full is a device and not a regular
                // file, so its rows fail for lack of space and not because of this.
                const rlimit limit{4096, 4096};
                setrlimit(RLIMIT_FSIZE, &limit);
            },
            to.startsWith('/') ? to : path(to));
        // 2 outweighs the findings: a caller must be able to tell cut-off output from a completed
        // check.
        QCOMPARE(o.status, 2);
        // A filter's findings go to the error stream before the message.
        QVERIFY2(o.err.endsWith(err.toUtf8()), o.err.right(300).constData());
        // Counts the program's own messages. Two would mean that the run went on and failed again
        // after the first error.
        QCOMPARE(o.err.count("glimt-check:"), 1);
        // The file was filled up to the limit, so the first write was cut short and not refused
        // outright. A short write has to count as an error too.
        if (!to.startsWith('/'))
            QCOMPARE(QFileInfo(path(to)).size(), 4096);
    }

    // Each file's findings are written as soon as it is checked, in every format: the first
    // file's are out while the second, standard input, is still being read.
    void findingsAreWrittenAsTheyCome_data() {
        QTest::addColumn<QString>("format");
        // Something that stands in the first file's output and cannot come from standard input,
        // since it holds the name a.txt.
        QTest::addColumn<QByteArray>("first");
        QTest::newRow("text") << "text" << QByteArray("a.txt:1:8:");
        QTest::newRow("json") << "json" << QByteArray("{\"path\":\"a.txt\"");
        QTest::newRow("sarif") << "sarif" << QByteArray("\"uri\":\"a.txt\"");
    }
    void findingsAreWrittenAsTheyCome() {
        QFETCH(QString, format);
        QFETCH(QByteArray, first);
        QVERIFY(put(path("a.txt"), Mixed.toUtf8()));
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        // The input is left open and empty, so the program has to wait on the second file for as
        // long as the test likes.
        p.start(GLIMT_CHECK, {"--format=" + format, "a.txt", "-"});
        QVERIFY(p.waitForStarted(10000));
        // Collects output for at most 600 waits of 100 ms, a minute in all, and stops as soon as
        // the first file's part is there.
        QByteArray out;
        // Bounded: the first file is a line long, and the answer needs nothing from us.
        for (int i = 0; i < 600 && !out.contains(first); ++i)
            if (p.waitForReadyRead(100))
                out += p.readAllStandardOutput();
        QVERIFY2(out.contains(first), out.constData());
        // Still running with its input open: what arrived was sent before the second file was
        // finished, not flushed at exit.
        QCOMPARE(p.state(), QProcess::Running);
        // Supplying the rest and closing the input lets the program finish, and its output must
        // then name the second input as well.
        p.write(QString("мoре\n").toUtf8());
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        out += p.readAllStandardOutput();
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(out.contains("<stdin>") || out.contains("stdin"));
    }

    // A fix that cannot be written leaves the file as it was and no half-written copy beside it.
    // The limit on a file's size holds for root too.
    void fixThatCannotBeWrittenChangesNothing() {
        QByteArray before = QString("мoлоко\n").toUtf8();
        // Makes the file longer than the 4096 bytes allowed below. The letter to fix is in the
        // first line, so the new text would already be partly written when the limit is reached.
        before += QByteArray(64 * 1024, 'x') + "\n";
        QVERIFY(put(path("big.txt"), before));
        const Outcome o = runCheck({"--fix", "big.txt"}, dir_.path(), {}, [] {
            std::signal(SIGXFSZ, SIG_IGN);
            // Set in the child, after the test program has written the file, so that neither the
            // sample nor the test's own files are affected.
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        QCOMPARE(o.status, 2);
        // The message names the file and says that it was not fixed, then gives the system's
        // reason.
        QCOMPARE(o.err, QByteArray("glimt-check: big.txt: not fixed: File too large\n"));
        QCOMPARE(bytesOf(path("big.txt")), before);
        // The partly written replacement must have been removed again, hidden or not.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.txt"});
    }

    // The diff is in the file's own bytes (here code page 1251 with CR LF), so that it applies.
    void diffShowsEveryChangedLine() {
        // Two changed lines around one that is in order, so the hunk has to show both changes and
        // carry the middle line as context.
        QVERIFY(put(path("doc.txt"), cp1251("мoлоко\r\nчисто\r\nI sеe\r\n")));
        const Outcome o = runCheck({"--diff", "doc.txt"}, dir_.path());
        QCOMPARE(o.status, 1);
        // One hunk of three lines on either side. The CR belongs to the line's content and appears
        // before the newline in removed, added and context lines alike; without it a patch tool
        // would not find the lines.
        QCOMPARE(o.out, "--- a/doc.txt\n+++ b/doc.txt\n@@ -1,3 +1,3 @@\n-" + cp1251("мoлоко\r\n") +
                            "+" + cp1251("молоко\r\n") + " " + cp1251("чисто\r\n") + "-" +
                            cp1251("I sеe\r\n") + "+" + cp1251("I see\r\n"));
        QVERIFY(put(path("clean.txt"), "clean\n"));
        const Outcome clean = runCheck({"--diff", "clean.txt"}, dir_.path());
        QCOMPARE(clean.status, 0);
        // No headers either: a file without changes does not appear in the diff at all.
        QCOMPARE(clean.out, QByteArray());
    }

    // A link is followed and stays a link; a file with another hard link is not parted from it:
    // it is fixed in place, and every name shows the fix.
    void fixThroughLinks() {
        QVERIFY(put(path("real.txt"), "мoлоко\n"));
        QVERIFY(QFile::link(path("real.txt"), path("link.txt")));
        QCOMPARE(runCheck({"--fix", "link.txt"}, dir_.path()).status, 0);
        // Replacing the name that was given would have left an ordinary file here and real.txt
        // unfixed.
        QVERIFY(QFileInfo(path("link.txt")).isSymLink());
        QCOMPARE(bytesOf(path("real.txt")), QString("молоко\n").toUtf8());

        QVERIFY(put(path("one.txt"), "мoлоко\n"));
        // Two names for one file. Replacing it under one name would leave the old text under the
        // other.
        QVERIFY(::link(QFile::encodeName(path("one.txt")).constData(),
                       QFile::encodeName(path("two.txt")).constData()) == 0);
        const Outcome o = runCheck({"--fix", "one.txt"}, dir_.path());
        QCOMPARE(o.status, 0);
        QCOMPARE(o.err, QByteArray());
        QCOMPARE(bytesOf(path("two.txt")), QString("молоко\n").toUtf8());
        struct stat one, two;
        QVERIFY(::stat(QFile::encodeName(path("one.txt")).constData(), &one) == 0);
        QVERIFY(::stat(QFile::encodeName(path("two.txt")).constData(), &two) == 0);
        // The same number under both names: the file was written in place and the names still
        // belong together.
        QCOMPARE(one.st_ino, two.st_ino);
        // The old text is kept in this folder during a write in place and must be gone after it
        // succeeded. Being outside the document's folder, it would not show in a listing there.
        QCOMPARE(QDir(state_.filePath("glimt/recovery")).entryList(QDir::Files), QStringList());
    }

    void standardInput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<int>("status");
        // The report that three rows expect, on standard output for a plain check and on the error
        // stream for the filter.
        const QByteArray found =
            QString(
                "<stdin>:1:2: warning: Latin \"o\" (U+006F) in Cyrillic word \"мoре\" → \"море\"\n")
                .toUtf8();
        QTest::newRow("no argument") << QStringList() << found << QByteArray() << 1;
        QTest::newRow("dash") << QStringList{"-"} << found << QByteArray() << 1;
        // The fixed text takes standard output and the findings move to the error stream. Nothing
        // is left unfixed, so the status is 0 although there was a finding.
        QTest::newRow("fix as a filter")
            << QStringList{"--fix"} << QString("море\n").toUtf8() << found << 0;
        // The format option shapes the findings and not the text. Quotes inside the message are
        // escaped, and the word at columns 1 to 4 has the end 5.
        QTest::newRow("fix as a filter, findings as json")
            << QStringList{"--fix", "--format=json"} << QString("море\n").toUtf8()
            << QByteArray(
                   "{\"path\":\"<stdin>\",\"line\":1,\"column\":2,\"endColumn\":3,"
                   "\"kind\":\"mixed\",\"letter\":\"o\",\"code\":\"U+006F\",\"script\":"
                   "\"Latin\",\"twin\":\"о\",\"word\":\"мoре\",\"wordStart\":1,\"wordEnd\":5,"
                   "\"wordScript\":\"Cyrillic\",\"fix\":\"море\",\"message\":"
                   "\"Latin \\\"o\\\" (U+006F) in Cyrillic word \\\"мoре\\\" → "
                   "\\\"море\\\"\"}\n")
            << 0;
        // Fixed text on standard output and files fixed in place do not go together, so the mix is
        // refused before either input is read.
        QTest::newRow("fix on standard input and a file")
            << QStringList{"--fix", "-", "a.txt"} << QByteArray()
            << QByteArray("glimt-check: --fix on standard input (\"-\") takes no other "
                          "input\nTry 'glimt-check --help'.\n")
            << 2;
    }
    void standardInput() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(int, status);
        const Outcome o = runCheck(args, dir_.path(), QString("мoре\n").toUtf8());
        QCOMPARE(o.out, out);
        QCOMPARE(o.err, err);
        QCOMPARE(o.status, status);
    }

    // The walk takes text files by extension in the order of their names, passes over hidden
    // ones and links, and gives the same output however many files are checked at a time.
    void walkFolders() {
        // Of these eight, five are taken. .hidden/x.txt, b/.h.txt and the picture are passed over,
        // while the extension in capital letters is accepted.
        for (const char* name : {"b/z.txt", "b/a.md", "a.txt", ".hidden/x.txt", "b/.h.txt",
                                 "c/picture.png", "c/notes.TXT", "c/d/e.rst"}) {
            // Makes the folders above the file; QFileInfo cuts the last part off the path.
            QVERIFY(QDir().mkpath(QFileInfo(path(QString("tree/") + name)).path()));
            QVERIFY(put(path(QString("tree/") + name), "мoре\n"));
        }
        QVERIFY(QFile::link(path("tree/a.txt"), path("tree/c/link.txt")));
        // Keeps what stands before the first colon of a line. The files have one finding each, so
        // the result lists each file once and in the order of output.
        const auto files = [](const QByteArray& out) {
            QStringList names;
            for (const QByteArray& line : out.split('\n'))
                if (!line.isEmpty())
                    names << QString::fromUtf8(line.left(line.indexOf(':')));
            return names;
        };
        const Outcome all = runCheck({"-r", "tree"}, dir_.path());
        QCOMPARE(all.status, 1);
        // In tree/c the folder d comes before notes.TXT: folders and files are sorted together by
        // name, not files first.
        QCOMPARE(files(all.out), (QStringList{"tree/a.txt", "tree/b/a.md", "tree/b/z.txt",
                                              "tree/c/d/e.rst", "tree/c/notes.TXT"}));
        // --ext replaces the usual list of extensions, so the .txt files drop out.
        QCOMPARE(files(runCheck({"-r", "--ext=md,rst", "tree"}, dir_.path()).out),
                 (QStringList{"tree/b/a.md", "tree/c/d/e.rst"}));
        // Compared byte for byte with the run that had no -j. With several files checked at once
        // the output must still come in the order of the walk, not in the order of finishing.
        for (const char* jobs : {"1", "3", "16"})
            QCOMPARE(runCheck({"-r", "-j", jobs, "tree"}, dir_.path()).out, all.out);
    }

    // --mode=eng and --mode=rus: the letters the window colours, nothing more.
    void windowModes() {
        // The first word is Latin and the second Cyrillic, both spelled correctly, so an ordinary
        // check for mixed words is not what finds these letters.
        QVERIFY(put(path("doc.txt"), cp1251("Cat Сат\r\nY у\r\n")));
        const Outcome eng = runCheck({"--mode=eng", "doc.txt"}, dir_.path());
        QCOMPARE(eng.status, 1);
        // C and a are reported, t is not, and the second line adds nothing. There is no word and
        // no fix in the text, as a letter is reported for itself.
        QCOMPARE(QString::fromUtf8(eng.out), QString("doc.txt:1:1: warning: Latin look-alike \"C\" "
                                                     "(U+0043)\n"
                                                     "doc.txt:1:2: warning: Latin look-alike \"a\" "
                                                     "(U+0061)\n"));
        const Outcome rus = runCheck({"--mode=rus", "doc.txt"}, dir_.path());
        QCOMPARE(QString::fromUtf8(rus.out),
                 QString("doc.txt:1:5: warning: Cyrillic look-alike \"С\" "
                         "(U+0421)\n"
                         "doc.txt:1:6: warning: Cyrillic look-alike \"а\" "
                         "(U+0430)\n"
                         "doc.txt:2:3: warning: Cyrillic look-alike \"у\" "
                         "(U+0443)\n"));
    }
};

QTEST_GUILESS_MAIN(TestGlimtCheck)
#include "tst_glimtcheck.moc"
