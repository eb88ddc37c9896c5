#include "DocumentLoadRoom.h"

#include <cstdlib>
#include <limits>

namespace platform {

namespace {

// The most a load can hold at its peak per byte of the file: the file is read a piece at a time
// into the chunks, so the peak is the chunks themselves. A byte makes at most one unit, kept in
// one byte or, in a chunk that holds a character the code page cannot, two; a line break's place
// takes four more. A file of nothing but line breaks in UTF-16 chunks thus takes six bytes a byte;
// text takes one to two (measured: 1.3 a character for mixed Latin and Cyrillic UTF-8).
constexpr qsizetype kPeakPerByte = 6;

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
