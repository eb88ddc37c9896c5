/*
 * Reads names and attributes together from the find calls, so a listing needs no second lookup per
 * entry and leaves each entry's error empty. Paths go through win32::longPath and names come back
 * as UTF-8.
 */
#include "cli/os/System.h"

#include "files/win32/Win32Files.h"

#include <windows.h>

namespace glimt::check::os {

namespace win32 = files::win32;

bool listFolder(const std::string& folder, std::vector<FolderEntry>& out, std::string& error) {
    WIN32_FIND_DATAW found{};
    const HANDLE h =
        ::FindFirstFileExW((win32::longPath(folder) + L"\\*").c_str(), FindExInfoBasic, &found,
                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        error = win32::systemMessage(::GetLastError());
        return false;
    }
    // The first find call has already filled found, so the body runs before FindNextFileW is asked
    // for another.
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        // A junction carries both the directory and the reparse-point attribute, so the reparse
        // point is tested first; otherwise a walk would enter it.
        const DWORD attributes = found.dwFileAttributes;
        FolderEntry entry{win32::toUtf8(name),
                          FolderEntry::Kind::File,
                          (attributes & FILE_ATTRIBUTE_HIDDEN) != 0,
                          {}};
        // Links and junctions are passed over, as symbolic links are elsewhere.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            entry.kind = FolderEntry::Kind::Other;
        else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            entry.kind = FolderEntry::Kind::Folder;
        out.push_back(std::move(entry));
    } while (::FindNextFileW(h, &found));
    ::FindClose(h);
    return true;
}

bool isFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(win32::longPath(path).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so the directory test alone would take a missing
    // path for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.ends_with('\\') || folder.ends_with('/') ? folder + name : folder + "\\" + name;
}

} // namespace glimt::check::os
