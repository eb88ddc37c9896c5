#pragma once

#include <cstdint>
#include <string>

namespace files {

// Which file a name led to when it was read or written, and the stamp that tells whether another
// program changed it since: the file's device and number (the same file under any of its names),
// its size and its modification time.
struct FileIdentity {
    std::string path; // where the name led, every symbolic link on the way resolved
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
};

inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

inline bool sameStamp(const FileIdentity& a, const FileIdentity& b) {
    return sameFile(a, b) && a.size == b.size && a.mtimeNs == b.mtimeNs;
}

} // namespace files
