#include "Descriptor.h"

#include "files/os/System.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace files::os {

using posix::Descriptor;

namespace {

// Read in this much at a time once a file turns out longer than it said it was.
constexpr std::size_t kChunk = 64 * 1024;

Failure tooLarge() {
    return Failure{Failure::Kind::TooLarge, 0, {}};
}

} // namespace

bool readWhole(const Location& at, const ReadLimits& limits, ByteSink& into, FileIdentity& seen,
               Failure& failure) {
    // Without O_NONBLOCK a pipe would hold the program until a writer came; without O_NOFOLLOW a
    // link swapped in since the path was followed would be read in the file's stead.
    Descriptor fd(::openat(int(at.folder.handle()), at.name.c_str(),
                           O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
    if (fd.get() < 0) {
        failure = Failure{Failure::Kind::System, errno, {}};
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        failure = Failure{Failure::Kind::System, errno, {}};
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        failure = Failure{Failure::Kind::NotRegular, EISDIR, {}};
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        failure = Failure{Failure::Kind::NotRegular, 0, {}};
        return false;
    }
    const auto stated = std::uint64_t(st.st_size);
    if (stated > limits.maxBytes || (limits.room && !limits.room(stated))) {
        failure = tooLarge();
        return false;
    }
    try {
        char* data = into.resize(std::size_t(stated));
        std::size_t filled = 0, size = std::size_t(stated);
        for (;;) {
            if (filled == size) {
                // A file that said it was shorter than it is (the system's own files say 0).
                if (size >= limits.maxBytes) {
                    char probe;
                    const ssize_t n = ::read(fd.get(), &probe, 1);
                    if (n == 0)
                        break;
                    if (n > 0) {
                        failure = tooLarge();
                        return false;
                    }
                    if (errno == EINTR)
                        continue;
                    failure = Failure{Failure::Kind::System, errno, {}};
                    return false;
                }
                const std::size_t grow =
                    std::min<std::uint64_t>(kChunk, limits.maxBytes - std::uint64_t(size));
                data = into.resize(size + grow);
                size += grow;
            }
            const ssize_t n = ::read(fd.get(), data + filled, size - filled);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                failure = Failure{Failure::Kind::System, errno, {}};
                return false;
            }
            if (n == 0)
                break;
            filled += std::size_t(n);
        }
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
