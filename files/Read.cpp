#include "Read.h"

#include "os/System.h"

#include <cerrno>

namespace files {

namespace {

// The file the path leads to, found and read by read(); a link swapped in between the walk and
// the opening is walked again, a few times at most.
template <class Read>
bool readLocated(const std::string& path, Failure& failure, const Read& read) {
    for (int attempt = 0;; ++attempt) {
        os::Location at;
        if (const int err = os::locate(path, at); err != 0) {
            failure = Failure{Failure::Kind::System, err, {}};
            return false;
        }
        if (at.directory) {
            failure = Failure{Failure::Kind::NotRegular, EISDIR, {}};
            return false;
        }
        if (!at.identity.exists) {
            failure = Failure{Failure::Kind::System, ENOENT, {}};
            return false;
        }
        if (read(at))
            return true;
        if (failure.error != ELOOP || attempt == 3)
            return false;
    }
}

} // namespace

bool readFileInPieces(const std::string& path, const ReadLimits& limits, PieceSink& into,
                      FileIdentity& seen, Failure& failure, bool* stopped) {
    bool stop = false;
    const bool done = readLocated(path, failure, [&](const os::Location& at) {
        return os::readPieces(at, limits, into, seen, failure, stop);
    });
    if (stopped)
        *stopped = done && stop;
    return done;
}

bool readFile(const std::string& path, const ReadLimits& limits, ByteSink& into, FileIdentity& seen,
              Failure& failure) {
    return readLocated(path, failure, [&](const os::Location& at) {
        return os::readWhole(at, limits, into, seen, failure);
    });
}

} // namespace files
