// glimt-check --fix on files that are not simply the user's: another user's file or group, a
// folder whose default access list would open a private file, a file another program appends to
// meanwhile, limits of memory, threads and file size, leftovers of a run cut short, and a file
// whose encoding was a guess. Each holds for root too.

#include "AccessLists.h"
#include "FileBytes.h"
#include "OtherUsers.h"
#include "ProgramRun.h"

#include "cli/Run.h"
#include "files/Seam.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using program::Outcome;

Outcome runCheck(const QStringList& args, const QString& folder,
                 const std::function<void()>& inChild = {}) {
    return program::run(GLIMT_CHECK, args,
                        {.folder = folder, .inChild = inChild, .patience = 120000});
}

using filebytes::bytesOf;
using filebytes::nameOf;
using filebytes::put;
using filebytes::statOf;

const QByteArray kMixed = QString("Я пью мoлоко.\n").toUtf8();
const QByteArray kFixed = QString("Я пью молоко.\n").toUtf8();

void limit(int resource, rlim_t value) {
    const rlimit l{value, value};
    ::setrlimit(resource, &l);
}

} // namespace

class TestCheckFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString at(const QString& name) const { return dir->filePath(name); }
    QStringList hidden() const {
        return QDir(dir->path()).entryList(QStringList{".*"}, QDir::Files | QDir::Hidden);
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QVERIFY(::chmod(nameOf(dir->path()).constData(), 0755) == 0);
        QVERIFY(QDir(dir->path()).mkdir("state"));
        QVERIFY(QDir(dir->path()).mkdir("work"));
        qputenv("XDG_STATE_HOME", nameOf(at("state")));
        qputenv("XDG_CACHE_HOME", nameOf(at("state")));
    }
    void cleanup() {
        files::seam::setHook(nullptr, nullptr);
        qunsetenv("XDG_STATE_HOME");
        qunsetenv("XDG_CACHE_HOME");
        dir.reset();
    }

    // ---- another user's file in a folder the runner may write ----------------------------------

    void aFixKeepsOwnerAndGroupOrDoesNotReplace_data() {
        QTest::addColumn<uint>("owner");
        QTest::addColumn<uint>("group");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("another user's file that everyone may write: fixed in place")
            << uint(users::kOwner) << uint(users::kOwner) << 0666 << 0 << QByteArray();
        QTest::newRow("one's own file of a group one is not in: fixed in place")
            << uint(users::kRunner) << uint(users::kOtherGroup) << 0664 << 0 << QByteArray();
        QTest::newRow("another user's file one may not write: refused")
            << uint(users::kOwner) << uint(users::kOwner) << 0644 << 2
            << QByteArray("glimt-check: doc.txt: not fixed: Permission denied\n");
    }
    void aFixKeepsOwnerAndGroupOrDoesNotReplace() {
        QFETCH(uint, owner);
        QFETCH(uint, group);
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, err);
        if (!users::canBecomeOthers())
            QSKIP(users::whyNot());
        // A shared folder, not sticky, that the runner may write; its recovery folder its own.
        QVERIFY(::chmod(nameOf(at("work")).constData(), 0777) == 0);
        QVERIFY(::chown(nameOf(at("state")).constData(), users::kRunner, users::kRunner) == 0);
        const QString doc = at("work/doc.txt");
        QVERIFY(put(doc, kMixed));
        QVERIFY(::chown(nameOf(doc).constData(), owner, group) == 0);
        QVERIFY(::chmod(nameOf(doc).constData(), mode_t(mode)) == 0);
        const ino_t inode = statOf(doc).st_ino;
        const Outcome o = runCheck({"--fix", "doc.txt"}, at("work"), [] {
            if (!users::become(users::kRunner, users::kRunner))
                ::_exit(99);
        });
        QCOMPARE(o.err, err);
        QCOMPARE(o.status, status);
        QCOMPARE(bytesOf(doc), status == 0 ? kFixed : kMixed);
        const struct stat st = statOf(doc);
        QCOMPARE(st.st_uid, uid_t(owner));
        QCOMPARE(st.st_gid, gid_t(group));
        QCOMPARE(st.st_mode & 07777, mode_t(mode));
        QCOMPARE(st.st_ino, inode);
        QCOMPARE(QDir(at("work")).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.txt"});
        QCOMPARE(QDir(at("state/glimt/recovery")).entryList(QDir::Files), QStringList());
    }

    // ---- a private file in a folder whose default list would open it ------------------------

    void aFixGivesThePrivateFileNoListOfTheFolders() {
        const QString doc = at("work/doc.txt");
        QVERIFY(put(doc, kMixed));
        QVERIFY(::chmod(nameOf(doc).constData(), 0640) == 0);
        QString why;
        if (!acl::set(nameOf(at("work")), "system.posix_acl_default",
                      acl::defaultLettingNobodyRead(), why))
            QSKIP(qPrintable(why));
        const Outcome o = runCheck({"--fix", "doc.txt"}, at("work"));
        QCOMPARE(o.status, 0);
        QCOMPARE(bytesOf(doc), kFixed);
        QCOMPARE(acl::get(nameOf(doc), "system.posix_acl_access"), QByteArray("<none>"));
        QCOMPARE(statOf(doc).st_mode & 07777, mode_t(0640));
        if (!users::canBecomeOthers())
            return; // the list is checked above; being nobody needs root
        const QByteArray name = nameOf(doc);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (!users::become(acl::kNobody, acl::kNobody))
                ::_exit(3);
            ::_exit(::open(name.constData(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1);
        }
        int wstatus = 0;
        QCOMPARE(::waitpid(pid, &wstatus, 0), pid);
        QVERIFY(WIFEXITED(wstatus));
        QCOMPARE(WEXITSTATUS(wstatus), 0);
    }

    // ---- another program appending while the fix goes to the disk ---------------------------

    void anAppendWhileTheFixReachesTheDiskIsKept() {
        const QString doc = at("work/doc.txt");
        QVERIFY(put(doc, kMixed));
        static QByteArray target;
        target = nameOf(doc);
        files::seam::setHook(
            [](files::seam::Point point, void*) {
                if (point != files::seam::Point::BeforeRename)
                    return;
                const int fd = ::open(target.constData(), O_WRONLY | O_APPEND);
                if (fd >= 0) {
                    (void)!::write(fd, "appended\n", 9);
                    ::close(fd);
                }
            },
            nullptr);
        // In this process, so that the hook acts at the moment between the disk and the rename.
        const int status = glimt::check::run({"--fix", target.toStdString()});
        QCOMPARE(status, 2);
        QCOMPARE(bytesOf(doc), kMixed + "appended\n");
        QCOMPARE(QDir(at("work")).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.txt"});
    }

    // ---- limits: each an error of the file, exit status 2, nothing left behind -----------------

    void aLimitIsAnErrorNotACrash_data() {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("a file-size limit below the fixed file")
            << "file size" << 2 << QByteArray("glimt-check: doc.txt: not fixed: File too large\n");
        QTest::newRow("more jobs than the user may have threads") << "jobs" << 0 << QByteArray();
        QTest::newRow("findings past the memory there is")
            << "memory" << 2
            << QByteArray("glimt-check: doc.txt: out of memory; not checked whole\n");
    }
    void aLimitIsAnErrorNotACrash() {
        QFETCH(QString, limit);
        QFETCH(int, status);
        QFETCH(QByteArray, err);
#ifdef GLIMT_SANITIZE
        if (limit == "memory")
            QSKIP("the address sanitizer reserves more address space than any limit leaves");
#endif
        QByteArray text = kMixed;
        QStringList args{"--fix", "doc.txt"};
        std::function<void()> inChild;
        if (limit == "file size") {
            text += QByteArray(64 * 1024, 'x') + '\n';
            // The signal as the program finds it, not ignored here.
            inChild = [] {
                ::signal(SIGXFSZ, SIG_DFL);
                ::limit(RLIMIT_FSIZE, 4096);
            };
        } else if (limit == "jobs") {
            // A user who may have four threads at most, asking for one a file. Only a user other
            // than root is held to that limit.
            if (!users::canBecomeOthers())
                QSKIP(users::whyNot());
            args = QStringList{"--fix", "-r", "--jobs=100000", "."};
            for (int i = 0; i < 400; ++i) {
                const QString file = at(QStringLiteral("work/f%1.txt").arg(i));
                QVERIFY(put(file, kMixed));
                QVERIFY(::chown(nameOf(file).constData(), users::kRunner, users::kRunner) == 0);
            }
            QVERIFY(::chown(nameOf(at("work")).constData(), users::kRunner, users::kRunner) == 0);
            QVERIFY(::chown(nameOf(at("state")).constData(), users::kRunner, users::kRunner) == 0);
            inChild = [] {
                if (!users::become(users::kRunner, users::kRunner))
                    ::_exit(99);
                ::limit(RLIMIT_NPROC, 4);
            };
            text.clear();
        } else {
            // Some 1.5 million findings, several hundred bytes of memory each.
            text = QString("мoлоко ").repeated(10).toUtf8() + '\n';
            text = text.repeated(140000);
            inChild = [] { ::limit(RLIMIT_AS, rlim_t(512) << 20); };
        }
        if (!text.isEmpty())
            QVERIFY(put(at("work/doc.txt"), text));
        const Outcome o = runCheck(args, at("work"), inChild);
        QCOMPARE(o.err, err);
        QCOMPARE(o.status, status);
        if (limit == "jobs") {
            QCOMPARE(bytesOf(at("work/f399.txt")), kFixed);
        } else {
            QCOMPARE(bytesOf(at("work/doc.txt")), text);
        }
        QCOMPARE(QDir(at("work")).entryList(QStringList{".*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // Hidden files a write cut short left are named, whichever program left them; the run
    // goes on as it would without them.
    void leftoversOfAWriteCutShortAreNamed() {
        QVERIFY(put(at("work/doc.txt"), kMixed));
        QVERIFY(QDir(at("work")).mkdir("sub"));
        QVERIFY(put(at("work/sub/.glimt-Ab12Cd"), "half"));
        QVERIFY(put(at("work/.glimt-check-x1Y2z3"), "half"));
        QVERIFY(put(at("work/.glimt-notours.txt"), "a file of the user's"));
        // A write on Windows, in a folder the systems share.
        QVERIFY(put(at("work/~glimt-00c0ffee12ab.tmp"), "half"));
        QVERIFY(put(at("work/~glimt-notours.tmp.txt"), "Всё хорошо."));
        const Outcome o = runCheck({"-r", "."}, at("work"));
        QCOMPARE(o.status, 1);
        QCOMPARE(o.err, QByteArray("glimt-check: warning: ./.glimt-check-x1Y2z3: left by a write "
                                   "that was cut short (or one still running); the document "
                                   "beside it holds its old or its new text whole\n"
                                   "glimt-check: warning: ./~glimt-00c0ffee12ab.tmp: left by a "
                                   "write that was cut short (or one still running); the "
                                   "document beside it holds its old or its new text whole\n"
                                   "glimt-check: warning: ./sub/.glimt-Ab12Cd: left by a write "
                                   "that was cut short (or one still running); the document "
                                   "beside it holds its old or its new text whole\n"));
        QVERIFY(o.out.startsWith("./doc.txt:1:8: "));
    }

    // ---- a file whose encoding was a guess ----------------------------------------------------

    void aFileReadByFallBackIsNotRewritten_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("claimed");
        // "ao" after a UTF-16 mark, one byte short of a code unit: the code page reads "яюao" plus
        // a byte, and its fix would make the Latin letters Cyrillic. (Not "AB": "яюAB" reads as
        // two words run together, which get no fix.)
        QTest::newRow("UTF-16LE mark, odd length") << QByteArray("\xFF\xFE"
                                                                 "ao\x01",
                                                                 5)
                                                   << "UTF-16LE";
        QTest::newRow("UTF-16BE mark, odd length") << QByteArray("\xFE\xFF"
                                                                 "ao\x01",
                                                                 5)
                                                   << "UTF-16BE";
        QTest::newRow("UTF-8 mark, bad sequence") << QByteArray("\xEF\xBB\xBF\xFF\xFE"
                                                                "ao")
                                                  << "UTF-8";
    }
    void aFileReadByFallBackIsNotRewritten() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, claimed);
        const QString doc = at("work/doc.txt");
        QVERIFY(put(doc, bytes));
        const Outcome check = runCheck({"doc.txt"}, at("work"));
        QCOMPARE(check.status, 1);
        QVERIFY(!check.out.isEmpty());
        const Outcome fix = runCheck({"--fix", "doc.txt"}, at("work"));
        QCOMPARE(fix.status, 2);
        QCOMPARE(fix.out, check.out);
        QCOMPARE(QString::fromUtf8(fix.err),
                 QStringLiteral("glimt-check: doc.txt: not fixed: it begins with a %1 byte order "
                                "mark but does not decode as %1, so it was read as code page "
                                "1251; --encoding=cp1251 fixes it as such\n")
                     .arg(claimed));
        QCOMPARE(bytesOf(doc), bytes);
        // Told that the code page is meant, it fixes.
        QCOMPARE(runCheck({"--fix", "--encoding=cp1251", "doc.txt"}, at("work")).status, 0);
        QVERIFY(bytesOf(doc) != bytes);
    }
};

QTEST_GUILESS_MAIN(TestCheckFiles)
#include "tst_checkfiles.moc"
