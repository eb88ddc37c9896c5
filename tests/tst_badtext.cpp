// Text no one would type but files hold: NUL bytes, every byte above ASCII, a line of a megabyte
// with no break, a million empty lines. Each is opened, highlighted in both modes, counted in the
// statistics window and saved, and must come back byte for byte.

#include "WindowFixture.h"

#include <QLabel>
#include <QTest>

using fixture::bytesOf;
using fixture::put;

namespace {

QByteArray nulBytes() {
    // NUL at the very start and end, beside line breaks, inside words and alone on a line.
    const QByteArray pattern("\0Cat\0\xCA\xEE\xF2\r\n\0\r\n\0\0 \0.\r\nx\0", 22);
    return pattern.repeated(4096) + QByteArray(1, '\0');
}

QByteArray highBytes() {
    // Every byte from 0x80 to 0xFF on each line, the no-break space and the unassigned 0x98
    // among them.
    QByteArray line;
    for (int b = 0x80; b <= 0xFF; ++b)
        line += char(b);
    return (line + "\r\n").repeated(1000).chopped(2);
}

constexpr qsizetype kLongLine = (1 << 20) + (1 << 14) + 7;

QByteArray longLine() {
    // "КОТ" and "COT", "мама" and "mama" run together without a separator, every letter coloured,
    // past 1 MiB: far longer than what the editor lays out in one piece, so that the colours and
    // the counts must cross every place where it is cut. The sheer length of one line is
    // tst_longline's, at 150 MiB.
    const QByteArray piece("\xCA\xCE\xD2"
                           "COT"
                           "\xEC\xE0\xEC\xE0"
                           "mamaXx");
    return piece.repeated(kLongLine / piece.size() + 1).left(kLongLine);
}

QByteArray emptyLines() {
    return QByteArray("\r\n").repeated(1'000'000);
}

} // namespace

class TestBadText : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> w;

private slots:
    void init() {
        w = std::make_unique<fixture::Window>();
        QVERIFY(w->dir.isValid());
    }
    void cleanup() { w.reset(); }

    void openHighlightCountSave_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qlonglong>("words");
        QTest::addColumn<qlonglong>("nonSpace");
        // The colours after both passes of the text that each file repeats, one letter a byte:
        // 'r' red, 'b' blue, '.' none.
        QTest::addColumn<QByteArray>("colours");
        // Each 22-byte pattern holds five runs without a separator: "\0Cat\0Кот", "\0", "\0\0",
        // "\0" and "x\0", the last running on into the next pattern's first, and the final NUL
        // into the last; 15 of its bytes are neither blank nor CR nor LF.
        QTest::newRow("NUL bytes")
            << nulBytes() << qlonglong(4 * 4096 + 1) << qlonglong(15 * 4096 + 1)
            << QByteArray(".rr..bb.............r.");
        // 0xA0 is blank but no separator: each line is one word of 127 counted characters.
        // Each line's "А В Е К М Н О Р С Т У Х а е к м о р с у х" from 0xC0 on.
        QTest::newRow("bytes 0x80 to 0xFF")
            << highBytes() << qlonglong(1000) << qlonglong(127'000)
            << QByteArray(64, '.') + "b.b..b....b.bbb." + "bbbb.b.........." + "b....b....b.b.b." +
                   "bb.b.b.........." + "..";
        QTest::newRow("one line of 1,064,967 bytes")
            << longLine() << qlonglong(1) << qlonglong(kLongLine) << QByteArray("bbbrrrbbbbrrrrrr");
        QTest::newRow("1,000,000 empty lines")
            << emptyLines() << qlonglong(0) << qlonglong(0) << QByteArray("..");
    }

    void openHighlightCountSave() {
        QFETCH(QByteArray, file);
        QFETCH(qlonglong, words);
        QFETCH(qlonglong, nonSpace);
        QFETCH(QByteArray, colours);
        const QString path = w->at("bad.txt");
        QVERIFY(put(path, file));
        w->open(path);
        QCOMPARE(w->messages(), QStringList());
        platform::RichEdit& edit = w->edit();
        QCOMPARE(edit.textLength(), int(file.size()));
        QVERIFY(edit.text() == platform::bytesView(file));

        w->highlight(false);
        w->highlight(true);
        QCOMPARE(w->messages(), QStringList());
        for (qsizetype pos = 0; pos < file.size(); ++pos) {
            if (fixture::colourLetterAt(edit, int(pos)) != colours[pos % colours.size()])
                QFAIL(qPrintable(QStringLiteral("colour at %1 of byte %2")
                                     .arg(pos)
                                     .arg(static_cast<unsigned char>(file[pos]), 2, 16)));
        }
        QVERIFY(!edit.isModified());

        // The statistics window counts what the editor holds.
        Form3->FormShow();
        QCOMPARE(w->messages(), QStringList());
        QCOMPARE(Form3->findChild<QLabel*>("Label5")->text(), QString::number(words));
        QCOMPARE(Form3->findChild<QLabel*>("Label7")->text(), QString::number(nonSpace));

        edit.setModified(true);
        w->save();
        QCOMPARE(w->messages(), QStringList());
        QVERIFY(!edit.isModified());
        QVERIFY(bytesOf(path) == file);
        QCOMPARE(fixture::entries(w->dir.path()), QStringList{"bad.txt"});
    }
};

QTEST_MAIN(TestBadText)
#include "tst_badtext.moc"
