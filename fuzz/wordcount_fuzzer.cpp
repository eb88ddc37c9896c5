// glimt::textStatistics against a count written the slow way: the text is cut at every
// separator and the non-empty pieces are the words.
//     ./wordcount_fuzzer -max_total_time=600 corpus-work fuzz/corpus/wordcount

#include "core/WordCount.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Written out again rather than taken from WordCount.h, so that a wrong table there shows.
const std::string_view kSeparators("\t\n\r !,-.:;?", 11);
const std::string_view kBlanks("\t\n\r \xA0", 5);

std::vector<std::string> pieces(std::string_view text) {
    std::vector<std::string> words(1);
    for (const char c : text) {
        if (kSeparators.find(c) != std::string_view::npos)
            words.emplace_back();
        else
            words.back() += c;
    }
    std::erase_if(words, [](const std::string& w) { return w.empty(); });
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const glimt::TextStatistics stats = glimt::textStatistics(text);

    const std::vector<std::string> words = pieces(text);
    long long nonSpace = 0;
    for (const char c : text)
        nonSpace += kBlanks.find(c) == std::string_view::npos;

    if (stats.words != static_cast<long long>(words.size()) || stats.nonSpace != nonSpace)
        __builtin_trap();
    if (glimt::countWords(text) != stats.words || glimt::countNonSpace(text) != stats.nonSpace)
        __builtin_trap();
    return 0;
}
