#pragma once

// Files on Windows for both programs, without Qt: names in UTF-8 outside, UTF-16 with the long
// path prefix inside; a file read whole under a sharing that keeps writers out, and written whole
// or not at all (a temporary file beside it that replaces it, or, where that cannot be the same
// file, the file written over in place after a copy of its old text is kept).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace files::win32 {

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

// The absolute path with backslashes and the "\\?\" prefix ("\\?\UNC\" for a share), which
// lifts the 260-character limit and the system's rewriting of names.
std::wstring longPath(const std::string& path);
// The absolute path as the user knows it: backslashes, no prefix.
std::string displayPath(const std::string& path);

// Why Windows would not make a file of that name (a device name such as "CON" or "COM1", a name
// ending in a dot or a space), or empty when it would.
std::string refusedName(const std::string& path);

// The system's description of an error, in the user's language, without a final full stop.
std::string systemMessage(unsigned long error);

// Which file it was and whether it changed: the volume's serial number and the file's index on
// it (the same file under any of its names), its size and last write time.
struct Stamp {
    std::string path; // where the name led, its links followed, as displayPath gives it
    bool exists = false;
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::int64_t size = 0;
    std::int64_t writeTime = 0; // 100 ns since 1601
    std::uint32_t links = 0;
};

inline bool sameFile(const Stamp& a, const Stamp& b) {
    return a.exists && b.exists && a.volume == b.volume && a.index == b.index;
}
inline bool sameStamp(const Stamp& a, const Stamp& b) {
    return sameFile(a, b) && a.size == b.size && a.writeTime == b.writeTime;
}

struct Failure {
    enum class Kind { System, NotRegular, TooLarge, BadName, Changed, Refused };
    Kind kind = Kind::System;
    unsigned long error = 0;
    std::string reason; // when the system's description is not the reason
};

// The failure as a sentence, without a final full stop.
std::string describe(const Failure& failure);

// Where the bytes read go: the caller's own array, with no copy between.
using Grow = std::function<char*(std::size_t)>;

struct ReadLimits {
    std::uint64_t maxBytes = UINT64_MAX;
    // Asked with the size before anything is read: whether that much can be held.
    std::function<bool(std::uint64_t)> room;
};

// The whole file the path leads to (through its links), read while nobody may write it; anything
// but a file on a disk (a folder, a device, a pipe) is refused, and one past the limits too.
bool readFile(const std::string& path, const ReadLimits& limits, const Grow& grow, Stamp& seen,
              Failure& failure);

// The file the name leads to now; exists false when there is none.
Stamp stampOf(const std::string& path);

// Where a name leads, its links followed: the final path, UTF-8, without the prefix.
std::string finalPath(const std::string& path);

struct WriteOptions {
    // The file the text is meant for as last seen: nothing is written, and the failure is
    // Changed, when the name now leads elsewhere or the file changed.
    const Stamp* expected = nullptr;
    // Where a replacement cannot be the same file, write over it in place after a copy of its
    // old text is kept (else refuse).
    bool mayWriteInPlace = true;
    // The file must already exist (it is never made).
    bool mustExist = false;
};

// Writes the whole text to the file the path leads to, which stays as it was unless the whole
// text reached the disk. The text goes to a temporary file beside it, flushed to the disk, that
// then replaces it with ReplaceFileW (which keeps its attributes, access lists and streams), or
// takes the name of a file not there yet (MoveFileExW, write-through). Where the folder refuses
// the temporary file or the file has other names, it is written over in place, after a copy of
// its old text is kept in the recovery folder, and with the old text put back if that fails.
bool writeFile(const std::string& path, std::string_view bytes, const WriteOptions& options,
               Stamp& written, Failure& failure);

// "%LOCALAPPDATA%\Glimt\recovery", where the copies of the old texts go.
std::wstring recoveryFolder();
// The last copy kept by writeFile when its in-place write could not put the old text back.
std::string lastRecoveryCopy();

} // namespace files::win32
