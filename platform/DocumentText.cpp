#include "DocumentText.h"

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

bool isHigh(char32_t u) {
    return u >= 0xD800 && u < 0xDC00;
}
bool isLow(char32_t u) {
    return u >= 0xDC00 && u < 0xE000;
}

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
                    to.character(0x10000 + ((first - 0xD800) << 10) + (u - 0xDC00));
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

// Room enough for any one character or line break, in every encoding.
constexpr std::size_t kMost = 8;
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

// What an encoding writes for one code page byte, the line break included.
struct Entry {
    char bytes[4] = {};
    std::uint8_t size = 0;
};
using Entries = std::array<Entry, 256>;

std::size_t utf8Of(char32_t c, char* o) {
    if (c < 0x80) {
        o[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        o[0] = char(0xC0 | (c >> 6));
        o[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        o[0] = char(0xE0 | (c >> 12));
        o[1] = char(0x80 | ((c >> 6) & 0x3F));
        o[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    o[0] = char(0xF0 | (c >> 18));
    o[1] = char(0x80 | ((c >> 12) & 0x3F));
    o[2] = char(0x80 | ((c >> 6) & 0x3F));
    o[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// A lone half of a pair, which no Unicode file holds, is written as U+FFFD.
char32_t scalar(char32_t c) {
    return c >= 0xD800 && c < 0xE000 ? 0xFFFD : c;
}

// An encoding: character(c, o) writes one character (or the line break, kLineEnd) at o and
// returns the end; entries holds what it writes for each code page byte.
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

// Fills the entries from character.
template <class Encoding> void fillEntries(Encoding& encoding) {
    for (std::size_t b = 0; b < encoding.entries.size(); ++b) {
        const char32_t c = b == '\n' ? char32_t(RichEdit::kLineEnd)
                                     : char32_t(glimt::cp1251::toUnicode((unsigned char)b));
        char o[kMost];
        const std::size_t n = std::size_t(encoding.character(c, o) - o);
        std::memcpy(encoding.entries[b].bytes, o, n);
        encoding.entries[b].size = std::uint8_t(n);
    }
}

struct Utf8 {
    explicit Utf8(std::string_view lineBreak) : lineBreak(lineBreak) { fillEntries(*this); }
    char* character(char32_t c, char* o) const {
        if (c == RichEdit::kLineEnd)
            return std::copy(lineBreak.begin(), lineBreak.end(), o);
        return o + utf8Of(scalar(c), o);
    }
    std::string_view lineBreak;
    Entries entries;
};

struct Utf16 {
    Utf16(std::u16string_view lineBreak, bool big) : lineBreak(lineBreak), big(big) {
        fillEntries(*this);
    }
    char* unit(char32_t u, char* o) const {
        o[0] = char(big ? u >> 8 : u);
        o[1] = char(big ? u : u >> 8);
        return o + 2;
    }
    char* character(char32_t c, char* o) const {
        if (c == RichEdit::kLineEnd) {
            for (const char16_t u : lineBreak)
                o = unit(u, o);
            return o;
        }
        if (c >= 0x10000) {
            o = unit(0xD800 + ((c - 0x10000) >> 10), o);
            return unit(0xDC00 + ((c - 0x10000) & 0x3FF), o);
        }
        return unit(scalar(c), o);
    }
    std::u16string_view lineBreak;
    bool big;
    Entries entries;
};

// The code page text of a document that holds characters the code page cannot: each of them one
// '?', a pair of surrogates as much as any other character; every line break CR LF.
struct CodePage {
    CodePage() { fillEntries(*this); }
    char* character(char32_t c, char* o) const {
        if (c == RichEdit::kLineEnd) {
            o[0] = '\r';
            o[1] = '\n';
            return o + 2;
        }
        const int byte = c < 0x10000 ? glimt::cp1251::fromUnicode(char16_t(c)) : -1;
        *o = byte < 0 ? '?' : char(byte);
        return o + 1;
    }
    Entries entries;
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
