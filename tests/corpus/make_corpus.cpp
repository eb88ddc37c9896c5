// Writes a mixed corpus and its truth file:
//     glimt-make-corpus SIZE_MIB SEED TEXT TRUTH [sparse|switch|switch-sparse]
// "switch": Russian sentences quoting English (SwitchCorpus.h) instead of the word lists.
#include "MixedCorpus.h"
#include "SwitchCorpus.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

int main(int argc, char** argv) {
    // With four arguments the mode stays empty, which passes no comparison below and so ends in
    // makeCorpus with the Dense setting.
    const std::string_view mode = argc == 6 ? argv[5] : "";
    if ((argc != 5 && argc != 6) ||
        (argc == 6 && mode != "sparse" && mode != "switch" && mode != "switch-sparse")) {
        std::fprintf(stderr, "usage: %s SIZE_MIB SEED TEXT TRUTH [sparse|switch|switch-sparse]\n",
                     argv[0]);
        return 2;
    }
    // The size may be a fraction: 0.5 gives 0.5 * 1048576 = 524288 bytes.
    const auto bytes = std::size_t(std::atof(argv[1]) * (1 << 20));
    const auto seed = std::uint32_t(std::atoi(argv[2]));
    using namespace glimt::corpus;
    // The prefix test takes both switch modes, and the inner comparison then picks the density.
    const Corpus corpus = mode.starts_with("switch")
                              ? makeSwitchCorpus(switchPool(), bytes, seed,
                                                 mode == "switch" ? SwitchDense : SwitchSparse)
                              : makeCorpus(bytes, seed, mode == "sparse" ? Sparse : Dense);
    if (corpus.utf8.empty()) {
        std::fprintf(stderr, "%s: no pool of sentences to build from\n", argv[0]);
        return 1;
    }
    // Binary mode keeps the mix of LF and CR LF endings exactly as generated; text mode could
    // rewrite them on some platforms.
    std::ofstream(argv[3], std::ios::binary) << corpus.utf8;
    std::ofstream(argv[4], std::ios::binary) << glimt::corpus::truthFile(corpus);
    // Letters are counted, not words: a three-letter word typed wholly in the other alphabet adds
    // three.
    std::printf("%zu bytes, %zu words, %zu planted letters\n", corpus.utf8.size(), corpus.words,
                corpus.truth.size());
    return 0;
}
