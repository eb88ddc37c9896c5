#include "DocumentFile.h"

#include "DocumentLoadRoom.h"
#include "FileIdentity.h"
#include "FileStamps.h"
#include "FileTarget.h"
#include "NativePath.h"
#include "PosixFile.h"
#include "RecoveryCopy.h"
#include "TextAdapters.h"

#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using posix::Descriptor;
using posix::fail;
using posix::failWith;
using posix::systemDescription;

namespace {

const char* const kOpen = "Cannot open file";
const char* const kCreate = "Cannot create file";

// Read in this much at a time once a file turns out longer than it said it was.
constexpr qsizetype kChunk = 64 * 1024;

QString notRegular() {
    return QStringLiteral("It is not a regular file");
}

QString tooLarge() {
    return QStringLiteral("The file is too large to open");
}

QByteArray nativeName(const QString& path) {
    return nativePath(QFileInfo(path).absoluteFilePath());
}

// The characters the editor makes of bytes: a lone CR or LF becomes a CR LF pair.
qsizetype charactersOf(const QByteArray& bytes) {
    qsizetype n = bytes.size();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n')
            n += i == 0 || bytes[i - 1] != '\r' ? 1 : 0;
        else if (c == '\r')
            n += i + 1 == bytes.size() || bytes[i + 1] != '\n' ? 1 : 0;
    }
    return n;
}

enum class Read { Whole, Failed, TooLong };

// The whole content of an open regular file, however its length differs from what fstat said;
// past cap bytes the read stops. err is set when it failed.
Read readAll(int fd, qsizetype stated, qsizetype cap, QByteArray& bytes, int& err) {
    // Read straight into the array the caller gets: no buffer in between, no zero filling.
    bytes = QByteArray(stated, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        ssize_t n = 0;
        if (filled < bytes.size()) {
            n = ::read(fd, bytes.data() + filled, std::size_t(bytes.size() - filled));
        } else {
            char more[kChunk];
            n = ::read(fd, more, sizeof more);
            if (n > 0) {
                if (filled + n > cap)
                    return Read::TooLong;
                bytes.append(more, n);
                filled += n;
                continue;
            }
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return Read::Failed;
        }
        if (n == 0)
            break;
        filled += n;
    }
    bytes.truncate(filled);
    return Read::Whole;
}

void remember(const QByteArray& name, int fd) {
    FileTarget target;
    struct stat st {};
    if (resolveFileTarget(name, target) == 0 && ::fstat(fd, &st) == 0)
        rememberFile(target.path, st);
}

