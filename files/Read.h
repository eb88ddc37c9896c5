#pragma once

#include "Failure.h"
#include "Identity.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace files {

// Where the bytes read go: the caller's own array, so that a large file is read straight into
// what keeps it, with no copy between.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Makes room for size bytes, keeping those before; the start of the room. May throw
    // std::bad_alloc, which the reader reports as too large.
    virtual char* resize(std::size_t size) = 0;
};

class StringSink final : public ByteSink {
public:
    explicit StringSink(std::string& s) : s_(s) {}
    char* resize(std::size_t size) override {
        s_.resize(size);
        return s_.data();
    }

private:
    std::string& s_;
};

struct ReadLimits {
    std::uint64_t maxBytes = UINT64_MAX;
    // Asked with the stated size before anything is read, and again with the real one when the
    // file turned out longer: whether that much can be held. None: anything can.
    std::function<bool(std::uint64_t)> room;
};

// Reads the whole regular file the path leads to, through its symbolic links, and tells which
// file that was. Anything but a regular file is refused (a device or a pipe would never end, or
// never start), and so is one past the limits, before anything is read. False, with the reason,
// when it could not be read whole: half a file is never handed over as the whole of it.
bool readFile(const std::string& path, const ReadLimits& limits, ByteSink& into, FileIdentity& seen,
              Failure& failure);

} // namespace files
