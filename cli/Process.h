#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace glimt::check {

// The command line's arguments after the program's name, in UTF-8. On Windows they are taken
// from the system in UTF-16, and the standard streams are set to carry bytes as they are.
std::vector<std::string> commandArguments(int argc, char** argv);

// Text in UTF-8 to standard output or error: bytes as they are, and on a Windows console its
// characters. False, with errno set, when not all of it was written.
bool writeOut(std::FILE* to, std::string_view text);

} // namespace glimt::check
