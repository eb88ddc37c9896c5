#pragma once

#include <QByteArray>

#include <sys/stat.h>

namespace platform {

// The file a save writes: the path with every symbolic link on the way followed, so that its
// folder, its kind and its other names are those of the file itself, never of a link to it.
struct FileTarget {
    QByteArray path;   // no symbolic link as its last part
    QByteArray folder; // the folder that holds it
    bool exists = false;
    struct stat st {}; // when it exists
};

// 0 and the target, or the error number of a path that cannot be followed (a loop of links).
int resolveFileTarget(const QByteArray& path, FileTarget& target);

} // namespace platform
