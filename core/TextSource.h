#pragma once

#include "Cp1251.h"
#include "Letters.h"
#include "TextEncoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace glimt::words {

// One character of a text as the word engine reads it: its code point, how many bytes of the
// text it takes, and its kind (Letters.h).
struct Char {
    char32_t code = 0;
    std::uint32_t size = 0;
    std::uint16_t kind = 0;
};

// The sources read a range of a text's bytes one character at a time, straight from the bytes,
// so that a finding's position is a byte offset in the file as it is. Bytes that do not decode
// are read one at a time as U+FFFD, which is no letter: a bad byte ends a word and is kept as it
// is by a fix. next() is the scanner's inner loop: always inlined, the rare long sequences of
// UTF-8 decoded out of line.
class Cp1251Source {
public:
    Cp1251Source(std::string_view bytes, std::size_t begin, std::size_t end)
        : p_(reinterpret_cast<const unsigned char*>(bytes.data())), i_(begin), end_(end),
          kinds_(table()) {}

    [[gnu::always_inline]] bool next(Char& c) {
        if (i_ >= end_)
            return false;
        const unsigned char b = p_[i_++];
        c = {cp1251::toUnicode(b), 1, kinds_[b]};
        return true;
    }
    std::size_t position() const { return i_; }

    // Back to a character's start already read (the scanner reads a word ahead).
    void seek(std::size_t at) { i_ = at; }

private:
    static const std::uint16_t* table() {
        static const std::array<std::uint16_t, 256> t = [] {
            std::array<std::uint16_t, 256> a{};
            for (int b = 0; b < 256; ++b)
                a[b] = kindOf(cp1251::toUnicode(static_cast<unsigned char>(b)));
            return a;
        }();
        return t.data();
    }

    const unsigned char* p_;
    std::size_t i_, end_;
    const std::uint16_t* kinds_;
};

class Utf8Source {
public:
    Utf8Source(std::string_view bytes, std::size_t begin, std::size_t end)
        : p_(reinterpret_cast<const unsigned char*>(bytes.data())), i_(begin), end_(end),
          fast_(fastKindTable()) {}

    [[gnu::always_inline]] bool next(Char& c) {
        if (i_ >= end_)
            return false;
        const unsigned char b = p_[i_];
        if (b < 0x80) {
            c = {b, 1, fast_[b]};
            ++i_;
            return true;
        }
        // Two-byte sequences, where Cyrillic lives, without the general decoder's branches.
        if (b >= 0xC2 && b <= 0xDF && end_ - i_ >= 2 && (p_[i_ + 1] & 0xC0) == 0x80) {
            const char32_t code = char32_t(b & 0x1F) << 6 | (p_[i_ + 1] & 0x3F);
            c = {code, 2, code < FastKinds ? fast_[code] : kindOf(code)};
            i_ += 2;
            return true;
        }
        c = decodeLong();
        i_ += c.size;
        return true;
    }
    std::size_t position() const { return i_; }

    // Back to a character's start already read (the scanner reads a word ahead).
    void seek(std::size_t at) { i_ = at; }

private:
    [[gnu::noinline]] Char decodeLong() const {
        const Char bad{0xFFFD, 1, 0};
        const unsigned char b = p_[i_];
        int extra;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t code;
        if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            code = b & 0x0F;
            lo = b == 0xE0 ? 0xA0 : lo;
            hi = b == 0xED ? 0x9F : hi;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            code = b & 0x07;
            lo = b == 0xF0 ? 0x90 : lo;
            hi = b == 0xF4 ? 0x8F : hi;
        } else {
            return bad;
        }
        if (end_ - i_ <= std::size_t(extra) || p_[i_ + 1] < lo || p_[i_ + 1] > hi)
            return bad;
        for (int k = 1; k <= extra; ++k) {
            if ((p_[i_ + k] & 0xC0) != 0x80)
                return bad;
            code = code << 6 | (p_[i_ + k] & 0x3F);
        }
        return {code, std::uint32_t(extra + 1), kindOf(code)};
    }

    const unsigned char* p_;
    std::size_t i_, end_;
    const std::uint16_t* fast_;
};

template <bool BigEndian> class Utf16Source {
public:
    Utf16Source(std::string_view bytes, std::size_t begin, std::size_t end)
        : p_(reinterpret_cast<const unsigned char*>(bytes.data())), i_(begin), end_(end) {}

    [[gnu::always_inline]] bool next(Char& c) {
        if (i_ >= end_)
            return false;
        if (end_ - i_ < 2) { // an odd last byte
            c = {0xFFFD, 1, 0};
            ++i_;
            return true;
        }
        const char16_t u = unit(i_);
        if (u >= 0xD800 && u <= 0xDBFF && end_ - i_ >= 4) {
            const char16_t low = unit(i_ + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                const char32_t code = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00);
                c = {code, 4, kindOf(code)};
                i_ += 4;
                return true;
            }
        }
        c = {u >= 0xD800 && u <= 0xDFFF ? char32_t(0xFFFD) : char32_t(u), 2, kindOf(u)};
        i_ += 2;
        return true;
    }
    std::size_t position() const { return i_; }
    // Back to a character's start already read (the scanner reads a word ahead).
    void seek(std::size_t at) { i_ = at; }

private:
    char16_t unit(std::size_t at) const {
        return BigEndian ? char16_t(p_[at] << 8 | p_[at + 1]) : char16_t(p_[at] | p_[at + 1] << 8);
    }

    const unsigned char* p_;
    std::size_t i_, end_;
};

// Where a text's characters start: past its byte order mark, when it has one.
inline std::size_t textStart(std::string_view bytes, TextFormat format) {
    const std::string_view bom = byteOrderMark(format);
    return bytes.substr(0, bom.size()) == bom ? bom.size() : 0;
}

// Calls f with the source that reads bytes in format.
template <class F> decltype(auto) withSource(std::string_view bytes, TextFormat format, F&& f) {
    const std::size_t begin = textStart(bytes, format);
    switch (format.encoding) {
    case Encoding::Utf8:
        return f(Utf8Source(bytes, begin, bytes.size()));
    case Encoding::Utf16LE:
        return f(Utf16Source<false>(bytes, begin, bytes.size()));
    case Encoding::Utf16BE:
        return f(Utf16Source<true>(bytes, begin, bytes.size()));
    case Encoding::Cp1251:
        break;
    }
    return f(Cp1251Source(bytes, begin, bytes.size()));
}

// The bytes of one character in an encoding, empty when the encoding cannot hold it.
std::string encodeChar(char32_t c, Encoding encoding);

// One code point's UTF-8, appended.
void appendUtf8(std::string& out, char32_t c);

// UTF-8 of code points, for messages.
std::string toUtf8(std::u32string_view text);

} // namespace glimt::words
