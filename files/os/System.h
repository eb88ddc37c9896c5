#pragma once

// What each system gives the file layer; files/posix/ holds one implementation (a Win32 one
// would sit beside it). The rules (which file, when to write in place, what a change means)
// are the layer's own, in files/.

#include "files/Failure.h"
#include "files/Identity.h"
#include "files/Read.h"
#include "files/Write.h"
#include "files/WriteSource.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace files::os {

// A folder held open: every later step names files relative to it, so that no link swapped in
// on the way can turn a check into a write elsewhere.
class Folder {
public:
    Folder() = default;
    explicit Folder(std::intptr_t handle) : handle_(handle) {}
    ~Folder();
    Folder(Folder&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::intptr_t handle() const { return handle_; }
    bool isOpen() const { return handle_ != -1; }

private:
    std::intptr_t handle_ = -1;
};

// Where a name leads: the folder that holds the file, held open, and the file's name in it.
struct Location {
    Folder folder;
    std::string folderPath;
    std::string name;
    FileIdentity identity; // identity.path: folderPath and name; exists false when nothing is there
    bool regular = false;
    bool directory = false;
    std::uint64_t links = 0; // the file's number of names
};

// Follows the path component by component, each symbolic link as the system would (a link in
// a sticky folder that anyone may write is followed only when it is the user's or the folder
// owner's). 0, or the error number.
int locate(const std::string& path, Location& out);

bool readWhole(const Location& at, const ReadLimits& limits, ByteSink& into, FileIdentity& seen,
               Failure& failure);
// The same a piece at a time; stopped tells that the sink ended the reading.
bool readPieces(const Location& at, const ReadLimits& limits, PieceSink& into, FileIdentity& seen,
                Failure& failure, bool& stopped);

// Whether a replacement beside the file can be the same file: a folder that takes new files, not
// sticky against the user, and a file with no other name.
bool mayReplace(const Location& at);

enum class Outcome { Done, Impossible, Failed };

// The new text beside the file, then renamed over it. Impossible, with nothing changed, where
// the replacement could not be the same file after all (an owner, group or attribute that could
// not be given, a folder that turned out to refuse).
// progress as WriteOptions says.
// The text is taken from its first byte on each call.
Outcome replaceBeside(const Location& at, WriteSource& bytes, const WriteProgress& progress,
                      FileIdentity& written, Failure& failure);

// The file written over in place, a copy of its old text kept first.
bool writeOver(const Location& at, WriteSource& bytes, const WriteProgress& progress,
               FileIdentity& written, Failure& failure);

// Whether a user could open the file for writing at all: false, with the error, when not.
bool openableForWriting(const Location& at, Failure& failure);

} // namespace files::os
