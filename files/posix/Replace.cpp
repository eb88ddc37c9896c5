#include "Attributes.h"
#include "Descriptor.h"
#include "TemporaryName.h"

#include "files/Seam.h"
#include "files/os/System.h"

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace files::os {

using posix::Descriptor;

namespace {

// A temporary file that goes away unless it took the target's name.
class Temporary {
public:
    explicit Temporary(int folder, int mode) : folder_(folder) {
        fd_.reset(posix::makeExclusive(folder, posix::kTemporaryPrefix, mode, name_));
        if (fd_.get() < 0)
            name_.clear();
    }
    ~Temporary() {
        if (!name_.empty())
            ::unlinkat(folder_, name_.c_str(), 0);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    int fd() const { return fd_.get(); }
    // 0 once the file has the target's name; without replace, only while the name is free.
    int renameTo(const std::string& target, bool replace) {
        int done = replace ? ::renameat(folder_, name_.c_str(), folder_, target.c_str())
                           : ::renameat2(folder_, name_.c_str(), folder_, target.c_str(),
                                         RENAME_NOREPLACE);
        if (done != 0 && !replace && errno == EINVAL)
            // A file system that cannot promise it: the last look stands.
            done = ::renameat(folder_, name_.c_str(), folder_, target.c_str());
        if (done != 0)
            return errno;
        name_.clear();
        return 0;
    }

private:
    int folder_;
    std::string name_;
    Descriptor fd_;
};

Failure systemFailure(int err) {
    return Failure{Failure::Kind::System, err, {}};
}

Failure changed() {
    return Failure{Failure::Kind::Changed, 0, {}};
}

} // namespace

Outcome replaceBeside(const Location& at, WriteSource& bytes, const WriteProgress& progress,
                      FileIdentity& written, Failure& failure) {
    const int folder = int(at.folder.handle());
    const bool exists = at.identity.exists;
    // A new file is made as any new file of the folder would be; a replacement is the user's
    // alone until it has the old file's access.
    Temporary temp(folder, exists ? 0600 : 0666);
    if (temp.fd() < 0) {
        if (errno == EACCES || errno == EPERM)
            return Outcome::Impossible;
        failure = systemFailure(errno);
        return Outcome::Failed;
    }
    if (exists) {
        Descriptor old(::openat(folder, at.name.c_str(),
                                O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
        if (old.get() < 0 && errno == ELOOP) {
            failure = changed();
            return Outcome::Failed;
        }
        // A file one may write but not read has no attributes to read either.
        if (old.get() < 0)
            return Outcome::Impossible;
        struct stat st {};
        if (::fstat(old.get(), &st) != 0) {
            failure = systemFailure(errno);
            return Outcome::Failed;
        }
        if (!posix::sameAsSeen(st, at.identity)) {
            failure = changed();
            return Outcome::Failed;
        }
        if (!posix::carryIdentity(old.get(), st, temp.fd()))
            return Outcome::Impossible;
    }
    // Stopped, or failed half-way, the temporary file goes with the rest: nothing took the
    // file's name.
    if (!posix::writeSource(temp.fd(), bytes, progress, failure))
        return Outcome::Failed;
    // A full disk may show only here; the file must not take the old one's name before.
    if (::fsync(temp.fd()) != 0) {
        failure = systemFailure(errno);
        return Outcome::Failed;
    }
    seam::reach(seam::Point::BeforeRename);
    // The last look, after the slow part: a change another program made while the text went to
    // the disk (an append, a rewrite) leaves the file as that program made it.
    struct stat now {};
    if (::fstatat(folder, at.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!exists || !posix::sameAsSeen(now, at.identity)) {
            failure = changed();
            return Outcome::Failed;
        }
    } else if (errno != ENOENT || exists) {
        failure = errno == ENOENT ? changed() : systemFailure(errno);
        return Outcome::Failed;
    }
    if (const int err = temp.renameTo(at.name, exists); err != 0) {
        // A sticky folder lets only the file's owner replace it.
        if (err == EPERM || err == EACCES)
            return Outcome::Impossible;
        failure = err == EEXIST ? changed() : systemFailure(err);
        return Outcome::Failed;
    }
    posix::syncFolder(folder);
    struct stat st {};
    if (::fstat(temp.fd(), &st) == 0)
        written = posix::identityOf(at.identity.path, st);
    return Outcome::Done;
}

} // namespace files::os
