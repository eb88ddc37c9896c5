/*
 * Saves old text to a uniquely named file before the original is written over. make tries the
 * state folder, then the cache folder; writeCopy creates the folders, writes and syncs the file,
 * and passes back its path. The object holds just that path: its destruction leaves the file in
 * place, and discard removes it.
 */
#include "RecoveryCopy.h"

#include "NativePath.h"
#include "PosixFile.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Room in the copy's name for the time and the unique ending, under the system's 255 bytes.
constexpr qsizetype kNameRoom = 200;

QByteArray home() {
    if (const char* h = std::getenv("HOME"); h && *h)
        return QByteArray(h);
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
        return QByteArray(pw->pw_dir);
    return QByteArray();
}

QByteArray baseFolder(const char* variable, const char* fallback) {
    // A relative value is passed over: with HOME=/home/u, a state variable of "x" gives
    // /home/u/.local/state.
    if (const char* v = std::getenv(variable); v && *v == '/')
        return QByteArray(v);
    const QByteArray h = home();
    return h.isEmpty() ? QByteArray() : h + fallback;
}

// 0 once every folder down to path exists; new ones are the user's alone.
int makeFolders(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const QByteArray parent = posix::folderOf(path);
    // folderOf returns "/" and "." unchanged, which ends the recursion.
    if (parent != path)
        if (const int err = makeFolders(parent); err != 0)
            return err;
    // EEXIST counts as success, since another process may create the folder between the stat and
    // this call.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// 0 and the copy's path, or the error.
int writeCopy(const QByteArray& folder, const QByteArray& fileName, std::string_view old,
              QByteArray& made) {
    if (const int err = makeFolders(folder); err != 0)
        return err;
    QByteArray base = posix::baseNameOf(fileName);
    if (base.size() > kNameRoom) {
        // Cut before a character of several bytes, never through one.
        base.truncate(kNameRoom);
        // A cut ending in D0 loses that lead byte; one ending in D0 BF loses both bytes.
        while (!base.isEmpty() && (uchar(base.back()) & 0xC0) == 0x80)
            base.chop(1);
        if (!base.isEmpty() && uchar(base.back()) >= 0xC0)
            base.chop(1);
    }
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    // The name takes at most 200 + 1 + 15 + 7 = 223 bytes. mkostemp replaces the X's in place, so
    // name then holds the real path.
    QByteArray name = folder + '/' + base + '.' + when + ".XXXXXX";
    posix::Descriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    int err = posix::writeAllAt(fd.get(), old, 0);
    if (err == 0 && ::fsync(fd.get()) != 0)
        err = errno;
    // A partial copy is removed; err was saved before this because unlink may change errno.
    if (err != 0) {
        ::unlink(name.constData());
        return err;
    }
    // The copy's name must be on the disk too before the old text is touched.
    if (posix::Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        dir.get() >= 0)
        ::fsync(dir.get());
    made = name;
    return 0;
}

} // namespace

RecoveryCopy RecoveryCopy::make(const QByteArray& fileName, std::string_view old, int& error,
                                QString& folder) {
    const QByteArray places[] = {baseFolder("XDG_STATE_HOME", "/.local/state"),
                                 baseFolder("XDG_CACHE_HOME", "/.cache")};
    // This stands when neither place has a base folder; folder then stays empty.
    error = ENOENT;
    folder.clear();
    for (const QByteArray& base : places) {
        if (base.isEmpty())
            continue;
        const QByteArray where = base + "/glimt/recovery";
        QByteArray made;
        const int err = writeCopy(where, fileName, old, made);
        if (err == 0)
            return RecoveryCopy(made);
        // Only the first failure is kept, so error and folder describe the same place.
        if (folder.isEmpty()) {
            error = err;
            folder = pathFromNative(where);
        }
    }
    return RecoveryCopy();
}

QString RecoveryCopy::path() const {
    return pathFromNative(path_);
}

void RecoveryCopy::discard() {
    if (!path_.isEmpty())
        ::unlink(path_.constData());
    // With the path empty, a second call does nothing.
    path_.clear();
}

} // namespace platform
