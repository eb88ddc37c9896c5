#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glimt::lsp {

// Cuts a byte stream into the messages of the base protocol: a header of "Name: value" lines,
// each ended by CR LF, an empty line, then a body of exactly Content-Length bytes. Bytes are fed
// as they arrive, in pieces of any size.
//
// A header that cannot be read is reported and passed over: when its Content-Length could be
// read, its body is skipped so that the next message is read as usual; when it could not, the
// bytes up to the end of that header are dropped. A body above the limit is skipped without
// being held.
class FrameReader {
public:
    enum class Status {
        Message,  // body holds the next message's bytes
        NeedMore, // nothing complete yet
        Bad,      // a header that could not be read, or a body too large; problem says why
    };

    explicit FrameReader(std::size_t maxBody = std::size_t(64) << 20);
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;
    ~FrameReader();

    void feed(std::string_view bytes);
    Status next(std::string& body, std::string& problem);
    // Whether a message was cut short by the end of the stream.
    bool partial() const;

private:
    struct Private;
    Private* d;
};

// A message body framed for sending.
std::string frame(std::string_view body);

} // namespace glimt::lsp
