/*
 * Passes arguments, standard input and output text through as plain bytes, with no conversion.
 */
#include "Process.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace glimt::check {

std::vector<std::string> commandArguments(int argc, char** argv) {
    // Needs argc of at least 1, since the range starts past the program's name.
    return std::vector<std::string>(argv + 1, argv + argc);
}

// Appends to bytes, so input read before a failure stays there.
bool readStandardInput(std::string& bytes, std::string& error) {
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0)
            return true;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
}

bool writeOut(std::FILE* to, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), to) == text.size();
}

} // namespace glimt::check