QByteArray readOpen(const QString& path, const QByteArray& name) {
    // Without O_NONBLOCK a pipe would hold the program until a writer came.
    Descriptor fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        failWith(kOpen, path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        failWith(kOpen, path, errno);
    if (S_ISDIR(st.st_mode))
        failWith(kOpen, path, EISDIR);
    if (!S_ISREG(st.st_mode))
        fail(kOpen, path, notRegular());
    if (st.st_size > kMaxDocumentCharacters || !roomToLoad(qsizetype(st.st_size)))
        fail(kOpen, path, tooLarge());
    QByteArray bytes;
    int err = 0;
    switch (readAll(fd.get(), qsizetype(st.st_size), kMaxDocumentCharacters, bytes, err)) {
    case Read::Failed:
        // Half a document shown as the whole of it would be saved over the file later.
        failWith(kOpen, path, err);
    case Read::TooLong:
        fail(kOpen, path, tooLarge());
    case Read::Whole:
        break;
    }
    // A file that said it was shorter than it is (the system's own files say 0) is weighed again.
    if (charactersOf(bytes) > kMaxDocumentCharacters ||
        (bytes.size() > st.st_size && !roomToLoad(bytes.size())))
        fail(kOpen, path, tooLarge());
    remember(name, fd.get());
    return bytes;
}

// ---- writing ----------------------------------------------------------------------------------

bool accessible(const QByteArray& path, int how, int& err) {
    if (::euidaccess(path.constData(), how) == 0)
        return true;
    err = errno;
    return false;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const QByteArray& folder) {
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

// A temporary file that goes away unless it took the target's name. Its name is short whatever
// the file's own, so that any name the file system takes leaves room for it.
class Temporary {
public:
    explicit Temporary(const QByteArray& folder) : name_(folder + "/.glimt-XXXXXX") {
        fd_.reset(::mkostemp(name_.data(), O_CLOEXEC));
        if (fd_.get() < 0)
            name_.clear();
    }
    ~Temporary() {
        if (!name_.isEmpty())
            ::unlink(name_.constData());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    int fd() const { return fd_.get(); }
    // 0 once the file has the target's name.
    int renameTo(const QByteArray& target) {
        if (::rename(name_.constData(), target.constData()) != 0)
            return errno;
        name_.clear();
        return 0;
    }

private:
    QByteArray name_;
    Descriptor fd_;
};

enum class Replaced { Done, Impossible };

Replaced replace(const QString& path, const FileTarget& target, std::string_view bytes) {
    Temporary temp(target.folder);
    if (temp.fd() < 0) {
        if (errno == EACCES || errno == EPERM)
            return Replaced::Impossible;
        failWith(kCreate, path, errno);
    }
    if (target.exists) {
        Descriptor old(::open(target.path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        // A file one may write but not read has no attributes to read either.
        if (old.get() < 0 || !carryIdentity(old.get(), target.st, temp.fd()))
            return Replaced::Impossible;
    } else if (::fchmod(temp.fd(), newFileMode()) != 0) {
        failWith(kCreate, path, errno);
    }
    if (const int err = posix::writeAllAt(temp.fd(), bytes, 0); err != 0)
        failWith(kCreate, path, err);
    // A full disk may show only here; the file must not take the old one's name before.
    if (::fdatasync(temp.fd()) != 0)
        failWith(kCreate, path, errno);
    if (const int err = temp.renameTo(target.path); err != 0) {
        // A sticky folder lets only the file's owner replace it.
        if (err == EPERM || err == EACCES)
            return Replaced::Impossible;
        failWith(kCreate, path, err);
    }
    syncFolder(target.folder);
    return Replaced::Done;
}

void writeInPlace(const QString& path, const FileTarget& target, std::string_view bytes) {
    Descriptor fd(::open(target.path.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0)
        failWith(kCreate, path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        failWith(kCreate, path, errno);
    if (!S_ISREG(st.st_mode))
        fail(kCreate, path, notRegular());
    // A limit the new text would pass is known now: nothing need be touched to learn it.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        bytes.size() > limit.rlim_cur)
        failWith(kCreate, path, EFBIG);

    std::optional<QByteArray> old;
    if (Descriptor in(::open(target.path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        in.get() >= 0) {
        QByteArray bytesBefore;
        int err = 0;
        const qsizetype cap = std::numeric_limits<qsizetype>::max();
        if (readAll(in.get(), qsizetype(st.st_size), cap, bytesBefore, err) != Read::Whole)
            failWith(kCreate, path, err);
        old = std::move(bytesBefore);
    }
    // else a file one may write but not read: there is no old text to keep.
    RecoveryCopy copy;
    if (old) {
        int err = 0;
        QString folder;
        copy = RecoveryCopy::make(target.path, bytesView(*old), err, folder);
        if (copy.isNull())
            fail(kCreate, path,
                 QStringLiteral("No copy of its old text could be kept in \"%1\" before writing "
                                "over it: %2")
                     .arg(folder, systemDescription(err)));
    }
    const auto newSize = off_t(bytes.size());
    // Space reserved beforehand, so that a full disk shows before the old text is touched.
    if (newSize > st.st_size && ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, newSize) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        const int err = errno;
        copy.discard();
        failWith(kCreate, path, err);
    }
    int err = posix::writeAllAt(fd.get(), bytes, 0);
    if (err == 0 && ::ftruncate(fd.get(), newSize) != 0)
        err = errno;
    if (err == 0 && ::fdatasync(fd.get()) != 0)
        err = errno;
    if (err == 0) {
        // Root keeps them through a write, where everyone else loses them.
        if ((st.st_mode & (S_ISUID | S_ISGID)) != 0)
            ::fchmod(fd.get(), savedMode(st));
        copy.discard();
        return;
    }
    if (!old)
        failWith(kCreate, path, err);
    int back = posix::writeAllAt(fd.get(), bytesView(*old), 0);
    if (back == 0 && ::ftruncate(fd.get(), off_t(old->size())) != 0)
        back = errno;
    if (back == 0 && ::fdatasync(fd.get()) != 0)
        back = errno;
    if (back == 0) {
        copy.discard();
        // The file holds what it held when it was last seen, whatever its time says now.
        if (struct stat now{}; ::fstat(fd.get(), &now) == 0)
            rememberFile(target.path, now);
        failWith(kCreate, path, err);
    }
    fail(kCreate, path,
         systemDescription(err) +
             QStringLiteral(". The old text could not be put back; a copy of it is in \"%1\".")
                 .arg(copy.path()));
}

} // namespace

QByteArray readDocumentFile(const QString& path) {
    const QByteArray name = nativeName(path);
    try {
        return readOpen(path, name);
    } catch (const std::bad_alloc&) {
        fail(kOpen, path, tooLarge());
    }
}

void writeDocumentFile(const QString& path, std::string_view bytes) {
    const QByteArray name = nativeName(path);
    FileTarget target;
    if (const int err = resolveFileTarget(name, target); err != 0)
        failWith(kCreate, path, err);
    int err = 0;
    struct stat folder {};
    if (::stat(target.folder.constData(), &folder) != 0)
        failWith(kCreate, path, errno);
    if (!S_ISDIR(folder.st_mode))
        failWith(kCreate, path, ENOTDIR);
    const bool folderTakesFiles = accessible(target.folder, W_OK | X_OK, err);
    bool inPlace = false;
    if (target.exists) {
        if (S_ISDIR(target.st.st_mode))
            failWith(kCreate, path, EISDIR);
        // A device or a pipe is no document: replacing it would silently make it one.
        if (!S_ISREG(target.st.st_mode))
            fail(kCreate, path, notRegular());
        if (!accessible(target.path, W_OK, err))
            failWith(kCreate, path, err);
        const bool stickyForbids = (folder.st_mode & S_ISVTX) != 0 && ::geteuid() != 0 &&
                                   target.st.st_uid != ::geteuid() && folder.st_uid != ::geteuid();
        // Every name of a file with several must show the new text.
        inPlace = !folderTakesFiles || stickyForbids || target.st.st_nlink > 1;
    } else if (!folderTakesFiles) {
        failWith(kCreate, path, err);
    }
    if (inPlace) {
        writeInPlace(path, target, bytes);
    } else if (replace(path, target, bytes) == Replaced::Impossible) {
        if (!target.exists)
            failWith(kCreate, path, EACCES);
        writeInPlace(path, target, bytes);
    }
    struct stat st {};
    if (::stat(target.path.constData(), &st) == 0)
        rememberFile(target.path, st);
}

bool documentFileChangedOnDisk(const QString& path) {
    FileTarget target;
    return resolveFileTarget(nativeName(path), target) == 0 && changedSinceSeen(target.path);
}

void reportFileSizeLimitAsError() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
