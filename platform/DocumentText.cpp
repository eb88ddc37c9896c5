#include "DocumentText.h"

#include "DocumentEncodings.h"
#include "RichEdit.h"
#include "TextAdapters.h"
#include "core/Cp1251.h"
#include "editor/FileText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace platform {

namespace {

// Bytes in memory go to the document a piece at a time, a look at the progress every few pieces
// (some milliseconds of work).
constexpr std::size_t kPiece = std::size_t(1) << 20;
constexpr std::size_t kPiecesAStep = 4;

// False when progress said stop.
bool feed(editor::FileText& text, std::string_view bytes, const Progress& progress) {
    for (;;) {
        bool again = false;
        std::size_t pieces = 0;
        for (std::size_t at = 0; at < bytes.size() && !again; at += kPiece) {
            again = text.add(bytes.substr(at, kPiece)) == editor::FileText::Next::FromStart;
            const std::size_t done = std::min(bytes.size(), at + kPiece);
            if (!again && progress && ++pieces % kPiecesAStep == 0 && done < bytes.size() &&
                !progress(double(done) / double(bytes.size())))
                return false;
        }
        if (!again && text.finish() == editor::FileText::Next::More)
            return true;
    }
}

} // namespace

glimt::DocumentFormat documentFormatOf(std::string_view bytes) {
    editor::FileText text(kCodePageUnits);
    feed(text, bytes, {});
    return text.format();
}

glimt::DocumentFormat loadDocument(RichEdit& edit, std::string_view bytes) {
    return *loadDocument(edit, bytes, {});
}

std::optional<glimt::DocumentFormat> loadDocument(RichEdit& edit, std::string_view bytes,
                                                  const Progress& progress) {
    editor::FileText text(kCodePageUnits);
    if (!feed(text, bytes, progress))
        return std::nullopt;
    const glimt::DocumentFormat format = text.format();
    edit.setLoadedText(text.text(), format.text.encoding != glimt::Encoding::Cp1251);
    return format;
}

namespace {

using editor::TextDocument;
using namespace encodings;

// Hands each character of the document to to, chunk by chunk: to.character(c) with '\n' for a
// line break, a pair of surrogates joined into one character, a lone half as the unit it is; a
// run of code page bytes (a narrow chunk's) to to.codePage as it lies. A pair whose halves lie
// in two chunks is one character as well.
template <class To> void walk(const TextDocument& doc, To& to) {
    char32_t high = 0; // a high half waiting for what comes next
    doc.forEachPiece(0, doc.length(), [&](const TextDocument::Piece& piece) {
        for (const char16_t u : piece.units) {
            if (high != 0) {
                const char32_t first = high;
                high = 0;
                if (isLow(u)) {
                    to.character(joined(first, u));
                    continue;
                }
                to.character(first);
            }
            if (isHigh(u))
                high = u;
            else
                to.character(u);
        }
        if (!piece.bytes.empty()) {
            if (high != 0)
                to.character(high);
            high = 0;
            to.codePage(piece.bytes);
        }
        return true;
    });
    if (high != 0)
        to.character(high);
}

// Code page bytes are encoded this many at a time.
constexpr std::size_t kStep = 4096;

// What an encoding writes, counted only: the first walk, which sizes the output.
class Count {
public:
    char* room(std::size_t) { return scratch_; }
    void advance(const char* end) { size += std::size_t(end - scratch_); }
    void add(std::size_t n) { size += n; }
    std::size_t size = 0;

private:
    char scratch_[kMost];
};

// What an encoding writes, into the output through a buffer.
class Write {
public:
    explicit Write(std::string& out) : out_(out) {}
    ~Write() { out_.append(buffer_, used_); }
    Write(const Write&) = delete;
    Write& operator=(const Write&) = delete;
    char* room(std::size_t n) {
        if (used_ + n > sizeof buffer_) {
            out_.append(buffer_, used_);
            used_ = 0;
        }
        return buffer_ + used_;
    }
    void advance(const char* end) { used_ = std::size_t(end - buffer_); }

private:
    std::string& out_;
    char buffer_[4 * kStep + 4 * kMost];
    std::size_t used_ = 0;
};

// What the walk gives, written through an encoding to out.
template <class Encoding, class Out> struct Encoder {
    const Encoding& encoding;
    Out& out;

    void character(char32_t c) {
        char* o = out.room(kMost);
        out.advance(encoding.character(c, o));
    }
    void codePage(std::string_view bytes) {
        const Entries& entries = encoding.entries;
        if constexpr (std::is_same_v<Out, Count>) {
            for (const char b : bytes)
                out.add(entries[static_cast<unsigned char>(b)].size);
        } else {
            while (!bytes.empty()) {
                const std::string_view step = bytes.substr(0, kStep);
                bytes.remove_prefix(step.size());
                char* o = out.room(4 * step.size());
                for (const char b : step) {
                    const Entry& e = entries[static_cast<unsigned char>(b)];
                    std::memcpy(o, e.bytes, 4);
                    o += e.size;
                }
                out.advance(o);
            }
        }
    }
};

// The output sized by a first walk, then written by a second: reserved once, at its size.
template <class Encoding>
std::string encode(const TextDocument& doc, std::string_view mark, const Encoding& encoding) {
    Count count;
    Encoder<Encoding, Count> counting{encoding, count};
    walk(doc, counting);
    std::string out;
    out.reserve(mark.size() + count.size);
    out.append(mark);
    {
        Write write(out);
        Encoder<Encoding, Write> writing{encoding, write};
        walk(doc, writing);
    }
    return out;
}

} // namespace

std::string documentBytes(const RichEdit& edit, const glimt::DocumentFormat& format) {
    const TextDocument& doc = edit.document();
    if (format.text.encoding == glimt::Encoding::Cp1251)
        return edit.holdsOnlyCodePage() ? edit.text() : encode(doc, {}, CodePage());
    const std::string_view mark = glimt::byteOrderMark(format.text);
    const std::u16string_view breakUnits = glimt::lineBreakUnits(format.lineBreak);
    if (format.text.encoding == glimt::Encoding::Utf8) {
        const std::string breakBytes(breakUnits.begin(), breakUnits.end());
        return encode(doc, mark, Utf8(breakBytes));
    }
    return encode(doc, mark, Utf16(breakUnits, format.text.encoding == glimt::Encoding::Utf16BE));
}

glimt::DocumentFormat utf8InsteadOf(const glimt::DocumentFormat& format) {
    return {{glimt::Encoding::Utf8, false}, format.lineBreak};
}

} // namespace platform
