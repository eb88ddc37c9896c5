#include "Output.h"

#include <cerrno>

namespace glimt::check {

bool Output::write(std::string_view bytes) {
    if (error_)
        return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), to_) != bytes.size() || std::ferror(to_))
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
