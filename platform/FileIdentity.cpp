#include "FileIdentity.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>

#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

// The names of a file's extended attributes, each ending in a zero byte; false when they cannot
// be listed.
bool attributeNames(int fd, QByteArray& names) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        names.resize(size);
        const ssize_t n = ::flistxattr(fd, names.data(), std::size_t(names.size()));
        if (n >= 0) {
            names.truncate(n);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

bool copyAttribute(int from, const char* name, int to) {
    for (;;) {
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            return false;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t n = ::fgetxattr(from, name, value.data(), std::size_t(value.size()));
        if (n < 0 && errno == ERANGE)
            continue;
        if (n < 0)
            return false;
        return ::fsetxattr(to, name, value.constData(), std::size_t(n), 0) == 0;
    }
}

} // namespace

bool carryIdentity(int from, const struct stat& st, int to) {
    struct stat now {};
    if (::fstat(to, &now) != 0)
        return false;
    if ((now.st_uid != st.st_uid || now.st_gid != st.st_gid) &&
        ::fchown(to, st.st_uid, st.st_gid) != 0)
        return false;
    // After the owner: a change of owner would drop some of the mode again.
    if (::fchmod(to, savedMode(st)) != 0)
        return false;
    QByteArray names;
    if (!attributeNames(from, names))
        return false;
    // The access lists are extended attributes too, and come across with the rest.
    for (const char* name = names.constData(); name < names.constData() + names.size();
         name += std::strlen(name) + 1)
        if (!copyAttribute(from, name, to))
            return false;
    return true;
}

} // namespace platform
