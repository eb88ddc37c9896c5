// Files read through "Открыть" a piece at a time: larger than the pieces the file layer reads, so
// that the start of the text is shown while the rest is read, and so that what decides the
// encoding (a bad byte, a cut sequence, an odd length, a reserved character) comes only after a
// Unicode text was begun, or a line break lies across two pieces. The end state is the one the
// whole bytes decoded at once gave: read as code page 1251, a file comes back byte for byte.

#include "WindowFixture.h"
#include "core/Cp1251.h"
#include "forms/Unit1.h"
#include "platform/DocumentOpen.h"
#include "platform/editor/EditorView.h"

#include <QSignalSpy>
#include <QTest>

using fixture::bytesOf;
using fixture::put;

namespace {

// Mixed Latin and Cyrillic lines, each ended by CR LF, to about size bytes of UTF-8.
QByteArray linesOfUtf8(qsizetype size) {
    QByteArray out;
    for (int i = 0; out.size() < size; ++i)
        out += (i % 3 == 0 ? QStringLiteral("Съешь же ещё этих мягких булок %1\r\n")
                           : QStringLiteral("line %1 of the text\r\n"))
                   .arg(i)
                   .toUtf8();
    return out;
}

QByteArray utf16le(const QString& text) {
    QByteArray out("\xFF\xFE");
    for (const QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

// The sizes a reader's pieces may have: a break placed at each of their multiples, each side.
const qsizetype kPieceSizes[] = {64 * 1024, 256 * 1024, 1024 * 1024};

} // namespace

class TestDocumentLoad : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> w;

private slots:
    void init() {
        w = std::make_unique<fixture::Window>();
        QVERIFY(w->dir.isValid());
    }
    void cleanup() { w.reset(); }

    void aFaultLateInTheFileMakesItTheCodePage_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("onlyCrLf");
        const QByteArray text = linesOfUtf8(3 * 1024 * 1024);
        QTest::newRow("UTF-8, a bad byte last") << text + "\xFF" << true;
        QTest::newRow("UTF-8, a sequence cut short last") << text + "\xD0" << true;
        QTest::newRow("UTF-8, an overlong form last") << text + "\xC0\xAF" << true;
        QTest::newRow("UTF-8, a paragraph separator last") << text + "\xE2\x80\xA9" << true;
        QTest::newRow("UTF-8 with a mark, a bad byte last")
            << "\xEF\xBB\xBF" + text + "\xFF" << true;
        // Its NUL bytes part each CR from its LF.
        QTest::newRow("UTF-16, an odd length")
            << utf16le(QString::fromUtf8(linesOfUtf8(2 * 1024 * 1024))) + "x" << false;
    }

