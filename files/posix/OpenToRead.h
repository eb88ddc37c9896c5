#pragma once

#include "Descriptor.h"

#include "files/Failure.h"
#include "files/Read.h"
#include "files/os/System.h"

#include <sys/stat.h>

namespace files::posix {

// What a file the limits leave no room for, or memory that could not be had, fails with.
Failure tooLarge();

// The file at `at` opened to be read, the same way for a whole read and a read in pieces: only a
// regular file, held to the limits at the size it states (st). On failure the descriptor holds
// none and `failure` says why.
Descriptor openToRead(const os::Location& at, const ReadLimits& limits, struct stat& st,
                      Failure& failure);

} // namespace files::posix
