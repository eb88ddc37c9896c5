#pragma once

#include "Failure.h"
#include "Identity.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

// Where the bytes of a file read in pieces go, in order.
class PieceSink {
public:
    virtual ~PieceSink() = default;
    enum class Next {
        More,     // the next piece
        Stop,     // no more: the reading ends here, as the sink asked
        FromStart // the file again, from its first byte
    };
    // Before the first piece of each reading: the size the file says it has.
    virtual void begin(std::uint64_t statedSize) { (void)statedSize; }
    // The next piece, only valid during the call.
    virtual Next take(std::string_view piece) = 0;
    // After the last piece: More ends the reading.
    virtual Next end() = 0;
};

// As readFile, with the bytes handed to the sink a piece at a time as they are read instead of
// kept in one array: a large file costs one piece of memory, and its first bytes can be shown
// before its last are read. The same refusals, limits and failures; true, too, when the sink
// stopped the reading (stopped, if given, then says so).
bool readFileInPieces(const std::string& path, const ReadLimits& limits, PieceSink& into,
                      FileIdentity& seen, Failure& failure, bool* stopped = nullptr);

} // namespace files
