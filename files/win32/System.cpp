// The file layer's seam (files/os/System.h) on Windows, over the Win32 steps of this folder:
// the file named by its final path, its identity its volume's serial number and its index there.
#include "Handle.h"
#include "Steps.h"

#include "files/Recovery.h"
#include "files/Write.h"
#include "files/os/System.h"

#include <cerrno>

namespace files {

namespace os {

namespace win32 = files::win32;

namespace {

// Gives the layer the errno values it also gets on POSIX. Several Windows errors share one value,
// and one not listed becomes EIO.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    // Another program holds the file or a part of it in a way that shuts this one out.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_NAME:
        return EINVAL;
    default:
        return EIO;
    }
}

// Windows counts file times in 100 ns from 1601; the identity in nanoseconds from 1970, where
// they fit in 64 bits.
constexpr std::int64_t kFrom1601To1970 = 116444736000000000;

FileIdentity identityOf(const win32::Stamp& s, const std::string& path) {
    FileIdentity id;
    id.path = path;
    id.exists = s.exists;
    id.device = s.volume;
    id.inode = s.index;
    id.size = s.size;
    // A writeTime of 116444736010000000 is 10000000 steps past 1970, which gives 1000000000 ns,
    // one second.
    id.mtimeNs = (s.writeTime - kFrom1601To1970) * 100;
    return id;
}

win32::Stamp stampOf(const Location& at) {
    win32::Stamp s;
    s.exists = at.identity.exists;
    s.volume = at.identity.device;
    s.index = at.identity.inode;
    s.size = at.identity.size;
    // Undoes identityOf without loss: a time that came from there is a multiple of 100, so the
    // stamp compares equal to the one first read.
    s.writeTime = at.identity.mtimeNs / 100 + kFrom1601To1970;
    s.links = std::uint32_t(at.links);
    return s;
}

// The layer's failure, its text the system's own (in the user's language) where there is one.
bool carry(const win32::Failure& from, Failure& to) {
    // The result is false for every kind, so a caller can return it directly as its own failure.
    switch (from.kind) {
    case win32::Failure::Kind::NotRegular:
        to = Failure{Failure::Kind::NotRegular, 0, {}};
        break;
    case win32::Failure::Kind::TooLarge:
        to = Failure{Failure::Kind::TooLarge, 0, {}};
        break;
    case win32::Failure::Kind::Changed:
        to = Failure{Failure::Kind::Changed, 0, {}};
        break;
    case win32::Failure::Kind::BadName:
    case win32::Failure::Kind::Refused:
        // Both kinds bring their own sentence, which must travel along because EINVAL alone would
        // not explain the refusal.
        to = Failure{Failure::Kind::Refused, EINVAL, from.reason};
        break;
    case win32::Failure::Kind::System:
        // The text is made from the Windows error, not from the errno: a missing file and a
        // missing drive are both ENOENT but keep their own wording.
        to = Failure{Failure::Kind::System, errnoOf(from.error), win32::describe(from)};
        break;
    }
    return false;
}

// True means the name is refused and failure is filled, the opposite sense to carry.
bool refused(const Location& at, Failure& failure) {
    const std::string why = win32::refusedName(at.identity.path);
    if (why.empty())
        return false;
    failure = Failure{Failure::Kind::Refused, EINVAL, why};
    return true;
}

// The file is looked up again by name after the write, because a replacement is another file with
// its own index, and its size and time are new as well.
FileIdentity writtenAt(const std::wstring& target) {
    const std::string path = win32::displayPath(win32::toUtf8(target));
    return identityOf(win32::stampOf(path), path);
}

} // namespace

