#include "RecoveryCopy.h"

#include "Attributes.h"
#include "Descriptor.h"
#include "TemporaryName.h"

#include "files/Recovery.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace files::posix {

namespace {

// Room in the copy's name for the time and the unique ending, under the system's 255 bytes.
constexpr std::size_t kNameRoom = 200;

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// 0 once every folder down to path exists; new ones are the user's alone.
int makeFolders(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    const std::string parent = parentOf(path);
    if (parent != path)
        if (const int err = makeFolders(parent); err != 0)
            return err;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

std::string copyBaseName(const std::string& fileName) {
    std::string base = fileName.substr(fileName.rfind('/') + 1);
    if (base.size() > kNameRoom) {
        // Cut before a character of several bytes, never through one.
        base.resize(kNameRoom);
        while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80)
            base.pop_back();
        if (!base.empty() && static_cast<unsigned char>(base.back()) >= 0xC0)
            base.pop_back();
    }
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    return base + '.' + when + '.';
}

Failure notOwn(const std::string& folder) {
    return Failure{Failure::Kind::Refused, 0,
                   "The folder \"" + folder +
                       "\" for the copy of its old text is not the user's alone: another user "
                       "could read or replace the copy. Nothing was written"};
}

enum class Made { Yes, Unsafe, Failed };

// The copy in one folder: Unsafe when the folder is someone else's, or others may write to it.
Made writeCopy(const std::string& folder, const std::string& fileName, std::string_view old,
               std::string& made, int& err) {
    if ((err = makeFolders(folder)) != 0)
        return Made::Failed;
    // A link there could be changed to lead anywhere by whoever may change the folder above.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return Made::Unsafe;
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.get() < 0 && errno == ELOOP)
        return Made::Unsafe;
    if (dir.get() < 0 || ::fstat(dir.get(), &st) != 0) {
        err = errno;
        return Made::Failed;
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Made::Unsafe;
    std::string name;
    Descriptor fd(makeExclusive(dir.get(), copyBaseName(fileName), 0600, name));
    if (fd.get() < 0) {
        err = errno;
        return Made::Failed;
    }
    err = writeAllAt(fd.get(), old, 0);
    if (err == 0 && !dropInheritedAccessList(fd.get()))
        err = errno;
    if (err == 0 && ::fsync(fd.get()) != 0)
        err = errno;
    if (err != 0) {
        ::unlinkat(dir.get(), name.c_str(), 0);
        return Made::Failed;
    }
    // The copy's name must be on the disk too before the old text is touched.
    ::fsync(dir.get());
    made = folder + '/' + name;
    return Made::Yes;
}

} // namespace

bool RecoveryCopy::make(const std::string& fileName, std::string_view old, RecoveryCopy& copy,
                        Failure& failure) {
    int firstError = ENOENT;
    std::string firstFolder;
    for (const std::string& where : recoveryFolders()) {
        std::string made;
        int err = 0;
        switch (writeCopy(where, fileName, old, made, err)) {
        case Made::Yes:
            copy.path_ = made;
            return true;
        case Made::Unsafe:
            failure = notOwn(where);
            return false;
        case Made::Failed:
            if (firstFolder.empty()) {
                firstError = err;
                firstFolder = where;
            }
            break;
        }
    }
    failure = Failure{Failure::Kind::Refused, firstError,
                      "No copy of its old text could be kept in \"" + firstFolder +
                          "\" before writing over it: " + systemDescription(firstError)};
    return false;
}

void RecoveryCopy::discard() {
    if (!path_.empty())
        ::unlink(path_.c_str());
    path_.clear();
}

} // namespace files::posix
