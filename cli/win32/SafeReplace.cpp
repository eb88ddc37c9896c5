/*
 * Hands the replacement to win32::writeFile, with the state from the read as what it should expect
 * to find, and maps its failures to messages.
 */
#include "cli/SafeReplace.h"

namespace glimt::check {

namespace win32 = files::win32;

bool replaceFile(const std::string& path, std::string_view bytes, const FileState& read,
                 std::string& error) {
    win32::WriteOptions options;
    options.expected = &read;
    options.mayWriteInPlace = false;
    options.mustExist = true;
    win32::Stamp written;
    win32::Failure failure;
    if (win32::writeFile(path, bytes, options, written, failure))
        return true;
    // A change since the read gets the same words as on POSIX; a refusal brings its own reason.
    switch (failure.kind) {
    case win32::Failure::Kind::Changed:
        error = "changed since it was read; not rewritten";
        break;
    case win32::Failure::Kind::Refused:
        error = failure.reason;
        break;
    default:
        error = "cannot replace: " + win32::describe(failure);
        break;
    }
    return false;
}

} // namespace glimt::check
