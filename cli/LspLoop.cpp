#include "LspLoop.h"

#include "LspFraming.h"
#include "LspServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace glimt::lsp {

namespace {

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

} // namespace

int serve(int in, int out, ServerDefaults defaults) {
    // A client that goes away is a write error to report, not a signal that ends the server.
    std::signal(SIGPIPE, SIG_IGN);
    int writeError = 0;
    Server server(
        [&](std::string body) {
            if (writeError == 0 && !writeAll(out, frame(body)))
                writeError = errno ? errno : EIO;
        },
        defaults);
    FrameReader reader;
    std::string body, problem;
    char buf[1 << 16];
    while (!server.exited() && writeError == 0) {
        int timeout = -1;
        if (const auto due = server.nextCheck()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
            timeout = static_cast<int>(std::max<long long>(0, wait.count()));
        }
        pollfd p{in, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeout);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            const ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                break; // the client closed its end without "exit"
            reader.feed(std::string_view(buf, static_cast<std::size_t>(n)));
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
        writeAll(STDERR_FILENO, m);
        return 2;
    }
    return server.exited() ? server.exitStatus() : 1;
}

} // namespace glimt::lsp
