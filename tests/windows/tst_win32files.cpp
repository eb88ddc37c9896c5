// The Win32 file layer on a Windows file system: names, long paths, sharing, the stamp, whole
// replacement and the in-place write with its recovery copy, a text taken in pieces.
#include "PieceSource.h"
#include "files/Write.h"
#include "files/win32/Win32Files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

#include <string>

namespace win32 = files::win32;

namespace {

// The file layer takes its paths as UTF-8 in a std::string, while the direct system calls in these
// tests take wide strings.
std::string utf8(const QString& s) {
    return s.toStdString();
}

// The file's bytes, read with the system's own calls.
QByteArray contentOf(const std::wstring& longName) {
    // Shares reading, writing and deleting, so that this check neither fails because of another
    // open handle that allows reading nor depends on the sharing rules of the layer under test.
    const HANDLE h = ::CreateFileW(longName.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    // A marker text instead of an empty array, so that a file that cannot be opened is not taken
    // for an empty one.
    if (h == INVALID_HANDLE_VALUE)
        return QByteArray("<unreadable>");
    QByteArray bytes;
    char buf[4096];
    DWORD n = 0;
    // ReadFile reports the end of a file as success with a count of zero, so the loop has to look
    // at the count as well as the result.
    while (::ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
        bytes.append(buf, n);
    ::CloseHandle(h);
    return bytes;
}

// For setting a test up: default options, and only success or failure is passed on. Tests that
// look at the stamp or the reason call writeFile themselves.
bool put(const std::string& path, std::string_view bytes) {
    win32::Stamp written;
    win32::Failure failure;
    return win32::writeFile(path, bytes, win32::WriteOptions{}, written, failure);
}

// Reads through the layer under test, in contrast to contentOf, and hands back the stamp and the
// failure through its parameters.
QByteArray read(const std::string& path, win32::Stamp& seen, win32::Failure& failure) {
    QByteArray bytes;
    // readFile asks for room through this callback and fills the memory it is given. The pointer
    // is fetched after the resize, since resizing may move the array's storage.
    const win32::Grow grow = [&bytes](std::size_t n) {
        bytes.resize(qsizetype(n));
        return bytes.data();
    };
    if (!win32::readFile(path, win32::ReadLimits{}, grow, seen, failure))
        return QByteArray("<failed>");
    return bytes;
}

} // namespace

// One temporary folder serves the whole run and goes with the test object. The tests therefore use
// different file names, so that what one leaves behind does not change the start of another.
class TestWin32Files : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::string at(const QString& name) const { return utf8(dir.filePath(name)); }

private slots:
    void refusedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("console") << "CON" << true;
        QTest::newRow("null device with an extension") << "nul.txt" << true;
        QTest::newRow("serial port in lower case") << "com1" << true;
        QTest::newRow("printer port with an extension") << "LPT9.log" << true;
        // Windows has by tradition ignored spaces between a device name and its extension, so this
        // name has to be refused like aux.txt.
        QTest::newRow("aux before a space") << "aux .txt" << true;
        // Ordinary Win32 path handling strips a final dot or space, so the file made would bear
        // another name than the one asked for.
        QTest::newRow("trailing dot") << "notes." << true;
        QTest::newRow("trailing space") << "notes.txt " << true;
        QTest::newRow("com0 is no device") << "COM0" << false;
        QTest::newRow("a longer word") << "console.txt" << false;
        QTest::newRow("device name as the extension") << "letter.con" << false;
        QTest::newRow("cyrillic") << QStringLiteral("заметки.txt") << false;
    }

    void refusedNames() {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        const std::string path = at(name);
        // refusedName answers with a text, empty when the name may be used. For a refused name the
        // test goes on to see that writeFile turns it down too, with BadName and a reason.
        QCOMPARE(!win32::refusedName(path).empty(), refused);
        if (!refused)
            return;
        win32::Stamp written;
        win32::Failure failure;
        QVERIFY(!win32::writeFile(path, "x", win32::WriteOptions{}, written, failure));
        QCOMPARE(int(failure.kind), int(win32::Failure::Kind::BadName));
        QVERIFY(!failure.reason.empty());
    }

