#include "OpenToRead.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>

namespace files::posix {

Failure tooLarge() {
    return Failure{Failure::Kind::TooLarge, 0, {}};
}

Descriptor openToRead(const os::Location& at, const ReadLimits& limits, struct stat& st,
                      Failure& failure) {
    // Without O_NONBLOCK a pipe would hold the program until a writer came; without O_NOFOLLOW a
    // link swapped in since the path was followed would be read in the file's stead.
    Descriptor fd(::openat(int(at.folder.handle()), at.name.c_str(),
                           O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
    if (fd.get() < 0) {
        failure = Failure{Failure::Kind::System, errno, {}};
        return fd;
    }
    if (::fstat(fd.get(), &st) != 0) {
        failure = Failure{Failure::Kind::System, errno, {}};
        return Descriptor();
    }
    if (S_ISDIR(st.st_mode)) {
        failure = Failure{Failure::Kind::NotRegular, EISDIR, {}};
        return Descriptor();
    }
    if (!S_ISREG(st.st_mode)) {
        failure = Failure{Failure::Kind::NotRegular, 0, {}};
        return Descriptor();
    }
    const auto stated = std::uint64_t(st.st_size);
    if (stated > limits.maxBytes || (limits.room && !limits.room(stated))) {
        failure = tooLarge();
        return Descriptor();
    }
    return fd;
}

} // namespace files::posix
