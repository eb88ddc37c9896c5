#include "OpenToRead.h"

#include "files/os/System.h"

#include <cerrno>
#include <memory>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace files::os {

using posix::Descriptor;
using posix::tooLarge;

namespace {

// The piece read at a time: large enough that the calls cost nothing beside the work on the
// bytes, small enough to stay in the caches while it is worked on.
constexpr std::size_t kPiece = 256 * 1024;

} // namespace

bool readPieces(const Location& at, const ReadLimits& limits, PieceSink& into, FileIdentity& seen,
                Failure& failure, bool& stopped) {
    stopped = false;
    struct stat st {};
    const Descriptor fd = posix::openToRead(at, limits, st, failure);
    if (fd.get() < 0)
        return false;
    const auto stated = std::uint64_t(st.st_size);
    std::unique_ptr<char[]> piece(new (std::nothrow) char[kPiece]);
    if (!piece) {
        failure = tooLarge();
        return false;
    }
    for (;;) {
        into.begin(stated);
        std::uint64_t offset = 0;
        PieceSink::Next next = PieceSink::Next::More;
        while (next == PieceSink::Next::More) {
            const ssize_t n = ::pread(fd.get(), piece.get(), kPiece, off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failure = Failure{Failure::Kind::System, errno, {}};
                return false;
            }
            if (n == 0)
                break;
            offset += std::uint64_t(n);
            // A file that turns out longer than it said (the system's own files say 0) is
            // held to the same limits.
            if (offset > limits.maxBytes) {
                failure = tooLarge();
                return false;
            }
            next = into.take(std::string_view(piece.get(), std::size_t(n)));
        }
        if (next == PieceSink::Next::Stop) {
            stopped = true;
            break;
        }
        if (next == PieceSink::Next::FromStart)
            continue;
        if (offset > stated && limits.room && !limits.room(offset)) {
            failure = tooLarge();
            return false;
        }
        if (into.end() != PieceSink::Next::FromStart)
            break;
    }
    seen = posix::identityOf(at.identity.path, st);
    return true;
}

} // namespace files::os
