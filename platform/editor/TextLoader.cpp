#include "TextLoader.h"

#include "core/Cp1251.h"
#include "core/Utf.h"

#include <cstdint>
#include <cstring>

namespace platform::editor {

namespace {

using glimt::utf::isHigh;
using glimt::utf::isLow;

// What the bytes at p, n of them, start: a well-formed UTF-8 sequence (its length, with the
// character in c), bytes that no well-formed text holds (0: no overlong form, no surrogate,
// nothing past U+10FFFF, as glimt::isValidUtf8), or the right start of one cut short (-1).
int sequenceAt(const unsigned char* p, std::size_t n, char32_t& c) {
    const unsigned char b = p[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    int length;
    unsigned char lo = 0x80, hi = 0xBF; // the second byte's range
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        lo = b == 0xE0 ? 0xA0 : 0x80;
        hi = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        lo = b == 0xF0 ? 0x90 : 0x80;
        hi = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    const std::size_t have = std::min(n, std::size_t(length));
    if (have > 1 && (p[1] < lo || p[1] > hi))
        return 0;
    for (std::size_t k = 2; k < have; ++k)
        if ((p[k] & 0xC0) != 0x80)
            return 0;
    if (have < std::size_t(length))
        return -1;
    switch (length) {
    case 2:
        c = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
        break;
    case 3:
        c = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        break;
    default:
        c = char32_t(b & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 |
            (p[3] & 0x3F);
        break;
    }
    return length;
}

} // namespace

TextLoader::TextLoader(glimt::TextFormat format, std::u16string_view watched)
    : format_(format), watched_(watched), skip_(glimt::byteOrderMark(format).size()) {
    narrow_ = std::make_unique<char[]>(kChunkTarget);
}

TextLoader::~TextLoader() = default;

void TextLoader::add(std::string_view bytes) {
    if (failed_ || finished_)
        return;
    if (skip_ > 0) {
        const std::size_t n = std::min(skip_, bytes.size());
        bytes.remove_prefix(n);
        skip_ -= n;
    }
    switch (format_.encoding) {
    case glimt::Encoding::Cp1251:
        addCodePage(bytes);
        break;
    case glimt::Encoding::Utf8:
        addUtf8(bytes);
        break;
    case glimt::Encoding::Utf16LE:
    case glimt::Encoding::Utf16BE:
        addUtf16(bytes);
        break;
    }
}

void TextLoader::addCodePage(std::string_view bytes) {
    // Runs without a CR are copied whole; a CR becomes the break, with the LF after it gone.
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        if (afterCr_) {
            afterCr_ = false;
            if (*p == '\n') {
                ++p;
                continue;
            }
        }
        const std::size_t room = kChunkTarget - narrowed_;
        const char* const stop = p + std::min(room, std::size_t(end - p));
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(stop - p)));
        const char* const upTo = cr ? cr : stop;
        std::memcpy(narrow_.get() + narrowed_, p, std::size_t(upTo - p));
        narrowed_ += std::size_t(upTo - p);
        p = upTo;
        if (cr) {
            narrow_[narrowed_++] = '\n';
            afterCr_ = true;
            ++p;
        }
        if (narrowed_ >= kChunkTarget)
            cutNarrow();
    }
}

void TextLoader::putCharacter(char32_t c) {
    if (c >= 0x10000) {
        put(char16_t(0xD800 + ((c - 0x10000) >> 10)));
        put(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        put(char16_t(c));
    }
}

void TextLoader::addUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    char32_t c = 0;
    if (carried_ > 0) {
        // The sequence the last piece ended in, one byte at a time until it is whole.
        int length = -1;
        while (length < 0 && p < end) {
            carry_[carried_++] = *p++;
            length = sequenceAt(carry_, carried_, c);
        }
        if (length < 0)
            return;
        carried_ = 0;
        if (length == 0) {
            failed_ = true;
            return;
        }
        multiByte_ = true;
        putCharacter(c);
    }
    while (p < end) {
        if (!wideNow_ && !afterCr_ && first_ != First::AfterCr) {
            p = passNarrow(p, end);
            if (p == end)
                break;
        }
        const int length = sequenceAt(p, std::size_t(end - p), c);
        if (length == 0) {
            failed_ = true;
            return;
        }
        if (length < 0) {
            while (p < end)
                carry_[carried_++] = *p++;
            return;
        }
        if (length > 1)
            multiByte_ = true;
        p += length;
        putCharacter(c);
    }
}

const unsigned char* TextLoader::passNarrow(const unsigned char* p, const unsigned char* end) {
    // ASCII, line breaks and the two-byte sequences the code page holds (all of Cyrillic) go
    // straight to the chunk's bytes; a CR last in the piece, a longer sequence or one the code page
    // cannot hold is left to put(), and so is the first line break, whose kind it notes.
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kCrs = 0x0D0D0D0D0D0D0D0DULL;
    constexpr std::uint64_t kLfs = 0x0A0A0A0A0A0A0A0AULL;
    const bool known = first_ == First::Known;
    while (p < end) {
        std::size_t room = kChunkTarget - narrowed_;
        char* const out = narrow_.get();
        std::size_t n = narrowed_;
        while (room > 0 && p < end) {
            if (room >= 8 && end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                const std::uint64_t crs = word ^ kCrs;
                const std::uint64_t lfs = known ? kHigh : word ^ kLfs;
                if (!(word & kHigh) && !((crs - kOnes) & ~crs & kHigh) &&
                    !((lfs - kOnes) & ~lfs & kHigh)) {
                    std::memcpy(out + n, p, 8);
                    n += 8;
                    p += 8;
                    room -= 8;
                    continue;
                }
            }
            const unsigned char b = *p;
            if (b < 0x80 && b != '\r' && (known || b != '\n')) {
                out[n++] = char(b);
                ++p;
                --room;
                continue;
            }
            // A CR whose next byte is at hand: the break, with the LF after it gone.
            if (known && b == '\r' && end - p >= 2) {
                out[n++] = '\n';
                p += p[1] == '\n' ? 2 : 1;
                --room;
                continue;
            }
            if (b < 0xC2 || b > 0xDF || end - p < 2 || (p[1] & 0xC0) != 0x80)
                break;
            multiByte_ = true;
            const int c = glimt::cp1251::fromUnicode(char16_t((b & 0x1F) << 6 | (p[1] & 0x3F)));
            if (c < 0)
                break;
            out[n++] = char(c);
            p += 2;
            --room;
        }
        narrowed_ = n;
        if (n < kChunkTarget)
            return p;
        cutNarrow();
    }
    return p;
}