    void aFaultLateInTheFileMakesItTheCodePage() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, onlyCrLf);
        const QString path = w->at("late.txt");
        QVERIFY(put(path, bytes));
        QSignalSpy started(&w->edit(), &platform::RichEdit::previewShown);
        w->open(path);
        QCOMPARE(w->messages(), QStringList());
        QCOMPARE(DocumentFileName, path);
        // The start was shown while the file was read as Unicode.
        QVERIFY(started.count() >= 1);
        platform::RichEdit& edit = w->edit();
        QVERIFY(!edit.isUnicode());
        QVERIFY(DocumentFileFormat == glimt::DocumentFormat{});
        QString codePage = QString::fromStdU16String(glimt::cp1251::decode(bytes.toStdString()));
        codePage.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        QCOMPARE(edit.unitText(), codePage);
        QVERIFY(!edit.isModified());
        if (!onlyCrLf)
            return;
        // Every line break of these files is CR LF: the code page text is the file itself.
        QVERIFY(edit.text() == bytes.toStdString());
        w->save();
        QCOMPARE(bytesOf(path), bytes);
    }

    void aLineBreakAcrossPiecesIsOne_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("breaks");
        for (const qsizetype piece : kPieceSizes)
            for (const int side : {-1, 0, 1}) {
                // ASCII then the break: read as the code page; Cyrillic before: as UTF-8.
                for (const bool cyrillic : {false, true}) {
                    QByteArray bytes(piece + side - 1, 'a');
                    if (cyrillic)
                        bytes.replace(0, 2, "\xD0\x96");
                    bytes += "\r\n";
                    bytes += QByteArray(piece, 'b');
                    bytes += "\r";
                    bytes += QByteArray(piece, 'c');
                    QTest::addRow("%s, CR LF at %lld%+d", cyrillic ? "UTF-8" : "code page",
                                  qlonglong(piece), side)
                        << bytes << 2;
                }
            }
    }

    void aLineBreakAcrossPiecesIsOne() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, breaks);
        const QString path = w->at("breaks.txt");
        QVERIFY(put(path, bytes));
        w->open(path);
        QCOMPARE(w->messages(), QStringList());
        platform::RichEdit& edit = w->edit();
        QCOMPARE(edit.document().lineCount(), breaks + 1);
        // Each break two characters, the lone CR too.
        QCOMPARE(edit.textLength(), int(QString::fromUtf8(bytes).size()) + 1);
        QCOMPARE(edit.unitText(), QString::fromUtf8(bytes)
                                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                      .replace(u'\r', u'\n'));
    }

    void theStartShowsOverTheOldDocumentUntilTheRestIsRead() {
        const QString first = w->at("first.txt");
        QVERIFY(put(first, "Cat \xD1\xE0\xF2\r\nmore"));
        w->open(first);
        platform::RichEdit& edit = w->edit();
        const std::string old = edit.text();
        const QString second = w->at("second.txt");
        const QByteArray bytes = linesOfUtf8(2 * 1024 * 1024);
        QVERIFY(put(second, bytes));
        // What the start shows, and what lies beneath it then.
        QString shownStart;
        std::string beneath;
        connect(&edit, &platform::RichEdit::previewShown, this, [&] {
            const auto views = edit.findChildren<platform::editor::EditorView*>();
            if (views.size() == 1 && !views.front()->isHidden())
                shownStart = views.front()->textOf(0, 20);
            beneath = edit.text();
        });
        w->open(second);
        QCOMPARE(shownStart, QString::fromUtf8(bytes).left(20));
        QVERIFY(beneath == old);
        // Read whole: the new text in the editor itself, the start gone.
        QCOMPARE(edit.unitText().left(20), shownStart);
        QVERIFY(edit.findChildren<platform::editor::EditorView*>().isEmpty());
        QVERIFY(edit.isUnicode());
    }

    void aStoppedReadingLeavesTheDocumentAndItsViewAsTheyWere() {
        const QString first = w->at("first.txt");
        QVERIFY(put(first, "Cat \xD1\xE0\xF2\r\nmore"));
        w->open(first);
        platform::RichEdit& edit = w->edit();
        edit.setSelStart(2);
        edit.setSelLength(5);
        edit.setModified(true);
        const std::string old = edit.text();
        const QString second = w->at("second.txt");
        // Long enough that the reading asks the progress on its way.
        QVERIFY(put(second, linesOfUtf8(12 * 1024 * 1024)));
        QSignalSpy started(&edit, &platform::RichEdit::previewShown);
        QSignalSpy replaced(&edit, &platform::RichEdit::documentReplaced);
        int steps = 0;
        const auto format = platform::openDocumentFile(edit, second, [&](double) {
            ++steps;
            return false;
        });
        QVERIFY(!format);
        QCOMPARE(steps, 1);
        QCOMPARE(started.count(), 1);
        QCOMPARE(replaced.count(), 0);
        QVERIFY(edit.text() == old);
        QCOMPARE(edit.selStart(), 2);
        QCOMPARE(edit.selLength(), 5);
        QVERIFY(edit.isModified());
        QVERIFY(edit.findChildren<platform::editor::EditorView*>().isEmpty());
        QCOMPARE(DocumentFileName, first);
    }
};

QTEST_MAIN(TestDocumentLoad)
#include "tst_documentload.moc"
