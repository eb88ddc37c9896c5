/*
 * Latches the first failed write or flush, after which later calls return false without touching
 * the stream.
 */
#include "Output.h"

#include "Process.h"

#include <cerrno>

namespace glimt::check {

bool Output::write(std::string_view bytes) {
    if (error_)
        return false;
    // Cleared so that a stale errno is not recorded as this failure's cause.
    errno = 0;
    if (!writeOut(to_, bytes) || std::ferror(to_))
        error_ = errno ? errno : EIO;
    return !error_;
}

bool Output::flush() {
    if (error_)
        return false;
    errno = 0;
    if (std::fflush(to_) != 0 || std::ferror(to_))
        error_ = errno ? errno : EIO;
    return !error_;
}

} // namespace glimt::check
