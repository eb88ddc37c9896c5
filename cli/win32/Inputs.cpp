/*
 * Turns the command line's paths into the flat list of inputs to check. collectInputs keeps the
 * order given and hands folders to walk, which goes down depth first and appends to the same list.
 * Problems travel in that list too: a folder that cannot be read, or is given without the
 * recursive option, becomes an entry with a message, and the rest are still collected.
 */
#include "cli/Inputs.h"

#include "files/win32/Win32Files.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace glimt::check {

namespace {

namespace win32 = files::win32;

// Takes the part after the last dot, in lower case, so the extensions must be given in lower case
// and without a dot. "a.b.PO" is looked up as "po"; "README" and ".po" are refused, having no dot
// or only a leading one.
bool wanted(const std::string& name, const std::vector<std::string>& extensions) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

// The temporary file a write makes beside a document ("~glimt-" and twelve hexadecimal digits,
// ".tmp"), or one of an earlier write elsewhere (".glimt-" and six letters or digits).
bool leftOverByAWrite(std::string_view name) {
    const auto all = [](std::string_view rest, int (*is)(int)) {
        return std::all_of(rest.begin(), rest.end(), [is](unsigned char c) { return is(c) != 0; });
    };
    // The exact length, 7 + 12 + 4 = 23, is checked before the middle is cut out, so the prefix
    // and suffix cannot overlap and just the twelve digits are tested.
    if (name.starts_with("~glimt-") && name.ends_with(".tmp") && name.size() == 7 + 12 + 4)
        return all(name.substr(7, 12), std::isxdigit);
    if (name.starts_with(".glimt-check-") && name.size() == 13 + 6)
        return all(name.substr(13), std::isalnum);
    return name.starts_with(".glimt-") && name.size() == 7 + 6 && all(name.substr(7), std::isalnum);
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
        // The failure is recorded under the folder's own path, and the walk of its parent goes on.
        out.push_back({folder, false, win32::systemMessage(::GetLastError()), {}});
        return;
    }
    std::vector<Entry> entries;
    std::vector<std::string> leftovers;
    do {
        const std::string name = win32::toUtf8(found.cFileName);
        // Tested before the hidden names are dropped, since two of the three patterns start with a
        // dot.
        if (leftOverByAWrite(name))
            leftovers.push_back(name);
        // Hidden by its name as elsewhere (".", ".." and the rest), or by its attribute.
        else if (found.cFileName[0] != L'.' && !(found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
            entries.push_back({name, found.dwFileAttributes});
    } while (::FindNextFileW(h, &found));
    ::FindClose(h);
    // The search handle is closed by now, so going into subfolders does not keep one open per
    // level.
    std::sort(leftovers.begin(), leftovers.end());
    // By the names' bytes, as on every system, so that the order is the same everywhere.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    const std::string prefix =
        folder.ends_with('\\') || folder.ends_with('/') ? folder : folder + "\\";
    for (const std::string& name : leftovers) {
        Input leftover{prefix + name, false, {}, {}};
        leftover.warning = "left by a write that was cut short (or one still running); the "
                           "document beside it holds its old or its new text whole";
        out.push_back(std::move(leftover));
    }
    // The order is by name within each folder, not by whole path: with a folder "a" and a file
    // "a-b.po", "a" sorts first, so all that is taken from "a" comes before "a-b.po".
    for (const Entry& e : entries) {
        const std::string path = prefix + e.name;
        // Links and junctions are passed over, as symbolic links are elsewhere.
        if (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue;
        if (e.attributes & FILE_ATTRIBUTE_DIRECTORY)
            walk(path, options, out);
        else if (wanted(e.name, options.extensions))
            out.push_back({path, false, {}, {}});
    }
}

} // namespace

std::vector<Input> collectInputs(const Options& options) {
    std::vector<Input> out;
    for (const std::string& path : options.inputs) {
        if (path == "-") {
            out.push_back({"<stdin>", true, {}, {}});
            continue;
        }
        const DWORD attributes = ::GetFileAttributesW(win32::longPath(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (options.recursive)
                walk(path, options, out);
            else
                out.push_back({path, false, "is a folder (-r checks the files in it)", {}});
            continue;
        }
        // A path named outright is taken whatever its extension, and one that does not exist is
        // passed on as a file too. A path given twice is listed twice.
        out.push_back({path, false, {}, {}});
    }
    return out;
}

} // namespace glimt::check
