#pragma once

#include "Failure.h"
#include "Identity.h"

#include <functional>
#include <string>
#include <string_view>

namespace files {

class WriteSource;

// Asked between the pieces of a long write, given the share of the text written, 0 to 1;
// false stops it.
using WriteProgress = std::function<bool(double done)>;

struct WriteOptions {
    // The file the text is meant for, as it was read or last confirmed: the write goes to that
    // file alone, and fails as Changed, writing nothing, when the name now leads to another or
    // its stamp moved. Null: whatever the name leads to, made when there is none.
    const FileIdentity* expected = nullptr;
    // Asked while the text goes to the disk. Stopped, the write fails as Stopped and leaves the
    // file as it was: the temporary file goes, or a file written in place gets its old text
    // back. A file written in place whose old text could not be read is written to its end.
    WriteProgress progress;
};

// Writes the whole text to the file the path leads to through its symbolic links, which stays
// byte for byte as it was unless the whole text reached the disk.
//
// The text goes to a hidden temporary file beside it that then takes its name, with exactly the
// old file's owner, group, mode (less set-user-ID and set-group-ID), access control list (none
// when it had none, whatever the folder would give a new file) and other extended attributes.
// Where that replacement cannot be made or would not be the same file (a folder that refuses new
// files, a sticky folder, a file with other names, an owner or group the user may not give, an
// attribute that cannot be copied), the file is written in place, after a copy of its old text
// is kept in the recovery folder (Recovery.h), and with the old text put back if the write
// fails. A file the user may not open for writing is never written, whatever the folder allows.
//
// The stamp is checked on the file opened, and again after the new text reached the disk,
// immediately before the rename: what another program changes after that last look (a window
// of two system calls) is lost to the rename, as with any replacement by name.
bool writeFile(const std::string& path, std::string_view bytes, const WriteOptions& options,
               FileIdentity& written, Failure& failure);
// The same with the text taken from a source a piece at a time (WriteSource.h): every piece goes
// to the disk before the next is asked for. A source that fails, or gives more or fewer bytes
// than its size, fails the write like the disk would, and the file stays as it was.
bool writeFile(const std::string& path, WriteSource& text, const WriteOptions& options,
               FileIdentity& written, Failure& failure);

// A write past the process's file-size limit then fails with EFBIG, like any other write,
// instead of ending the program.
void reportFileSizeLimitAsError();

} // namespace files
