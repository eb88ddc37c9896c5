#pragma once

#include "core/TextEncoding.h"
#include "files/WriteSource.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

class RichEdit;

// The bytes documentBytes gives for the editor's text, made a window of the document at a time
// into a buffer the next window reuses, never the whole output: what a save hands to the disk
// piece by piece. The chunks of a window are encoded on a few threads at once, a run of plain
// ASCII copied a word at a time. Its size is counted when it is made, over the whole document.
//
// The document must not change while the stream is read: a text that changed meanwhile comes
// out at another size than the one counted, which fails the write.
class DocumentStream final : public files::WriteSource {
public:
    // The units of the document encoded at a time: some megabytes of output.
    static constexpr std::int64_t kWindow = std::int64_t(4) << 20;

    DocumentStream(const RichEdit& edit, const glimt::DocumentFormat& format,
                   std::int64_t window = kWindow);
    ~DocumentStream() override;
    DocumentStream(const DocumentStream&) = delete;
    DocumentStream& operator=(const DocumentStream&) = delete;

    std::uint64_t size() const override;
    void rewind() override;
    bool next(std::string_view& piece) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
