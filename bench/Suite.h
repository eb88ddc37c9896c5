#pragma once

// Each part of the suite registers its benchmarks when the suite's main() asks it to, after the
// application object exists.
namespace bench {

void registerHighlightBenchmarks();
void registerFileBenchmarks();
void registerUnicodeBenchmarks();
void registerStatisticsBenchmarks();
void registerTypingBenchmarks();
void registerProcessBenchmarks();

} // namespace bench