Folder::~Folder() {
    // -1 is INVALID_HANDLE_VALUE as an integer and marks a Folder that holds nothing.
    if (handle_ != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

Folder& Folder::operator=(Folder&& other) noexcept {
    // Without this test, assigning a Folder to itself would close the handle and then forget it.
    if (this != &other) {
        if (handle_ != -1)
            ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
        handle_ = other.handle_;
        // The source must let go, or its destructor would close the handle a second time.
        other.handle_ = -1;
    }
    return *this;
}

// Returns 0 or an errno value. A file that does not exist yet is no error: out then has its path,
// name and open folder, so that it can be created.
int locate(const std::string& path, Location& out) {
    out = Location{};
    const std::wstring wide = win32::longPath(path);
    // Asking for attributes only, with full sharing, lets the look succeed while another program
    // has the file open. The backup flag admits directories, which are reported through
    // out.directory.
    win32::Handle h(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    std::wstring final = wide;
    if (h.valid()) {
        if (std::wstring f = win32::finalPathOfHandle(h.get()); !f.empty())
            final = f;
        FILE_BASIC_INFO basic{};
        if (!::GetFileInformationByHandleEx(h.get(), FileBasicInfo, &basic, sizeof basic))
            return errnoOf(::GetLastError());
        out.directory = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        out.regular = !out.directory && ::GetFileType(h.get()) == FILE_TYPE_DISK;
        const win32::Stamp s = win32::stampOfHandle(h.get());
        out.links = s.links;
        // The identity has the final path, so a save through a link goes to the file the link
        // leads to, and the folder below is that file's.
        out.identity = identityOf(s, win32::displayPath(win32::toUtf8(final)));
    } else if (const DWORD err = ::GetLastError(); err == ERROR_FILE_NOT_FOUND) {
        // Only the last part of the path may be missing. A missing folder gives
        // ERROR_PATH_NOT_FOUND instead, which leaves through errnoOf as ENOENT.
        out.identity.path = win32::displayPath(path);
    } else {
        return errnoOf(err);
    }
    // displayPath has made the path absolute with backslashes: C:\docs\a.txt is cut at 7 into
    // C:\docs and a.txt.
    const std::size_t cut = out.identity.path.find_last_of('\\');
    out.folderPath = out.identity.path.substr(0, cut);
    out.name = out.identity.path.substr(cut + 1);
    // The folder held open, so that it cannot be taken away while the file is written.
    const HANDLE folder =
        ::CreateFileW(win32::longPath(out.folderPath).c_str(), FILE_LIST_DIRECTORY,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return errnoOf(::GetLastError());
    // Folder now owns the handle and closes it. The open left out FILE_SHARE_DELETE, which is what
    // holds the folder in place until then.
    out.folder = Folder(reinterpret_cast<std::intptr_t>(folder));
    return 0;
}

bool readWhole(const Location& at, const ReadLimits& limits, ByteSink& into, FileIdentity& seen,
               Failure& failure) {
    win32::ReadLimits l;
    l.maxBytes = limits.maxBytes;
    l.room = limits.room;
    // readFile calls this once with the full size, and again with a smaller one if the file ended
    // early, so into ends at the bytes really read.
    const win32::Grow grow = [&into](std::size_t size) { return into.resize(size); };
    win32::Stamp stamp;
    win32::Failure f;
    if (!win32::readFile(at.identity.path, l, grow, stamp, f))
        return carry(f, failure);
    // seen is set only on success, with the path found from the open handle, which may differ from
    // the one in at.
    seen = identityOf(stamp, stamp.path);
    return true;
}

bool readPieces(const Location& at, const ReadLimits& limits, PieceSink& into, FileIdentity& seen,
                Failure& failure, bool& stopped) {
    // Read whole (nobody may write it meanwhile), then handed over a piece at a time.
    stopped = false;
    std::string bytes;
    StringSink whole(bytes);
    if (!readWhole(at, limits, whole, seen, failure))
        return false;
    constexpr std::size_t kPiece = 256 * 1024;
    // Each turn is one full pass over the bytes. The sink can ask for another from take or from
    // end, and begin is then called again with the same size.
    for (;;) {
        into.begin(bytes.size());
        PieceSink::Next next = PieceSink::Next::More;
        // 600 KiB goes over as 256, 256 and 88 KiB. An empty file gives no call of take, only
        // begin and end.
        for (std::size_t offset = 0; offset < bytes.size() && next == PieceSink::Next::More;
             offset += kPiece)
            next = into.take(std::string_view(bytes).substr(offset, kPiece));
        if (next == PieceSink::Next::Stop) {
            // Stopping is the sink's choice and no failure, so the result is true and the caller
            // must look at stopped.
            stopped = true;
            return true;
        }
        // end is asked only after a pass that ran to its last piece. A take that wanted a fresh
        // start skips it and goes round again.
        if (next == PieceSink::Next::More && into.end() != PieceSink::Next::FromStart)
            return true;
    }
}

bool mayReplace(const Location& at) {
    // A replacement takes over one name only; with a second hard link, the other name would keep
    // the old text.
    return at.links <= 1;
}

bool openableForWriting(const Location& at, Failure& failure) {
    const std::wstring target = win32::longPath(at.identity.path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    // Windows refuses to write a read-only file; an emulation that lets its owner through
    // anyway must not make this one writable.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return carry(win32::Failure{win32::Failure::Kind::System, ERROR_ACCESS_DENIED, {}},
                     failure);
    // OPEN_EXISTING neither creates nor empties the file, so the probe leaves its text alone. A
    // program that denies writing makes it fail with a sharing violation, reported as EBUSY.
    win32::Handle probe(::CreateFileW(target.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.valid())
        return carry(win32::Failure{win32::Failure::Kind::System, ::GetLastError(), {}}, failure);
    return true;
}

// Windows writes the text without a look at the progress: it is not asked.
Outcome replaceBeside(const Location& at, WriteSource& bytes, const WriteProgress&,
                      FileIdentity& written, Failure& failure) {
    if (refused(at, failure))
        return Outcome::Failed;
    const std::wstring target = win32::longPath(at.identity.path);
    // A new file has no attributes to carry over. A failed query returns a value with every bit
    // set, so it is turned into 0 below instead of being passed on as attributes.
    const DWORD attributes = at.identity.exists ? ::GetFileAttributesW(target.c_str()) : 0;
    win32::Failure f;
    switch (win32::detail::replaceBeside(
        target, stampOf(at), bytes, attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes, f)) {
    case win32::Outcome::Done:
        written = writtenAt(target);
        return Outcome::Done;
    case win32::Outcome::Impossible:
        // failure is not filled here: this outcome says that the file cannot be replaced this way,
        // not that the save has failed.
        return Outcome::Impossible;
    case win32::Outcome::Failed:
        break;
    }
    carry(f, failure);
    return Outcome::Failed;
}

// Here written is filled only on success, while the POSIX step also fills it once the old text has
// been put back.
bool writeOver(const Location& at, WriteSource& bytes, const WriteProgress&, FileIdentity& written,
               Failure& failure) {
    if (refused(at, failure))
        return false;
    const std::wstring target = win32::longPath(at.identity.path);
    win32::Failure f;
    if (!win32::detail::writeOver(target, stampOf(at), bytes, f))
        return carry(f, failure);
    written = writtenAt(target);
    return true;
}

} // namespace os

std::vector<std::string> recoveryFolders() {
    // Windows offers a single folder, given in its plain form without the long-path prefix.
    return {win32::displayPath(win32::toUtf8(win32::recoveryFolder()))};
}

void reportFileSizeLimitAsError() {
    // Windows has no file-size limit that ends a process: a write past what the disk takes fails
    // like any other, with its error.
}

} // namespace files
