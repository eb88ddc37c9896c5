// The protocol on the standard streams on Windows, where a pipe cannot be waited on with a time
// limit: a thread reads the input as it comes, and the server waits for it or for its next
// check, whichever is first.
#include "cli/LspLoop.h"

#include "cli/LspFraming.h"
#include "cli/LspServer.h"

#include <io.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace glimt::lsp {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const int n =
            ::_write(fd, bytes.data(), unsigned(std::min<std::size_t>(bytes.size(), 1 << 30)));
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// What the reading thread hands over: the chunks read, and whether the input ended.
struct Incoming {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::string> chunks;
    bool ended = false;
};

} // namespace

int serve(int in, int out, ServerDefaults defaults) {
    int writeError = 0;
    Server server(
        [&](std::string body) {
            if (writeError == 0 && !writeAll(out, frame(body)))
                writeError = errno ? errno : EIO;
        },
        defaults);
    Incoming incoming;
    // Detached: it may still wait in a read when the server has exited, and the process ends
    // with it.
    std::thread([&incoming, in] {
        char buf[1 << 16];
        for (;;) {
            const int n = ::_read(in, buf, sizeof buf);
            std::lock_guard lock(incoming.m);
            if (n <= 0) {
                incoming.ended = true;
                incoming.cv.notify_all();
                return;
            }
            incoming.chunks.emplace_back(buf, std::size_t(n));
            incoming.cv.notify_all();
        }
    }).detach();
    FrameReader reader;
    std::string body, problem;
    bool ended = false;
    while (!server.exited() && writeError == 0 && !ended) {
        std::deque<std::string> chunks;
        {
            std::unique_lock lock(incoming.m);
            const auto ready = [&] { return !incoming.chunks.empty() || incoming.ended; };
            if (const auto due = server.nextCheck())
                incoming.cv.wait_until(lock, *due, ready);
            else
                incoming.cv.wait(lock, ready);
            chunks.swap(incoming.chunks);
            ended = incoming.ended && chunks.empty();
        }
        for (const std::string& chunk : chunks) {
            reader.feed(chunk);
            for (FrameReader::Status s; !server.exited() && (s = reader.next(body, problem)) !=
                                                                FrameReader::Status::NeedMore;) {
                if (s == FrameReader::Status::Message)
                    server.receive(body, Clock::now());
                else
                    server.unreadable(problem);
            }
        }
        server.runDue(Clock::now());
    }
    if (writeError != 0) {
        const std::string m =
            std::string("glimt-check: write error: ") + std::strerror(writeError) + "\n";
        writeAll(2, m);
        return 2;
    }
    return server.exited() ? server.exitStatus() : 1;
}

} // namespace glimt::lsp
