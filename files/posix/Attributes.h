#pragma once

#include <sys/stat.h>

namespace files::posix {

// Gives the replacement file `to` what made the old file (open as `from`, described by st) that
// file: its owner and group, its mode, exactly its access control list (none when it had none,
// whatever the folder's default gave the new file) and its other extended attributes. False when
// any of them cannot be given, so that the old file must be written in place instead.
bool carryIdentity(int from, const struct stat& st, int to);

// Takes away an access control list the folder's default gave a new file.
bool dropInheritedAccessList(int fd);

} // namespace files::posix
