#include "WriteSource.h"

#include <cerrno>

namespace files {

Streamed
streamSource(WriteSource& source, const WriteProgress& progress,
             const std::function<bool(std::string_view bytes, std::uint64_t offset)>& put) {
    // Some milliseconds of writing between two looks.
    constexpr std::size_t kSlice = 8 << 20;
    const std::uint64_t total = source.size();
    std::uint64_t done = 0;
    source.rewind();
    for (;;) {
        std::string_view piece;
        // A source that throws (out of memory for its buffer, say) fails like one that answers
        // false: the write still puts the old text back or drops its temporary file.
        try {
            if (!source.next(piece))
                return Streamed::SourceFailed;
        } catch (...) {
            return Streamed::SourceFailed;
        }
        if (piece.empty())
            break;
        // Caught before the bytes go anywhere: a file written in place is never written past
        // the room its size reserved.
        if (piece.size() > total - done)
            return Streamed::WrongSize;
        while (!piece.empty()) {
            const std::string_view slice = piece.substr(0, kSlice);
            if (!put(slice, done))
                return Streamed::PutFailed;
            done += slice.size();
            piece.remove_prefix(slice.size());
            if (progress && done < total && !progress(double(done) / double(total)))
                return Streamed::Stopped;
        }
    }
    return done == total ? Streamed::Done : Streamed::WrongSize;
}

Failure streamFailure(Streamed how, int error) {
    switch (how) {
    case Streamed::Done:
        break;
    case Streamed::Stopped:
        return Failure{Failure::Kind::Stopped, 0, {}};
    case Streamed::PutFailed:
        return Failure{Failure::Kind::System, error, {}};
    case Streamed::SourceFailed:
        return Failure{Failure::Kind::System, EIO, "The text to be written could not be made"};
    case Streamed::WrongSize:
        return Failure{Failure::Kind::System, EIO,
                       "The text to be written was not as long as it said"};
    }
    return Failure{};
}

} // namespace files
