/*
 * Waits for input with poll and then makes a single read, so the caller gets whatever has come so
 * far and calls wait again for more. The output side ignores SIGPIPE, which lets writeAll see a
 * vanished reader as a failed write.
 */
#include "cli/os/System.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace glimt::check::os {

struct Incoming::Private {
    int fd;
};

Incoming::Incoming(int fd) : d(std::make_unique<Private>(Private{fd})) {}

Incoming::~Incoming() = default;

Incoming::Status Incoming::wait(std::optional<std::chrono::steady_clock::time_point> until,
                                std::string& into) {
    int timeout = -1;
    if (until) {
        // Rounded up so that the wait does not end early: 0.3 ms left becomes 1, not 0. A time
        // already past gives 0, which polls without waiting.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now());
        timeout = static_cast<int>(std::max<long long>(0, left.count()));
    }
    pollfd p{d->fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeout);
    // An interrupted wait also reports TimedOut, even when no time limit was given.
    if (ready < 0)
        return errno == EINTR ? Status::TimedOut : Status::Ended;
    if (ready == 0)
        return Status::TimedOut;
    char buf[1 << 16];
    const ssize_t n = ::read(d->fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return Status::TimedOut;
    if (n <= 0)
        return Status::Ended;
    into.append(buf, static_cast<std::size_t>(n));
    return Status::Bytes;
}

void keepWritesFromEndingTheProcess() {
    std::signal(SIGPIPE, SIG_IGN);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace glimt::check::os
