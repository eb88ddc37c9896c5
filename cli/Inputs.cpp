#include "Inputs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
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

void walk(const std::string& folder, const Options& options, std::vector<Input>& out) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        out.push_back({folder, false, std::strerror(errno)});
        return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] != '.')
            names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (const std::string& name : names) {
        const std::string path = prefix + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            out.push_back({path, false, std::strerror(errno)});
        } else if (S_ISDIR(st.st_mode)) {
            walk(path, options, out);
        } else if (S_ISREG(st.st_mode) && wanted(name, options.extensions)) {
            out.push_back({path, false, {}});
        }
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
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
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
