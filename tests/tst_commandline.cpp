// glimt's command line where there is no display: what needs no window is answered, and what it
// cannot take is refused with the reason and status 2, rather than the window system aborting.
#include "ProgramRun.h"

#include <QTest>

namespace {

program::Outcome glimt(const QStringList& args) {
    return program::run(GLIMT_BINARY, args,
                        {.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // Each refusal names what is wrong; none is an option the window system would have taken.
    void refusedWithoutADisplay_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("named");
        QTest::newRow("an unknown long option") << QStringList{"--bogus"} << "bogus";
        QTest::newRow("an unknown short option") << QStringList{"-x"} << "x";
        QTest::newRow("an unknown option beside a file")
            << QStringList{"a.txt", "--bogus"} << "bogus";
        QTest::newRow("a value for an option that takes none")
            << QStringList{"--version=3"} << "--version";
        QTest::newRow("an unknown option among the window system's")
            << QStringList{"-platform", "offscreen", "-reverse", "--bogus"} << "bogus";
        QTest::newRow("two files")
            << QStringList{"a.txt", "b.txt"} << "можно открыть только один файл.";
        QTest::newRow("two files, the second after --")
            << QStringList{"a.txt", "--", "--bogus"} << "можно открыть только один файл.";
    }
    void refusedWithoutADisplay() {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        const program::Outcome r = glimt(args);
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QByteArray());
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.startsWith(QStringLiteral("Glimt: ")) && err.endsWith(u'\n') &&
                     err.count(u'\n') == 1,
                 qPrintable(err));
        QVERIFY2(err.contains(named), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("platform")) && !err.contains(QStringLiteral("«p»")),
                 qPrintable(err));
    }

    // --help and --version among the options the window system takes are answered as alone.
    void answeredWithoutADisplay_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("alone");
        QTest::newRow("version") << QStringList{"-platform", "offscreen", "--version"}
                                 << "--version";
        QTest::newRow("version, short") << QStringList{"-v", "-reverse"} << "--version";
        QTest::newRow("help, after a style joined to its option")
            << QStringList{"-style=fusion", "--help"} << "--help";
        QTest::newRow("help, after an option and its value")
            << QStringList{"-qwindowtitle", "Окно", "-h"} << "--help";
    }
    void answeredWithoutADisplay() {
        QFETCH(QStringList, args);
        QFETCH(QString, alone);
        const program::Outcome expected = glimt({alone});
        QCOMPARE(expected.status, 0);
        QVERIFY(!expected.out.isEmpty());
        const program::Outcome r = glimt(args);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, expected.out);
        QCOMPARE(r.err, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
