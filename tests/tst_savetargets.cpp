// What a save writes to when the path is not a plain file in a plain folder: a link into a folder
// that refuses new files, a file with another name, another user's file, a file with access lists
// and attributes, a special file, a name as long as the file system allows, a file that another
// program changed since it was read, and an in-place save cut short by kill -9. In each, the file
// must end as the same file with exactly the new text, or with exactly its old text.

#include "AccessLists.h"
#include "ChildProcess.h"
#include "FileBytes.h"
#include "WindowFixture.h"
#include "platform/DocumentFile.h"
#include "platform/NativePath.h"
#include "platform/TextAdapters.h"

#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <dirent.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using fixture::bytesOf;
using fixture::cannotCreate;
using fixture::entries;
using fixture::put;

namespace {

using Seen = child::Outcome;

using filebytes::nameOf;
using filebytes::statOf;

QByteArray attribute(const QString& path, const char* name) {
    char value[256];
    const ssize_t n = ::lgetxattr(nameOf(path).constData(), name, value, sizeof value);
    return n < 0 ? QByteArray("<none>") : QByteArray(value, n);
}

// An access list in the form the system keeps it: the owner may read and write, the user 65534
// too, the group read, everyone else nothing.
QByteArray accessList() {
    QByteArray list;
    // Appends a 32-bit number with its low byte first, whatever the byte order of the machine. The
    // user 65534, which is 0xFFFE, becomes the bytes FE FF 00 00.
    const auto add32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            list += char((v >> (8 * i)) & 0xFF);
    };
    // One entry takes 8 bytes: two for the tag, two for the permissions, four for the id, each low
    // byte first. With the 4 bytes added ahead of them, the five entries make a list of 4 + 5 * 8
    // = 44 bytes.
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        list += char(tag & 0xFF);
        list += char(tag >> 8);
        list += char(perm & 0xFF);
        list += char(perm >> 8);
        add32(id);
    };
    add32(2);
    entry(0x01, 6, 0xFFFFFFFF); // the owner
    entry(0x02, 6, 65534);      // one user
    entry(0x04, 4, 0xFFFFFFFF); // the group
    // The mask limits what the named user and the group may do. On a file with a list, the group
    // bits of the mode show this mask and not the group's own entry. That is why a file set to
    // 0640 shows 0660 once it carries this list.
    entry(0x10, 6, 0xFFFFFFFF); // the mask
    entry(0x20, 0, 0xFFFFFFFF); // everyone else
    return list;
}

// A folder's entries as the system names them, bytes and all.
QList<QByteArray> rawEntries(const QByteArray& folder) {
    // Reads the folder through the system calls and not through QDir, so that a name that is not
    // valid UTF-8 comes back byte for byte. A folder that cannot be opened gives an empty list.
    QList<QByteArray> names;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names << QByteArray(e->d_name);
        ::closedir(d);
    }
    // readdir promises no order, so the names are sorted to make the result comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Opens the file by its raw byte name, for files whose names do not survive a plain decoding. A
// file that cannot be opened gives "<unreadable>", which keeps it apart from an empty one. A read
// that fails part way ends the loop, and the bytes read so far are returned.
QByteArray rawBytesOf(const QByteArray& name) {
    QByteArray bytes;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    if (fd >= 0)
        ::close(fd);
    return fd < 0 ? QByteArray("<unreadable>") : bytes;
}

QString notRegular(const QString& path) {
    return QStringLiteral("Cannot create file \"") + path +
           QStringLiteral("\". It is not a regular file.");
}

