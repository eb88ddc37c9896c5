/*
 * Picks the sentence for a failure from the most specific source that is filled in, down to a
 * fixed fallback.
 */
#include "Failure.h"

#include <cstring>

namespace files {

std::string systemDescription(int error) {
    return std::strerror(error);
}

std::string describe(const Failure& failure) {
    if (!failure.reason.empty())
        return failure.reason;
    // A folder refused with EISDIR is worded by the system here; NotRegular with error 0 gets the
    // sentence below.
    if (failure.error != 0)
        return systemDescription(failure.error);
    switch (failure.kind) {
    case Failure::Kind::NotRegular:
        return "It is not a regular file";
    case Failure::Kind::TooLarge:
        return "The file is too large to open";
    case Failure::Kind::Changed:
        return "Another program changed or replaced the file since it was read; nothing was "
               "written";
    case Failure::Kind::Stopped:
        return "The write was stopped; the file is as it was";
    // These two get here only with error 0 and an empty reason.
    case Failure::Kind::System:
    case Failure::Kind::Refused:
        break;
    }
    return "Unknown error";
}

} // namespace files
