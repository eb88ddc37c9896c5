/*
 * Closes the descriptors it owns and carries a source's text into a file at explicit offsets.
 * writeSource has streamSource cut the text into slices; writeAllAt puts each down whole or
 * returns an error number, which ends the pass and becomes the failure. Stamps built from stat
 * results let a file be compared with an earlier look.
 */
#include "Descriptor.h"

#include "files/os/System.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

namespace files {

namespace os {

Folder::~Folder() {
    if (handle_ != -1)
        ::close(int(handle_));
}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (handle_ != -1)
            ::close(int(handle_));
        handle_ = other.handle_;
        // Still holding the handle, other would close it again in its destructor.
        other.handle_ = -1;
    }
    return *this;
}

} // namespace os

namespace posix {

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
        // pwrite may take fewer bytes than asked: after 3000 of 8000, the next round writes 5000
        // at offset + 3000.
        bytes.remove_prefix(std::size_t(n));
        offset += n;
    }
    return 0;
}

bool writeSource(int fd, files::WriteSource& source, const files::WriteProgress& progress,
                 files::Failure& failure) {
    int err = 0;
    const files::Streamed how =
        files::streamSource(source, progress, [&](std::string_view bytes, std::uint64_t offset) {
            // Kept outside the lambda, as put answers only true or false and streamFailure needs
            // the number.
            err = writeAllAt(fd, bytes, off_t(offset));
            return err == 0;
        });
    if (how == files::Streamed::Done)
        return true;
    failure = files::streamFailure(how, err);
    return false;
}

FileIdentity identityOf(const std::string& path, const struct stat& st) {
    FileIdentity id;
    id.path = path;
    id.exists = true;
    id.device = std::uint64_t(st.st_dev);
    id.inode = std::uint64_t(st.st_ino);
    id.size = std::int64_t(st.st_size);
    id.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

bool sameAsSeen(const struct stat& st, const FileIdentity& seen) {
    // The path is seen's own, so only values from st can differ.
    return sameStamp(identityOf(seen.path, st), seen);
}

void syncFolder(int folder) {
    // A folder held only for its path cannot be flushed; one opened for reading can.
    if (::fsync(folder) == 0 || errno != EBADF)
        return;
    // "." is looked up from the held descriptor, so a renamed path still leads to the same folder.
    Descriptor dir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

} // namespace posix

} // namespace files
