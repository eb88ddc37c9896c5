#include "Descriptor.h"
#include "RecoveryCopy.h"

#include "files/Seam.h"
#include "files/os/System.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace files::os {

using posix::Descriptor;

namespace {

Failure systemFailure(int err) {
    return Failure{Failure::Kind::System, err, {}};
}

int openTarget(const Location& at, int how) {
    return ::openat(int(at.folder.handle()), at.name.c_str(),
                    how | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
}

// The whole of an open file, 0 or the error.
int readAll(int fd, std::string& bytes) {
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        bytes.append(chunk, std::size_t(n));
    }
}

// 0 once the file holds its old bytes again and they are on the disk.
int putBack(int fd, std::string_view bytes) {
    int err = posix::writeAllAt(fd, bytes, 0);
    if (err == 0 && ::ftruncate(fd, off_t(bytes.size())) != 0)
        err = errno;
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    return err;
}

// True once the file holds the new text and it is on the disk.
bool putText(int fd, WriteSource& text, const WriteProgress& progress, Failure& failure) {
    if (!posix::writeSource(fd, text, progress, failure))
        return false;
    if (::ftruncate(fd, off_t(text.size())) != 0 || ::fsync(fd) != 0) {
        failure = systemFailure(errno);
        return false;
    }
    return true;
}

} // namespace

bool openableForWriting(const Location& at, Failure& failure) {
    const Descriptor fd(openTarget(at, O_WRONLY));
    if (fd.get() >= 0)
        return true;
    failure = errno == ELOOP ? Failure{Failure::Kind::Changed, 0, {}} : systemFailure(errno);
    return false;
}

bool writeOver(const Location& at, WriteSource& bytes, const WriteProgress& progress,
               FileIdentity& written, Failure& failure) {
    Descriptor fd(openTarget(at, O_WRONLY));
    if (fd.get() < 0) {
        failure = errno == ELOOP ? Failure{Failure::Kind::Changed, 0, {}} : systemFailure(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        failure = systemFailure(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        failure = Failure{Failure::Kind::NotRegular, 0, {}};
        return false;
    }
    if (!posix::sameAsSeen(st, at.identity)) {
        failure = Failure{Failure::Kind::Changed, 0, {}};
        return false;
    }
    // A limit the new text would pass is known now: nothing need be touched to learn it.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        bytes.size() > limit.rlim_cur) {
        failure = systemFailure(EFBIG);
        return false;
    }
    std::optional<std::string> old;
    if (Descriptor in(openTarget(at, O_RDONLY)); in.get() >= 0) {
        struct stat inSt {};
        if (::fstat(in.get(), &inSt) != 0 || !posix::sameAsSeen(inSt, at.identity)) {
            failure = Failure{Failure::Kind::Changed, 0, {}};
            return false;
        }
        std::string before;
        before.reserve(std::size_t(st.st_size));
        if (const int err = readAll(in.get(), before); err != 0) {
            failure = systemFailure(err);
            return false;
        }
        old = std::move(before);
    }
    // else a file one may write but not read: there is no old text to keep.
    posix::RecoveryCopy copy;
    if (old && !posix::RecoveryCopy::make(at.identity.path, *old, copy, failure))
        return false;
    seam::reach(seam::Point::BeforeOverwrite);
    const auto newSize = off_t(bytes.size());
    // Space reserved beforehand, so that a full disk shows before the old text is touched.
    if (newSize > st.st_size && ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, newSize) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        failure = systemFailure(errno);
        copy.discard();
        return false;
    }
    // Stopping half-way is offered only where the old text can be put back.
    if (putText(fd.get(), bytes, old ? progress : WriteProgress(), failure)) {
        // Root keeps them through a write, where everyone else loses them.
        if ((st.st_mode & (S_ISUID | S_ISGID)) != 0)
            ::fchmod(fd.get(), posix::savedMode(st));
        copy.discard();
        if (struct stat now{}; ::fstat(fd.get(), &now) == 0)
            written = posix::identityOf(at.identity.path, now);
        return true;
    }
    if (!old)
        return false;
    const int back = putBack(fd.get(), *old);
    if (back == 0) {
        copy.discard();
        // The file holds what it held when it was read, whatever its time says now.
        if (struct stat now{}; ::fstat(fd.get(), &now) == 0)
            written = posix::identityOf(at.identity.path, now);
        return false;
    }
    // A write stopped half-way whose old text did not go back is a failure like any other.
    if (failure.kind == Failure::Kind::Stopped)
        failure = systemFailure(back);
    failure.reason = (failure.reason.empty() ? systemDescription(failure.error) : failure.reason) +
                     ". The old text could not be put back; a copy of it is in \"" + copy.path() +
                     "\"";
    return false;
}

} // namespace files::os