    void pathsAsTheUserKnowsThem_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("prefixed");
        QTest::newRow("forward slashes") << "C:/a/b.txt"
                                         << "C:\\a\\b.txt"
                                         << "\\\\?\\C:\\a\\b.txt";
        QTest::newRow("dots folded") << "C:\\a\\.\\c\\..\\b.txt"
                                     << "C:\\a\\b.txt"
                                     << "\\\\?\\C:\\a\\b.txt";
        QTest::newRow("share") << "//server/share/x.txt"
                               << "\\\\server\\share\\x.txt"
                               << "\\\\?\\UNC\\server\\share\\x.txt";
    }

    void pathsAsTheUserKnowsThem() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QFETCH(QString, prefixed);
        QCOMPARE(QString::fromStdString(win32::displayPath(utf8(path))), shown);
        QCOMPARE(QString::fromStdWString(win32::longPath(utf8(path))), prefixed);
    }

    // Past the 260 characters of a plain path, and under a Cyrillic name.
    void longAndCyrillicNamesRoundTrip() {
        // The same folder is tracked twice: as a prefixed wide path for CreateDirectoryW, which
        // refuses long plain paths, and as a plain UTF-8 path for the layer under test, which has
        // to add the prefix on its own.
        std::wstring folder = win32::longPath(utf8(dir.path()));
        std::string path = utf8(dir.path());
        for (int i = 0; i < 6; ++i) {
            const QString part = QStringLiteral("папка-%1-").arg(i) + QString(40, QLatin1Char('x'));
            folder += L"\\" + part.toStdWString();
            path += "/" + utf8(part);
            QVERIFY(::CreateDirectoryW(folder.c_str(), nullptr));
        }
        path += "/" + utf8(QStringLiteral("текст.txt"));
        // Counts bytes, not characters. The limit is passed in characters too: each of the six
        // folders adds 48 and a separator, 294 in all, before the file's name and the temporary
        // folder are counted.
        QVERIFY(path.size() > 300);
        // These bytes are not valid UTF-8 and the line ends in CR LF, so the round trip holds only
        // if the layer neither decodes the text nor touches its line breaks.
        const std::string text = "\xD0\xF3\xF1\xF1\xEA\xE8\xE9 text\r\n";
        QVERIFY(put(path, text));
        QCOMPARE(contentOf(folder + L"\\текст.txt"), QByteArray::fromStdString(text));
        win32::Stamp seen;
        win32::Failure failure;
        QCOMPARE(read(path, seen, failure), QByteArray::fromStdString(text));
        QVERIFY(seen.exists);
        QCOMPARE(seen.size, std::int64_t(text.size()));
        QVERIFY(QString::fromStdString(seen.path).endsWith(QStringLiteral("\\текст.txt")));
    }

    // CreateFileW on its own answers a folder with an access error. The layer has to tell the case
    // apart and report NotRegular, for reading and for writing alike.
    void notAFileIsRefused() {
        win32::Stamp seen;
        win32::Failure failure;
        QCOMPARE(read(utf8(dir.path()), seen, failure), QByteArray("<failed>"));
        QCOMPARE(int(failure.kind), int(win32::Failure::Kind::NotRegular));
        win32::Stamp written;
        QVERIFY(!win32::writeFile(utf8(dir.path()), "x", win32::WriteOptions{}, written, failure));
        QCOMPARE(int(failure.kind), int(win32::Failure::Kind::NotRegular));
    }

    void missingFileTellsTheSystemsWords() {
        win32::Stamp seen;
        win32::Failure failure;
        QCOMPARE(read(at("absent.txt"), seen, failure), QByteArray("<failed>"));
        // The system's error macros are signed constants; the cast gives them the unsigned type of
        // a DWORD.
        QCOMPARE(failure.error, static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
        const std::string said = win32::describe(failure);
        QVERIFY(!said.empty());
        // The system's messages usually end in a full stop and a line break. Both have to be gone,
        // so that the text can stand inside a longer sentence. The check for an empty text comes
        // first, as back() needs at least one character.
        QVERIFY(said.back() != '.' && said.back() != '\n');
        QCOMPARE(said, win32::systemMessage(ERROR_FILE_NOT_FOUND));
        win32::Stamp written;
        // A missing folder is told apart from a missing file by its own error, and writeFile does
        // not create the folder.
        QVERIFY(!win32::writeFile(at("no-such-folder/a.txt"), "x", win32::WriteOptions{}, written,
                                  failure));
        QCOMPARE(failure.error, static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
    }

    // A writer elsewhere keeps the reader out, and a reader elsewhere that shares no writing
    // keeps the writer out; the file stays as it was.
    void sharing() {
        const std::string path = at("shared.txt");
        QVERIFY(put(path, "old"));
        const std::wstring wide = win32::longPath(path);
        // This handle allows others to read and write. The violation expected below therefore
        // comes from the layer's own open, which does not put up with a writer while it reads.
        HANDLE writer =
            ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
        QVERIFY(writer != INVALID_HANDLE_VALUE);
        win32::Stamp seen;
        win32::Failure failure;
        QCOMPARE(read(path, seen, failure), QByteArray("<failed>"));
        QCOMPARE(failure.error, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
        ::CloseHandle(writer);
        // Here the refusal comes from the other side: the open handle shares reading only, so the
        // file can be neither opened for writing nor replaced until it is closed.
        HANDLE reader = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
        QVERIFY(reader != INVALID_HANDLE_VALUE);
        win32::Stamp written;
        QVERIFY(!win32::writeFile(path, "new", win32::WriteOptions{}, written, failure));
        QCOMPARE(failure.error, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
        ::CloseHandle(reader);
        QCOMPARE(contentOf(wide), QByteArray("old"));
    }

    // The stamp names the file by its volume and index, and moves with its content.
    void stampFollowsTheFile() {
        const std::string path = at("stamp.txt");
        QVERIFY(put(path, "one"));
        win32::Stamp seen;
        win32::Failure failure;
        QCOMPARE(read(path, seen, failure), QByteArray("one"));
        const win32::Stamp again = win32::stampOf(path);
        QVERIFY(win32::sameStamp(seen, again));
        // Both numbers being zero would mean that the file's identity was never filled in.
        QVERIFY(seen.volume != 0 || seen.index != 0);
        // Another program writes it.
        const std::wstring wide = win32::longPath(path);
        HANDLE other =
            ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(other != INVALID_HANDLE_VALUE);
        DWORD n = 0;
        // OPEN_EXISTING does not cut the file, so the new text must be at least as long as the old
        // to leave no tail: five bytes over three. The file's size changes with it.
        QVERIFY(::WriteFile(other, "three", 5, &n, nullptr));
        ::CloseHandle(other);
        QVERIFY(!win32::sameStamp(seen, win32::stampOf(path)));
        // A write meant for the text seen writes nothing now.
        win32::WriteOptions options;
        // The options hold a pointer to the stamp, not a copy, so seen has to stay alive and
        // unchanged until writeFile returns.
        options.expected = &seen;
        win32::Stamp written;
        QVERIFY(!win32::writeFile(path, "mine", options, written, failure));
        QCOMPARE(int(failure.kind), int(win32::Failure::Kind::Changed));
        QCOMPARE(contentOf(wide), QByteArray("three"));
        // A missing file is an answer here, not an error: the stamp comes back with exists false.
        QVERIFY(!win32::stampOf(at("gone.txt")).exists);
    }

    // Replaced beside: the attributes the file had are kept, nothing is left beside it.
    void replacementKeepsTheAttributes() {
        const QString name = QStringLiteral("hidden.txt");
        const std::string path = at(name);
        QVERIFY(put(path, "before"));
        const std::wstring wide = win32::longPath(path);
        QVERIFY(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));
        win32::Stamp written;
        win32::Failure failure;
        QVERIFY(win32::writeFile(path, "after", win32::WriteOptions{}, written, failure));
        QCOMPARE(contentOf(wide), QByteArray("after"));
        QVERIFY(::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN);
        // The stamp that writeFile hands out describes the file as it lies on the disk afterwards,
        // so it can serve as the expected stamp of the next write.
        QVERIFY(win32::sameStamp(written, win32::stampOf(path)));
        QDir folder(dir.path());
        // Looks for hidden files as well: a leftover could carry the hidden attribute of the file
        // it was to replace, and a plain listing would pass over it.
        QCOMPARE(folder.entryList({QStringLiteral("~glimt-*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void readOnlyFileIsNotWritten() {
        const std::string path = at("locked.txt");
        QVERIFY(put(path, "kept"));
        const std::wstring wide = win32::longPath(path);
        // The attribute is taken off again at the end, since Windows does not delete a read-only
        // file and the temporary folder has to be removable.
        QVERIFY(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
        win32::Stamp written;
        win32::Failure failure;
        QVERIFY(!win32::writeFile(path, "lost", win32::WriteOptions{}, written, failure));
        QCOMPARE(failure.error, static_cast<unsigned long>(ERROR_ACCESS_DENIED));
        QCOMPARE(contentOf(wide), QByteArray("kept"));
        ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    // A file with two names is written in place, so that both show the new text; the copy of its
    // old text goes once the write went through.
    void secondNameWrittenInPlace() {
        const std::string path = at("first.txt");
        const std::string other = at("second.txt");
        QVERIFY(put(path, "old text"));
        QVERIFY(::CreateHardLinkW(win32::longPath(other).c_str(), win32::longPath(path).c_str(),
                                  nullptr));
        const win32::Stamp before = win32::stampOf(path);
        // The link count in the stamp shows that the file has a second name. Replacing the file
        // would leave that name with the old text.
        QCOMPARE(before.links, 2u);
        win32::Stamp written;
        win32::Failure failure;
        QVERIFY(win32::writeFile(path, "new", win32::WriteOptions{}, written, failure));
        // The new text is shorter than the old, three bytes against eight, so this also shows that
        // the file is cut to length; otherwise it would read "new text".
        QCOMPARE(contentOf(win32::longPath(other)), QByteArray("new"));
        // Compares identity only, as the content has changed: the file is still the same one and
        // was not swapped for another.
        QVERIFY(win32::sameFile(before, written));
        QDir copies(QString::fromStdWString(win32::recoveryFolder().substr(4)));
        QCOMPARE(copies.entryList({QStringLiteral("first.txt.*")}, QDir::Files), QStringList());
        // glimt-check refuses instead.
        win32::WriteOptions refuse;
        refuse.mayWriteInPlace = false;
        QVERIFY(!win32::writeFile(path, "newer", refuse, written, failure));
        QCOMPARE(int(failure.kind), int(win32::Failure::Kind::Refused));
        QCOMPARE(contentOf(win32::longPath(other)), QByteArray("new"));
    }

    // The file layer's write over these steps, its text from a source a piece at a time: whole,
    // or the file as it was, replaced or written in place alike.
    void aTextInPiecesIsWrittenWholeOrNotAtAll_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<int>("sizeOff"); // what the source's size says above its bytes
        QTest::addColumn<int>("failAt");  // the piece it fails at, -1 for none
        // Every case runs both ways, which makes eight rows. The hard link made in the test is
        // what leads the layer to write in place.
        for (const bool inPlace : {false, true}) {
            const QString how = inPlace ? "in place" : "replaced";
            QTest::newRow(qPrintable(how + ", written whole")) << inPlace << 0 << -1;
            QTest::newRow(qPrintable(how + ", a size that says more than it gives"))
                << inPlace << 4 << -1;
            QTest::newRow(qPrintable(how + ", a size that says less than it gives"))
                << inPlace << -4 << -1;
            QTest::newRow(qPrintable(how + ", a source that fails midway")) << inPlace << 0 << 2;
        }
    }
    void aTextInPiecesIsWrittenWholeOrNotAtAll() {
        QFETCH(bool, inPlace);
        QFETCH(int, sizeOff);
        QFETCH(int, failAt);
        // A folder for each row: a second.txt from an earlier row would make CreateHardLinkW fail
        // and spoil the listing below.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::string path = utf8(folder.filePath("doc.txt"));
        const QByteArray old = "the old text, longer than the new one";
        QVERIFY(put(path, old.toStdString()));
        if (inPlace)
            QVERIFY(::CreateHardLinkW(win32::longPath(utf8(folder.filePath("second.txt"))).c_str(),
                                      win32::longPath(path).c_str(), nullptr));
        const QList<QByteArray> pieces{"new ", "text ", "in ", "four"};
        const QByteArray whole = pieces.join();
        // The pieces come to 16 bytes, so the source announces 16, 20 or 12. Either wrong size has
        // to fail the write, even though no piece fails.
        fixture::PieceSource text(pieces, std::uint64_t(whole.size() + sizeOff), failAt);
        files::FileIdentity written;
        files::Failure failure;
        const bool wrong = sizeOff != 0 || failAt >= 0;
        QCOMPARE(files::writeFile(path, text, {}, written, failure), !wrong);
        // The old text has 37 bytes. A write in place that went wrong must bring all of them back,
        // and one that succeeded must leave 16 with no tail of the old.
        QCOMPARE(contentOf(win32::longPath(path)), wrong ? old : whole);
        QStringList names{"doc.txt"};
        if (inPlace)
            names << "second.txt";
        // Hidden and system files are listed too, so a temporary file left in the folder shows up
        // whatever its attributes. The list comes sorted by name, which is the order names is
        // built in.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), names);
        QDir copies(QString::fromStdWString(win32::recoveryFolder().substr(4)));
        QCOMPARE(copies.entryList({QStringLiteral("doc.txt.*")}, QDir::Files), QStringList());
    }

    void newFileIsMade() {
        const std::string path = at(QStringLiteral("новый.txt"));
        win32::Stamp written;
        win32::Failure failure;
        QVERIFY(win32::writeFile(path, "made", win32::WriteOptions{}, written, failure));
        QCOMPARE(contentOf(win32::longPath(path)), QByteArray("made"));
        QVERIFY(written.exists);
        win32::WriteOptions mustExist;
        // By default a missing file is created, as above. With mustExist set the same situation is
        // a failure that carries the system's error.
        mustExist.mustExist = true;
        QVERIFY(!win32::writeFile(at("never.txt"), "x", mustExist, written, failure));
        QCOMPARE(failure.error, static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
    }
};

// Runs the tests without an application object; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestWin32Files)
#include "tst_win32files.moc"
