#pragma once

#include <string>

namespace files::posix {

// The start of every hidden file the layer makes beside a document while it writes it.
constexpr const char* kTemporaryPrefix = ".glimt-";

// Six letters or digits from the system's random source.
std::string randomEnding();

// Makes a new file of a random name in the folder, never an existing one; its descriptor and
// name, or -1 with errno set.
int makeExclusive(int folder, const std::string& prefix, int mode, std::string& name);

} // namespace files::posix
