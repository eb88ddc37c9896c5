/*
 * Follows a name again and compares what it finds with an earlier identity, first by existence,
 * then by file, then by stamp.
 */
#include "Stamp.h"

#include "os/System.h"

#include <cerrno>

namespace files {

DiskState compareWithDisk(const std::string& path, const FileIdentity& seen, FileIdentity& now) {
    os::Location at;
    if (const int err = os::locate(path, at); err != 0) {
        now = FileIdentity{};
        now.path = path;
        return err == ENOENT || err == ENOTDIR ? DiskState::Gone : DiskState::Unreachable;
    }
    now = at.identity;
    if (!now.exists)
        return DiskState::Gone;
    // Also the answer when seen.exists is false and a file has appeared since: sameFile needs both
    // to exist.
    if (!sameFile(now, seen))
        return DiskState::Replaced;
    return sameStamp(now, seen) ? DiskState::Same : DiskState::Changed;
}

} // namespace files
