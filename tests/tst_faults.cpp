// File faults met while opening and saving, beyond plain refusals: a file that goes away after
// the dialog, a path through a symbolic link, a read-only file in a folder that would take a
// replacement, a file that changes size while it is read, and a document of 100 MiB. In each,
// the user's files and text must stay exactly as they were, or take exactly the saved text.

#include "ChildProcess.h"
#include "WindowFixture.h"
#include "platform/TextAdapters.h"

#include <QDataStream>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using fixture::bytesOf;
using fixture::cannotCreate;
using fixture::cannotOpen;
using fixture::entries;
using fixture::put;

namespace {

const QString kOpenText = QStringLiteral("Текст документа не сохранен.\rОткрыть другой файл ?");

// The document of the 100 MiB test, smaller under AddressSanitizer: there the pass runs some
// twenty times slower and the shadow memory makes the memory figure meaningless anyway.
#if defined(__SANITIZE_ADDRESS__)
constexpr qsizetype kBigDocument = 16 * 1024 * 1024;
constexpr bool kMemoryFigureHolds = false;
#else
constexpr qsizetype kBigDocument = 100 * 1024 * 1024;
constexpr bool kMemoryFigureHolds = true;
#endif
// The memory figure of the benchmarks: peak resident memory per character of the document.
constexpr double kBytesPerCharacter = 24.0;

struct Inode {
    ino_t ino = 0;
    mode_t mode = 0;
    uid_t uid = 0;
    bool operator==(const Inode&) const = default;
};

Inode inodeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return Inode{};
    return Inode{st.st_ino, st.st_mode, st.st_uid};
}

char* toString(const Inode& i) {
    return QTest::toString(
        QStringLiteral("inode %1 mode %2 owner %3").arg(i.ino).arg(i.mode, 0, 8).arg(i.uid));
}

// What a child process that gave up root saw: the boxes shown and the document's state.
using Seen = child::Outcome;

// Runs body in a child that has dropped to the unprivileged user 65534 (when it is root), so that
// a permission is refused as it is for everyone else, root's own runs included.
Seen asUnprivileged(const std::function<Seen()>& body) {
    return child::inChild(child::Limits{true, -1}, body);
}

// One record of the file the writer keeps changing: fixed width, numbered, so that any text made
// of whole records in order shows itself as one state the file was in. The width divides the
// page size: the system grows a file one page at a time, so a record written across a page
// boundary could be seen half written even by a perfect reader.
constexpr int kRecordSize = 16;
QByteArray record(int n) {
    return QByteArray::number(n).rightJustified(kRecordSize - 2, '0') + "\r\n";
}

// A child process that ends with the test, however the test ends.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // True when the child was still running, as it should be, until stopped here.
    bool stop() {
        if (pid_ <= 0)
            return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_;
};

// "Мама мыла раму." and its Latin look-alikes on one line of mixed text.
QByteArray mixedLine() {
    return QByteArray("\xCC\xE0\xEC\xE0 \xEC\xFB\xEB\xE0 \xF0\xE0\xEC\xF3. The cat sat on a mat, "
                      "\xCA\xCE\xD2 and COT.\r\n");
}

// The line's colours after both passes: 'r' red, 'b' blue, '.' none.
constexpr char kMixedLineColours[] = "bbbb.b..b.bbbb..r.r.rr...r..rr.r.rr...bbb.rr..rrr...";

qint64 statusField(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string wanted = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(wanted, 0) == 0)
            return std::stoll(line.substr(wanted.size())) * 1024;
    return -1;
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> w;
    QString at(const QString& name) const { return w->at(name); }

