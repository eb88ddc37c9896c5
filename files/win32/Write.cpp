/*
 * Saves a text under a path so that a failure part way leaves the old contents in place, put back,
 * or kept in a copy. writeFile resolves the name to a target and takes its Stamp, which the later
 * steps compare again just before they touch the file. It tries detail::replaceBeside first;
 * Outcome::Impossible sends an existing file on to detail::writeOver, while Outcome::Failed ends
 * the save with the failure already filled in. writeOver calls keepCopy before its first change to
 * the file. The state shared between calls is the path of the last copy left behind, under its own
 * lock, and the counter in randomTag.
 */
#include "Handle.h"
#include "Steps.h"

#include "files/Seam.h"

#include <shlobj.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>

namespace files::win32 {

namespace {

// Guards lastCopy, which writeOver sets and lastRecoveryCopy reads, possibly on different threads.
std::mutex lastCopyLock;
std::string lastCopy;

// Twelve hex digits: eight from the random device mixed with the tick count, four from the process
// id plus a counter. Process id 0x1A2B4 with the counter at 3 ends in "a2b7". A clash is still
// possible, so the callers create their files with CREATE_NEW, which fails rather than opening an
// existing one.
std::wstring randomTag() {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    wchar_t tag[24];
    std::swprintf(tag, 24, L"%08x%04x", unsigned(device()) ^ unsigned(::GetTickCount64()),
                  (unsigned(::GetCurrentProcessId()) + counter++) & 0xFFFF);
    return tag;
}

// The result has no final backslash, so callers add one: "C:\a\b.txt" gives "C:\a". A bare name
// gives ".".
std::wstring folderOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L'\\');
    return cut == std::wstring::npos ? std::wstring(L".") : path.substr(0, cut);
}

std::wstring nameOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L'\\');
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

DWORD writeAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit length, so a long text goes in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls.
        const DWORD want = DWORD(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD n = 0;
        if (!::WriteFile(h, bytes.data(), want, &n, nullptr))
            return ::GetLastError();
        // Success with nothing written would make this loop run forever, so it counts as a fault.
        if (n == 0)
            return ERROR_WRITE_FAULT;
        // Moves on by what was really written, which may be less than was asked.
        bytes.remove_prefix(n);
    }
    return 0;
}

// The whole text of source written at the file's pointer, in order: 0, the system's error, or
// ERROR_INVALID_DATA with reason saying what was wrong with the source.
DWORD writeAll(HANDLE h, files::WriteSource& source, std::string& reason) {
    // Lives outside the lambda so that the system's error outlasts the streaming, which itself
    // reports only that the put failed.
    DWORD err = 0;
    const files::Streamed how =
        files::streamSource(source, {}, [&](std::string_view bytes, std::uint64_t) {
            err = writeAll(h, bytes);
            return err == 0;
        });
    if (how == files::Streamed::Done || how == files::Streamed::PutFailed)
        return err;
    reason = files::streamFailure(how, 0).reason;
    return ERROR_INVALID_DATA;
}

// Writes the text over the open file from its start, cut to its length, on the disk.
DWORD overwrite(HANDLE h, files::WriteSource& text, std::string& reason) {
    // The pointer may be anywhere: at the end after writeOver has read the old text, or where a
    // failed write stopped when the old text is being put back.
    LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(h, zero, nullptr, FILE_BEGIN))
        return ::GetLastError();
    if (const DWORD err = writeAll(h, text, reason); err != 0)
        return err;
    // SetEndOfFile cuts at the pointer, which stands just after the new text. Without it, 4 bytes
    // written over 10 would leave the last 6 old ones behind.
    if (!::SetEndOfFile(h) || !::FlushFileBuffers(h))
        return ::GetLastError();
    return 0;
}

