// The statistics window counts the whole document each time it is shown, so the count has to keep
// up with the plainest pass over the same bytes: one that only counts one byte value. Both run
// here on the same 10 MiB of mixed Russian and English text, and the last benchmark times them
// side by side, pass for pass, to report their ratio from one run.
#include "core/Cp1251.h"
#include "core/WordCount.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kDocumentSize = 10 * 1024 * 1024;

// Words and the runs between them as a typed document has them: line breaks as CR LF, a
// no-break space now and then, words with apostrophes, hyphens and digits.
std::string makeDocument() {
    const std::array<std::u16string_view, 16> words = {
        u"the",   u"quick", u"brown",     u"fox",   u"don't", u"letters", u"2024",  u"Glimt",
        u"текст", u"слово", u"кириллица", u"буквы", u"ёжик",  u"Привет",  u"съешь", u"ещё"};
    const std::array<std::u16string_view, 10> gaps = {u" ",    u" ",   u" ",  u", ", u". ",
                                                      u"\r\n", u" - ", u"! ", u"\t", u"\u00a0"};
    std::array<std::string, words.size()> encodedWords;
    std::array<std::string, gaps.size()> encodedGaps;
    for (std::size_t i = 0; i < words.size(); ++i)
        encodedWords[i] = glimt::cp1251::encode(words[i]);
    for (std::size_t i = 0; i < gaps.size(); ++i)
        encodedGaps[i] = glimt::cp1251::encode(gaps[i]);

    std::string text;
    text.reserve(kDocumentSize + 64);
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 16;
    };
    while (text.size() < kDocumentSize) {
        text += encodedWords[next() % words.size()];
        text += encodedGaps[next() % gaps.size()];
    }
    text.resize(kDocumentSize);
    return text;
}

const std::string& document() {
    static const std::string text = makeDocument();
    return text;
}

std::ptrdiff_t countBlanks(std::string_view text) {
    return std::count(text.begin(), text.end(), ' ');
}

void BM_TextStatistics(benchmark::State& state) {
    const std::string_view text = document();
    for (auto _ : state) {
        glimt::TextStatistics stats = glimt::textStatistics(text);
        benchmark::DoNotOptimize(stats);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TextStatistics)->Unit(benchmark::kMillisecond);

void BM_CountOneByteValue(benchmark::State& state) {
    const std::string_view text = document();
    for (auto _ : state) {
        std::ptrdiff_t blanks = countBlanks(text);
        benchmark::DoNotOptimize(blanks);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CountOneByteValue)->Unit(benchmark::kMillisecond);

// Alternating the two passes inside one loop gives both the same state of the caches and of the
// clock, so the ratio does not drift with the machine between two separate benchmarks.
void BM_StatisticsToBaseline(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string_view text = document();
    Clock::duration statisticsTime{};
    Clock::duration baselineTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        glimt::TextStatistics stats = glimt::textStatistics(text);
        benchmark::DoNotOptimize(stats);
        benchmark::ClobberMemory();
        const auto middle = Clock::now();
        std::ptrdiff_t blanks = countBlanks(text);
        benchmark::DoNotOptimize(blanks);
        benchmark::ClobberMemory();
        const auto end = Clock::now();
        statisticsTime += middle - start;
        baselineTime += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    const auto milliseconds = [&state](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() /
               static_cast<double>(state.iterations());
    };
    state.counters["statistics_ms"] = milliseconds(statisticsTime);
    state.counters["baseline_ms"] = milliseconds(baselineTime);
    state.counters["ratio"] = std::chrono::duration<double>(statisticsTime).count() /
                              std::chrono::duration<double>(baselineTime).count();
}
BENCHMARK(BM_StatisticsToBaseline)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