// The question expected when the file on disk is not the one last read or written. The path goes
// in for %1, and the \r between the two sentences is part of the text compared.
QString changedQuestion(const QString& path) {
    return QStringLiteral("Файл \"%1\" изменён другой программой.\rЗаменить его ?").arg(path);
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the matching _data slot, with
// init() before and cleanup() after each run. So each row starts with a new window and a new
// folder, and nothing that one test leaves behind reaches the next.
class TestSaveTargets : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> w;
    QString at(const QString& name) const { return w->at(name); }

    // Gathers what a test wants to know about the window after a save. Tests that save inside
    // child::inChild return this from the lambda and compare the returned values, while the files
    // on disk are looked at directly.
    Seen seen() const {
        return Seen{w->messages(), DocumentFileName, w->edit().isModified(), QString()};
    }
    // The flag is set after the text, so the document counts as modified whatever setText does to
    // the flag. A later check that it is clear then shows that the save cleared it.
    void typeText(const QByteArray& text) {
        w->edit().setText(platform::bytesView(text));
        w->edit().setModified(true);
    }

private slots:
    void init() {
        w = std::make_unique<fixture::Window>();
        QVERIFY(w->dir.isValid());
    }
    void cleanup() {
        // Folders a test locked must open again to be removed.
        for (const QString& name : entries(w->dir.path()))
            ::chmod(nameOf(at(name)).constData(), 0755);
        // The window goes last, because at() and the folder's path above are reached through it.
        w.reset();
    }

    // ---- a link into a folder that refuses new files ----------------------------------------

    void aSaveThroughALinkIntoALockedFolder_data() {
        // The limit is in bytes, and -1 stands for none. The old text is 10 bytes and the new one
        // 1000, so a limit of 64 lets the old text be written back but stops the new one part way
        // with EFBIG.
        QTest::addColumn<qint64>("fileSizeLimit");
        QTest::newRow("the new text past the file-size limit") << qint64(64);
        QTest::newRow("control: no limit") << qint64(-1);
    }

    void aSaveThroughALinkIntoALockedFolder() {
        QFETCH(qint64, fileSizeLimit);
        // The link lies in a folder that takes new files, its target in one that does not.
        QDir root(w->dir.path());
        QVERIFY(root.mkdir("locked"));
        QVERIFY(root.mkdir("open"));
        // The link's folder is open to everyone, so a save that wrongly put a new file beside the
        // link, or in place of it, would succeed there. The checks on the link and on the entries
        // of both folders would then catch it.
        QVERIFY(::chmod(nameOf(at("open")).constData(), 0777) == 0);
        const QString doc = at("locked/doc.txt");
        const QString link = at("open/link.txt");
        QVERIFY(put(doc, "old text\r\n"));
        QVERIFY(::chmod(nameOf(doc).constData(), 0666) == 0);
        // The folder is locked last: without root's rights, doc.txt could not be created in it
        // afterwards. Mode 0555 refuses new names in the folder but still lets the file inside be
        // opened, and its own mode 0666 lets anyone write to it.
        QVERIFY(::chmod(nameOf(at("locked")).constData(), 0555) == 0);
        // The target is relative to the folder the link lies in, so it leads from open/ to
        // locked/doc.txt. symLinkTarget() gives the absolute path, which is why it can be compared
        // with doc below.
        QVERIFY(QFile::link("../locked/doc.txt", link));
        w->open(link);
        const QByteArray text(1000, 'x');
        typeText(text);
        const Seen o = child::inChild(child::Limits{true, fileSizeLimit}, [&] {
            w->save();
            return seen();
        });
        // A failure in the child itself is looked at first, since the other values mean little
        // after one.
        QCOMPARE(o.failure, QString());
        const bool saved = fileSizeLimit < 0;
        // The message names the path the user opened, which is the link, and not the file it leads
        // to.
        QCOMPARE(o.messages, saved ? QStringList() : QStringList{cannotCreate(link, EFBIG)});
        QCOMPARE(o.modified, !saved);
        // Under the limit the file must hold the old 10 bytes again, not the first 64 of the new
        // text.
        QCOMPARE(bytesOf(doc), saved ? text : QByteArray("old text\r\n"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), doc);
        QCOMPARE(entries(at("open")), QStringList{"link.txt"});
        QCOMPARE(entries(at("locked")), QStringList{"doc.txt"});
        // The recovery copy must be gone in both rows: after a full save it is no longer needed,
        // and after the failed one the old text is back in the file.
        QCOMPARE(w->recoveryCopies(), QStringList());
    }

    // ---- kill -9 while a file is written in place -------------------------------------------

    void aSaveKilledWhileWritingInPlaceLeavesTheOldTextFindable() {
        // The folder takes no new file, so the save must write over the file itself. Each run
        // kills it a little later after its first change to the file became visible.
        if (::geteuid() != 0)
            QSKIP("a file in a folder that takes no new file, saved by a user the folder refuses, "
                  "can only be set up by root, as the test command runs");
        constexpr int kRuns = 10;
        // About 16 MiB, so that writing takes long enough for a kill to land in the middle. The
        // old text is 1677721 lines of 10 bytes, 16777210 in all, and the new one 932067 lines of
        // 18 bytes, 16777206 in all. The new text is 4 bytes shorter, so a file written over in
        // full but not yet cut to length still differs from both.
        constexpr qsizetype kSize = 16 * 1024 * 1024;
        QVERIFY(QDir(w->dir.path()).mkdir("locked"));
        const QString doc = at("locked/doc.txt");
        const QByteArray old = QByteArray("old line\r\n").repeated(kSize / 10);
        const QByteArray text = QByteArray("new line, longer\r\n").repeated(kSize / 18);
        QVERIFY(::chmod(nameOf(at("locked")).constData(), 0555) == 0);
        const QString copies = w->state.filePath(QStringLiteral("glimt/recovery"));
        int oldWhole = 0;
        int newWhole = 0;
        int fromCopy = 0;
        for (int run = 0; run < kRuns; ++run) {
            // Copies left by an earlier run are cleared, so that the count of one below speaks of
            // this run alone.
            QDir(copies).removeRecursively();
            QVERIFY(put(doc, old));
            QVERIFY(::chmod(nameOf(doc).constData(), 0666) == 0);
            // A time long past, so that any write shows as a new one.
            const timespec past[2] = {{1, 0}, {1, 0}};
            // This must come after put(), because writing the file sets its time anew. The loop
            // below takes a modification second other than 1 as the sign that the save has begun
            // to change the file.
            QVERIFY(::utimensat(AT_FDCWD, nameOf(doc).constData(), past, 0) == 0);
            const pid_t pid = ::fork();
            QVERIFY(pid >= 0);
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                // The order matters: once the user ID is no longer root's, the process may not
                // change its groups any more. Root's rights have to go, because they would let the
                // save create files in the locked folder in spite of its mode.
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(2);
                // The child leaves through _exit, so it does not run the exit handlers or flush
                // the buffers it shares with the test program by the fork. Code 2 means the rights
                // could not be dropped and 3 that the save threw. Both fail the status check in
                // the parent.
                try {
                    platform::writeDocumentFile(doc, platform::bytesView(text));
                } catch (...) {
                    ::_exit(3);
                }
                ::_exit(0);
            }
            int status = 0;
            bool ended = false;
            // Polls without sleeping, to notice the first change as early as possible. The loop
            // ends when the child has finished or the file's time has moved. A child collected
            // here sets ended, so that it is neither killed nor waited for a second time.
            for (;;) {
                if (::waitpid(pid, &status, WNOHANG) == pid) {
                    ended = true;
                    break;
                }
                if (statOf(doc).st_mtim.tv_sec != 1)
                    break;
            }
            if (!ended) {
                // The delay grows by 300 microseconds a run, from 0 in the first to 2700 in the
                // tenth, which spreads the kills over the write. Spinning keeps the delay close to
                // that, where a sleep could wake much later.
                const auto until =
                    std::chrono::steady_clock::now() + std::chrono::microseconds(300 * run);
                while (std::chrono::steady_clock::now() < until) {
                }
                ::kill(pid, SIGKILL);
                // The child may finish by itself just before the signal arrives. The status is
                // then that of a normal exit, which is why the check below takes exit code 0 as
                // well as death by a signal.
                QCOMPARE(::waitpid(pid, &status, 0), pid);
            }
            QVERIFY2(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0),
                     qPrintable(QStringLiteral("the save ended with status %1").arg(status)));
            const QByteArray left = bytesOf(doc);
            if (left == old) {
                ++oldWhole;
            } else if (left == text) {
                ++newWhole;
            } else {
                // The file holds neither text whole, so the kill fell inside the write. The old
                // text must then lie in one copy in the recovery folder, under a name that starts
                // with the document's, so that a user can find it.
                const QStringList made = QDir(copies).entryList(QDir::Files);
                QCOMPARE(made.size(), 1);
                QVERIFY(made.front().startsWith(QStringLiteral("doc.txt.")));
                QVERIFY2(bytesOf(copies + u'/' + made.front()) == old,
                         "the copy does not hold the old text");
                ++fromCopy;
            }
            // A save that went through takes its copy away; one killed just after its last write
            // may leave it.
            if (WIFEXITED(status))
                QCOMPARE(QDir(copies).entryList(QDir::Files), QStringList());
        }
        qInfo("%d runs of kill -9: old text whole in the file %d, new text whole %d, file cut "
              "short with the old text whole in the recovery copy %d",
              kRuns, oldWhole, newWhole, fromCopy);
        QCOMPARE(oldWhole + newWhole + fromCopy, kRuns);
        // Ten saves, killed or not, must leave no temporary file beside the document.
        QCOMPARE(entries(at("locked")), QStringList{"doc.txt"});
    }

    void anInPlaceSaveWithNowhereToKeepTheOldTextIsRefused() {
        // A second name makes the save write in place, root's too; the state and cache folders
        // lie under a regular file, so no copy can be made anywhere.
        const QString doc = at("doc.txt");
        QVERIFY(put(doc, "old text\r\n"));
        // Renaming a new file over doc.txt would leave second.txt with the old file and the old
        // text. Writing into the file itself is the way to keep both names on one file.
        QVERIFY(::link(nameOf(doc).constData(), nameOf(at("second.txt")).constData()) == 0);
        QVERIFY(put(at("plain"), "a file"));
        // Both variables name a regular file, so making a folder below either of them fails with
        // ENOTDIR. The message expected below gives the path under the state folder together with
        // that error.
        qputenv("XDG_STATE_HOME", nameOf(at("plain")));
        qputenv("XDG_CACHE_HOME", nameOf(at("plain")));
        w->open(doc);
        typeText("new text\r\n");
        w->save();
        qunsetenv("XDG_CACHE_HOME");
        QCOMPARE(
            w->messages(),
            QStringList{QStringLiteral("Cannot create file \"%1\". No copy of its old text "
                                       "could be kept in \"%2\" before writing over it: %3.")
                            .arg(doc, at("plain/glimt/recovery"), fixture::systemText(ENOTDIR))});
        // A refused save changes nothing: the text still counts as unsaved, both names show the
        // old bytes, and the folder holds just the three files made here.
        QVERIFY(w->edit().isModified());
        QCOMPARE(bytesOf(doc), QByteArray("old text\r\n"));
        QCOMPARE(bytesOf(at("second.txt")), QByteArray("old text\r\n"));
        QCOMPARE(entries(w->dir.path()), (QStringList{"doc.txt", "plain", "second.txt"}));
    }

    // ---- what made the file that file ---------------------------------------------------------

    void aSaveKeepsWhatMakesTheFileItself_data() {
        // The columns give the file's state before the save, and modeAfter is the mode expected
        // afterwards. In the access-list row 0640 turns into 0660 when the list is set, because of
        // its mask, and the save must leave that as it is. In the last row it is the save that
        // takes the two special bits off: 06755 becomes 0755.
        QTest::addColumn<uint>("uid");
        QTest::addColumn<uint>("gid");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("acl");
        QTest::addColumn<bool>("xattr");
        QTest::addColumn<bool>("secondName");
        QTest::addColumn<int>("modeAfter");
        QTest::newRow("another user's file")
            << 65534u << 65534u << 0600 << false << false << false << 0600;
        QTest::newRow("a file shared with a group")
            << 0u << 65534u << 0660 << false << false << false << 0660;
        QTest::newRow("an access list") << 0u << 0u << 0640 << true << false << false << 0660;
        QTest::newRow("an extended attribute")
            << 0u << 0u << 0644 << false << true << false << 0644;
        QTest::newRow("a second name") << 0u << 0u << 0644 << false << false << true << 0644;
        QTest::newRow("another user's file with a second name and an attribute")
            << 65534u << 65534u << 0640 << false << true << true << 0640;
        QTest::newRow("set-user-ID and set-group-ID dropped")
            << 0u << 0u << 06755 << false << false << false << 0755;
    }

    void aSaveKeepsWhatMakesTheFileItself() {
        QFETCH(uint, uid);
        QFETCH(uint, gid);
        QFETCH(int, mode);
        QFETCH(bool, acl);
        QFETCH(bool, xattr);
        QFETCH(bool, secondName);
        QFETCH(int, modeAfter);
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root, as the test command runs");
        // On the disk the build is on: a temporary folder's memory file system may take no
        // extended attributes.
        QTemporaryDir disk(QStringLiteral(QT_TESTCASE_BUILDDIR "/saved-XXXXXX"));
        QVERIFY(disk.isValid());
        const QString doc = disk.filePath(QStringLiteral("doc.txt"));
        const QString second = disk.filePath(QStringLiteral("second.txt"));
        const QByteArray name = nameOf(doc);
        QVERIFY(put(doc, "old text\r\n"));
        // The owner is set before the mode, because on Linux a change of owner can clear the
        // set-user-ID and set-group-ID bits. In the other order the 06755 row might lose them
        // before the save.
        QVERIFY(::chown(name.constData(), uid, gid) == 0);
        QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0);
        // The list goes on after chmod. A chmod on a file that has a list rewrites the mask, so
        // 0640 coming later would cut the mask from 6 to 4.
        if (acl) {
            const QByteArray list = accessList();
            QVERIFY2(::lsetxattr(name.constData(), "system.posix_acl_access", list.constData(),
                                 std::size_t(list.size()), 0) == 0,
                     "the test folder's file system takes no access lists");
        }
        if (xattr)
            QVERIFY2(::lsetxattr(name.constData(), "user.glimt.note", "kept", 4, 0) == 0,
                     "the test folder's file system takes no extended attributes");
        if (secondName)
            QVERIFY(::link(name.constData(), nameOf(second).constData()) == 0);
        const struct stat before = statOf(doc);
        const QByteArray aclBefore = attribute(doc, "system.posix_acl_access");
        w->open(doc);
        typeText("new text\r\n");
        w->save();
        QCOMPARE(w->messages(), QStringList());
        QVERIFY(!w->edit().isModified());
        QCOMPARE(bytesOf(doc), QByteArray("new text\r\n"));
        const struct stat after = statOf(doc);
        QCOMPARE(after.st_uid, uid_t(uid));
        QCOMPARE(after.st_gid, gid_t(gid));
        // The mask 07777 drops the file-type bits and keeps the permissions with the set-user-ID,
        // set-group-ID and sticky bits.
        QCOMPARE(int(after.st_mode & 07777), modeAfter);
        QCOMPARE(attribute(doc, "system.posix_acl_access"), aclBefore);
        QCOMPARE(attribute(doc, "user.glimt.note"), xattr ? QByteArray("kept") : "<none>");
        // With a second name the save must have gone into the same file: same inode, still two
        // names, new text under both. Without one the inode is not compared, as the save may put a
        // new file in the old one's place.
        if (secondName) {
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_nlink, nlink_t(2));
            QCOMPARE(bytesOf(second), QByteArray("new text\r\n"));
            QCOMPARE(w->recoveryCopies(), QStringList());
        }
        QCOMPARE(entries(disk.path()).size(), secondName ? 2 : 1);
    }

    // ---- another user's file in a folder shared by all ----------------------------------------

    void anotherUsersFileInASharedFolder_data() {
        // In a sticky folder anyone may add files, but a file can be renamed over only by its
        // owner, the folder's owner or root. In the plain shared folder the rename would work, yet
        // the new file would belong to the saver. In both cases the file itself has to be written.
        // In the control row its mode forbids that too, and EACCES is expected. An err of 0 means
        // the save succeeds.
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("err");
        QTest::newRow("sticky folder, the file writable by all") << 01777 << 0666 << 0;
        QTest::newRow("plain shared folder, the file writable by all") << 0777 << 0666 << 0;
        QTest::newRow("control: sticky folder, the file read-only") << 01777 << 0644 << int(EACCES);
    }

    void anotherUsersFileInASharedFolder() {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(int, err);
        if (::geteuid() != 0)
            QSKIP("a file of another user's can only be made by root, as the test command runs");
        QVERIFY(QDir(w->dir.path()).mkdir("shared"));
        QVERIFY(::chmod(nameOf(at("shared")).constData(), mode_t(folderMode)) == 0);
        const QString doc = at("shared/doc.txt");
        QVERIFY(put(doc, "old text\r\n"));
        QVERIFY(::chmod(nameOf(doc).constData(), mode_t(fileMode)) == 0);
        const struct stat before = statOf(doc);
        w->open(doc);
        typeText("new text\r\n");
        const Seen o = child::inChild(child::Limits{true, -1}, [&] {
            w->save();
            return seen();
        });
        QCOMPARE(o.failure, QString());
        QCOMPARE(o.messages, err == 0 ? QStringList() : QStringList{cannotCreate(doc, err)});
        QCOMPARE(o.modified, err != 0);
        QCOMPARE(bytesOf(doc), err == 0 ? QByteArray("new text\r\n") : "old text\r\n");
        // An unchanged inode shows that the save wrote into the file and did not put another in
        // its place.
        const struct stat after = statOf(doc);
        // Still the same file of the same owner, whom the saver could not have given it to.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(entries(at("shared")), QStringList{"doc.txt"});
        QCOMPARE(w->recoveryCopies(), QStringList());
    }

    // ---- special files ------------------------------------------------------------------------

    void aSaveOntoAFileThatIsNotARegularFile_data() {
        // The column name is the path given to the save, and kept is the file that must come
        // through untouched. For the link these differ: the save is pointed at the link, and the
        // FIFO behind it is compared.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a FIFO") << "fifo"
                                << "fifo";
        QTest::newRow("a link to a FIFO") << "link"
                                          << "fifo";
        QTest::newRow("a device node") << "device"
                                       << "device";
    }

    void aSaveOntoAFileThatIsNotARegularFile() {
        QFETCH(QString, name);
        QFETCH(QString, kept);
        if (name == QLatin1String("device") && ::geteuid() != 0)
            QSKIP("making a device node needs root, as the test command runs");
        // Opening a FIFO for writing waits until someone reads from it. A save that opened it
        // before looking at its type would hang here instead of failing.
        QVERIFY(::mkfifo(nameOf(at("fifo")).constData(), 0666) == 0);
        QVERIFY(QFile::link("fifo", at("link")));
        if (name == QLatin1String("device"))
            QVERIFY(::mknod(nameOf(at("device")).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
        const QStringList before = entries(w->dir.path());
        const struct stat was = statOf(at(kept));
        // Nothing was opened, so the document has no file of its own yet. A refused save must
        // leave it under the default name, as checked below.
        typeText("text\r\n");
        // "Сохранить" appends no extension to the name chosen.
        w->shell.dialogs.push_back(fixture::confirm(at(name)));
        w->click("N10");
        QCOMPARE(w->messages(), QStringList{notRegular(at(name))});
        QVERIFY(w->edit().isModified());
        QCOMPARE(DocumentFileName, QStringLiteral("Неизвестный"));
        const struct stat is = statOf(at(kept));
        // The same inode and the same mode, file type included, show that no regular file took the
        // special file's place.
        QCOMPARE(is.st_ino, was.st_ino);
        QCOMPARE(is.st_mode, was.st_mode);
        QCOMPARE(entries(w->dir.path()), before);
    }

    // ---- names as long as the file system takes -----------------------------------------------

    void aFileWithALongName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("secondName");
        // 251 letters and 4 bytes of extension make 255 bytes. A temporary file or recovery copy
        // named by adding even one byte to that would be refused as too long.
        const QString latin = QString(251, u'a') + QStringLiteral(".txt");
        // The letter takes two bytes in UTF-8, so this name has 127 characters but 123 * 2 + 4 =
        // 250 bytes. It leaves 5 bytes for an addition, and a check that counted characters would
        // take it for half as long.
        const QString cyrillic = QString(123, u'я') + QStringLiteral(".txt");
        QTest::newRow("255 bytes, a new file") << latin << false << false;
        QTest::newRow("255 bytes, the file replaced") << latin << true << false;
        QTest::newRow("255 bytes, written in place with its recovery copy")
            << latin << true << true;
        QTest::newRow("123 Cyrillic letters and .txt, a new file") << cyrillic << false << false;
        QTest::newRow("123 Cyrillic letters and .txt, the file replaced")
            << cyrillic << true << false;
        QTest::newRow("123 Cyrillic letters and .txt, written in place with its recovery copy")
            << cyrillic << true << true;
    }

    void aFileWithALongName() {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QFETCH(bool, secondName);
        QVERIFY(nameOf(name).size() <= 255);
        const QString doc = at(name);
        QStringList names{name};
        if (exists) {
            QVERIFY(put(doc, "old text\r\n"));
            if (secondName) {
                QVERIFY(::link(nameOf(doc).constData(), nameOf(at("second.txt")).constData()) == 0);
                names << QStringLiteral("second.txt");
            }
            w->open(doc);
            QCOMPARE(w->messages(), QStringList());
        }
        typeText("new text\r\n");
        // An existing file was opened, so the plain save knows where to write. A new one gets its
        // name from the dialog, whose answer must be queued before the click that opens it.
        if (exists) {
            w->save();
        } else {
            w->shell.dialogs.push_back(fixture::confirm(doc));
            w->click("N10");
        }
        QCOMPARE(w->messages(), QStringList());
        QVERIFY(!w->edit().isModified());
        QCOMPARE(DocumentFileName, doc);
        QCOMPARE(bytesOf(doc), QByteArray("new text\r\n"));
        if (secondName)
            QCOMPARE(bytesOf(at("second.txt")), QByteArray("new text\r\n"));
        // The second name was added last but need not sort last: "second.txt" comes before the
        // Cyrillic name.
        names.sort();
        QCOMPARE(entries(w->dir.path()), names);
        QCOMPARE(w->recoveryCopies(), QStringList());
    }

    // ---- names that are not UTF-8 -------------------------------------------------------------

    void everyNameMakesTheRoundTrip() {
        // Every name of two bytes, and of three from every byte that may start a longer UTF-8
        // sequence: overlong forms, surrogates and cut sequences included.
        const auto bytesOf = [](std::initializer_list<int> values) {
            // Inside this test, bytesOf builds a name from byte values and hides the fixture's
            // function that reads a file.
            QByteArray bytes;
            for (const int v : values)
                bytes += char(v);
            return bytes;
        };
        // QFAIL returns from this lambda alone, not from the test. The loops therefore ask
        // currentTestFailed() after each check and stop at the first name that fails, instead of
        // reporting thousands.
        const auto check = [&](const QByteArray& bytes) {
            if (platform::nativePath(platform::pathFromNative(bytes)) != bytes)
                QFAIL(qPrintable(QStringLiteral("no round trip for %1")
                                     .arg(QString::fromLatin1(bytes.toHex()))));
        };
        // The values start at 1 because a path cannot contain a zero byte. This makes 255 * 255 =
        // 65025 names of two bytes.
        for (int a = 1; a < 256; ++a)
            for (int b = 1; b < 256; ++b) {
                check(bytesOf({a, b}));
                if (QTest::currentTestFailed())
                    return;
            }
        // 21 first bytes, each with 65025 endings, make 1365525 names of three bytes.
        for (int a = 0xE0; a <= 0xF4; ++a)
            for (int b = 1; b < 256; ++b)
                for (int c = 1; c < 256; ++c) {
                    check(bytesOf({a, b, c}));
                    if (QTest::currentTestFailed())
                        return;
                }
        // A valid character that is itself a surrogate pair stays one.
        QCOMPARE(platform::pathFromNative("\xF0\x9F\x98\x80"), QStringLiteral("\U0001F600"));
    }

    void aFileWhoseNameIsNotUtf8_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("exists");
        // "Привет.txt" in code page 1251, as an old archive names it.
        const QByteArray cp1251("\xCF\xF0\xE8\xE2\xE5\xF2.txt");
        QTest::newRow("code page 1251, opened and saved") << cp1251 << true;
        QTest::newRow("code page 1251, saved as a new file") << cp1251 << false;
        // A valid two-byte letter, then F0 with no sequence after it, then a hyphen and another
        // valid letter. The good parts and the bad one have to survive side by side.
        QTest::newRow("UTF-8 with one stray byte")
            << QByteArray("\xD0\x9F\xF0-\xD1\x8F.txt") << true;
        QTest::newRow("a cut UTF-8 sequence at the end") << QByteArray("a.txt\xD0") << true;
        QTest::newRow("control: UTF-8") << QByteArray("\xD0\x9F\xD1\x80\xD0\xB8.txt") << true;
    }

    void aFileWhoseNameIsNotUtf8() {
        QFETCH(QByteArray, name);
        QFETCH(bool, exists);
        const QByteArray folder = nameOf(w->dir.path());
        const QByteArray full = folder + '/' + name;
        if (exists) {
            // Created with the system call and the raw bytes, so the name on disk does not depend
            // on the conversion under test.
            const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "old text\r\n", 10), ssize_t(10));
            ::close(fd);
        }
        const QString path = platform::pathFromNative(full);
        QCOMPARE(platform::nativePath(path), full);
        // fromUtf8 puts a replacement character where the bytes are not valid, so such a name does
        // not come back the same and is passed over here. For a valid name the path must equal the
        // one Qt itself would give.
        if (QString::fromUtf8(name).toUtf8() == name)
            QCOMPARE(path, QFile::decodeName(full));
        if (exists) {
            w->open(path);
            QCOMPARE(w->messages(), QStringList());
            QCOMPARE(w->edit().text(), std::string("old text\r\n"));
            QCOMPARE(DocumentFileName, path);
            typeText("new text\r\n");
            w->save();
        } else {
            typeText("new text\r\n");
            w->shell.dialogs.push_back(fixture::confirm(path));
            w->click("N10");
        }
        QCOMPARE(w->messages(), QStringList());
        QVERIFY(!w->edit().isModified());
        QCOMPARE(rawBytesOf(full), QByteArray("new text\r\n"));
        // The folder must hold this one name, byte for byte. A save that encoded the name
        // differently would show up as a second file.
        QCOMPARE(rawEntries(folder), QList<QByteArray>{name});
    }

    // ---- a file that changed on disk since it was read or written ------------------------------

    void aFileChangedOnDiskIsReplacedOnlyWhenTheUserSays_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<platform::Answer>("answer");
        // Each kind of change runs twice, once for each answer. The two rows after the loop expect
        // no question and still queue a No: if the question were asked after all, the text would
        // stay unwritten and the test would fail.
        for (const char* change : {"replaced by another program", "grown", "modification time",
                                   "saved by another Glimt", "a link to another file swapped in"}) {
            QTest::addRow("%s, answered Yes", change) << change << platform::Answer::Yes;
            QTest::addRow("%s, answered No", change) << change << platform::Answer::No;
        }
        QTest::newRow("unchanged: no question") << "" << platform::Answer::No;
        QTest::newRow("written by this program since: no question")
            << "own save" << platform::Answer::No;
    }

    void aFileChangedOnDiskIsReplacedOnlyWhenTheUserSays() {
        QFETCH(QString, change);
        QFETCH(platform::Answer, answer);
        const QString doc = at("doc.txt");
        QVERIFY(put(doc, "old text\r\n"));
        w->open(doc);
        typeText("mine\r\n");
        // What the other side leaves on the disk. It must still be there when the user answers No.
        QByteArray theirs = "old text\r\n";
        // The question names the file the save would write now.
        QString leadsTo = doc;
        if (change == QLatin1String("a link to another file swapped in")) {
            theirs = "my other file\r\n";
            leadsTo = at("mine.txt");
            QVERIFY(put(leadsTo, theirs));
            QVERIFY(::unlink(nameOf(doc).constData()) == 0);
            QVERIFY(::symlink(nameOf(leadsTo).constData(), nameOf(doc).constData()) == 0);
        } else if (change == QLatin1String("replaced by another program")) {
            theirs = "old text\r\n"; // the same bytes, in another file
            // The second file is made while doc.txt still exists, so it cannot get the same inode
            // number. After the rename the bytes and the size are the same as before, but the file
            // is another one.
            QVERIFY(put(at("new.tmp"), theirs));
            QVERIFY(::rename(nameOf(at("new.tmp")).constData(), nameOf(doc).constData()) == 0);
        } else if (change == QLatin1String("grown")) {
            // The same file grows from 10 bytes to 16.
            theirs = "old text\r\nmore\r\n";
            QVERIFY(put(doc, theirs));
        } else if (change == QLatin1String("modification time")) {
            // Just the times move; the bytes, the size and the inode stay as they were. The
            // question is expected all the same.
            const timespec when[2] = {{1000, 0}, {1000, 0}};
            QVERIFY(::utimensat(AT_FDCWD, nameOf(doc).constData(), when, 0) == 0);
        } else if (change == QLatin1String("saved by another Glimt")) {
            theirs = "the other window's text\r\n";
            // The write has to come from another process. Made in this one, it would count as the
            // program's own save, which is the case that asks nothing.
            const Seen other = child::inChild(child::Limits{}, [&] {
                platform::writeDocumentFile(doc, platform::bytesView(theirs));
                return Seen{};
            });
            QCOMPARE(other.failure, QString());
        } else if (change == QLatin1String("own save")) {
            // The first save changes the file on disk, so what the program remembers of it must be
            // renewed by that save. Otherwise the second one would ask about the program's own
            // change.
            w->save();
            QCOMPARE(w->messages(), QStringList());
            typeText("mine\r\n");
        }
        w->shell.answers.push_back(answer);
        w->save();
        const bool asked = !change.isEmpty() && change != QLatin1String("own save");
        const bool written = !asked || answer == platform::Answer::Yes;
        if (asked) {
            QCOMPARE(w->shell.messages.size(), 1);
            const ScriptedShell::Message& box = w->shell.messages.front();
            QCOMPARE(box.text, changedQuestion(leadsTo));
            QCOMPARE(box.caption, QStringLiteral("Подтвердите замену"));
            QCOMPARE(box.icon, platform::MessageIcon::Question);
            QCOMPARE(box.buttons, platform::MessageButtons::YesNo);
        } else {
            QCOMPARE(w->messages(), QStringList());
        }
        // The content is read from the file the path now leads to, so in the link case the user's
        // other file changes after a Yes and keeps its own text after a No.
        QCOMPARE(bytesOf(leadsTo), written ? QByteArray("mine\r\n") : theirs);
        QCOMPARE(w->edit().isModified(), !written);
        // The document keeps the name it was opened by, even when that name has become a link to
        // another file.
        QCOMPARE(DocumentFileName, doc);
        if (written) {
            // Once written, the file is as this program last saw it.
            w->shell.messages.clear();
            // The save has just cleared the flag, so the text is marked as modified again before
            // the next save. The earlier question is cleared away first, so that a new one would
            // show.
            w->edit().setModified(true);
            w->save();
            QCOMPARE(w->messages(), QStringList());
        }
    }

    // In a sticky folder that everyone may write, another user put a link to a file of the
    // user's own in the place of the document: the save does not follow it, root's neither.
    void anotherUsersLinkInASharedFolderIsNotWrittenThrough() {
        if (::geteuid() != 0)
            QSKIP("a link owned by another user can only be made by root");
        QVERIFY(QDir(w->dir.path()).mkdir("shared"));
        QVERIFY(::chmod(nameOf(at("shared")).constData(), 01777) == 0);
        const QString doc = at("shared/shared.txt");
        QVERIFY(put(doc, "shared text\r\n"));
        QVERIFY(put(at("mine.txt"), "my own\r\n"));
        w->open(doc);
        typeText("edited\r\n");
        QVERIFY(::unlink(nameOf(doc).constData()) == 0);
        QVERIFY(::symlink(nameOf(at("mine.txt")).constData(), nameOf(doc).constData()) == 0);
        // lchown changes the owner of the link itself. A plain chown would follow it and give away
        // mine.txt.
        QVERIFY(::lchown(nameOf(doc).constData(), 61001, 61001) == 0);
        w->save();
        QCOMPARE(w->messages(), QStringList{cannotCreate(doc, EACCES)});
        QCOMPARE(bytesOf(at("mine.txt")), QByteArray("my own\r\n"));
        QVERIFY(w->edit().isModified());
    }

    // A private file in a folder whose default list lets another user read: the save leaves it
    // as private as it was, for the list the folder gives new files is not the file's.
    void aPrivateFileStaysPrivateUnderAFoldersDefaultList() {
        const QString doc = at("doc.txt");
        // The file is made before the folder gets its default list, so it has no list of its own.
        // A save that puts a new file in its place creates that file under the default list, and
        // would pass the list on unless it takes it off.
        QVERIFY(put(doc, "private\r\n"));
        QVERIFY(::chmod(nameOf(doc).constData(), 0640) == 0);
        QString why;
        if (!acl::set(nameOf(w->dir.path()), "system.posix_acl_default",
                      acl::defaultLettingNobodyRead(), why))
            QSKIP(qPrintable(why));
        w->open(doc);
        typeText("still private\r\n");
        w->save();
        QCOMPARE(w->messages(), QStringList());
        QCOMPARE(bytesOf(doc), QByteArray("still private\r\n"));
        // Both the list and the mode are checked, since with a list present the group bits of the
        // mode would show its mask.
        QCOMPARE(acl::get(nameOf(doc), "system.posix_acl_access"), QByteArray("<none>"));
        QCOMPARE(statOf(doc).st_mode & 07777, mode_t(0640));
    }

    // The copy of the old text goes only into a folder that is the user's and nobody else may
    // write to: another user could read the copies there, or swap them.
    void anInPlaceSaveRefusesARecoveryFolderOthersMayChange_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("writable by everyone") << "0777";
        QTest::newRow("another user's") << "other";
    }
    void anInPlaceSaveRefusesARecoveryFolderOthersMayChange() {
        QFETCH(QString, folder);
        const QString recovery = w->state.filePath(QStringLiteral("glimt/recovery"));
        QVERIFY(QDir().mkpath(recovery));
        // In the row "other" the mode is the private 0700, so the owner alone is what makes the
        // folder unfit. In the row "0777" it is the mode alone.
        QVERIFY(::chmod(nameOf(recovery).constData(), folder == "0777" ? 0777 : 0700) == 0);
        if (folder == "other") {
            if (::geteuid() != 0)
                QSKIP("a folder of another user's can only be made by root");
            QVERIFY(::chown(nameOf(recovery).constData(), 61001, 61001) == 0);
        }
        // A second name makes the save write in place, root's too.
        const QString doc = at("doc.txt");
        QVERIFY(put(doc, "old text\r\n"));
        QVERIFY(::link(nameOf(doc).constData(), nameOf(at("second.txt")).constData()) == 0);
        w->open(doc);
        typeText("new text\r\n");
        w->save();
        QCOMPARE(w->messages(),
                 QStringList{QStringLiteral("Cannot create file \"%1\". The folder \"%2\" for the "
                                            "copy of its old text is not the user's alone: another "
                                            "user could read or replace the copy. Nothing was "
                                            "written.")
                                 .arg(doc, recovery)});
        QVERIFY(w->edit().isModified());
        QCOMPARE(bytesOf(doc), QByteArray("old text\r\n"));
        QCOMPARE(bytesOf(at("second.txt")), QByteArray("old text\r\n"));
        // The refusal comes before a copy is made: no file may have been left in the folder.
        QCOMPARE(QDir(recovery).entryList(QDir::Files), QStringList());
    }
};

// QTEST_MAIN supplies the main() that runs the slots above. The moc file is included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSaveTargets)
#include "tst_savetargets.moc"