void TextLoader::addUtf16(std::string_view bytes) {
    const bool big = format_.encoding == glimt::Encoding::Utf16BE;
    const auto unit = [big](unsigned char first, unsigned char second) {
        return big ? char16_t(first << 8 | second) : char16_t(first | second << 8);
    };
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    // Well-formed only with every surrogate in a pair.
    const auto take = [this](char16_t u) {
        if (isHigh(u)) {
            failed_ = failed_ || highPending_;
            highPending_ = true;
        } else if (isLow(u)) {
            failed_ = failed_ || !highPending_;
            highPending_ = false;
        } else {
            failed_ = failed_ || highPending_;
        }
        put(u);
    };
    if (carried_ > 0 && p < end) {
        take(unit(carry_[0], *p++));
        carried_ = 0;
    }
    for (; end - p >= 2 && !failed_; p += 2)
        take(unit(p[0], p[1]));
    if (p < end && !failed_)
        carry_[carried_++] = *p;
}

void TextLoader::put(char16_t u) {
    if (afterCr_) {
        afterCr_ = false;
        if (first_ == First::AfterCr) {
            first_ = First::Known;
            firstBreak_ = u == u'\n' ? glimt::LineBreak::CrLf : glimt::LineBreak::Cr;
        }
        if (u == u'\n')
            return;
    }
    if (u == u'\r') {
        afterCr_ = true;
        if (first_ == First::Unseen)
            first_ = First::AfterCr;
        u = u'\n';
    } else if (u == u'\n' && first_ == First::Unseen) {
        first_ = First::Known;
        firstBreak_ = glimt::LineBreak::Lf;
    } else if (u >= 0x80 && !watched_.empty() && watched_.find(u) != std::u16string::npos) {
        met_ = true;
    }
    store(u);
}

void TextLoader::store(char16_t u) {
    if (!wideNow_) {
        const int b = glimt::cp1251::fromUnicode(u);
        if (b >= 0) {
            narrow_[narrowed_++] = char(b);
            if (narrowed_ >= kChunkTarget)
                cutNarrow();
            return;
        }
        // The chunk goes on in UTF-16 from here.
        wide_.reserve(kChunkTarget + 1);
        for (std::size_t i = 0; i < narrowed_; ++i)
            wide_ += glimt::cp1251::toUnicode(static_cast<unsigned char>(narrow_[i]));
        narrowed_ = 0;
        wideNow_ = true;
    }
    wide_ += u;
    // One unit past the size is waited for, so that a surrogate pair is never cut.
    if (wide_.size() > kChunkTarget)
        cutWide();
}

void TextLoader::cutNarrow() {
    chunks_.push_back(std::make_unique<Chunk>(std::string_view(narrow_.get(), narrowed_)));
    made_ += narrowed_;
    narrowed_ = 0;
}

void TextLoader::cutWide() {
    const std::size_t at = isHigh(wide_[kChunkTarget - 1]) && isLow(wide_[kChunkTarget])
                               ? kChunkTarget - 1
                               : kChunkTarget;
    chunks_.push_back(std::make_unique<Chunk>(std::u16string_view(wide_).substr(0, at), nullptr));
    made_ += at;
    wide_.erase(0, at);
    // What is left is at most a pair; the next chunk is code page bytes again if it can be.
    for (const char16_t left : wide_)
        if (!glimt::cp1251::representable(left))
            return;
    for (const char16_t left : wide_)
        narrow_[narrowed_++] = char(glimt::cp1251::fromUnicode(left));
    wide_.clear();
    wideNow_ = false;
}

std::u16string TextLoader::start(std::size_t count) const {
    std::u16string out;
    for (const auto& chunk : chunks_) {
        if (out.size() >= count)
            return out;
        chunk->appendUnits(0, std::min(chunk->size(), count - out.size()), out);
    }
    for (std::size_t i = 0; i < narrowed_ && out.size() < count; ++i)
        out += glimt::cp1251::toUnicode(static_cast<unsigned char>(narrow_[i]));
    out.append(std::u16string_view(wide_).substr(0, count - std::min(count, out.size())));
    return out;
}

void TextLoader::finish() {
    if (finished_)
        return;
    finished_ = true;
    // A sequence, a unit or a pair the bytes end inside of.
    if (carried_ > 0 || highPending_)
        failed_ = true;
    if (first_ == First::AfterCr) {
        first_ = First::Known;
        firstBreak_ = glimt::LineBreak::Cr;
    }
    if (narrowed_ > 0)
        cutNarrow();
    if (!wide_.empty()) {
        chunks_.push_back(std::make_unique<Chunk>(std::u16string_view(wide_), nullptr));
        made_ += wide_.size();
        wide_.clear();
    }
    wideNow_ = false;
}

} // namespace platform::editor
