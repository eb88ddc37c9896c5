/*
 * Lists a folder in two passes: the names are read and the folder closed, then each name is looked
 * up with lstat for its kind. isFolder uses stat instead, so a link to a folder counts there but
 * not in a listing.
 */
#include "cli/os/System.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace glimt::check::os {

// Expects out to be empty: the second pass looks up everything in it under this folder.
bool listFolder(const std::string& folder, std::vector<FolderEntry>& out, std::string& error) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        error = std::strerror(errno);
        return false;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..")
            out.push_back({std::string(name), FolderEntry::Kind::Other, false, {}});
    }
    ::closedir(dir);
    // The entry itself, not where a link leads: a walk passes over links.
    for (FolderEntry& entry : out) {
        // A failed lookup marks just this entry, whose kind stays Other; the listing still
        // succeeds.
        struct stat st;
        if (::lstat(inFolder(folder, entry.name).c_str(), &st) != 0)
            entry.error = std::strerror(errno);
        else if (S_ISDIR(st.st_mode))
            entry.kind = FolderEntry::Kind::Folder;
        else if (S_ISREG(st.st_mode))
            entry.kind = FolderEntry::Kind::File;
    }
    return true;
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

} // namespace glimt::check::os
