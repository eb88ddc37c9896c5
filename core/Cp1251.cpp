/*
 * Converts between code page 1251 bytes and UTF-16 through tables built at compile time. The
 * hand-written upper half is the source of the others: its inverse, which serves the header's
 * look-ups of one character, and a full 256-entry table for whole runs of bytes. Both directions
 * map one byte to one code unit, so lengths and positions stay the same.
 */
#include "Cp1251.h"

#include <array>

namespace glimt::cp1251 {

namespace {

// Indexed by the byte minus 0x80: byte 0xC0 is entry 0x40, which holds U+0410. The entries must
// stay distinct, or the inverse would keep just the last byte of a repeated unit.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

constexpr std::array<unsigned char, 65536> makeReverse() {
    std::array<unsigned char, 65536> table{};
    for (int b = 0; b < 0x80; ++b)
        table[kHigh[b]] = static_cast<unsigned char>(0x80 + b);
    return table;
}

constexpr std::array<char16_t, 256> makeAll() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 0x80; ++b)
        table[std::size_t(b)] = char16_t(b);
    for (int b = 0; b < 0x80; ++b)
        table[std::size_t(0x80 + b)] = kHigh[std::size_t(b)];
    return table;
}

constexpr std::array<char16_t, 256> kAll = makeAll();

} // namespace

namespace detail {
// Being constexpr, both tables are filled before any dynamic initialisation runs, so static
// objects elsewhere may already convert text.
extern constexpr std::array<char16_t, 128> high = kHigh;
extern constexpr std::array<unsigned char, 65536> reverse = makeReverse();
} // namespace detail

// The caller provides room for bytes.size() units; no terminator is written.
char16_t* toUnicode(std::string_view bytes, char16_t* out) {
    // Plain char may be signed, and a byte from 0x80 up would then index the table with a negative
    // number.
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i)
        out[i] = kAll[in[i]];
    return out + n;
}

std::u16string decode(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    toUnicode(bytes, out.data());
    return out;
}

// Works by code unit, so a character outside the BMP, being a surrogate pair, becomes two question
// marks.
std::string encode(std::u16string_view text) {
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int b = fromUnicode(text[i]);
        out[i] = b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

} // namespace glimt::cp1251
