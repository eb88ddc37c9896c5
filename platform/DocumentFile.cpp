#include "DocumentFile.h"

#include "ErrorGuard.h"
#include "TextAdapters.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Read in this much at a time once a file turns out longer than it said it was.
constexpr qsizetype kChunk = 64 * 1024;

[[noreturn]] void fail(const char* what, const QString& path, int err, const QString& otherwise) {
    const QString description = err != 0 ? QString::fromLocal8Bit(std::strerror(err)) : otherwise;
    throw Error(QLatin1String(what) + QStringLiteral(" \"") + QFileInfo(path).absoluteFilePath() +
                QStringLiteral("\". ") + description);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// 0 once every byte is written, else the error.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return 0;
}

// Qt's own checks before creating a file report no error number, and what it meant to do is not
// always the call that failed last: the reason is asked of the file system again, the way the
// system would have answered a plain create of the file.
int creationError(const QByteArray& name, const QByteArray& folder, int seen) {
    struct stat st;
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (::access(name.constData(), W_OK) != 0)
            return errno;
    } else if (errno != ENOENT) {
        return errno;
    } else if (::access(folder.constData(), W_OK | X_OK) != 0) {
        return errno;
    }
    return seen;
}

// In place, because the folder takes no temporary file: the old text is the only way back.
void putBack(const QByteArray& name, const QByteArray& old) {
    Descriptor fd(::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.get() >= 0 && writeAll(fd.get(), bytesView(old)) == 0)
        ::fdatasync(fd.get());
}

} // namespace

QByteArray readDocumentFile(const QString& path) {
    const char* const what = "Cannot open file";
    Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        fail(what, path, errno, QString());
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        fail(what, path, errno, QString());
    if (S_ISDIR(st.st_mode))
        fail(what, path, EISDIR, QString());
    // Read straight into the array the caller gets: no buffer in between, no zero filling.
    QByteArray bytes(S_ISREG(st.st_mode) ? qsizetype(st.st_size) : 0, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        ssize_t n = 0;
        if (filled < bytes.size()) {
            n = ::read(fd.get(), bytes.data() + filled, std::size_t(bytes.size() - filled));
        } else {
            char more[kChunk];
            n = ::read(fd.get(), more, sizeof more);
            if (n > 0) {
                bytes.append(more, n);
                filled += n;
                continue;
            }
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Half a document shown as the whole of it would be saved over the file later.
            fail(what, path, errno, QString());
        }
        if (n == 0)
            break;
        filled += n;
    }
    bytes.truncate(filled);
    return bytes;
}

void writeDocumentFile(const QString& path, std::string_view bytes) {
    const char* const what = "Cannot create file";
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    // Where the folder takes no new file, the save writes over the old file itself; keep its text
    // so that a failed write can put it back.
    std::optional<QByteArray> old;
    if (info.isFile() && ::access(folder.constData(), W_OK) != 0 && errno == EACCES) {
        try {
            old = readDocumentFile(path);
        } catch (const Error&) {
            // A file one may write but not read: nothing to keep.
        }
    }

    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int seen = errno;
        fail(what, path, creationError(name, folder, seen), file.errorString());
    }
    const auto abandon = [&](int err) {
        file.cancelWriting();
        file.commit();
        if (old)
            putBack(name, *old);
        fail(what, path, err, file.errorString());
    };
    // Written straight from the caller's bytes, and every error number kept as the system gave it.
    if (const int err = writeAll(file.handle(), bytes); err != 0)
        abandon(err);
    // A full disk may show only here; the file must not take the old one's name before.
    if (::fdatasync(file.handle()) != 0)
        abandon(errno);
    errno = 0;
    if (!file.commit()) {
        const int err = errno;
        if (old)
            putBack(name, *old);
        fail(what, path, err, file.errorString());
    }
}

void reportFileSizeLimitAsError() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
