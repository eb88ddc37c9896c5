#pragma once

#include <QByteArray>

#include <sys/stat.h>

namespace platform {

// What the program last saw of each file it read or wrote: which file it was and its size and
// modification time, so that a save can tell whether another program changed it meanwhile.
void rememberFile(const QByteArray& target, const struct stat& st);

// True when the file was seen and has since been replaced, or its size or modification time
// changed. A file never seen, or gone since, has nothing to be asked about.
bool changedSinceSeen(const QByteArray& target);

} // namespace platform
