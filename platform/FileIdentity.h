#pragma once

#include <sys/stat.h>

namespace platform {

// The mode a saved file keeps: its permissions and sticky bit, without the set-user-ID and
// set-group-ID bits, which the system itself drops from a file that is written.
inline mode_t savedMode(const struct stat& st) {
    return st.st_mode & 01777;
}

// Gives the replacement file `to` what made the old file (open as `from`, described by st) that
// file: its owner and group, its mode, its access control lists and its other extended
// attributes. False when any of them cannot be given, so that the old file must be written in
// place instead of replaced.
bool carryIdentity(int from, const struct stat& st, int to);

} // namespace platform
