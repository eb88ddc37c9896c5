#pragma once

#include "Options.h"

#include <string>
#include <vector>

namespace glimt::check {

// One thing to check, in the order the output gives it: a file, standard input, a path that
// could not be taken (its message in error), or one only to be warned about (warning).
struct Input {
    std::string path;
    bool standardInput = false;
    std::string error;
    std::string warning;
};

// The inputs of the command line. A named file is taken whatever its name; a folder only with
// -r, whose walk takes the regular files with one of the extensions (letter case aside), in
// the order of their names, and passes over hidden files and folders and symbolic links. A
// hidden file that a write cut short left beside a document (a kill, a power cut) is named in a
// warning, so that it does not lie there unseen.
std::vector<Input> collectInputs(const Options& options);

} // namespace glimt::check
