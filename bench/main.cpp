// The performance suite: every operation a user waits on, each against a baseline measured in
// the same run, printed as one Markdown table and written as JSON.
//
// Usage: glimt_bench [--json=FILE] [benchmark flags]; scripts/bench.sh builds and runs it.
#include "Suite.h"
#include "Table.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

// Shows the progress on the error stream and keeps every run for the table.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            bench::Counters& counters =
                results[run.run_name.function_name + "/" + run.run_name.args];
            for (const auto& [name, counter] : run.counters)
                counters[name] = counter.value;
        }
    }
    bench::Results results;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string json;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--json=", 7) == 0)
            json = argv[i] + 7;
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    QApplication app(count, args.data());
    bench::registerHighlightBenchmarks();
    bench::registerFileBenchmarks();
    bench::registerUnicodeBenchmarks();
    bench::registerStatisticsBenchmarks();
    bench::registerTypingBenchmarks();
    bench::registerProcessBenchmarks();
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;

    Collector collector;
    collector.SetOutputStream(&std::cerr);
    collector.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const bench::Machine machine = bench::thisMachine();
    const std::vector<bench::Row> rows = bench::makeRows(collector.results);
    bench::printMarkdown(std::cout, machine, rows);
    if (!json.empty() && !bench::writeJson(json, machine, rows)) {
        std::cerr << "cannot write " << json << "\n";
        return 1;
    }
    return 0;
}
