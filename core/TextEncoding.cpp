#include "TextEncoding.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glimt {

namespace {

constexpr std::string_view kUtf8Bom("\xEF\xBB\xBF", 3);
constexpr std::string_view kUtf16LeBom("\xFF\xFE", 2);
constexpr std::string_view kUtf16BeBom("\xFE\xFF", 2);

bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

char16_t unitAt(std::string_view bytes, std::size_t i, bool bigEndian) {
    const auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
    const auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
    return char16_t(lo | (hi << 8));
}

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Well-formed UTF-16: an even length and every surrogate in a pair.
bool isValidUtf16(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const char16_t u = unitAt(bytes, i, bigEndian);
        if (isHighSurrogate(u)) {
            if (i + 2 >= bytes.size() || !isLowSurrogate(unitAt(bytes, i + 2, bigEndian)))
                return false;
            i += 2;
        } else if (isLowSurrogate(u)) {
            return false;
        }
    }
    return true;
}

#if defined(__SSE2__)
// Sixteen bytes at a time while they hold only ASCII and two-byte sequences (all of Cyrillic):
// every continuation byte must follow a lead byte of C2..DF and every such lead must be followed
// by one. Stops, at a sequence boundary, before the first block that holds anything else (a
// longer sequence, a bad byte), which the caller checks byte by byte.
const unsigned char* passTwoByteBlocks(const unsigned char* p, const unsigned char* end,
                                       bool& multi) {
    const __m128i c0 = _mm_set1_epi8(char(0xC0)), e0 = _mm_set1_epi8(char(0xE0));
    const __m128i fe = _mm_set1_epi8(char(0xFE)), x80 = _mm_set1_epi8(char(0x80));
    while (end - p >= 17) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        if (!high) {
            p += 16;
            continue;
        }
        const unsigned cont =
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, c0), x80)));
        const unsigned lead = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, e0), c0)));
        const unsigned overlong =
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, fe), c0)));
        if ((high & ~(cont | lead)) || overlong || cont != ((lead << 1) & 0xFFFF))
            break;
        if (lead & 0x8000) { // the last lead's continuation is the next block's first byte
            if ((p[16] & 0xC0) != 0x80)
                break;
            p += 17;
        } else {
            p += 16;
        }
        multi = true;
    }
    return p;
}
#endif

} // namespace

bool isValidUtf8(std::string_view bytes, bool* multiByte) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    bool multi = false;
#if defined(__SSE2__)
    const unsigned char* bytewise = p;
#endif
    while (p < end) {
#if defined(__SSE2__)
        if (p >= bytewise) {
            p = passTwoByteBlocks(p, end, multi);
            bytewise = p + 16; // the block that stopped the pass goes byte by byte
        }
#endif
        // Runs of ASCII, the bulk of most texts, are passed eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        multi = true;
        int extra;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            if (b == 0xE0)
                lo = 0xA0; // overlong
            if (b == 0xED)
                hi = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            if (b == 0xF0)
                lo = 0x90; // overlong
            if (b == 0xF4)
                hi = 0x8F; // past U+10FFFF
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        if (p[1] < lo || p[1] > hi)
            return false;
        for (int k = 2; k <= extra; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return false;
        p += extra + 1;
    }
    if (multiByte)
        *multiByte = multi;
    return true;
}

TextFormat detectFormat(std::string_view bytes) {
    if (startsWith(bytes, kUtf8Bom)) {
        if (isValidUtf8(bytes.substr(kUtf8Bom.size())))
            return {Encoding::Utf8, true};
        return {};
    }
    if (startsWith(bytes, kUtf16LeBom))
        return isValidUtf16(bytes.substr(2), false) ? TextFormat{Encoding::Utf16LE, true}
                                                    : TextFormat{};
    if (startsWith(bytes, kUtf16BeBom))
        return isValidUtf16(bytes.substr(2), true) ? TextFormat{Encoding::Utf16BE, true}
                                                   : TextFormat{};
    bool multi = false;
    if (isValidUtf8(bytes, &multi) && multi)
        return {Encoding::Utf8, false};
    return {};
}

std::string_view byteOrderMark(TextFormat format) {
    if (!format.byteOrderMark)
        return {};
    switch (format.encoding) {
    case Encoding::Utf8:
        return kUtf8Bom;
    case Encoding::Utf16LE:
        return kUtf16LeBom;
    case Encoding::Utf16BE:
        return kUtf16BeBom;
    case Encoding::Cp1251:
        break;
    }
    return {};
}

LineBreak firstLineBreak(std::u16string_view text) {
    const std::size_t at = text.find_first_of(u"\r\n");
    if (at == std::u16string_view::npos)
        return LineBreak::CrLf;
    if (text[at] == u'\n')
        return LineBreak::Lf;
    return at + 1 < text.size() && text[at + 1] == u'\n' ? LineBreak::CrLf : LineBreak::Cr;
}

std::u16string_view lineBreakUnits(LineBreak kind) {
    switch (kind) {
    case LineBreak::Lf:
        return u"\n";
    case LineBreak::Cr:
        return u"\r";
    case LineBreak::CrLf:
        break;
    }
    return u"\r\n";
}

