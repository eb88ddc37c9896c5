/*
 * Chooses how a text reaches the file a path leads to: through a new file beside it that takes its
 * name, or written over in place. The path is located once, and that location goes through the
 * refusals before either way of writing gets it. Bytes in memory are wrapped in a source and take
 * the same route.
 */
#include "Write.h"
#include "WriteSource.h"

#include "os/System.h"

#include <cerrno>

namespace files {

namespace {

bool fail(Failure& failure, Failure::Kind kind, int error) {
    failure = Failure{kind, error, {}};
    return false;
}

} // namespace

bool writeFile(const std::string& path, std::string_view bytes, const WriteOptions& options,
               FileIdentity& written, Failure& failure) {
    StringSource text(bytes);
    return writeFile(path, text, options, written, failure);
}

bool writeFile(const std::string& path, WriteSource& bytes, const WriteOptions& options,
               FileIdentity& written, Failure& failure) {
    // Cleared first, so that a write refused below leaves no identity from an earlier call.
    written = FileIdentity{};
    os::Location at;
    if (const int err = os::locate(path, at); err != 0)
        return fail(failure, Failure::Kind::System, err);
    if (at.directory)
        return fail(failure, Failure::Kind::NotRegular, EISDIR);
    // A device or a pipe is no document: replacing it would silently make it one.
    if (at.identity.exists && !at.regular)
        return fail(failure, Failure::Kind::NotRegular, 0);
    if (const FileIdentity* expected = options.expected) {
        // An expected identity with exists false asks that the name still lead to nothing;
        // sameStamp could not say so, as it needs both files to exist.
        const bool same =
            expected->exists ? sameStamp(at.identity, *expected) : !at.identity.exists;
        if (!same)
            return fail(failure, Failure::Kind::Changed, 0);
    }
    if (!at.identity.exists) {
        switch (os::replaceBeside(at, bytes, options.progress, written, failure)) {
        case os::Outcome::Done:
            return true;
        // With no file to write over in place, Impossible is final here and becomes EACCES.
        case os::Outcome::Impossible:
            return fail(failure, Failure::Kind::System, EACCES);
        case os::Outcome::Failed:
            return false;
        }
    }
    // The folder's permission is not the file's: a file the user may not write stays as it is.
    if (!os::openableForWriting(at, failure))
        return false;
    if (os::mayReplace(at)) {
        switch (os::replaceBeside(at, bytes, options.progress, written, failure)) {
        case os::Outcome::Done:
            return true;
        case os::Outcome::Failed:
            return false;
        // Only Impossible goes on to writing in place, as does a file that mayReplace turns down.
        case os::Outcome::Impossible:
            break;
        }
    }
    return os::writeOver(at, bytes, options.progress, written, failure);
}

} // namespace files
