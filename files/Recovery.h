#pragma once

#include <string>
#include <vector>

namespace files {

// The folders where a copy of a file's old text is kept while the file is written over in place,
// first choice first: "glimt/recovery" under the user's state folder ($XDG_STATE_HOME, else
// ~/.local/state), then under the cache folder ($XDG_CACHE_HOME, else ~/.cache). A folder is
// used only when it is the user's own and nobody else may write to it; the copies in it are the
// user's alone.
std::vector<std::string> recoveryFolders();

} // namespace files
