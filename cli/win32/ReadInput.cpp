/*
 * Reads an input through win32::readFile, which gets its room from a callback that resizes the
 * caller's string, and turns a failure into a message.
 */
#include "cli/FileAccess.h"

namespace glimt::check {

namespace win32 = files::win32;

bool readInputFile(const std::string& path, std::string& bytes, FileState& state,
                   std::string& error) {
    win32::Failure failure;
    const win32::Grow grow = [&bytes](std::size_t size) {
        // Resizing may move the buffer, so a pointer from an earlier call no longer holds.
        bytes.resize(size);
        return bytes.data();
    };
    if (win32::readFile(path, win32::ReadLimits{}, grow, state, failure))
        return true;
    error = failure.kind == win32::Failure::Kind::NotRegular ? "not a regular file"
                                                             : win32::describe(failure);
    return false;
}

} // namespace glimt::check
