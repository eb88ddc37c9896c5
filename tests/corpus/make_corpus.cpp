// Writes a mixed corpus and its truth file:  glimt-make-corpus SIZE_MIB SEED TEXT TRUTH [sparse]
#include "MixedCorpus.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 5 && !(argc == 6 && std::string_view(argv[5]) == "sparse")) {
        std::fprintf(stderr, "usage: %s SIZE_MIB SEED TEXT TRUTH [sparse]\n", argv[0]);
        return 2;
    }
    const auto corpus = glimt::corpus::makeCorpus(
        std::size_t(std::atof(argv[1]) * (1 << 20)), std::uint32_t(std::atoi(argv[2])),
        argc == 6 ? glimt::corpus::Sparse : glimt::corpus::Dense);
    std::ofstream(argv[3], std::ios::binary) << corpus.utf8;
    std::ofstream(argv[4], std::ios::binary) << glimt::corpus::truthFile(corpus);
    std::printf("%zu bytes, %zu words, %zu planted letters\n", corpus.utf8.size(), corpus.words,
                corpus.truth.size());
    return 0;
}
