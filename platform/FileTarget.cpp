#include "FileTarget.h"

#include "PosixFile.h"

#include <cerrno>
#include <climits>

#include <unistd.h>

namespace platform {

namespace {

// As many links as the system itself follows before it calls the path a loop.
constexpr int kMaxLinks = 40;

} // namespace

int resolveFileTarget(const QByteArray& path, FileTarget& target) {
    QByteArray current = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(current.constData(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            // A link to a file that does not exist yet: the save makes it where the link points.
            target = FileTarget{current, posix::folderOf(current), false, {}};
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = FileTarget{current, posix::folderOf(current), true, st};
            return 0;
        }
        if (links == kMaxLinks)
            return ELOOP;
        QByteArray link(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX), Qt::Uninitialized);
        const ssize_t n = ::readlink(current.constData(), link.data(), std::size_t(link.size()));
        if (n < 0)
            return errno;
        link.truncate(n);
        current = link.startsWith('/') ? link : posix::folderOf(current) + '/' + link;
    }
}

} // namespace platform
