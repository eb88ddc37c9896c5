#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

template <class F> double timed(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each iteration runs the operation and then its baseline, each returning the seconds it took
// (any preparation it does outside its own timing is not counted), so that both see the same
// state of the machine and their ratio comes from one run. The medians go to the counters the
// table is made from: "op_s", "base_s" and "ratio" (operation over baseline).
template <class Op, class Base> void alternate(benchmark::State& state, Op&& op, Base&& base) {
    std::vector<double> ops;
    std::vector<double> bases;
    for (auto _ : state) {
        const double a = op();
        const double b = base();
        ops.push_back(a);
        bases.push_back(b);
        state.SetIterationTime(a);
    }
    const double a = median(ops);
    const double b = median(bases);
    state.counters["op_s"] = a;
    state.counters["base_s"] = b;
    state.counters["ratio"] = b > 0 ? a / b : 0;
}

constexpr long KiB = 1024;
constexpr long MiB = 1024 * KiB;

struct Runs {
    long size;
    int iterations;
};

// The three document sizes every operation is timed at, each with how many times it runs: enough
// for a stable median while the whole suite stays within a few minutes.
template <class F> void registerSizes(const char* name, F fn, int small, int medium, int large) {
    for (const Runs r : {Runs{100 * KiB, small}, Runs{1 * MiB, medium}, Runs{10 * MiB, large}})
        benchmark::RegisterBenchmark(name, fn)
            ->Arg(r.size)
            ->Iterations(r.iterations)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

} // namespace bench
