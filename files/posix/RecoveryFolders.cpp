/*
 * Lists the folders where a copy of a file's old text may be kept, built from the environment or
 * the account's home folder. RecoveryCopy::make tries them in this order.
 */
#include "files/Recovery.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace files {

namespace {

std::string home() {
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

std::string baseFolder(const char* variable, const char* fallback) {
    // A relative value is passed over, as its meaning would change with the working directory.
    if (const char* v = std::getenv(variable); v && *v == '/')
        return v;
    const std::string h = home();
    // With no home known the result is empty, and recoveryFolders leaves it out.
    return h.empty() ? std::string() : h + fallback;
}

} // namespace

std::vector<std::string> recoveryFolders() {
    std::vector<std::string> out;
    for (const std::string& base :
         {baseFolder("XDG_STATE_HOME", "/.local/state"), baseFolder("XDG_CACHE_HOME", "/.cache")})
        if (!base.empty())
            out.push_back(base + "/glimt/recovery");
    return out;
}

} // namespace files
