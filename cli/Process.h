#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace glimt::check {

// The command line's arguments after the program's name, in UTF-8.
std::vector<std::string> commandArguments(int argc, char** argv);

// Standard input's bytes, as they come; on failure the message says why.
bool readStandardInput(std::string& bytes, std::string& error);

// Text in UTF-8 to standard output or error: bytes as they are, and on a console its characters.
// False, with errno set, when not all of it was written.
bool writeOut(std::FILE* to, std::string_view text);

} // namespace glimt::check
