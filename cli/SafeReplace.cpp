/*
 * Swaps in new contents through a temporary file and a rename. replaceFile first resolves links
 * and compares the file on disk with the state its caller read, then fills a sibling file, gives
 * it the old one's owner, mode and attributes in that order, syncs it and renames it over the
 * target. Once the temporary file exists, each early return removes it, and the target itself is
 * touched by the rename alone.
 */
#include "SafeReplace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace glimt::check {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take only part: of 10 bytes it might take 4, and the loop goes on with the
        // other 6.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Extended attributes, ACLs among them, copied one by one. Those the file system or our
// privileges refuse (security.*, trusted.* for a user) are passed over: the data matters more.
void copyAttributes(const std::string& from, int to) {
    const ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(static_cast<std::size_t>(size));
    // A size that differs from the first call's means the list changed in between; nothing is
    // copied then.
    if (::listxattr(from.c_str(), names.data(), names.size()) != size)
        return;
    // The names lie one after another, each ended by a null byte, so strlen + 1 steps to the next.
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        const ssize_t n = ::getxattr(from.c_str(), name, nullptr, 0);
        if (n < 0)
            continue;
        std::vector<char> value(static_cast<std::size_t>(n));
        if (::getxattr(from.c_str(), name, value.data(), value.size()) == n)
            (void)::fsetxattr(to, name, value.data(), value.size(), 0);
    }
}

std::string sysError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

} // namespace

bool replaceFile(const std::string& path, std::string_view bytes, const struct stat& read,
                 std::string& error) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
        error = sysError("cannot resolve the path");
        return false;
    }
    const std::string target = resolved;
    struct stat now;
    if (::lstat(target.c_str(), &now) != 0) {
        error = sysError("cannot stat");
        return false;
    }
    // Device and inode tell another file put under the same name; size and modification time tell
    // an edit in place.
    if (!S_ISREG(now.st_mode) || now.st_dev != read.st_dev || now.st_ino != read.st_ino ||
        now.st_size != read.st_size || now.st_mtim.tv_sec != read.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != read.st_mtim.tv_nsec) {
        error = "changed since it was read; not rewritten";
        return false;
    }
    if (now.st_nlink > 1) {
        error = "has other hard links; not rewritten";
        return false;
    }
    // For /d/a.po the folder is /d and the template /d/.glimt-check-XXXXXX. For /a.po slash is 0,
    // and the folder must stay "/" rather than become empty.
    const std::size_t slash = target.rfind('/');
    const std::string folder = target.substr(0, slash == 0 ? 1 : slash);
    std::string temp = target.substr(0, slash + 1) + ".glimt-check-XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = sysError("cannot make a file in " + folder);
        return false;
    }
    temp = name.data();
    const auto fail = [&](const std::string& what) {
        // Built first, since close and unlink may overwrite errno.
        error = sysError(what);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    if (!writeAll(fd, bytes))
        return fail("cannot write");
    // The owner first: changing it may clear the set-id bits, which the mode then restores.
    if (::fchown(fd, now.st_uid, now.st_gid) != 0 && errno != EPERM)
        return fail("cannot keep the owner");
    if (::fchmod(fd, now.st_mode & 07777) != 0)
        return fail("cannot keep the mode");
    copyAttributes(target, fd);
    if (::fsync(fd) != 0)
        return fail("cannot write to the disk");
    // Linux releases the descriptor even when close fails, so fail, which would close it again, is
    // not used from here on.
    if (::close(fd) != 0) {
        error = sysError("cannot write");
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = sysError("cannot replace");
        ::unlink(temp.c_str());
        return false;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace glimt::check
