#pragma once

#include "Failure.h"
#include "Write.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace files {

// The text of a write handed over a piece at a time, in order, so that the writer never needs it
// whole: a document can be encoded a window at a time into a buffer it reuses.
class WriteSource {
public:
    virtual ~WriteSource() = default;
    // The text's whole size in bytes, known before its first piece: a write in place reserves the
    // room for it and checks it against the file-size limit before the old text is touched.
    virtual std::uint64_t size() const = 0;
    // Back to the first byte: a write that found it could not replace the file after all writes
    // the text again, in place.
    virtual void rewind() = 0;
    // The next piece, valid until the next call; empty once the whole text was given. False, or
    // an exception, when the text could not be made: the write fails and leaves the file as it
    // was.
    virtual bool next(std::string_view& piece) = 0;
};

// A text already whole in memory, as one piece.
class StringSource final : public WriteSource {
public:
    explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    void rewind() override { given_ = false; }
    bool next(std::string_view& piece) override {
        piece = given_ ? std::string_view() : bytes_;
        given_ = true;
        return true;
    }

private:
    std::string_view bytes_;
    bool given_ = false;
};

// How a pass over a source ended.
enum class Streamed {
    Done,
    Stopped,      // progress said stop
    PutFailed,    // the system refused a piece; put kept its error
    SourceFailed, // the source could not make its text
    WrongSize,    // the source gave more or fewer bytes than its size
};

// Hands the whole text, from its first byte, to put(bytes, offset) in order, in slices of some
// megabytes, progress asked after each slice but the last with the share written. put answers
// false when the bytes could not be written.
Streamed streamSource(WriteSource& source, const WriteProgress& progress,
                      const std::function<bool(std::string_view bytes, std::uint64_t offset)>& put);

// The failure of a pass that did not end Done; error is the one put kept.
Failure streamFailure(Streamed how, int error);

} // namespace files
