/*
 * Reads a regular file whole into a string in two stages: a first fill sized by fstat, then
 * chunked reads until the end. The second stage also serves files whose reported size is 0.
 * Failures after the open run on to the one close at the end.
 */
#include "FileAccess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace glimt::check {

namespace {

bool readAll(int fd, std::string& bytes) {
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
}

} // namespace

bool readInputFile(const std::string& path, std::string& bytes, struct stat& st,
                   std::string& error) {
    // O_NONBLOCK keeps the open of a FIFO with no writer from hanging before the type check can
    // refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) {
        ok = false;
        error = "not a regular file";
    }
    if (ok && st.st_size > 0) {
        // Straight into the string, at the size the file has; a file that grows meanwhile is
        // read on to its end below.
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // An early end means the file shrank, which is no error.
                ok = n == 0;
                if (!ok)
                    error = std::strerror(errno);
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        // Drops the unfilled tail, so that readAll appends right after the last byte read.
        bytes.resize(got);
    }
    if (ok && !readAll(fd, bytes)) {
        ok = false;
        error = std::strerror(errno);
    }
    ::close(fd);
    return ok;
}

} // namespace glimt::check
