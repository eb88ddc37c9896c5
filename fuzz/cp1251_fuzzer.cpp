// The code page table both ways. The input is read twice: as bytes, which must decode to what the
// C library's own converter makes of them and come back from Unicode unchanged, and as UTF-16
// code units, which must either come back unchanged or turn into '?' exactly when the code page
// has no byte for them.
//     ./cp1251_fuzzer -max_total_time=600 corpus-work fuzz/corpus/cp1251

#include "core/Cp1251.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <iconv.h>

using namespace glimt;

namespace {

// Each byte as the C library's converter decodes it: a second table, made by other hands. It
// leaves 0x98 unassigned, which Glimt maps to U+0098 so that every byte survives.
std::array<char16_t, 256> g_reference{};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const iconv_t cd = iconv_open("UTF-16LE", "CP1251");
    if (cd == iconv_t(-1))
        __builtin_trap();
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        unsigned char out[4] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1))
            g_reference[b] = b == 0x98 ? u'\u0098' : u'\uFFFF';
        else
            g_reference[b] = char16_t(out[0] | (out[1] << 8));
    }
    iconv_close(cd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::u16string decoded = cp1251::decode(bytes);
    if (decoded.size() != bytes.size())
        __builtin_trap();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const char16_t u = decoded[i];
        if (u != g_reference[b] || u != cp1251::toUnicode(b) || cp1251::fromUnicode(u) != b)
            __builtin_trap();
        // ASCII is itself; nothing above it lands on ASCII or on a UTF-16 surrogate.
        if ((b < 0x80) != (u < 0x80) || (b < 0x80 && u != b) || (u >= 0xD800 && u <= 0xDFFF))
            __builtin_trap();
    }
    if (cp1251::encode(decoded) != bytes)
        __builtin_trap();

    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    const std::string encoded = cp1251::encode(units);
    if (encoded.size() != units.size())
        __builtin_trap();
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        const int b = cp1251::fromUnicode(u);
        if (b < -1 || b > 255 || cp1251::representable(u) != (b >= 0))
            __builtin_trap();
        const auto out = static_cast<unsigned char>(encoded[i]);
        if (b >= 0 ? (out != b || cp1251::toUnicode(out) != u) : out != '?')
            __builtin_trap();
    }
    return 0;
}
