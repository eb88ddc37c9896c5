// A file of one very long line: Qt lays a block out whole, and a block of 140 MiB or more is past
// what its text shaper survives (one of 64 MiB took over a minute to show). The file is made
// like `truncate -s 150M`, all NUL bytes on one line; it must open, show its first and last
// characters on the screen, and keep every byte through the editor and a save.
#include "ScriptedShell.h"
#include "WindowFixture.h"
#include "forms/Unit1.h"
#include "platform/RichEdit.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>

namespace {

constexpr qint64 kSize = qint64(150) << 20;

bool allZero(const char* from, const char* to) {
    return std::all_of(from, to, [](char c) { return c == '\0'; });
}

} // namespace

class TestLongLine : public QObject {
    Q_OBJECT

private slots:
    void oneLineOf150MiB() {
        fixture::Window w;
        w.form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form1.get()));
        const QString path = w.at("long.txt");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(kSize));
        }
        w.open(path);
        QCOMPARE(w.messages(), QStringList());
        platform::RichEdit& edit = w.edit();
        QCOMPARE(qint64(edit.textLength()), kSize);
        // Laid out and painted at its start, then at its end.
        w.form1->grab();
        edit.setSelStart(edit.textLength());
        edit.setSelLength(-1);
        edit.flush();
        w.form1->grab();
        QCOMPARE(edit.selText(), std::string(1, '\0'));
        {
            const std::string text = edit.text();
            QCOMPARE(qint64(text.size()), kSize);
            QVERIFY(allZero(text.data(), text.data() + text.size()));
        }
        // A stretch across the place where the line is cut into blocks copies whole, nothing
        // added at the cut.
        edit.setSelStart(16000);
        edit.setSelLength(2000);
        edit.copyToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString(2000, QChar(0)));
        edit.setModified(true);
        w.save();
        QCOMPARE(w.messages(), QStringList());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.size(), kSize);
        const QByteArray bytes = saved.readAll();
        QVERIFY(allZero(bytes.constData(), bytes.constData() + bytes.size()));
    }
};

QTEST_MAIN(TestLongLine)
#include "tst_longline.moc"
