// What a long open, highlighting pass, copy, save or count of the Statistics shows while it runs,
// and what Cancel leaves: the busy cursor, the modal progress window naming the operation, and
// after Cancel on open the document, its colours, its name and its modified flag exactly as they
// were; after Cancel on the pass the colours set so far; after Cancel on a copy the clipboard as
// it was, on a save the file as it was, on the count no figures. The delays
// are shortened here so that a small file takes long enough.
#include "FileBytes.h"
#include "ScriptedShell.h"
#include "WindowFixture.h"
#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "platform/LongWork.h"
#include "platform/RichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Watches the screen while a command runs, as the user would, and presses Cancel when asked.
struct Watcher {
    explicit Watcher(bool cancel) : cancel_(cancel) {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { look(); });
        timer_.start(0);
    }
    void look() {
        if (const QCursor* c = QApplication::overrideCursor(); c && c->shape() == Qt::WaitCursor)
            busySeen = true;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            label = dialog->labelText();
            modal = QApplication::activeModalWidget() == dialog;
            centre = dialog->frameGeometry().center();
            if (cancel_ && !cancelled) {
                cancelled = true;
                dialog->findChild<QPushButton*>()->click();
            }
        }
    }
    bool progressSeen() const { return !label.isEmpty(); }

    bool busySeen = false;
    bool modal = false;
    bool cancelled = false;
    QString label;
    QPoint centre;

private:
    bool cancel_;
    QTimer timer_;
};

// Lines of Latin look-alikes, long enough for the work to take several steps.
QByteArray bigText(char letter) {
    // 63 positions a line in Qt's count: the steps end inside lines, not at their starts.
    QByteArray line(62, letter);
    line += "\r\n";
    return line.repeated(165'000); // 10 MiB
}

bool noWindowLeft() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QProgressDialog*>(w) && w->isVisible())
            return false;
    return QApplication::overrideCursor() == nullptr;
}

} // namespace

class TestLongWork : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> w;

