#pragma once

#include <string>
#include <string_view>

#ifdef _WIN32
#include "files/win32/Win32Files.h"
#else
#include <sys/stat.h>
#endif

namespace glimt::check {

// What was seen of a file when it was read, for a later safe replace.
#ifdef _WIN32
using FileState = files::win32::Stamp;
#else
using FileState = struct stat;
#endif

// A regular file's bytes, with its state when read; on failure the message says why.
bool readInputFile(const std::string& path, std::string& bytes, FileState& state,
                   std::string& error);

} // namespace glimt::check
