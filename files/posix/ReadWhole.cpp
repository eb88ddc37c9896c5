#include "OpenToRead.h"

#include "files/os/System.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace files::os {

using posix::Descriptor;
using posix::tooLarge;

namespace {

// Read in this much at a time once a file turns out longer than it said it was.
constexpr std::size_t kChunk = 64 * 1024;

} // namespace

bool readWhole(const Location& at, const ReadLimits& limits, ByteSink& into, FileIdentity& seen,
               Failure& failure) {
    struct stat st {};
    const Descriptor fd = posix::openToRead(at, limits, st, failure);
    if (fd.get() < 0)
        return false;
    const auto stated = std::uint64_t(st.st_size);
    try {
        // Straight into the caller's array at the stated size; a file that turns out longer
        // (the system's own files say 0) is read on in chunks, each added only once it came.
        char* data = into.resize(std::size_t(stated));
        std::size_t filled = 0;
        const std::size_t size = std::size_t(stated);
        while (filled < size) {
            const ssize_t n = ::read(fd.get(), data + filled, size - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failure = Failure{Failure::Kind::System, errno, {}};
                return false;
            }
            if (n == 0)
                break;
            filled += std::size_t(n);
        }
        if (filled == size) {
            char more[kChunk];
            for (;;) {
                const ssize_t n = ::read(fd.get(), more, sizeof more);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    failure = Failure{Failure::Kind::System, errno, {}};
                    return false;
                }
                if (n == 0)
                    break;
                if (std::uint64_t(filled) + std::uint64_t(n) > limits.maxBytes) {
                    failure = tooLarge();
                    return false;
                }
                data = into.resize(filled + std::size_t(n));
                std::memcpy(data + filled, more, std::size_t(n));
                filled += std::size_t(n);
            }
        }
        if (filled != size)
            into.resize(filled);
        if (filled > stated && limits.room && !limits.room(filled)) {
            failure = tooLarge();
            return false;
        }
    } catch (const std::bad_alloc&) {
        failure = tooLarge();
        return false;
    }
    seen = posix::identityOf(at.identity.path, st);
    return true;
}

} // namespace files::os
