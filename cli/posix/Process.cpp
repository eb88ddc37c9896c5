/*
 * Passes the arguments and output text through unchanged; argc must be at least 1.
 */
#include "cli/Process.h"

namespace glimt::check {

std::vector<std::string> commandArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

bool writeOut(std::FILE* to, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), to) == text.size();
}

} // namespace glimt::check
