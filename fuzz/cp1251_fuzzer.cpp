// The code page table both ways. The input is read twice: as bytes, which must come back from
// Unicode unchanged, and as UTF-16 code units, which must either come back unchanged or turn into
// '?' exactly when the code page has no byte for them.
//     ./cp1251_fuzzer -max_total_time=600 corpus-work fuzz/corpus/cp1251

#include "core/Cp1251.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace glimt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::u16string decoded = cp1251::decode(bytes);
    if (decoded.size() != bytes.size())
        __builtin_trap();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const char16_t u = decoded[i];
        if (u != cp1251::toUnicode(b) || cp1251::fromUnicode(u) != b)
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
