/*
 * Makes files under names not yet taken: makeExclusive adds an ending from randomEnding, and the
 * open itself both tests and claims the name, with no gap between.
 */
#include "TemporaryName.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/random.h>

namespace files::posix {

std::string randomEnding() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char raw[6];
    std::size_t got = 0;
    while (got < sizeof raw) {
        const ssize_t n = ::getrandom(raw + got, sizeof raw - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    std::string ending;
    // The divisor is 62, as sizeof counts the closing null: a byte of 200 gives index 14, the
    // letter o.
    for (unsigned char c : raw)
        ending += kLetters[c % (sizeof kLetters - 1)];
    return ending;
}

int makeExclusive(int folder, const std::string& prefix, int mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + randomEnding();
        const int fd = ::openat(folder, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        // Only a taken name earns another draw; other errors go back at once.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace files::posix