char16_t* decodeUnicode(std::string_view bytes, TextFormat format, char16_t* out) {
    if (startsWith(bytes, byteOrderMark(format)))
        bytes.remove_prefix(byteOrderMark(format).size());
    if (format.encoding == Encoding::Utf16LE || format.encoding == Encoding::Utf16BE) {
        const bool big = format.encoding == Encoding::Utf16BE;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            *out++ = unitAt(bytes, i, big);
        return out;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        char32_t c;
        if (b < 0x80) {
            c = b;
            p += 1;
        } else if (b < 0xE0) {
            c = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
            p += 2;
        } else if (b < 0xF0) {
            c = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            p += 3;
        } else {
            c = char32_t(b & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
                char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            p += 4;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            *out++ = char16_t(0xD800 + (c >> 10));
            *out++ = char16_t(0xDC00 + (c & 0x3FF));
        } else {
            *out++ = char16_t(c);
        }
    }
    return out;
}

std::u16string decodeUnicode(std::string_view bytes, TextFormat format) {
    std::u16string out(bytes.size(), u'\0');
    out.resize(std::size_t(decodeUnicode(bytes, format, out.data()) - out.data()));
    return out;
}

namespace {

// The bytes are written to a small buffer and appended to the result a block at a time. Room for
// the longest result is only reserved: the pages the text never reaches are never touched, so
// this costs less than measuring the text first.
constexpr std::size_t kBlock = 16 * 1024;
// The longest step writes four bytes, and the shortest stores one byte more.
constexpr std::size_t kSlack = 16;

// The UTF-8 of text, each lineEnd unit written as breakBytes (at most three bytes).
std::string encodeUtf8(std::u16string_view text, std::string_view mark, char16_t lineEnd,
                       std::string_view breakBytes) {
    const char16_t* const p = text.data();
    const std::size_t n = text.size();
    std::string out;
    out.reserve(mark.size() + 3 * n);
    out.append(mark);
    char buffer[kBlock + kSlack];
    char* o = buffer;
    const bool asciiEnd = lineEnd < 0x80;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::size_t(o - buffer) >= kBlock) {
            out.append(buffer, std::size_t(o - buffer));
            o = buffer;
        }
        // Four ASCII units at a time, the bulk of Latin text and of what lies between words.
        if (!asciiEnd) {
            while (i + 4 <= n && std::size_t(o - buffer) < kBlock) {
                std::uint64_t four;
                std::memcpy(&four, p + i, 8);
                if (four & 0xFF80FF80FF80FF80ULL)
                    break;
                o[0] = char(p[i]);
                o[1] = char(p[i + 1]);
                o[2] = char(p[i + 2]);
                o[3] = char(p[i + 3]);
                o += 4;
                i += 4;
            }
            if (i == n)
                break;
        }
        const unsigned u = p[i];
        if (u < 0x800 && u != lineEnd) {
            // The bulk of Latin and Cyrillic text, one or two bytes, without a branch between;
            // the second byte of a one-byte character is overwritten by the next.
            const bool two = u >= 0x80;
            o[0] = char(two ? 0xC0 | (u >> 6) : u);
            o[1] = char(0x80 | (u & 0x3F));
            o += 1 + two;
        } else if (u == lineEnd) {
            o = std::copy(breakBytes.begin(), breakBytes.end(), o);
        } else if (isHighSurrogate(char16_t(u)) && i + 1 < n && isLowSurrogate(p[i + 1])) {
            const char32_t c = 0x10000 + (char32_t(u - 0xD800) << 10) + char32_t(p[++i] - 0xDC00);
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            const unsigned v = (u & 0xF800) == 0xD800 ? 0xFFFD : u;
            *o++ = char(0xE0 | (v >> 12));
            *o++ = char(0x80 | ((v >> 6) & 0x3F));
            *o++ = char(0x80 | (v & 0x3F));
        }
    }
    out.append(buffer, std::size_t(o - buffer));
    return out;
}

std::string encodeUtf16(std::u16string_view text, std::string_view mark, bool big, char16_t lineEnd,
                        std::u16string_view breakUnits) {
    const char16_t* const p = text.data();
    const std::size_t n = text.size();
    std::string out;
    out.reserve(mark.size() + 2 * n * std::max<std::size_t>(1, breakUnits.size()));
    out.append(mark);
    char buffer[kBlock + kSlack];
    char* o = buffer;
    const unsigned swap = big ? 8 : 0;
    const auto put = [swap](char*& at, unsigned v) {
        at[0] = char(v >> swap);
        at[1] = char(v >> (8 - swap));
        at += 2;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (std::size_t(o - buffer) >= kBlock) {
            out.append(buffer, std::size_t(o - buffer));
            o = buffer;
        }
        unsigned u = p[i];
        if ((u & 0xF800) != 0xD800 && u != lineEnd) {
            put(o, u);
        } else if (u == lineEnd) {
            for (const unsigned b : breakUnits)
                put(o, b);
        } else if (isHighSurrogate(char16_t(u)) && i + 1 < n && isLowSurrogate(p[i + 1])) {
            put(o, u);
            put(o, p[++i]);
        } else {
            put(o, 0xFFFD);
        }
    }
    out.append(buffer, std::size_t(o - buffer));
    return out;
}

} // namespace

std::string encodeUnicode(std::u16string_view text, TextFormat format, char16_t lineEnd,
                          LineBreak kind) {
    const std::string_view mark = byteOrderMark(format);
    const std::u16string_view breakUnits = lineBreakUnits(kind);
    if (format.encoding == Encoding::Utf16LE || format.encoding == Encoding::Utf16BE)
        return encodeUtf16(text, mark, format.encoding == Encoding::Utf16BE, lineEnd, breakUnits);
    const std::string breakBytes(breakUnits.begin(), breakUnits.end());
    return encodeUtf8(text, mark, lineEnd, breakBytes);
}

std::string encodeUnicode(std::u16string_view text, TextFormat format) {
    // Each LF written as an LF: the text as it is.
    return encodeUnicode(text, format, u'\n', LineBreak::Lf);
}

} // namespace glimt
