#include "DocumentLoadRoom.h"

#include <cstdlib>
#include <limits>

namespace platform {

namespace {

// The peak of a load per byte of the file, measured with the largest documents: the bytes, the
// text in UTF-16 while the document is built and once inside it, the code page copy, the colours,
// and Qt's blocks and layouts for the lines.
constexpr qsizetype kPeakPerByte = 12;

} // namespace

bool roomToLoad(qsizetype bytes) {
    if (bytes > std::numeric_limits<qsizetype>::max() / kPeakPerByte)
        return false;
    // Asked of the allocator itself, which knows the address-space limit and what the system
    // will lend: a block that size is taken and given back untouched.
    void* probe = std::malloc(std::size_t(bytes * kPeakPerByte));
    if (!probe)
        return false;
    std::free(probe);
    return true;
}

} // namespace platform
