/*
 * Keeps one map for the whole process, from path to the stamp last recorded, which a fresh stat is
 * compared with; the program's own write must be recorded too, or it counts as a change.
 */
#include "FileStamps.h"

#include <map>

namespace platform {

namespace {

struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    // Device and inode tell apart a file put in the old one's place even when size and time agree.
    bool operator==(const Stamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

Stamp stampOf(const struct stat& st) {
    return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

std::map<QByteArray, Stamp>& seen() {
    static std::map<QByteArray, Stamp> files;
    return files;
}

} // namespace

void rememberFile(const QByteArray& target, const struct stat& st) {
    seen()[target] = stampOf(st);
}

bool changedSinceSeen(const QByteArray& target) {
    const auto it = seen().find(target);
    if (it == seen().end())
        return false;
    struct stat st {};
    // Any failure of stat, not only a missing file, is answered as unchanged.
    if (::stat(target.constData(), &st) != 0)
        return false;
    return !(stampOf(st) == it->second);
}

} // namespace platform
