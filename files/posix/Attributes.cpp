#include "Attributes.h"

#include "Descriptor.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/xattr.h>
#include <unistd.h>

namespace files::posix {

namespace {

constexpr const char* kAccessList = "system.posix_acl_access";

// The names of a file's extended attributes, each ending in a zero byte; false when they cannot
// be listed.
bool attributeNames(int fd, std::string& names) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            names.clear();
            return errno == ENOTSUP;
        }
        names.resize(std::size_t(size));
        const ssize_t n = ::flistxattr(fd, names.data(), names.size());
        if (n >= 0) {
            names.resize(std::size_t(n));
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
        std::string value(std::size_t(size), '\0');
        const ssize_t n = ::fgetxattr(from, name, value.data(), value.size());
        if (n < 0 && errno == ERANGE)
            continue;
        if (n < 0)
            return false;
        return ::fsetxattr(to, name, value.data(), std::size_t(n), 0) == 0;
    }
}

} // namespace

bool dropInheritedAccessList(int fd) {
    return ::fremovexattr(fd, kAccessList) == 0 || errno == ENODATA || errno == ENOTSUP;
}

bool carryIdentity(int from, const struct stat& st, int to) {
    struct stat now {};
    if (::fstat(to, &now) != 0)
        return false;
    if ((now.st_uid != st.st_uid || now.st_gid != st.st_gid) &&
        ::fchown(to, st.st_uid, st.st_gid) != 0)
        return false;
    // A file that had no list of its own gets none: the folder's default would let in users
    // the file never let in.
    if (!dropInheritedAccessList(to))
        return false;
    std::string names;
    if (!attributeNames(from, names))
        return false;
    // The access list is an extended attribute too, and comes across with the rest.
    for (const char* name = names.data(); name < names.data() + names.size();
         name += std::strlen(name) + 1)
        if (!copyAttribute(from, name, to))
            return false;
    // Last: a change of owner drops some of the mode, and the mode of a file with a list is
    // the list's own summary, the same as the old file's.
    return ::fchmod(to, savedMode(st)) == 0;
}

} // namespace files::posix
