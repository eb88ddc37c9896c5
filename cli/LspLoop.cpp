/*
 * Connects the server to two file descriptors until the client exits, the input ends or a write
 * fails. Each round waits for bytes or the next due check, feeds the bytes to the frame reader,
 * gives the server every message they complete and then runs the checks that are due. What the
 * server sends goes through the callback, which frames and writes it.
 */
#include "cli/LspLoop.h"

#include "cli/LspFraming.h"
#include "cli/LspServer.h"
#include "cli/os/System.h"

#include <cerrno>
#include <cstring>

namespace glimt::lsp {

namespace os = check::os;

int serve(int in, int out, ServerDefaults defaults) {
    os::keepWritesFromEndingTheProcess();
    // Keeps the first failure; after it the callback writes nothing, so no message follows one
    // that was cut short.
    int writeError = 0;
    Server server(
        [&](std::string body) {
            if (writeError == 0 && !os::writeAll(out, frame(body)))
                writeError = errno ? errno : EIO;
        },
        defaults);
    os::Incoming incoming(in);
    FrameReader reader;
    std::string bytes, body, problem;
    while (!server.exited() && writeError == 0) {
        bytes.clear();
        const os::Incoming::Status status = incoming.wait(server.nextCheck(), bytes);
        if (status == os::Incoming::Status::Ended)
            break; // the client closed its end without "exit"
        if (status == os::Incoming::Status::Bytes) {
            reader.feed(bytes);
            for (FrameReader::Status s; !server.exited() && (s = reader.next(body, problem)) !=
                                                                FrameReader::Status::NeedMore;) {
                if (s == FrameReader::Status::Message)
                    server.receive(body, Clock::now());
                else
                    server.unreadable(problem);
            }
        }
        // Comes after the messages are used up, so that a change just read can put its document's
        // check off first.
        server.runDue(Clock::now());
    }
    if (writeError != 0) {
        const std::string m =
            std::string("glimt-check: write error: ") + std::strerror(writeError) + "\n";
        os::writeAll(2, m);
        return 2;
    }
    return server.exited() ? server.exitStatus() : 1;
}

} // namespace glimt::lsp
