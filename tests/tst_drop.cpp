// Files and text dropped onto the editor: a local file opens as "Открыть" opens it, text goes in
// where it is dropped.
#include "WindowFixture.h"
#include "platform/NativePath.h"

#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

// Feeds made-up drag and drop events to the editor of a real, shown window and checks what the
// drop left behind: the text, the document's name, the modified flag and the messages. Qt Test
// calls init and cleanup around each data row, so every row gets a new window in fx and its own
// two files. The test functions fill a QMimeData with addresses or text and pass it to drop, which
// sends the events and lets the event loop run. The results may be compared only after that.
class TestDrop : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> fx;

    // A drag over the editor and its drop, as Qt delivers them to the editor's viewport.
    // Returns whether the drop was accepted.
    bool drop(QMimeData& data) {
        QWidget* viewport = fx->edit().viewport();
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        // Qt sends no move or drop to a widget that refused the enter event, so the sequence ends
        // here too.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        // The file opens once the drop is over, from the event loop.
        QCoreApplication::processEvents();
        // Acceptance tells only that the viewport took the data, not that a file opened: the row
        // with the missing file expects true here as well as an error message.
        return dropped.isAccepted();
    }

private slots:
    void init() {
        fx = std::make_unique<fixture::Window>();
        fx->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form1.get()));
        QVERIFY(fixture::put(fx->at("first.txt"), "First\r\nfile"));
        QVERIFY(fixture::put(fx->at("second.txt"), "Second"));
    }

    void cleanup() { fx.reset(); }

    void droppedFiles_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QList<platform::Answer>>("answers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("messages");
        const QString open = QStringLiteral("Текст документа не сохранен.\rОткрыть другой файл ?");
        QTest::newRow("one file") << QStringList{"first.txt"} << false << QList<platform::Answer>{}
                                  << "First\r\nfile"
                                  << "first.txt" << QStringList{};
        QTest::newRow("two files: the first opens")
            << QStringList{"second.txt", "first.txt"} << false << QList<platform::Answer>{}
            << "Second"
            << "second.txt" << QStringList{};
        QTest::newRow("unsaved changes, Yes")
            << QStringList{"first.txt"} << true << QList<platform::Answer>{platform::Answer::Yes}
            << "First\r\nfile"
            << "first.txt" << QStringList{open};
        QTest::newRow("unsaved changes, No")
            << QStringList{"first.txt"} << true << QList<platform::Answer>{platform::Answer::No}
            << "old"
            << "Неизвестный" << QStringList{open};
        // The messages column holds just the file name, because the full text needs the path of
        // the window's directory, known only when the row runs.
        QTest::newRow("a file that is not there")
            << QStringList{"missing.txt"} << false << QList<platform::Answer>{} << "old"
            << "Неизвестный" << QStringList{"missing.txt"};
    }

    void droppedFiles() {
        QFETCH(QStringList, files);
        QFETCH(bool, modified);
        QFETCH(QList<platform::Answer>, answers);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QStringList, messages);
        fx->edit().setText("old");
        // Set after the text, so that the row's own value is the one in force when the drop comes.
        fx->edit().setModified(modified);
        // Queued before the drop, since the question is asked and answered while drop is still
        // running.
        for (platform::Answer answer : answers)
            fx->shell.answers.push_back(answer);
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(fx->at(file));
        data.setUrls(urls);
        QVERIFY(drop(data));
        QCOMPARE(QString::fromStdString(fx->edit().text()), text);
        QCOMPARE(DocumentFileName, name == QStringLiteral("Неизвестный") ? name : fx->at(name));
        // The flag survives only where the changed text stayed. Answered Yes, the text is no
        // longer "old" and false is expected; answered No, it is still "old" and true is expected.
        QCOMPARE(fx->edit().isModified(), modified && text == QLatin1String("old"));
        // A mismatch ends the test here, which keeps the indexing below within both lists.
        QCOMPARE(fx->messages().size(), messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i) {
            if (messages[i].endsWith(QLatin1String(".txt")))
                QCOMPARE(fx->messages()[i], fixture::cannotOpen(fx->at(messages[i]), ENOENT));
            else
                QCOMPARE(fx->messages()[i], messages[i]);
        }
    }

    void droppedText_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("plain text") << "text/plain" << QByteArray("Cat") << "Cat";
        // The CR LF ends the entry in the list format and is not part of the address, so it is not
        // expected in the text.
        QTest::newRow("a web address")
            << "text/uri-list" << QByteArray("https://example.org/\r\n") << "https://example.org/";
    }

    // Text, and addresses that name no local file, go in as text; the document keeps its name.
    void droppedText() {
        QFETCH(QString, format);
        QFETCH(QByteArray, payload);
        QFETCH(QString, inserted);
        // From an empty text, the whole content afterwards is what the drop inserted, wherever the
        // point falls.
        fx->edit().setText("");
        QMimeData data;
        data.setData(format, payload);
        QVERIFY(drop(data));
        QCOMPARE(QString::fromStdString(fx->edit().text()), inserted);
        QVERIFY(fx->edit().isModified());
        QCOMPARE(DocumentFileName, QStringLiteral("Неизвестный"));
        QVERIFY(fx->messages().isEmpty());
    }

    void aDroppedFileWhoseNameIsNotUtf8() {
        // "Привет.txt" in code page 1251, as a file manager sends it: its bytes percent-encoded.
        const QByteArray name("\xCF\xF0\xE8\xE2\xE5\xF2.txt");
        // Joined as bytes, because a QString path would be encoded again on its way to the system
        // and could lose these.
        const QByteArray full = QFile::encodeName(fx->dir.path()) + '/' + name;
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "Old name", 8), ssize_t(8));
        ::close(fd);
        QMimeData data;
        // The slash is exempt from encoding so the path keeps its parts, while a byte such as CF
        // becomes %CF.
        data.setUrls({QUrl::fromEncoded("file://" + full.toPercentEncoding("/"))});
        QVERIFY(drop(data));
        QCOMPARE(fx->messages(), QStringList());
        QCOMPARE(fx->edit().text(), std::string("Old name"));
        QCOMPARE(DocumentFileName, platform::pathFromNative(full));
    }
};

QTEST_MAIN(TestDrop)
#include "tst_drop.moc"
