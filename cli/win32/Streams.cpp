// A pipe cannot be waited on with a time limit here: a thread reads the input as it comes, and
// the server waits for it or for its next check, whichever is first.
#include "cli/os/System.h"

#include <io.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace glimt::check::os {

namespace {

// What the reading thread hands over: the chunks read, and whether the input ended. Shared with
// the thread, which may still wait in a read when the server is gone.
struct Chunks {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::string> chunks;
    bool ended = false;
};

} // namespace

struct Incoming::Private {
    std::shared_ptr<Chunks> shared = std::make_shared<Chunks>();
};

Incoming::Incoming(int fd) : d(std::make_unique<Private>()) {
    // Detached: the process ends with it.
    std::thread([shared = d->shared, fd] {
        char buf[1 << 16];
        for (;;) {
            const int n = ::_read(fd, buf, sizeof buf);
            std::lock_guard lock(shared->m);
            if (n <= 0) {
                shared->ended = true;
                shared->cv.notify_all();
                return;
            }
            shared->chunks.emplace_back(buf, std::size_t(n));
            shared->cv.notify_all();
        }
    }).detach();
}

Incoming::~Incoming() = default;

Incoming::Status Incoming::wait(std::optional<std::chrono::steady_clock::time_point> until,
                                std::string& into) {
    Chunks& c = *d->shared;
    std::unique_lock lock(c.m);
    const auto ready = [&] { return !c.chunks.empty() || c.ended; };
    if (until)
        c.cv.wait_until(lock, *until, ready);
    else
        c.cv.wait(lock, ready);
    if (c.chunks.empty())
        return c.ended ? Status::Ended : Status::TimedOut;
    for (const std::string& chunk : c.chunks)
        into += chunk;
    c.chunks.clear();
    return Status::Bytes;
}

// Windows raises no signal for a pipe whose reader went away: the write fails.
void keepWritesFromEndingTheProcess() {}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const int n =
            ::_write(fd, bytes.data(), unsigned(std::min<std::size_t>(bytes.size(), 1 << 30)));
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

} // namespace glimt::check::os
