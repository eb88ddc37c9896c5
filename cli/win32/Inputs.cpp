#include "cli/Inputs.h"

#include "files/win32/Win32Files.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

namespace glimt::check {

namespace {

namespace win32 = files::win32;

bool wanted(const std::string& name, const std::vector<std::string>& extensions) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

struct Entry {
    std::string name;
    DWORD attributes;
};

void walk(const std::string& folder, const Options& options, std::vector<Input>& out) {
    WIN32_FIND_DATAW found{};
    const HANDLE h =
        ::FindFirstFileExW((win32::longPath(folder) + L"\\*").c_str(), FindExInfoBasic, &found,
                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        out.push_back({folder, false, win32::systemMessage(::GetLastError())});
        return;
    }
    std::vector<Entry> entries;
    do {
        // Hidden by its name as elsewhere (".", ".." and the rest), or by its attribute.
        if (found.cFileName[0] != L'.' && !(found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
            entries.push_back({win32::toUtf8(found.cFileName), found.dwFileAttributes});
    } while (::FindNextFileW(h, &found));
    ::FindClose(h);
    // By the names' bytes, as on every system, so that the order is the same everywhere.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    const std::string prefix =
        folder.ends_with('\\') || folder.ends_with('/') ? folder : folder + "\\";
    for (const Entry& e : entries) {
        const std::string path = prefix + e.name;
        // Links and junctions are passed over, as symbolic links are elsewhere.
        if (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue;
        if (e.attributes & FILE_ATTRIBUTE_DIRECTORY)
            walk(path, options, out);
        else if (wanted(e.name, options.extensions))
            out.push_back({path, false, {}});
    }
}

} // namespace

std::vector<Input> collectInputs(const Options& options) {
    std::vector<Input> out;
    for (const std::string& path : options.inputs) {
        if (path == "-") {
            out.push_back({"<stdin>", true, {}});
            continue;
        }
        const DWORD attributes = ::GetFileAttributesW(win32::longPath(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (options.recursive)
                walk(path, options, out);
            else
                out.push_back({path, false, "is a folder (-r checks the files in it)"});
            continue;
        }
        out.push_back({path, false, {}});
    }
    return out;
}

} // namespace glimt::check
