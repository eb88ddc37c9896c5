#pragma once

#include "Options.h"

#include "core/Language.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace glimt::lsp {

using Clock = std::chrono::steady_clock;

// The settings that hold until the client gives its own (the command line's --mode and --lang).
struct ServerDefaults {
    check::Check check = check::Check::Words;
    words::Language language = words::Language::Auto;
};

// The language server's protocol, without any input or output of its own: it is handed each
// message's body with the time it arrived, sends its answers and notifications through send,
// and says when the next check of a changed document is due. The caller (Loop.h, or a test)
// owns the clock, so that the waits are the caller's and a test needs none.
//
// A document is checked at once when it is opened or the settings change; after an edit, once
// the edits have paused for QuietTime, and at the latest MaxDelay after the first edit that was
// not yet checked, so that a typist's every key does not cost a check of the whole text while
// one who types on and on still sees the findings follow.
class Server {
public:
    static constexpr std::chrono::milliseconds QuietTime{100};
    static constexpr std::chrono::milliseconds MaxDelay{500};

    explicit Server(std::function<void(std::string body)> send, ServerDefaults defaults = {});
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    void receive(std::string_view body, Clock::time_point now);
    // A message whose header could not be read: answered as a parse error.
    void unreadable(std::string_view problem);

    std::optional<Clock::time_point> nextCheck() const;
    void runDue(Clock::time_point now);

    // Whether the client sent "exit", and the status to end with: 0 when it had asked for a
    // shutdown before, 1 when not.
    bool exited() const;
    int exitStatus() const;

private:
    struct Private;
    Private* d;
};

} // namespace glimt::lsp
