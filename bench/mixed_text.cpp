// Writes the suite's mixed Russian and English text of a given size to a file, for the timings
// taken from outside the program: mixed_text SIZE_BYTES FILE [utf8]. With "utf8" the same text
// goes out in UTF-8, for editors that do not read code page 1251.
#include "MixedText.h"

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
    if (argc > 3 && std::strcmp(argv[3], "utf8") == 0)
        out << bench::utf8Of(text);
    else
        out << text;
    return out ? 0 : 1;
}
