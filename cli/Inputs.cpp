#include "Inputs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>

namespace glimt::check {

namespace {

bool wanted(const std::string& name, const std::vector<std::string>& extensions) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

// The names of the hidden files a write makes beside a document: ".glimt-" and six letters or
// digits, and ".glimt-check-" and six of an earlier glimt-check.
bool leftOverByAWrite(std::string_view name) {
    const auto ending = [](std::string_view rest) {
        return rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](unsigned char c) {
                   return std::isalnum(c) != 0;
               });
    };
    if (name.starts_with(".glimt-check-"))
        return ending(name.substr(13));
    return name.starts_with(".glimt-") && ending(name.substr(7));
}

void walk(const std::string& folder, const Options& options, std::vector<Input>& out) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        out.push_back({folder, false, std::strerror(errno), {}});
        return;
    }
    std::vector<std::string> names;
    std::vector<std::string> leftovers;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] != '.')
            names.emplace_back(e->d_name);
        else if (leftOverByAWrite(e->d_name))
            leftovers.emplace_back(e->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    std::sort(leftovers.begin(), leftovers.end());
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (const std::string& name : leftovers) {
        Input leftover{prefix + name, false, {}, {}};
        leftover.warning = "left by a write that was cut short (or one still running); the "
                           "document beside it holds its old or its new text whole";
        out.push_back(std::move(leftover));
    }
    for (const std::string& name : names) {
        const std::string path = prefix + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            out.push_back({path, false, std::strerror(errno), {}});
        } else if (S_ISDIR(st.st_mode)) {
            walk(path, options, out);
        } else if (S_ISREG(st.st_mode) && wanted(name, options.extensions)) {
            out.push_back({path, false, {}, {}});
        }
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
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (options.recursive)
                walk(path, options, out);
            else
                out.push_back({path, false, "is a folder (-r checks the files in it)", {}});
            continue;
        }
        out.push_back({path, false, {}, {}});
    }
    return out;
}

} // namespace glimt::check
