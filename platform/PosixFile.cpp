/*
 * Handles files below Qt's level: it owns descriptors, repeats writes until they are whole and
 * splits paths as bytes. System failures travel as errno values. failWith turns such a value into
 * text, which fail throws as an Error naming the absolute path.
 */
#include "PosixFile.h"

#include "ErrorGuard.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace platform::posix {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other)
        reset(other.release());
    return *this;
}

void Descriptor::reset(int fd) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

int writeAllAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // pwrite may take fewer bytes than asked: of 10 bytes with 4 taken, 6 remain, to go at
        // offset + 4.
        bytes.remove_prefix(std::size_t(n));
        offset += n;
    }
    return 0;
}

QByteArray folderOf(const QByteArray& path) {
    // "a/b" gives "a", "b" gives "." and "/b" gives "/", so the result is never empty.
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArray(".");
    if (slash == 0)
        return QByteArray("/");
    return path.left(slash);
}

QByteArray baseNameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

QString systemDescription(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

QString failureText(const char* what, const QString& path, const QString& description) {
    return QLatin1String(what) + QStringLiteral(" \"") + QFileInfo(path).absoluteFilePath() +
           QStringLiteral("\". ") + description;
}

void fail(const char* what, const QString& path, const QString& description) {
    throw Error(failureText(what, path, description));
}

void failWith(const char* what, const QString& path, int err) {
    fail(what, path, systemDescription(err));
}

} // namespace platform::posix
