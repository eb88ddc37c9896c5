#pragma once

#include <string>
#include <string_view>

#include "FileAccess.h"

namespace glimt::check {

// Replaces the file at path with bytes as a whole or not at all: the bytes go to a new file in
// the same folder, which takes the old one's mode, owner and extended attributes (ACLs
// included), reaches the disk, and is then renamed over it; the folder is synchronised too. A
// symbolic link is followed and stays a link. read is the file's state when it was read: a
// file changed since, or one with other hard links (which a rename would part from it), is left
// as it is. On failure the message says why and nothing has changed.
bool replaceFile(const std::string& path, std::string_view bytes, const FileState& read,
                 std::string& error);

} // namespace glimt::check
