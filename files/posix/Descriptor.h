#pragma once

#include "files/Identity.h"
#include "files/Write.h"
#include "files/WriteSource.h"

#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

namespace files::posix {

// A file descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_;
};

// 0 once every byte is written at offset, else the error number.
int writeAllAt(int fd, std::string_view bytes, off_t offset);
// The whole text of source written from the file's start, progress asked as streamSource says;
// false with the failure (Stopped once progress said stop).
bool writeSource(int fd, files::WriteSource& source, const files::WriteProgress& progress,
                 files::Failure& failure);

FileIdentity identityOf(const std::string& path, const struct stat& st);

// Whether the file now has the stamp seen.
bool sameAsSeen(const struct stat& st, const FileIdentity& seen);

// The mode a saved file keeps: permissions and sticky bit, without the set-user-ID and
// set-group-ID bits, which the system itself drops from a file that is written.
inline mode_t savedMode(const struct stat& st) {
    return st.st_mode & 01777;
}

// Flushes a folder's list of names to the disk, where the folder can be opened for it.
void syncFolder(int folder);

} // namespace files::posix
