// The file layer both programs write through: which file a write lands on when the name changed
// under it, what access a replacement gets, a change made while the new text went to the disk,
// and where the old text may be kept. Each holds for root too.

#include "AccessLists.h"
#include "FileBytes.h"
#include "OtherUsers.h"
#include "PieceSource.h"

#include "files/Read.h"
#include "files/Seam.h"
#include "files/Stamp.h"
#include "files/Write.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using filebytes::bytesOf;
using filebytes::nameOf;
using filebytes::put;
using filebytes::statOf;

// Reads with default limits and hands back the identity, which the tests later pass as
// WriteOptions::expected. The reason for a failure is dropped; callers check just the answer.
bool readInto(const QString& path, std::string& bytes, files::FileIdentity& seen) {
    files::StringSink sink(bytes);
    files::Failure failure;
    return files::readFile(nameOf(path).toStdString(), {}, sink, seen, failure);
}

// Whether the user 65534, and nobody more, can open the file for reading.
int nobodyOpens(const QString& path) {
    // Encoded before the fork, so the child has the name ready and does not have to build it.
    const QByteArray name = nameOf(path);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child answers by its exit status: 0 opened, 1 refused with EACCES, 2 another error,
        // 3 could not become the other user. _exit skips the exit handlers and buffered output
        // inherited from the test program, which would otherwise run or be printed twice.
        if (!users::become(acl::kNobody, acl::kNobody))
            ::_exit(3);
        const int fd = ::open(name.constData(), O_RDONLY);
        ::_exit(fd >= 0 ? 0 : errno == EACCES ? 1 : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // -1 stands for a child that did not exit by itself, so it cannot be taken for one of the
    // answers above.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString at(const QString& name) const { return dir->filePath(name); }

private slots:
    // Qt Test calls this before each data row, so a row starts with an empty folder of its own and
    // may change modes, owners and access lists in it.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // Children that gave up root must reach the files inside.
        QVERIFY(::chmod(nameOf(dir->path()).constData(), 0755) == 0);
        // Keeps the program's state inside the temporary folder. The tests look for copies of old
        // text under state/glimt/recovery there, and nothing lands in the real user's folders.
        qputenv("XDG_STATE_HOME", nameOf(at("state")));
        qputenv("XDG_CACHE_HOME", nameOf(at("cache")));
    }
    void cleanup() {
        // Runs after a failed or skipped test as well. A hook left in place would go on changing
        // its target file during the writes of later tests.
        files::seam::setHook(nullptr, nullptr);
        qunsetenv("XDG_STATE_HOME");
        qunsetenv("XDG_CACHE_HOME");
        dir.reset();
    }

    // ---- the walk: the file the system itself would reach -------------------------------------

    void aPathLeadsWhereTheSystemLeadsIt_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("a plain file") << "real/doc.txt";
        QTest::newRow("a link to it") << "link.txt";
        QTest::newRow("a link to a link") << "link2.txt";
        // folderlink leads to real/sub, where rel.txt points to ../doc.txt. That is relative to
        // the link's real folder, so it ends at real/doc.txt.
        QTest::newRow("a relative link through a folder link") << "folderlink/rel.txt";
        // The parent of real/sub is real, so this is real/doc.txt. Shortening the text of the path
        // first would give doc.txt in the top folder, which does not exist.
        QTest::newRow("dot-dot after a folder link: the link's own parent")
            << "folderlink/../doc.txt";
        QTest::newRow("dot and doubled slashes") << "./real//./doc.txt";
    }
    void aPathLeadsWhereTheSystemLeadsIt() {
        QFETCH(QString, path);
        QVERIFY(QDir(dir->path()).mkpath("real/sub"));
        QVERIFY(put(at("real/doc.txt"), "text"));
        QVERIFY(::symlink("real/doc.txt", nameOf(at("link.txt")).constData()) == 0);
        QVERIFY(::symlink("link.txt", nameOf(at("link2.txt")).constData()) == 0);
        QVERIFY(::symlink("real/sub", nameOf(at("folderlink")).constData()) == 0);
        QVERIFY(::symlink("../doc.txt", nameOf(at("real/sub/rel.txt")).constData()) == 0);
        // The paths in the rows are relative. The setting outlives the test while cleanup removes
        // the folder, so a test that uses relative names has to set it again; the others build
        // full paths with at().
        QVERIFY(QDir::setCurrent(dir->path()));
        char resolved[PATH_MAX];
        // The C library's answer is the yardstick: the walk must report the same absolute path,
        // free of links, that realpath finds.
        QVERIFY(::realpath(nameOf(path).constData(), resolved));
        std::string bytes;
        files::FileIdentity seen;
        QVERIFY(readInto(path, bytes, seen));
        QCOMPARE(QByteArray::fromStdString(seen.path), QByteArray(resolved));
        QCOMPARE(bytes, std::string("text"));
    }

    // ---- the name that leads elsewhere since it was read --------------------------------------

    void aNameThatNowLeadsElsewhereIsNotWritten_data() {
        QTest::addColumn<QString>("change");
        // The state compareWithDisk must report, as a number because the enum itself is not a
        // column type here. leadsTo is the file the name resolves to after the change.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("leadsTo");
        QTest::newRow("unchanged") << "" << int(files::DiskState::Same) << "doc.txt";
        QTest::newRow("a link to another file swapped in")
            << "link in" << int(files::DiskState::Replaced) << "mine.txt";
        // The new file holds the same three bytes, so neither size nor content gives it away; the
        // file's identity has to.
        QTest::newRow("replaced by a rename")
            << "rename" << int(files::DiskState::Replaced) << "doc.txt";
        // The same file grows from 3 to 12 bytes, hence Changed and not Replaced.
        QTest::newRow("grown") << "grown" << int(files::DiskState::Changed) << "doc.txt";
        // The path is still reported as doc.txt, although there is nothing at it any more.
        QTest::newRow("removed") << "removed" << int(files::DiskState::Gone) << "doc.txt";
    }
    void aNameThatNowLeadsElsewhereIsNotWritten() {
        QFETCH(QString, change);
        QFETCH(int, state);
        QFETCH(QString, leadsTo);
        const QString doc = at("doc.txt");
        QVERIFY(put(doc, "old"));
        QVERIFY(put(at("mine.txt"), "my own"));
        std::string bytes;
        files::FileIdentity seen;
        // seen is taken before the change below; it is the state that the comparison and the write
        // are held against.
        QVERIFY(readInto(doc, bytes, seen));
        if (change == "link in") {
            QVERIFY(::unlink(nameOf(doc).constData()) == 0);
            QVERIFY(::symlink(nameOf(at("mine.txt")).constData(), nameOf(doc).constData()) == 0);
        } else if (change == "rename") {
            QVERIFY(put(at("new.tmp"), "old"));
            QVERIFY(::rename(nameOf(at("new.tmp")).constData(), nameOf(doc).constData()) == 0);
        } else if (change == "grown") {
            QVERIFY(put(doc, "old and more"));
        } else if (change == "removed") {
            QVERIFY(::unlink(nameOf(doc).constData()) == 0);
        }
        // Read through the name as it is now: after the link was swapped in, these are the bytes
        // of mine.txt.
        const QByteArray before = bytesOf(doc);
        files::FileIdentity now;
        QCOMPARE(int(files::compareWithDisk(nameOf(doc).toStdString(), seen, now)), state);
        QCOMPARE(QByteArray::fromStdString(now.path), nameOf(at(leadsTo)));

        files::WriteOptions options;
        // A pointer, not a copy, so seen has to stay alive until writeFile returns.
        options.expected = &seen;
        files::FileIdentity written;
        files::Failure failure;
        const bool done =
            files::writeFile(nameOf(doc).toStdString(), "new", options, written, failure);
        // change is empty in the unchanged row alone, so the write must fail in the other four.
        QCOMPARE(done, change.isEmpty());
        if (done) {
            QCOMPARE(bytesOf(doc), QByteArray("new"));
        } else {
            QCOMPARE(int(failure.kind), int(files::Failure::Kind::Changed));
            QCOMPARE(bytesOf(doc), before);
        }
        // Checked in every row: writing through the swapped-in link would have replaced this text.
        QCOMPARE(bytesOf(at("mine.txt")), QByteArray("my own"));
    }

    // The system's rule for shared folders, kept by the walk: another user's link in a sticky
    // folder that anyone may write is not followed, not even by root.
    void anotherUsersLinkInASharedFolderIsNotFollowed() {
        // Giving the link to another owner needs root, so the test is skipped without it.
        if (!users::canBecomeOthers())
            QSKIP(users::whyNot());
        QVERIFY(QDir(dir->path()).mkdir("shared"));
        // The leading 1 is the sticky bit; together with write access for everyone it makes the
        // folder one where the rule applies.
        QVERIFY(::chmod(nameOf(at("shared")).constData(), 01777) == 0);
        QVERIFY(put(at("mine.txt"), "my own"));
        const QByteArray link = nameOf(at("shared/shared.txt"));
        QVERIFY(::symlink(nameOf(at("mine.txt")).constData(), link.constData()) == 0);
        // lchown changes the owner of the link itself. chown would follow it and give mine.txt
        // away instead.
        QVERIFY(::lchown(link.constData(), users::kOwner, users::kOwner) == 0);
        files::FileIdentity written;
        files::Failure failure;
        QVERIFY(!files::writeFile(link.toStdString(), "new", {}, written, failure));
        QCOMPARE(failure.error, EACCES);
        QCOMPARE(bytesOf(at("mine.txt")), QByteArray("my own"));
        // The user's own link there is followed.
        QVERIFY(::lchown(link.constData(), 0, 0) == 0);
        // Root now owns the link and is also the one writing, so the same path goes through.
        QVERIFY(files::writeFile(link.toStdString(), "new", {}, written, failure));
        QCOMPARE(bytesOf(at("mine.txt")), QByteArray("new"));
    }

    // ---- the access a replacement gets --------------------------------------------------------

    void theReplacementHasExactlyTheOriginalsAccess_data() {
        QTest::addColumn<bool>("ownList");
        QTest::addColumn<int>("nobodyOpens"); // 0 opened, 1 refused
        // A file made in this folder takes over an entry for nobody from the folder's default
        // list. The original, mode 0640 with no list, refuses nobody, so the replacement must not
        // keep that entry.
        QTest::newRow("no list of its own, in a folder whose default lets nobody read")
            << false << 1;
        // The other way round: the original's list lets nobody in, and a replacement carrying just
        // the mode bits would lose that.
        QTest::newRow("a list of its own letting nobody read") << true << 0;
    }
    void theReplacementHasExactlyTheOriginalsAccess() {
        QFETCH(bool, ownList);
        QFETCH(int, nobodyOpens);
        const QString doc = at("doc.txt");
        QVERIFY(put(doc, "private"));
        QVERIFY(::chmod(nameOf(doc).constData(), 0640) == 0);
        QString why;
        // Skipped where the list cannot be set. It goes on after the chmod, which would otherwise
        // change the list's mask.
        if (ownList &&
            !acl::set(nameOf(doc), "system.posix_acl_access", acl::ownListWithNobody(), why))
            QSKIP(qPrintable(why));
        // Set after doc.txt exists: a default list is handed to files made later, so it touches
        // the replacement and not the original.
        if (!acl::set(nameOf(dir->path()), "system.posix_acl_default",
                      acl::defaultLettingNobodyRead(), why))
            QSKIP(qPrintable(why));
        const QByteArray listBefore = acl::get(nameOf(doc), "system.posix_acl_access");
        const ino_t inode = statOf(doc).st_ino;
        files::FileIdentity written;
        files::Failure failure;
        QVERIFY(files::writeFile(nameOf(doc).toStdString(), "rewritten", {}, written, failure));
        QVERIFY(statOf(doc).st_ino != inode); // replaced, not written in place
        QCOMPARE(acl::get(nameOf(doc), "system.posix_acl_access"), listBefore);
        // With an access list the group bits of the mode show the list's mask, so 0640 reads as
        // 0660 once the list is on.
        QCOMPARE(statOf(doc).st_mode & 07777, mode_t(ownList ? 0660 : 0640));
        // The checks that need no second user have run by now; what is skipped is just the attempt
        // to open the file.
        if (!users::canBecomeOthers())
            QSKIP(qPrintable(QStringLiteral("the lists are as they were; whether nobody can open "
                                            "the file is not tried: ") +
                             QLatin1String(users::whyNot())));
        // The leading :: picks the function, since the fetched column of the same name hides it
        // here.
        QCOMPARE(::nobodyOpens(doc), nobodyOpens);
    }

    // ---- a change made while the new text went to the disk -----------------------------------

    void aChangeAfterTheTextReachedTheDiskStopsTheRename() {
        const QString doc = at("doc.txt");
        QVERIFY(put(doc, "line one\n"));
        std::string bytes;
        files::FileIdentity seen;
        QVERIFY(readInto(doc, bytes, seen));
        // The hook is a plain function pointer, so its lambda can capture nothing and reaches the
        // path through a static. It is assigned separately because a static's initialiser runs
        // once.
        static QByteArray target;
        target = nameOf(doc);
        files::seam::setHook(
            [](files::seam::Point point, void*) {
                // The hook is called with a point; it acts just before the rename, when the new
                // text is complete but the name still leads to the old file.
                if (point != files::seam::Point::BeforeRename)
                    return;
                const int fd = ::open(target.constData(), O_WRONLY | O_APPEND);
                if (fd >= 0) {
                    (void)!::write(fd, "appended\n", 9);
                    ::close(fd);
                }
            },
            nullptr);
        files::WriteOptions options;
        options.expected = &seen;
        files::FileIdentity written;
        files::Failure failure;
        QVERIFY(!files::writeFile(target.toStdString(), "line 1\n", options, written, failure));
        QCOMPARE(int(failure.kind), int(files::Failure::Kind::Changed));
        // The other writer's line survives. A comparison made just once, before the new text was
        // written, would have missed it and the rename would have lost it.
        QCOMPARE(bytesOf(doc), QByteArray("line one\nappended\n"));
        // The temporary file with the new text must be gone too; hidden names are listed so that
        // it cannot escape notice.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.txt"});
    }

    // ---- a text taken from a source a piece at a time -----------------------------------------

    void aTextInPiecesIsWrittenWholeOrNotAtAll_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<int>("sizeOff"); // what the source's size says above its bytes
        QTest::addColumn<int>("failAt");  // the piece it fails at, -1 for none
        QTest::addColumn<bool>("throws"); // failing by an exception instead of an answer
        QTest::addColumn<int>("stopAt");  // the look at the progress that says stop, 0 for none
        // The expected Failure::Kind as a number, or -1 when the write must succeed.
        QTest::addColumn<int>("kind");
        for (const bool inPlace : {false, true}) {
            const char* const how = inPlace ? "in place" : "replaced";
            // Puts the way of writing in front of the row's name and returns a pointer to the row,
            // so the values can be streamed into *row(...). Six cases for each of the two ways
            // make twelve rows.
            const auto row = [&](const char* name) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(how, name)));
            };
            const int done = -1;
            const int system = int(files::Failure::Kind::System);
            *row("written whole") << inPlace << 0 << -1 << false << 0 << done;
            *row("stopped midway")
                << inPlace << 0 << -1 << false << 2 << int(files::Failure::Kind::Stopped);
            *row("a size that says more than it gives")
                << inPlace << 4 << -1 << false << 0 << system;
            *row("a size that says less than it gives")
                << inPlace << -4 << -1 << false << 0 << system;
            *row("a source that fails midway") << inPlace << 0 << 2 << false << 0 << system;
            *row("a source that throws midway") << inPlace << 0 << 2 << true << 0 << system;
        }
    }
    void aTextInPiecesIsWrittenWholeOrNotAtAll() {
        QFETCH(bool, inPlace);
        QFETCH(int, sizeOff);
        QFETCH(int, failAt);
        QFETCH(bool, throws);
        QFETCH(int, stopAt);
        QFETCH(int, kind);
        const QString doc = at("doc.txt");
        // 37 bytes against the new 16, so a write in place that does not cut the file would leave
        // 21 old bytes at its end.
        const QByteArray old = "the old text, longer than the new one";
        QVERIFY(put(doc, old));
        // A second name makes the write go in place, root's too.
        if (inPlace)
            QVERIFY(::link(nameOf(doc).constData(), nameOf(at("second.txt")).constData()) == 0);
        // The running totals are 4, 9, 12 and 16 bytes, which give the shares 4/16, 9/16 and 12/16
        // that progress is asked with.
        const QList<QByteArray> pieces{"new ", "text ", "in ", "four"};
        const QByteArray whole = pieces.join();
        // The stated size is 16, 20 or 12. With 20 the source runs dry early; with 12 the first
        // three pieces fit exactly and the fourth is too much.
        fixture::PieceSource text(pieces, std::uint64_t(whole.size() + sizeOff), failAt, throws);
        QList<double> asked;
        files::WriteOptions options;
        options.progress = [&](double done) {
            asked.push_back(done);
            // Answering false stops the write. stopAt 2 does so at the second call, with 9 of 16
            // bytes written; stopAt 0 matches no call, because the list already holds one entry at
            // the first.
            return int(asked.size()) != stopAt;
        };
        files::FileIdentity written;
        files::Failure failure;
        const bool done =
            files::writeFile(nameOf(doc).toStdString(), text, options, written, failure);
        QCOMPARE(done, kind < 0);
        if (!done)
            QCOMPARE(int(failure.kind), kind);
        // A failure midway must bring the old text back even where the file itself was being
        // overwritten.
        QCOMPARE(bytesOf(doc), done ? whole : old);
        if (inPlace)
            QCOMPARE(bytesOf(at("second.txt")), bytesOf(doc));
        // Asked between the pieces, with the share written so far, never after the last.
        if (sizeOff == 0 && failAt < 0)
            QCOMPARE(asked, (QList<double>{4.0 / 16, 9.0 / 16, 12.0 / 16}.mid(0, stopAt > 0 ? stopAt
                                                                                            : 3)));
        // Nothing left beside it, no copy of the old text kept.
        QStringList names{"doc.txt"};
        if (inPlace)
            names << "second.txt";
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), names);
        // Listing a folder that does not exist gives an empty list too, so this also holds for the
        // rows that make no copy.
        QCOMPARE(QDir(at("state/glimt/recovery")).entryList(QDir::Files), QStringList());
    }

    // ---- where the old text of a file written in place is kept --------------------------------

    void theRecoveryFolderMustBeTheUsersAlone_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the user's own, 0700") << "own" << false;
        // An empty name prepares nothing, so the write has to make the folder itself, and with
        // mode 0700.
        QTest::newRow("made here") << "" << false;
        QTest::newRow("writable by everyone") << "0777" << true;
        QTest::newRow("writable by the group") << "0770" << true;
        QTest::newRow("another user's") << "other" << true;
        // The folder behind the link has the right owner and mode; it is the link that is refused.
        QTest::newRow("a link to a folder of the user's") << "link" << true;
    }
    void theRecoveryFolderMustBeTheUsersAlone() {
        QFETCH(QString, folder);
        QFETCH(bool, refused);
        const QString recovery = at("state/glimt/recovery");
        QVERIFY(QDir(dir->path()).mkpath("state/glimt"));
        if (folder == "link") {
            QVERIFY(QDir(dir->path()).mkdir("elsewhere"));
            QVERIFY(::chmod(nameOf(at("elsewhere")).constData(), 0700) == 0);
            QVERIFY(::symlink(nameOf(at("elsewhere")).constData(), nameOf(recovery).constData()) ==
                    0);
        } else if (!folder.isEmpty()) {
            QVERIFY(QDir(dir->path()).mkpath("state/glimt/recovery"));
            // The mode is set explicitly because mkpath's result depends on the umask. The rows
            // "own" and "other" both get 0700, so in the latter the owner is the sole difference.
            QVERIFY(::chmod(nameOf(recovery).constData(), folder == "0777"   ? 0777
                                                          : folder == "0770" ? 0770
                                                                             : 0700) == 0);
            if (folder == "other") {
                if (!users::canBecomeOthers())
                    QSKIP(users::whyNot());
                QVERIFY(::chown(nameOf(recovery).constData(), users::kOwner, users::kOwner) == 0);
            }
        }
        // A second name makes the write go in place, root's too.
        const QString doc = at("doc.txt");
        QVERIFY(put(doc, "old text"));
        QVERIFY(::link(nameOf(doc).constData(), nameOf(at("second.txt")).constData()) == 0);
        files::FileIdentity written;
        files::Failure failure;
        const bool done =
            files::writeFile(nameOf(doc).toStdString(), "new text", {}, written, failure);
        QCOMPARE(done, !refused);
        // The refusal comes before the file is touched, so the old text is whole under both names.
        QCOMPARE(bytesOf(doc), refused ? QByteArray("old text") : QByteArray("new text"));
        QCOMPARE(bytesOf(at("second.txt")), bytesOf(doc));
        if (refused) {
            QCOMPARE(QString::fromStdString(files::describe(failure)),
                     QStringLiteral("The folder \"%1\" for the copy of its old text is not the "
                                    "user's alone: another user could read or replace the copy. "
                                    "Nothing was written")
                         .arg(recovery));
        } else {
            // Holds both for the folder prepared with this mode and for the one the write made.
            QCOMPARE(statOf(recovery).st_mode & 07777, mode_t(0700));
            // The copy lives just as long as the write; after a success it is removed.
            QCOMPARE(QDir(recovery).entryList(QDir::Files), QStringList());
        }
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