// Looks the name up afresh instead of relying on an earlier handle, so another file put under the
// name is noticed too. A file that was seen but can't be opened now counts as changed; where none
// was seen, one that has appeared does.
bool changedMeanwhile(const std::wstring& target, const Stamp& seen) {
    Handle h(::CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const Stamp now = h.valid() ? stampOfHandle(h.get()) : Stamp{};
    return seen.exists ? !sameStamp(seen, now) : now.exists;
}

bool changed(Failure& failure) {
    failure = Failure{Failure::Kind::Changed, 0, {}};
    return false;
}

} // namespace

namespace detail {

// Impossible leaves failure unset, because the caller may still write in place; Failed comes with
// failure filled in. The temporary file sits in the target's own folder, so taking the name is a
// rename within that folder and not a copy.
Outcome replaceBeside(const std::wstring& target, const Stamp& seen, files::WriteSource& bytes,
                      DWORD attributes, Failure& failure) {
    const std::wstring temp = folderOf(target) + L"\\~glimt-" + randomTag() + L".tmp";
    // Nobody else may open it while the text goes in.
    Handle h(::CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_ACCESS_DENIED)
            return Outcome::Impossible;
        systemFailure(failure, err);
        return Outcome::Failed;
    }
    std::string reason;
    const auto drop = [&](DWORD err) {
        // The handle shares nothing, so the file can't be deleted by name until it is closed. The
        // error comes in as an argument, read before this cleanup can overwrite it.
        h.reset();
        ::DeleteFileW(temp.c_str());
        if (err != 0)
            failure = Failure{Failure::Kind::System, err, reason};
        return Outcome::Failed;
    };
    if (const DWORD err = writeAll(h.get(), bytes, reason); err != 0)
        return drop(err);
    // A full disk may show only here; the text must not take the file's name before.
    if (!::FlushFileBuffers(h.get()))
        return drop(::GetLastError());
    // Closed before the rename, which the unshared handle would block.
    h.reset();
    seam::reach(seam::Point::BeforeRename);
    if (changedMeanwhile(target, seen)) {
        // Passing 0 removes the temporary file and leaves failure to changed().
        drop(0);
        changed(failure);
        return Outcome::Failed;
    }
    if (!seen.exists) {
        // No replacing here: a file made meanwhile by someone else is theirs.
        if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            return drop(::GetLastError());
        return Outcome::Done;
    }
    if (::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                       nullptr, nullptr)) {
        // Attributes that could not be merged (the flag lets the replacement go on without
        // them) are given again.
        const DWORD now = ::GetFileAttributesW(target.c_str());
        const DWORD kept =
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        // Just the three bits in kept come from the old file; the rest stay as they are now. Old
        // 0x22 (hidden, archive) against a present 0x20 gives 0x22. The result of the call is
        // ignored, since the new text is already in place.
        if (now != INVALID_FILE_ATTRIBUTES && (now & kept) != (attributes & kept))
            ::SetFileAttributesW(target.c_str(), (now & ~kept) | (attributes & kept));
        return Outcome::Done;
    }
    const DWORD err = ::GetLastError();
    if (err == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
        // The old file is gone and the new text is whole beside it: it takes the name now.
        if (::MoveFileExW(temp.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return Outcome::Done;
        // The temporary file is left on purpose: it holds the whole new text, and the message
        // tells the user where.
        failure = Failure{Failure::Kind::System, ::GetLastError(),
                          "The new text could not take the file's name; it is in \"" +
                              displayPath(toUtf8(temp)) + "\""};
        return Outcome::Failed;
    }
    ::DeleteFileW(temp.c_str());
    // With these errors the old file still has its name and contents, so writing over it remains
    // possible.
    if (err == ERROR_ACCESS_DENIED || err == ERROR_UNABLE_TO_REMOVE_REPLACED)
        return Outcome::Impossible;
    systemFailure(failure, err);
    return Outcome::Failed;
}

// The copy of the old text, on the disk; empty with error set when none could be made.
std::wstring keepCopy(const std::wstring& target, std::string_view old, DWORD& error) {
    const std::wstring folder = recoveryFolder();
    const std::wstring parent = folderOf(folder);
    // CreateDirectoryW makes one level at a time, so the parent comes first. A folder that already
    // exists is fine.
    if (!::CreateDirectoryW(parent.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        error = ::GetLastError();
        return {};
    }
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        error = ::GetLastError();
        return {};
    }
    // Keeps the copy's name within the usual 255 characters for one component: 160, a dot, 15 for
    // the date and time, a dot and 12 for the tag make 189 at most.
    std::wstring base = nameOf(target).substr(0, 160);
    wchar_t when[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_s(&local, &now);
    std::wcsftime(when, 32, L"%Y%m%d-%H%M%S", &local);
    const std::wstring copy = folder + L"\\" + base + L"." + when + L"." + randomTag();
    Handle h(::CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) {
        error = ::GetLastError();
        return {};
    }
    error = writeAll(h.get(), old);
    if (error == 0 && !::FlushFileBuffers(h.get()))
        error = ::GetLastError();
    h.reset();
    if (error != 0) {
        ::DeleteFileW(copy.c_str());
        return {};
    }
    return copy;
}

// The order matters: lock the file, check its stamp, read the old text, keep a copy on disk,
// reserve room, and only then overwrite. Until overwrite starts, each early return leaves the
// file's text untouched.
bool writeOver(const std::wstring& target, const Stamp& seen, files::WriteSource& bytes,
               Failure& failure) {
    // No sharing while it is open: nobody reads a half-written text or writes between.
    Handle h(::CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid())
        return systemFailure(failure, ::GetLastError());
    // Taken from the unshared handle itself, so what is checked here can't be changed by others
    // before the write.
    const Stamp now = stampOfHandle(h.get());
    if (!sameStamp(seen, now))
        return changed(failure);
    // The whole old text stays in memory, both for the copy and for putting it back without
    // reading the copy again.
    std::string old(std::size_t(now.size), '\0');
    std::size_t got = 0;
    while (got < old.size()) {
        DWORD n = 0;
        const DWORD want = DWORD(std::min<std::size_t>(old.size() - got, 1u << 30));
        if (!::ReadFile(h.get(), old.data() + got, want, &n, nullptr))
            return systemFailure(failure, ::GetLastError());
        if (n == 0)
            break;
        got += n;
    }
    // If the file ended early, the unread zero bytes must not pass for old text.
    old.resize(got);
    DWORD err = 0;
    const std::wstring copy = keepCopy(target, old, err);
    seam::reach(seam::Point::BeforeOverwrite);
    if (copy.empty()) {
        failure = Failure{Failure::Kind::System, err,
                          "No copy of its old text could be kept in \"" +
                              displayPath(toUtf8(recoveryFolder())) +
                              "\" before writing over it: " + systemMessage(err)};
        return false;
    }
    // Room reserved first, so that a full disk shows before the old text is touched.
    if (bytes.size() > old.size()) {
        FILE_ALLOCATION_INFO room{};
        // This reserves disk space without moving the end of the file: going from 10 to 15 bytes,
        // the file still reads as 10 until it is written.
        room.AllocationSize.QuadPart = LONGLONG(bytes.size());
        if (!::SetFileInformationByHandle(h.get(), FileAllocationInfo, &room, sizeof room)) {
            err = ::GetLastError();
            ::DeleteFileW(copy.c_str());
            return systemFailure(failure, err);
        }
    }
    std::string reason;
    err = overwrite(h.get(), bytes, reason);
    if (err == 0) {
        ::DeleteFileW(copy.c_str());
        return true;
    }
    files::StringSource oldText(old);
    std::string unused;
    // Once the old text is back on disk the copy is no longer needed. The failure reports the
    // first error, the one that stopped the new text.
    if (overwrite(h.get(), oldText, unused) == 0) {
        ::DeleteFileW(copy.c_str());
        failure = Failure{Failure::Kind::System, err, reason};
        return false;
    }
    {
        // Reached only when both writes failed. The copy now holds the old text, so it is kept and
        // its path remembered.
        std::lock_guard lock(lastCopyLock);
        lastCopy = displayPath(toUtf8(copy));
    }
    failure = Failure{Failure::Kind::System, err,
                      (reason.empty() ? systemMessage(err) : reason) +
                          ". The old text could not be put back; a copy of it is in \"" +
                          displayPath(toUtf8(copy)) + "\""};
    return false;
}

} // namespace detail

std::wstring recoveryFolder() {
    std::wstring base;
    wchar_t* known = nullptr;
    if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known) == S_OK && known)
        base = known;
    ::CoTaskMemFree(known);
    // The environment variable is consulted only when the shell gives no folder.
    if (base.empty())
        if (const wchar_t* env = ::_wgetenv(L"LOCALAPPDATA"); env && *env)
            base = env;
    return longPath(toUtf8(base)) + L"\\Glimt\\recovery";
}

