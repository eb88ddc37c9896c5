#pragma once

#include <string>
#include <vector>

namespace glimt::check {

// The whole program over a command line (without the program's name): checks every input, as
// many at a time as there are cores (or --jobs), writes their output in the inputs' order and
// gives the exit status.
int run(const std::vector<std::string>& args);

} // namespace glimt::check
