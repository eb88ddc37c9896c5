#include "Descriptor.h"

#include "files/os/System.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace files::os {

using posix::Descriptor;

namespace {

// As many links as the system itself follows before it calls the path a loop.
constexpr int kMaxLinks = 40;

std::deque<std::string> componentsOf(const std::string& path) {
    std::deque<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > at)
            parts.emplace_back(path, at, end - at);
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    return parts;
}

// A folder on the way, held open: opened for reading where it may be, so that it can be
// flushed later, else only for its path.
int openFolder(int in, const std::string& name) {
    const char* n = name.c_str();
    int fd = ::openat(in, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(in, n, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd;
}

struct Step {
    Descriptor fd;
    std::string path; // "" for the root
    struct stat st {};
};

// The link's text, or the error.
int readLink(int folder, const std::string& name, const struct stat& st, std::string& text) {
    text.assign(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name.c_str(), text.data(), text.size());
        if (n < 0)
            return errno;
        if (std::size_t(n) < text.size()) {
            text.resize(std::size_t(n));
            return 0;
        }
        text.resize(text.size() * 2);
    }
}

// The rule the system keeps for links in shared folders: in a sticky folder anyone may write,
// a link is followed only when it is the user's own or the folder owner's, so that another user
// cannot point a name the user will write at a file of the user's.
bool mayFollow(const struct stat& folder, const struct stat& link) {
    if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0)
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

} // namespace

int locate(const std::string& path, Location& out) {
    if (path.empty())
        return ENOENT;
    std::string absolute = path;
    if (path[0] != '/') {
        std::vector<char> cwd(PATH_MAX);
        while (!::getcwd(cwd.data(), cwd.size())) {
            if (errno != ERANGE)
                return errno;
            cwd.resize(cwd.size() * 2);
        }
        absolute = std::string(cwd.data()) + '/' + path;
    }
    std::vector<Step> steps;
    const auto root = [&steps]() -> int {
        steps.clear();
        Step s;
        s.fd.reset(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (s.fd.get() < 0)
            s.fd.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (s.fd.get() < 0 || ::fstat(s.fd.get(), &s.st) != 0)
            return errno;
        steps.push_back(std::move(s));
        return 0;
    };
    if (const int err = root(); err != 0)
        return err;
    // A name ending in a slash means a folder.
    const bool mustBeFolder = absolute.back() == '/';
    std::deque<std::string> rest = componentsOf(absolute);
    int links = 0;
    while (!rest.empty()) {
        const std::string part = std::move(rest.front());
        rest.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            if (steps.size() > 1)
                steps.pop_back();
            continue;
        }
        Step& here = steps.back();
        struct stat st {};
        if (::fstatat(here.fd.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !rest.empty())
                return errno;
            // Nothing there yet: the save makes it under this name, in this folder.
            out.folder = Folder(here.fd.release());
            out.folderPath = here.path.empty() ? "/" : here.path;
            out.name = part;
            out.identity = FileIdentity{};
            out.identity.path = here.path + '/' + part;
            out.regular = out.directory = false;
            out.links = 0;
            return 0;
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks)
                return ELOOP;
            if (!mayFollow(here.st, st))
                return EACCES;
            std::string text;
            if (const int err = readLink(here.fd.get(), part, st, text); err != 0)
                return err;
            std::deque<std::string> more = componentsOf(text);
            rest.insert(rest.begin(), more.begin(), more.end());
            if (!text.empty() && text[0] == '/')
                if (const int err = root(); err != 0)
                    return err;
            continue;
        }
        if (rest.empty() && !(mustBeFolder && S_ISDIR(st.st_mode))) {
            out.folder = Folder(here.fd.release());
            out.folderPath = here.path.empty() ? "/" : here.path;
            out.name = part;
            out.identity = posix::identityOf(here.path + '/' + part, st);
            out.regular = S_ISREG(st.st_mode);
            out.directory = S_ISDIR(st.st_mode);
            out.links = std::uint64_t(st.st_nlink);
            return 0;
        }
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        Step next;
        next.fd.reset(openFolder(here.fd.get(), part));
        if (next.fd.get() < 0) {
            // Swapped for a link since the look: look again.
            if (errno == ELOOP && ++links <= kMaxLinks) {
                rest.push_front(part);
                continue;
            }
            return errno;
        }
        if (::fstat(next.fd.get(), &next.st) != 0)
            return errno;
        next.path = here.path + '/' + part;
        steps.push_back(std::move(next));
    }
    // The path named a folder (or the root) itself.
    Step& last = steps.back();
    out.identity = posix::identityOf(last.path.empty() ? "/" : last.path, last.st);
    out.regular = false;
    out.directory = true;
    out.links = std::uint64_t(last.st.st_nlink);
    out.folderPath = last.path.empty() ? "/" : last.path;
    out.name.assign(1, '.');
    out.folder = Folder(last.fd.release());
    return 0;
}

} // namespace files::os