std::string lastRecoveryCopy() {
    std::lock_guard lock(lastCopyLock);
    return lastCopy;
}

bool writeFile(const std::string& path, std::string_view bytes, const WriteOptions& options,
               Stamp& written, Failure& failure) {
    if (std::string why = refusedName(path); !why.empty()) {
        failure = Failure{Failure::Kind::BadName, 0, why};
        return false;
    }
    std::wstring target = longPath(path);
    Stamp seen;
    DWORD attributes = 0;
    {
        // Asks for attributes only and shares everything, so a file in use elsewhere can still be
        // examined. The backup flag lets a folder be opened too, so that it is reported as
        // NotRegular.
        Handle h(::CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (h.valid()) {
            FILE_BASIC_INFO basic{};
            if (!::GetFileInformationByHandleEx(h.get(), FileBasicInfo, &basic, sizeof basic))
                return systemFailure(failure, ::GetLastError());
            if (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                failure = Failure{Failure::Kind::NotRegular, 0, {}};
                return false;
            }
            if (::GetFileType(h.get()) != FILE_TYPE_DISK) {
                failure = Failure{Failure::Kind::NotRegular, 0, {}};
                return false;
            }
            // Windows refuses to write a read-only file; a server or an emulation that lets its
            // owner through anyway must not make this one writable.
            if (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)
                return systemFailure(failure, ERROR_ACCESS_DENIED);
            attributes = basic.FileAttributes;
            seen = stampOfHandle(h.get());
            // The file itself, not a link to it: the link stays a link.
            if (std::wstring final = finalPathOfHandle(h.get()); !final.empty())
                target = final;
        } else if (const DWORD err = ::GetLastError();
                   err != ERROR_FILE_NOT_FOUND || options.mustExist) {
            return systemFailure(failure, err);
        }
    }
    // An expected stamp with exists false means the name must still be free. Without an expected
    // stamp nothing is compared here.
    if (options.expected &&
        (options.expected->exists ? !sameStamp(*options.expected, seen) : seen.exists))
        return changed(failure);
    if (seen.exists) {
        // A file the user may not open for writing is never written, whatever the folder allows.
        Handle probe(::CreateFileW(target.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.valid())
            return systemFailure(failure, ::GetLastError());
    }
    // Every name of a file with several must show the new text.
    files::StringSource text(bytes);
    Outcome outcome = seen.links > 1
                          ? Outcome::Impossible
                          : detail::replaceBeside(target, seen, text, attributes, failure);
    if (outcome == Outcome::Failed)
        return false;
    if (outcome == Outcome::Impossible) {
        // The folder refused a new file and there is no old one to write over.
        if (!seen.exists)
            return systemFailure(failure, ERROR_ACCESS_DENIED);
        if (!options.mayWriteInPlace) {
            failure =
                Failure{Failure::Kind::Refused, 0,
                        seen.links > 1 ? "has other hard links; not rewritten"
                                       : "the folder does not let it be replaced; not rewritten"};
            return false;
        }
        if (!detail::writeOver(target, seen, text, failure))
            return false;
    }
    // Stamped again after the write, so that the caller can pass it as expected in the next save.
    // On failure, written is left alone.
    written = stampOf(toUtf8(target));
    written.path = displayPath(toUtf8(target));
    return true;
}

} // namespace files::win32
