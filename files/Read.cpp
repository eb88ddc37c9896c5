#include "Read.h"

#include "os/System.h"

#include <cerrno>

namespace files {

bool readFile(const std::string& path, const ReadLimits& limits, ByteSink& into, FileIdentity& seen,
              Failure& failure) {
    // A link swapped in between the walk and the opening is walked again, a few times at most.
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
        if (os::readWhole(at, limits, into, seen, failure))
            return true;
        if (failure.error != ELOOP || attempt == 3)
            return false;
    }
}

} // namespace files
