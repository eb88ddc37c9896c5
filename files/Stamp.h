#pragma once

#include "Identity.h"

#include <string>

namespace files {

enum class DiskState {
    Same,     // the name leads to the file seen, unchanged
    Changed,  // the same file, its size or modification time changed
    Replaced, // the name now leads to another file: replaced, or a link swapped in or out
    Gone,     // nothing under the name now
    // The name cannot be followed now (a folder on the way refuses, a link another user put in a
    // shared folder): the write will say why.
    Unreachable,
};

// What the name leads to now, beside what was seen of it; now tells where and what.
DiskState compareWithDisk(const std::string& path, const FileIdentity& seen, FileIdentity& now);

} // namespace files
