#include "files/os/System.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace os {

bool mayReplace(const Location& at) {
    const int folder = int(at.folder.handle());
    if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    struct stat dir {};
    if (::fstat(folder, &dir) != 0)
        return false;
    // Every name of a file with several must show the new text.
    if (at.links > 1)
        return false;
    // A sticky folder lets only the file's owner, the folder's or root replace it.
    const uid_t me = ::geteuid();
    struct stat file {};
    if (::fstatat(folder, at.name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0)
        return true; // gone: the write will find out
    return (dir.st_mode & S_ISVTX) == 0 || me == 0 || file.st_uid == me || dir.st_uid == me;
}

} // namespace os

void reportFileSizeLimitAsError() {
    ::signal(SIGXFSZ, SIG_IGN);
}

} // namespace files
