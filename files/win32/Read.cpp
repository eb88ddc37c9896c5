/*
 * Reads a whole file through one handle that shuts out writers, and tells files apart by volume,
 * index, size and write time. readFile takes the stamp from the same handle as the bytes, so both
 * describe one version, and asks the caller for a buffer only after the size has passed the
 * limits. The lookups by path, stampOf and finalPath, open the file for its attributes alone.
 */
#include "Handle.h"

#include <algorithm>
#include <new>

namespace files::win32 {

// When the query fails, exists stays as Stamp starts it; readFile tests it to notice the failure.
Stamp stampOfHandle(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    Stamp s;
    if (!::GetFileInformationByHandle(h, &info))
        return s;
    s.exists = true;
    s.volume = info.dwVolumeSerialNumber;
    // Each high half is widened before the shift, as a 32-bit value cannot be shifted by 32. High
    // 1 and low 5 give 4294967301.
    s.index = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    s.size = std::int64_t((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    s.writeTime = std::int64_t((std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                               info.ftLastWriteTime.dwLowDateTime);
    s.links = info.nNumberOfLinks;
    return s;
}

std::wstring finalPathOfHandle(HANDLE h) {
    std::wstring out(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(h, out.data(), DWORD(out.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return {};
        // The count works as in fullPath: with the closing null when the buffer is short, without
        // it on success.
        if (n < out.size()) {
            out.resize(n);
            return out;
        }
        out.resize(n);
    }
}

namespace {

// Opened for its attributes only: any other program may hold it open in any way meanwhile.
HANDLE openToLook(const std::wstring& path) {
    // The backup flag lets a directory be opened too. Links are followed, so the handle is that of
    // the file they lead to.
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

Stamp stampOf(const std::string& path) {
    Handle h(openToLook(longPath(path)));
    return h.valid() ? stampOfHandle(h.get()) : Stamp{};
}

std::string finalPath(const std::string& path) {
    const std::wstring wide = longPath(path);
    Handle h(openToLook(wide));
    std::wstring final = h.valid() ? finalPathOfHandle(h.get()) : std::wstring();
    // A file that is not there yet cannot be opened; its path is then made absolute, with no links
    // resolved.
    if (final.empty())
        final = wide;
    return displayPath(toUtf8(final));
}

bool readFile(const std::string& path, const ReadLimits& limits, const Grow& grow, Stamp& seen,
              Failure& failure) {
    if (std::string why = refusedName(path); !why.empty()) {
        failure = Failure{Failure::Kind::BadName, 0, why};
        return false;
    }
    const std::wstring wide = longPath(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    // Without the backup flag, opening a directory fails as access denied, which would hide the
    // real reason. If the attributes cannot be had, the open below reports the error.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        failure = Failure{Failure::Kind::NotRegular, 0, {}};
        return false;
    }
    // Others may read it meanwhile, nobody may write it: what is read is one version of it.
    Handle h(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    // GetLastError is read before h is destroyed, so closing a handle cannot replace the error.
    if (!h.valid())
        return systemFailure(failure, ::GetLastError());
    if (::GetFileType(h.get()) != FILE_TYPE_DISK) {
        failure = Failure{Failure::Kind::NotRegular, 0, {}};
        return false;
    }
    seen = stampOfHandle(h.get());
    if (!seen.exists)
        return systemFailure(failure, ::GetLastError());
    const auto size = std::uint64_t(seen.size);
    // room is optional; when set, it can refuse a size that maxBytes allows.
    if (size > limits.maxBytes || (limits.room && !limits.room(size))) {
        failure = Failure{Failure::Kind::TooLarge, 0, {}};
        return false;
    }
    char* into = nullptr;
    try {
        into = grow(std::size_t(size));
    } catch (const std::bad_alloc&) {
        failure = Failure{Failure::Kind::TooLarge, 0, {}};
        return false;
    }
    std::uint64_t got = 0;
    while (got < size) {
        // ReadFile counts in 32 bits, so a read asks for at most 1 GiB: a file of 2.5 GiB takes at
        // least three.
        const DWORD want = DWORD(std::min<std::uint64_t>(size - got, 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(h.get(), into + got, want, &n, nullptr))
            return systemFailure(failure, ::GetLastError());
        if (n == 0)
            break;
        got += n;
    }
    // Nobody could write it meanwhile: shorter only if the system said so itself.
    if (got < size)
        grow(std::size_t(got));
    const std::wstring final = finalPathOfHandle(h.get());
    // The path comes from the open handle, so it names the file that was read even when the
    // caller's path was a link.
    seen.path = displayPath(final.empty() ? path : toUtf8(final));
    return true;
}

} // namespace files::win32
