// Files that "Открыть" must refuse rather than read: a pipe or a device, which never end (or
// never start), and a file that the editor cannot hold, by its length or by the memory its
// loading would take. An open is all or nothing: refused, the editor keeps its text, its colours,
// its file name and its modified flag exactly as they were.

#include "ChildProcess.h"
#include "WindowFixture.h"
#include "platform/TextAdapters.h"

#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using fixture::put;

namespace {

using Seen = child::Outcome;

const QString kOpenText = QStringLiteral("Текст документа не сохранен.\rОткрыть другой файл ?");

QString refused(const QString& path, const char* why) {
    return QStringLiteral("Cannot open file \"") + QFileInfo(path).absoluteFilePath() +
           QStringLiteral("\". ") + QLatin1String(why) + QLatin1Char('.');
}

// Lines of mixed text of about the given size: many lines, as a real document has, so that only
// the size is out of the ordinary.
QByteArray document(qsizetype size) {
    const QByteArray line("\xCC\xE0\xEC\xE0 \xEC\xFB\xEB\xE0 \xF0\xE0\xEC\xF3. The cat sat.\r\n");
    return line.repeated(size / line.size() + 1).left(size);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimitHolds = false;
#else
constexpr bool kAddressSpaceLimitHolds = true;
#endif

} // namespace

class TestOpenLimits : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> w;
    QString at(const QString& name) const { return w->at(name); }

    // The document before the open that is to fail: a file read, highlighted, then changed.
    void prepareDocument() {
        QVERIFY(put(at("earlier.txt"), "earlier Cat\r\n"));
        w->open(at("earlier.txt"));
        QCOMPARE(w->messages(), QStringList());
        w->highlight(false);
        w->edit().setText("changed Cat\r\n");
        w->highlight(false);
        w->edit().setModified(true);
        w->shell.messages.clear();
    }

    // Whether the document is the one prepareDocument left, colours included.
    QString documentChanges() const {
        if (w->edit().text() != "changed Cat\r\n")
            return QStringLiteral("the text changed");
        if (w->edit().colourAt(8) != QColor(Qt::red) || w->edit().colourAt(10) != QColor())
            return QStringLiteral("the colours changed");
        if (DocumentFileName != at("earlier.txt"))
            return QStringLiteral("the file name changed");
        if (!w->edit().isModified())
            return QStringLiteral("the modified flag was cleared");
        return QString();
    }

private slots:
    void init() {
        w = std::make_unique<fixture::Window>();
        QVERIFY(w->dir.isValid());
    }
    void cleanup() { w.reset(); }

    void aFileThatIsNotARegularFileIsNotRead_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("a FIFO no one writes to") << "<dir>/fifo";
        QTest::newRow("/dev/zero") << "/dev/zero";
        QTest::newRow("/dev/urandom") << "/dev/urandom";
        QTest::newRow("a link to /dev/zero") << "<dir>/zero";
    }

    void aFileThatIsNotARegularFileIsNotRead() {
        QFETCH(QString, path);
        path.replace(QStringLiteral("<dir>"), w->dir.path());
        QVERIFY(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0666) == 0);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), at("zero")));
        prepareDocument();
        w->shell.answers.push_back(platform::Answer::Yes);
        w->open(path);
        QCOMPARE(w->messages(),
                 (QStringList{kOpenText, refused(path, "It is not a regular file")}));
        QCOMPARE(documentChanges(), QString());
    }

    void aFileTooLargeForTheEditor_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("sparse");
        QTest::addColumn<qint64>("headroom");
        QTest::addColumn<bool>("opens");
        QTest::newRow("3 GiB, longer than the editor holds")
            << qint64(3) * 1024 * 1024 * 1024 << true << qint64(-1) << false;
        QTest::newRow("128 MiB, more than the address space left")
            << qint64(128) * 1024 * 1024 << false << qint64(512) * 1024 * 1024 << false;
        QTest::newRow("control: 4 MiB within the same address space")
            << qint64(4) * 1024 * 1024 << false << qint64(512) * 1024 * 1024 << true;
    }

    void aFileTooLargeForTheEditor() {
        QFETCH(qint64, size);
        QFETCH(bool, sparse);
        QFETCH(qint64, headroom);
        QFETCH(bool, opens);
        if (headroom >= 0 && !kAddressSpaceLimitHolds)
            QSKIP("AddressSanitizer reserves its shadow memory as address space: no limit on it "
                  "leaves room to run");
        const QString big = at("big.txt");
        if (sparse) {
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
        } else {
            QVERIFY(put(big, document(size)));
        }
        prepareDocument();
        w->shell.answers.push_back(platform::Answer::Yes);
        const Seen o = child::inChild(child::Limits{false, -1, headroom}, [&] {
            w->open(big);
            Seen seen{w->messages(), DocumentFileName, w->edit().isModified(), QString()};
            if (!opens)
                seen.failure = documentChanges();
            else if (w->edit().textLength() != int(size))
                seen.failure = QStringLiteral("the file was not read whole");
            return seen;
        });
        QCOMPARE(o.failure, QString());
        if (opens) {
            QCOMPARE(o.messages, QStringList{kOpenText});
            QCOMPARE(o.documentFileName, big);
        } else {
            QCOMPARE(o.messages,
                     (QStringList{kOpenText, refused(big, "The file is too large to open")}));
        }
    }
};

QTEST_MAIN(TestOpenLimits)
#include "tst_openlimits.moc"