private slots:
    void init() {
        w = std::make_unique<fixture::Window>();
        QVERIFY(w->dir.isValid());
    }
    void cleanup() { w.reset(); }

    // ---- the file goes away between the dialog and the read ---------------------------------

    void aFileThatVanishesAfterTheDialog_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("vanishing");
        QTest::addColumn<bool>("folderInstead");
        QTest::addColumn<int>("err");
        QTest::newRow("file removed") << "gone.txt"
                                      << "gone.txt" << false << ENOENT;
        QTest::newRow("its folder removed") << "sub/gone.txt"
                                            << "sub" << false << ENOENT;
        QTest::newRow("file replaced by a folder") << "gone.txt"
                                                   << "gone.txt" << true << EISDIR;
    }

    void aFileThatVanishesAfterTheDialog() {
        QFETCH(QString, chosen);
        QFETCH(QString, vanishing);
        QFETCH(bool, folderInstead);
        QFETCH(int, err);
        QVERIFY(QDir(w->dir.path()).mkdir("sub"));
        QVERIFY(put(at("gone.txt"), "the other file"));
        QVERIFY(put(at("sub/gone.txt"), "the other file"));
        QVERIFY(put(at("earlier.txt"), "earlier"));
        w->open(at("earlier.txt"));
        QCOMPARE(DocumentFileName, at("earlier.txt"));
        w->edit().setText("changed\r\n");
        w->edit().setModified(true);
        w->shell.answers.push_back(platform::Answer::Yes);
        w->open(at(chosen), [&] {
            QVERIFY(QFileInfo(at(vanishing)).isDir() ? QDir(at(vanishing)).removeRecursively()
                                                     : QFile::remove(at(vanishing)));
            if (folderInstead)
                QVERIFY(QDir(w->dir.path()).mkdir(vanishing));
        });
        QCOMPARE(w->messages(), (QStringList{kOpenText, cannotOpen(at(chosen), err)}));
        QCOMPARE(w->edit().text(), std::string("changed\r\n"));
        QVERIFY(w->edit().isModified());
        QCOMPARE(DocumentFileName, at("earlier.txt"));
        // The next save goes to the file that was read, never to the one that went away.
        w->save();
        QCOMPARE(w->messages().size(), 2);
        QCOMPARE(bytesOf(at("earlier.txt")), QByteArray("changed\r\n"));
        QCOMPARE(QFileInfo(at(chosen)).isDir(), folderInstead);
        QVERIFY(!QFileInfo(at(chosen)).isFile());
    }

    // ---- symbolic links ---------------------------------------------------------------------

    void aPathThroughASymbolicLink_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("pointsTo");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("relative link beside its target") << "link.txt"
                                                         << "target.txt"
                                                         << "target.txt" << false;
        QTest::newRow("absolute link into another folder") << "link.txt"
                                                           << "<dir>/other/target.txt"
                                                           << "other/target.txt" << false;
        QTest::newRow("link to a link") << "link.txt"
                                        << "middle.txt"
                                        << "target.txt" << false;
        QTest::newRow("link into a linked folder") << "folderlink/target.txt"
                                                   << ""
                                                   << "other/target.txt" << false;
        QTest::newRow("save as onto a link whose target does not exist yet") << "link.txt"
                                                                             << "new.txt"
                                                                             << "new.txt" << true;
    }

    void aPathThroughASymbolicLink() {
        QFETCH(QString, link);
        QFETCH(QString, pointsTo);
        QFETCH(QString, target);
        QFETCH(bool, saveAs);
        pointsTo.replace(QStringLiteral("<dir>"), w->dir.path());
        QDir root(w->dir.path());
        QVERIFY(root.mkdir("other"));
        QVERIFY(put(at("target.txt"), "old text\r\n"));
        QVERIFY(put(at("other/target.txt"), "old text\r\n"));
        QVERIFY(QFile::link("target.txt", at("middle.txt")));
        QVERIFY(QFile::link("other", at("folderlink")));
        if (!pointsTo.isEmpty())
            QVERIFY(QFile::link(pointsTo, at(link)));
        const QString linkTarget = QFileInfo(at(link)).symLinkTarget();
        const QStringList before = entries(w->dir.path());
        const QStringList otherBefore = entries(at("other"));
        const QByteArray text("new text\r\n\xCA\xEE\xF2\r\n");
        if (saveAs) {
            w->edit().setText(platform::bytesView(text));
            w->edit().setModified(true);
            w->shell.dialogs.push_back(fixture::confirm(at(link)));
            w->click("N11");
        } else {
            w->open(at(link));
            QCOMPARE(w->edit().text(), std::string("old text\r\n"));
            w->edit().setText(platform::bytesView(text));
            w->edit().setModified(true);
            w->save();
        }
        QCOMPARE(w->messages(), QStringList());
        QVERIFY(!w->edit().isModified());
        QCOMPARE(DocumentFileName, at(link));
        QCOMPARE(bytesOf(at(target)), text);
        // The link is still a link, to the same place, and no file was left beside either end.
        QVERIFY(QFileInfo(at(link)).isSymLink() || link.startsWith("folderlink/"));
        QCOMPARE(QFileInfo(at(link)).symLinkTarget(), linkTarget);
        QVERIFY(QFileInfo(at("folderlink")).isSymLink());
        QVERIFY(QFileInfo(at("middle.txt")).isSymLink());
        QStringList expected = before;
        if (saveAs) {
            expected << target;
            expected.sort();
        }
        QCOMPARE(entries(w->dir.path()), expected);
        QCOMPARE(entries(at("other")), otherBefore);
        // Whichever file the link does not reach keeps its old text.
        for (const QString& name :
             {QStringLiteral("target.txt"), QStringLiteral("other/target.txt")})
            if (name != target)
                QCOMPARE(bytesOf(at(name)), QByteArray("old text\r\n"));
    }

    // ---- a read-only file in a folder that takes new files ----------------------------------

    void aReadOnlyFileInAWritableFolder_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ownedByTheUser");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("err");
        for (const char* entry : {"N10", "N11"}) {
            const char* name = entry == QLatin1String("N10") ? "save" : "save as";
            QTest::addRow("%s, the file another user's", name) << entry << false << 0444 << EACCES;
            QTest::addRow("%s, the file the user's own", name) << entry << true << 0444 << EACCES;
            // The same folder and file with the write permission on: the refusal above is the
            // file's own, not the child's.
            QTest::addRow("%s, control: the file writable", name) << entry << true << 0644 << 0;
        }
    }

    void aReadOnlyFileInAWritableFolder() {
        QFETCH(QString, entry);
        QFETCH(bool, ownedByTheUser);
        QFETCH(int, mode);
        QFETCH(int, err);
        QVERIFY(QDir(w->dir.path()).mkdir("shared"));
        const QByteArray folder = QFile::encodeName(at("shared"));
        QVERIFY(::chmod(folder.constData(), 0777) == 0);
        const QString path = at("shared/ro.txt");
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(put(path, "read only\r\n"));
        if (ownedByTheUser)
            QVERIFY(::chown(name.constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0);
        const Inode before = inodeOf(path);
        const Seen seen = asUnprivileged([&] {
            w->open(path);
            w->edit().setText("changed\r\n");
            w->edit().setModified(true);
            if (entry == QLatin1String("N10")) {
                w->save();
            } else {
                w->shell.dialogs.push_back(fixture::confirm(path));
                w->click("N11");
            }
            return Seen{w->messages(), DocumentFileName, w->edit().isModified(), QString()};
        });
        QCOMPARE(seen.failure, QString());
        QCOMPARE(seen.documentFileName, path);
        if (err == 0) {
            QCOMPARE(seen.messages, QStringList());
            QVERIFY(!seen.modified);
            QCOMPARE(bytesOf(path), QByteArray("changed\r\n"));
        } else {
            QCOMPARE(seen.messages, QStringList{cannotCreate(path, err)});
            QVERIFY(seen.modified);
            QCOMPARE(bytesOf(path), QByteArray("read only\r\n"));
            QCOMPARE(inodeOf(path), before);
        }
        QCOMPARE(entries(at("shared")), QStringList{"ro.txt"});
    }

    // ---- a file that changes size while it is read -------------------------------------------

    void aFileChangingSizeWhileReadIsReadWhole() {
        // A writer process keeps cutting the file back to kLow records and appending records one
        // by one up to kHigh, the way a log is rotated and written. Every open must show the file
        // as it stood at one moment: whole records, in order, from the first on.
        constexpr int kLow = 20'000;
        constexpr int kHigh = 200'000;
        const QString path = at("changing.txt");
        QByteArray all;
        for (int n = 0; n < kHigh; ++n)
            all += record(n);
        QVERIFY(put(path, all.left(kLow * kRecordSize)));
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            // Nor may it outlive a test that crashes.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            for (;;) {
                if (fd < 0 || ::ftruncate(fd, off_t(kLow) * kRecordSize) != 0)
                    ::_exit(1);
                ::lseek(fd, 0, SEEK_END);
                for (int n = kLow; n < kHigh; ++n)
                    if (::write(fd, all.constData() + qsizetype(n) * kRecordSize, kRecordSize) !=
                        kRecordSize)
                        ::_exit(1);
            }
        }
        Child writer(pid);
        QSet<qsizetype> sizes;
        for (int attempt = 0; attempt < 40; ++attempt) {
            w->shell.messages.clear();
            w->open(path);
            const std::string text = w->edit().text();
            if (!w->shell.messages.isEmpty()) {
                // Reported rather than read: the box names the file and the document is as it was.
                QCOMPARE(w->shell.messages.size(), 1);
                QVERIFY(w->shell.messages.front().text.startsWith(
                    QStringLiteral("Cannot open file \"") + path + QStringLiteral("\". ")));
                continue;
            }
            const auto size = qsizetype(text.size());
            QVERIFY2(size % kRecordSize == 0 && size >= kLow * kRecordSize &&
                         size <= kHigh * kRecordSize,
                     qPrintable(QStringLiteral("%1 bytes").arg(size)));
            QVERIFY(platform::bytesView(all).substr(0, std::size_t(size)) == text);
            QVERIFY(!w->edit().isModified());
            sizes.insert(size);
        }
        QVERIFY2(writer.stop(), "the writer stopped by itself");
        qInfo("the opens saw %lld different sizes", qlonglong(sizes.size()));
        // Once the writer is gone, the file as it was left is read and saved whole.
        const QByteArray last = bytesOf(path);
        w->open(path);
        QCOMPARE(w->edit().text(), last.toStdString());
        w->edit().setModified(true);
        w->save();
        QCOMPARE(bytesOf(path), last);
    }

    void aFileWhoseStatedSizeIsNotItsLengthIsReadWhole() {
        // The system states 0 bytes for its own files in /proc, which hold text all the same.
        const QString path = QStringLiteral("/proc/self/mountinfo");
        QVERIFY(QFileInfo(path).size() == 0);
        w->open(path);
        QCOMPARE(w->messages(), QStringList());
        const std::string text = w->edit().text();
        // The mounts are this process's own and stay as they are while it runs.
        QByteArray expected = bytesOf(path);
        QVERIFY(expected.size() > 0);
        expected.replace("\n", "\r\n");
        QCOMPARE(QByteArray::fromStdString(text), expected);
    }

    // ---- a document of 100 MiB ----------------------------------------------------------------

    void aHundredMebibyteDocument() {
        const QByteArray line = mixedLine();
        const QByteArray file = line.repeated(kBigDocument / line.size() + 1).left(kBigDocument);
        const QString path = at("big.txt");
        QVERIFY(put(path, file));
        const qint64 rssBefore = statusField("VmRSS");
        // Writing 5 starts the peak anew from the present resident size.
        {
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";
        }
        w->open(path);
        QCOMPARE(w->messages(), QStringList());
        QCOMPARE(w->edit().textLength(), int(kBigDocument));
        w->highlight(false);
        w->highlight(true);
        QCOMPARE(w->messages(), QStringList());
        // Every character of a sample of whole lines, the last one included.
        const int lines = int((file.size() + line.size() - 1) / line.size());
        QList<int> sample;
        for (int l = 0; l < lines - 2; l += 997)
            sample << l;
        sample << lines - 2 << lines - 1;
        for (const int l : sample) {
            for (qsizetype i = 0; i < line.size() && l * line.size() + i < file.size(); ++i) {
                const int pos = int(l * line.size() + i);
                if (fixture::colourLetterAt(w->edit(), pos) != kMixedLineColours[i])
                    QFAIL(qPrintable(QStringLiteral("colour at %1").arg(pos)));
            }
        }
        w->edit().setModified(true);
        w->save();
        QCOMPARE(w->messages(), QStringList());
        QVERIFY(!w->edit().isModified());
        const qint64 peak = statusField("VmHWM");
        QVERIFY(bytesOf(path) == file);
        QVERIFY(rssBefore > 0 && peak > 0);
        const double perCharacter = double(peak - rssBefore) / double(kBigDocument);
        qInfo("%lld MiB document: peak resident memory %lld MiB above the %lld MiB before, "
              "%.2f bytes per character",
              qlonglong(kBigDocument >> 20), qlonglong((peak - rssBefore) >> 20),
              qlonglong(rssBefore >> 20), perCharacter);
        if (kMemoryFigureHolds)
            QVERIFY2(perCharacter <= kBytesPerCharacter, qPrintable(QString::number(perCharacter)));
        else
            qInfo("the memory figure is not held against a sanitizer build");
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