private slots:
    void init() {
        platform::LongWork::setDelays(0ms, 0ms);
        w = std::make_unique<fixture::Window>();
        w->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->form1.get()));
    }
    void cleanup() {
        w.reset();
        platform::LongWork::setDelays(100ms, 1000ms);
    }

    void cancelledOpenLeavesTheDocumentAsItWas() {
        const QString first = w->at("first.txt");
        QVERIFY(fixture::put(first, "Cat \xD1\xE0\xF2\r\nmore"));
        w->open(first);
        w->highlight(false);
        platform::RichEdit& edit = w->edit();
        edit.setModified(true);
        const std::string text = edit.text();
        const QColor red = edit.colourAt(0);
        QVERIFY(red.isValid());

        const QString second = w->at("second.txt");
        QVERIFY(fixture::put(second, bigText('x')));
        w->shell.answers.push_back(platform::Answer::Yes); // open over unsaved changes
        Watcher watcher(true);
        w->open(second);
        QVERIFY(watcher.cancelled);
        QCOMPARE(watcher.label, QStringLiteral("Открытие файла ..."));
        QVERIFY(watcher.modal);
        QVERIFY(watcher.busySeen);

        QVERIFY(edit.text() == text);
        QCOMPARE(edit.colourAt(0), red);
        QCOMPARE(DocumentFileName, first);
        QVERIFY(edit.isModified());
        QVERIFY(noWindowLeft());
        // The question about the unsaved text, and no error.
        QCOMPARE(w->messages().size(), 1);
        QVERIFY(w->messages().front().startsWith(QStringLiteral("Текст документа не сохранен.")));
    }

    void cancelledPassKeepsTheColoursSoFar() {
        const QString path = w->at("big.txt");
        QVERIFY(fixture::put(path, bigText('a')));
        w->open(path);
        platform::RichEdit& edit = w->edit();
        Watcher watcher(true);
        w->highlight(false);
        QVERIFY(watcher.cancelled);
        QCOMPARE(watcher.label, QStringLiteral("Выделение символов ..."));
        QVERIFY(watcher.modal);
        QVERIFY(noWindowLeft());
        // Stopped part-way: the walk's last step is the one selected, its letter the last red.
        const int last = edit.selStart();
        QCOMPARE(edit.selLength(), 1);
        QVERIFY(last > 0 && last < edit.textLength() - 2);
        QCOMPARE(edit.colourAt(last), QColor(255, 0, 0));
        QCOMPARE(edit.colourAt(0), QColor(255, 0, 0));
        QVERIFY(!edit.colourAt(last + 1).isValid());
        QVERIFY(!edit.colourAt(edit.textLength() - 3).isValid());
        QVERIFY(!edit.isModified());
    }

    // Statistics of a large document past the delays: the progress window names the count;
    // Cancel takes the window away with no figures, and the count run to its end shows the
    // whole document's.
    void statisticsShowTheirProgress_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("run to its end") << false;
    }

    void statisticsShowTheirProgress() {
        QFETCH(bool, cancel);
        const QString path = w->at("big.txt");
        QVERIFY(fixture::put(path, bigText('a')));
        w->open(path);
        TForm3& form3 = *w->form3;
        QString words;
        QString nonSpace;
        // After the window's own handler, which counts: what it shows once it is up.
        QObject::connect(&form3, &platform::Form::shown, &form3, [&] {
            words = form3.findChild<QLabel*>(QStringLiteral("Label5"))->text();
            nonSpace = form3.findChild<QLabel*>(QStringLiteral("Label7"))->text();
            QTimer::singleShot(0, &form3, [&form3] { form3.close(); });
        });
        Watcher watcher(cancel);
        w->click("N16");
        QCOMPARE(watcher.label, QStringLiteral("Подсчет статистики ..."));
        QVERIFY(watcher.modal);
        QVERIFY(watcher.busySeen);
        QCOMPARE(watcher.cancelled, cancel);
        QVERIFY(!form3.isVisible());
        QVERIFY(noWindowLeft());
        // 165,000 lines of 62 letters.
        QCOMPARE(words, cancel ? QStringLiteral("0") : QStringLiteral("165000"));
        QCOMPARE(nonSpace, cancel ? QStringLiteral("0") : QStringLiteral("10230000"));
        QVERIFY(w->messages().isEmpty());
    }

    // A copy or cut of a large selection past the delays: the progress window names the copy;
    // Cancel leaves the clipboard and the document as they were, and run to its end the
    // clipboard gets the whole text (which a cut then removes).
    void copyShowsItsProgress_data() {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("copy cancelled") << false << true;
        QTest::newRow("copy run to its end") << false << false;
        QTest::newRow("cut cancelled") << true << true;
        QTest::newRow("cut run to its end") << true << false;
    }

    void copyShowsItsProgress() {
        QFETCH(bool, cut);
        QFETCH(bool, cancel);
        const QString path = w->at("big.txt");
        const QByteArray big = bigText('a');
        QVERIFY(fixture::put(path, big));
        w->open(path);
        platform::RichEdit& edit = w->edit();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        w->click("N22");
        Watcher watcher(cancel);
        QTest::keyClick(&edit, cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(watcher.label, QStringLiteral("Копирование ..."));
        QVERIFY(watcher.modal);
        QVERIFY(watcher.busySeen);
        QCOMPARE(watcher.cancelled, cancel);
        QVERIFY(noWindowLeft());
        const QString whole =
            QString::fromLatin1(big).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Compared whole, not printed: ten megabytes.
        QVERIFY(QGuiApplication::clipboard()->text() ==
                (cancel ? QStringLiteral("before") : whole));
        QCOMPARE(edit.textLength(), cut && !cancel ? 0 : big.size());
    }

    // A save of a large text past the delays: the progress window names the save; Cancel leaves
    // the file as it was (the temporary file gone, or, written in place beside a second name,
    // its old text put back with no recovery copy left) and the document unsaved; run to its
    // end the file holds the text.
    void saveShowsItsProgress_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("replaced, cancelled") << false << true;
        QTest::newRow("replaced, run to its end") << false << false;
        QTest::newRow("in place, cancelled") << true << true;
        QTest::newRow("in place, run to its end") << true << false;
    }

    void saveShowsItsProgress() {
        QFETCH(bool, inPlace);
        QFETCH(bool, cancel);
        const QString path = w->at("big.txt");
        const QByteArray old = bigText('a');
        QVERIFY(fixture::put(path, old));
        // A second name: the file cannot be replaced by another one and is written in place.
        const QString other = w->at("other name.txt");
        if (inPlace)
            QVERIFY(::link(QFile::encodeName(path).constData(),
                           QFile::encodeName(other).constData()) == 0);
        w->open(path);
        platform::RichEdit& edit = w->edit();
        edit.setSelStart(0);
        edit.insertText(QStringLiteral("b"));
        const QByteArray text = QByteArray::fromStdString(edit.text());
        Watcher watcher(cancel);
        w->save();
        QCOMPARE(watcher.label, QStringLiteral("Сохранение файла ..."));
        QVERIFY(watcher.modal);
        QVERIFY(watcher.busySeen);
        QCOMPARE(watcher.cancelled, cancel);
        QVERIFY(noWindowLeft());
        // Compared whole, not printed: ten megabytes.
        QVERIFY(filebytes::bytesOf(path) == (cancel ? old : text));
        if (inPlace)
            QVERIFY(filebytes::bytesOf(other) == filebytes::bytesOf(path));
        QCOMPARE(edit.isModified(), cancel);
        QCOMPARE(QDir(w->dir.path()).entryList(QDir::Files | QDir::Hidden).size(), inPlace ? 2 : 1);
        QVERIFY(w->recoveryCopies().isEmpty());
        QVERIFY(w->messages().isEmpty());
    }

    // The progress window comes up over the main window, centred on it.
    void progressIsCentredOverTheMainWindow() {
        w->form1->show();
        w->form1->setGeometry(40, 60, 700, 500);
        w->form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w->form1.get()));
        const QString path = w->at("big.txt");
        QVERIFY(fixture::put(path, bigText('a')));
        Watcher watcher(false);
        w->open(path);
        QVERIFY(watcher.progressSeen());
        const QPoint offset = watcher.centre - w->form1->frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QString("progress centred %1,%2 off the window's centre")
                                .arg(offset.x())
                                .arg(offset.y())));
    }

    void feedbackWaitsForItsDelays_data() {
        QTest::addColumn<int>("busyAfter");
        QTest::addColumn<int>("progressAfter");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("progress");
        QTest::newRow("nothing under the delays") << 3'600'000 << 3'600'000 << false << false;
        QTest::newRow("busy cursor alone") << 0 << 3'600'000 << true << false;
        QTest::newRow("busy cursor and progress") << 0 << 0 << true << true;
    }

    void feedbackWaitsForItsDelays() {
        QFETCH(int, busyAfter);
        QFETCH(int, progressAfter);
        QFETCH(bool, busy);
        QFETCH(bool, progress);
        platform::LongWork::setDelays(std::chrono::milliseconds(busyAfter),
                                      std::chrono::milliseconds(progressAfter));
        const QString path = w->at("big.txt");
        QVERIFY(fixture::put(path, bigText('a')));
        Watcher watcher(false);
        w->open(path);
        w->highlight(false);
        QCOMPARE(watcher.busySeen, busy);
        QCOMPARE(watcher.progressSeen(), progress);
        QVERIFY(noWindowLeft());
        // Not cancelled: the whole document is read and coloured.
        QCOMPARE(w->edit().textLength(), bigText('a').size());
        QCOMPARE(w->edit().colourAt(w->edit().textLength() - 3), QColor(255, 0, 0));
        QCOMPARE(DocumentFileName, path);
    }
};

QTEST_MAIN(TestLongWork)
#include "tst_longwork.moc"
