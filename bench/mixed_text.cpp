// Writes the suite's mixed Russian and English text of a given size to a file, for the timings
// taken from outside the program: mixed_text SIZE_BYTES FILE [utf8]. With "utf8" the same text
// goes out in UTF-8, for editors that do not read code page 1251.
#include "MixedText.h"
#include "core/Cp1251.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SIZE_BYTES FILE [utf8]\n", argv[0]);
        return 2;
    }
    const std::string text = bench::mixedText(std::strtoull(argv[1], nullptr, 10));
    std::ofstream out(argv[2], std::ios::binary);
    if (argc > 3 && std::strcmp(argv[3], "utf8") == 0) {
        std::string utf8;
        utf8.reserve(text.size() * 2);
        for (const char c : text) {
            const char16_t u = glimt::cp1251::toUnicode(static_cast<unsigned char>(c));
            if (u < 0x80) {
                utf8 += char(u);
            } else if (u < 0x800) {
                utf8 += char(0xC0 | (u >> 6));
                utf8 += char(0x80 | (u & 0x3F));
            } else {
                utf8 += char(0xE0 | (u >> 12));
                utf8 += char(0x80 | ((u >> 6) & 0x3F));
                utf8 += char(0x80 | (u & 0x3F));
            }
        }
        out << utf8;
    } else {
        out << text;
    }
    return out ? 0 : 1;
}
