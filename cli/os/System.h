#pragma once

// What each system gives glimt-check: the names in a folder, and the protocol's streams waited
// on with a time limit. cli/posix/ and cli/win32/ hold the two implementations; the rules (which
// names a walk takes and in which order, what is warned about, how the protocol is served) are
// glimt-check's own, in cli/.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimt::check::os {

// One name in a folder, as the system tells it.
struct FolderEntry {
    enum class Kind {
        Folder,
        File,
        // A symbolic link, a junction, a device: a walk passes over it.
        Other,
    };
    std::string name; // UTF-8
    Kind kind = Kind::Other;
    // Hidden by a mark of the system's own, beside the leading "." every system hides by.
    bool hidden = false;
    // Why the kind could not be learnt; empty when it was.
    std::string error;
};

// The names in the folder, "." and ".." aside, in the system's order: false, with the system's
// message in error, when the folder cannot be read.
bool listFolder(const std::string& folder, std::vector<FolderEntry>& out, std::string& error);

// Whether path leads to a folder, links followed.
bool isFolder(const std::string& path);

// The path of name in folder, joined by the system's separator unless folder ends in one.
std::string inFolder(const std::string& folder, const std::string& name);

// The bytes the client sends, as they come.
class Incoming {
public:
    explicit Incoming(int fd);
    ~Incoming();
    Incoming(const Incoming&) = delete;
    Incoming& operator=(const Incoming&) = delete;

    enum class Status { Bytes, TimedOut, Ended };
    // Waits for bytes until the time given (without one, as long as it takes) and appends those
    // that came to into; Ended once the client closed its end, or the input cannot be read.
    Status wait(std::optional<std::chrono::steady_clock::time_point> until, std::string& into);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Makes a client that goes away a write error to report, not a signal that ends the process.
void keepWritesFromEndingTheProcess();

// All of bytes to the file descriptor; false, with errno set where the system gave one, when not.
bool writeAll(int fd, std::string_view bytes);

} // namespace glimt::check::os
