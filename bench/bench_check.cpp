// glimt-check's speed, each figure against a baseline from the same run: the engine per core on
// UTF-8 and on code page 1251 against ICU's spoof checker asked word by word; the program on a
// file of 100 MiB against rg on one thread and grep -P, both looking for a Latin letter beside a
// Cyrillic one; a folder of many files on 1, 4 and every core against one job and against rg on
// every thread. The text is the mixed corpus with planted intruders.
//
// Usage: glimt_check_bench [benchmark flags]; scripts/bench-check.sh builds and runs it.
#include "core/Cp1251.h"
#include "core/TextSource.h"
#include "core/WordCheck.h"
#include "corpus/MixedCorpus.h"

#include <benchmark/benchmark.h>
#include <unicode/uspoof.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t CorpusBytes = 10 << 20;
constexpr std::size_t LargeBytes = 100 << 20;

// The pattern both peers are given: a Latin letter beside a Cyrillic one.
const char* const Adjacency = "\\p{Latin}\\p{Cyrillic}|\\p{Cyrillic}\\p{Latin}";

// Built on the first call and kept until the program ends, so the engine benchmarks, the work
// folder and the quality table share one text. The benchmarks fetch it before their timing loop
// starts, which keeps its making out of the figures.
const glimt::corpus::Corpus& corpus() {
    static const glimt::corpus::Corpus c =
        glimt::corpus::makeCorpus(CorpusBytes, 7, glimt::corpus::Sparse);
    return c;
}

// The same characters as corpus(), recoded once. Each one is cast to a single 16-bit unit, which
// relies on the corpus holding nothing above U+FFFF.
const std::string& corpusCp1251() {
    static const std::string s = [] {
        std::u16string units;
        glimt::words::Utf8Source src(corpus().utf8, 0, corpus().utf8.size());
        glimt::words::Char c;
        while (src.next(c))
            units += char16_t(c.code);
        return glimt::cp1251::encode(units);
    }();
    return s;
}

// The first call makes a fresh temporary folder and fills it; later calls only return its path.
// Callers reach it while preparing their arguments, so the writing of the files falls outside the
// measured time.
const std::filesystem::path& workFolder() {
    static const std::filesystem::path dir = [] {
        // mkdtemp() writes the chosen name over the X's, so this has to be a writable array and
        // not a pointer to a literal. The path made from it below is a copy that outlives the
        // array.
        char name[] = "/tmp/glimt-check-bench.XXXXXX";
        const char* made = ::mkdtemp(name);
        if (!made)
            std::abort();
        const std::filesystem::path d(made);
        // The unnamed stream closes at the end of the statement, so the file is flushed before a
        // program reads it.
        std::ofstream(d / "corpus.txt", std::ios::binary) << corpus().utf8;
        std::ofstream(d / "large.txt", std::ios::binary)
            << glimt::corpus::makeCorpus(LargeBytes, 7, glimt::corpus::Sparse).utf8;
        std::filesystem::create_directory(d / "many");
        // Many files of a few hundred KiB each, as a folder of documents is.
        for (int i = 0; i < 240; ++i) {
            // The second argument differs from file to file, 100 to 339. At 512 KiB asked for
            // each, the 240 files come to about 120 MiB.
            const auto part = glimt::corpus::makeCorpus(512 << 10, 100 + i, glimt::corpus::Sparse);
            char file[32];
            std::snprintf(file, sizeof file, "doc%03d.txt", i);
            std::ofstream(d / "many" / file, std::ios::binary) << part.utf8;
        }
        return d;
    }();
    return dir;
}

// Sums the sizes on disk of what the folder runs read. The large file and the programs' output lie
// one level up, so they are neither counted here nor searched by those runs.
std::uintmax_t folderBytes() {
    std::uintmax_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(workFolder() / "many"))
        n += e.file_size();
    return n;
}

// Runs a program with its output thrown away and gives the wall time it took.
double runProgram(std::vector<std::string> args) {
    // The pointers lead into the strings of args, which is taken by value to give writable
    // storage. Neither the vector nor its strings may change until the program has been started.
    // The list must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A file, not /dev/null: grep stops at the first match when its output goes nowhere.
    const std::string out = (workFolder() / "output").string();
    // Truncated at each run, so output does not pile up. Only standard output is redirected; error
    // messages still reach the terminal.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // This replaces the whole environment of the program. The UTF-8 locale makes grep -P read the
    // text as characters, which the script classes in the pattern need.
    std::vector<std::string> env = {"LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // The clock starts once the arguments, environment and file actions are ready, so it covers
    // starting the program, its work and its exit.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    // The call returns an error number instead of setting errno. A program that cannot be started
    // ends the whole benchmark rather than leaving a false time.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        std::abort();
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    // grep and rg exit with 1 when nothing matched, which is still a full search; anything higher
    // is an error. The exit code has meaning only after a normal exit, hence the order of the
    // tests.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        std::abort();
    return std::chrono::duration<double>(end - start).count();
}

// Shared body of the two engine benchmarks; the format must describe the bytes. Each turn checks
// the whole text afresh, and the count from the last turn is reported beside the speed.
void engine(benchmark::State& state, const std::string& bytes, glimt::TextFormat format) {
    std::size_t found = 0;
    for (auto _ : state) {
        const auto findings = glimt::words::checkWords(bytes, format);
        found = findings.size();
        benchmark::DoNotOptimize(found);
    }
    // From this total the library derives bytes_per_second, the counter that Collector picks up
    // for the table.
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
    state.counters["findings"] = double(found);
}

void engineUtf8(benchmark::State& state) {
    engine(state, corpus().utf8, {glimt::Encoding::Utf8, false});
}
void engineCp1251(benchmark::State& state) {
    engine(state, corpusCp1251(), {glimt::Encoding::Cp1251, false});
}

// ICU's spoof checker, restriction level "highly restrictive" (no Latin mixed with Cyrillic),
// asked once per word; the words are cut out before the clock starts.
void icuSpoofPerWord(benchmark::State& state) {
    const std::string& text = corpus().utf8;
    std::vector<std::string_view> words;
    {
        // Cuts out runs of letters and marks. The position is already past the character just
        // read, so its size is taken off to get its start: in "ab, c" the comma starts at 2, which
        // gives the word from 0 to 2, and the next begins at 4. The views point into corpus(),
        // which outlives them.
        glimt::words::Utf8Source src(text, 0, text.size());
        glimt::words::Char c;
        std::size_t begin = 0;
        bool in = false;
        while (src.next(c)) {
            const bool letter = c.kind & (glimt::words::kind::Letter | glimt::words::kind::Mark);
            const std::size_t at = src.position() - c.size;
            if (letter && !in)
                begin = at, in = true;
            else if (!letter && in)
                words.push_back(std::string_view(text).substr(begin, at - begin)), in = false;
        }
    }
    UErrorCode error = U_ZERO_ERROR;
    USpoofChecker* checker = uspoof_open(&error);
    // Limits the checker to this one test, so its other checks add neither time nor findings.
    uspoof_setChecks(checker, USPOOF_RESTRICTION_LEVEL, &error);
    uspoof_setRestrictionLevel(checker, USPOOF_HIGHLY_RESTRICTIVE);
    std::size_t flagged = 0;
    for (auto _ : state) {
        // Reset on each turn, so the counter reports one pass over the words and not the sum of
        // all turns.
        flagged = 0;
        for (const std::string_view w : words) {
            // ICU functions return at once when handed a status that already holds a failure. A
            // fresh one for each word keeps one failure from silencing the rest.
            UErrorCode e = U_ZERO_ERROR;
            // The result is a set of bits for the failed checks; comparing with 0 counts a word
            // once however many are set.
            flagged += uspoof_checkUTF8(checker, w.data(), int32_t(w.size()), nullptr, &e) != 0;
        }
        benchmark::DoNotOptimize(flagged);
    }
    uspoof_close(checker);
    // Counts the whole text, spaces and punctuation included, so the speed can be set against the
    // engine's on the same bytes.
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
    state.counters["findings"] = double(flagged);
}

// Reports the child's wall time in place of the library's own clock, so each benchmark using this
// must be registered with UseManualTime(). The byte count is per run.
void timedRuns(benchmark::State& state, const std::vector<std::string>& args,
               std::uintmax_t bytes) {
    for (auto _ : state)
        state.SetIterationTime(runProgram(args));
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}

std::uintmax_t largeBytes() {
    return std::filesystem::file_size(workFolder() / "large.txt");
}

void programOnFile(benchmark::State& state) {
    timedRuns(state, {GLIMT_CHECK_BINARY, "-j", "1", (workFolder() / "large.txt").string()},
              largeBytes());
}

void rgOnFile(benchmark::State& state) {
    timedRuns(state, {"rg", "-j", "1", "-n", Adjacency, (workFolder() / "large.txt").string()},
              largeBytes());
}

void grepOnFile(benchmark::State& state) {
    timedRuns(state, {"grep", "-P", "-n", Adjacency, (workFolder() / "large.txt").string()},
              largeBytes());
}

void programOnFolder(benchmark::State& state) {
    // An argument of 0 means every core: on a machine with 8 it starts 8 jobs, though the
    // benchmark is still named "program_folder/0". The maximum covers hardware_concurrency()
    // returning 0 when the count is unknown.
    const unsigned jobs = state.range(0) ? unsigned(state.range(0))
                                         : std::max(1u, std::thread::hardware_concurrency());
    timedRuns(
        state,
        {GLIMT_CHECK_BINARY, "-r", "-j", std::to_string(jobs), (workFolder() / "many").string()},
        folderBytes());
    state.counters["jobs"] = jobs;
}

void rgOnFolder(benchmark::State& state) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    timedRuns(
        state,
        {"rg", "-j", std::to_string(threads), "-n", Adjacency, (workFolder() / "many").string()},
        folderBytes());
}

// Keeps each benchmark's bytes per second for the table.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // With repetitions, the median; without, the one run.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            // Built from the function name and arguments alone, leaving out the suffixes for
            // iterations and manual time. "program_folder/4/iterations:5/manual_time" is thus
            // stored as "program_folder/4", the form main() looks up.
            const std::string name = run.run_name.function_name +
                                     (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            // With repetitions the single runs are stored too, and the median, reported after
            // them, overwrites their value.
            if (auto it = run.counters.find("bytes_per_second"); it != run.counters.end())
                speed[name] = it->second.value;
        }
    }
    std::map<std::string, double> speed;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("engine_utf8", engineUtf8)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("engine_cp1251", engineCp1251)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("icu_spoof_per_word", icuSpoofPerWord)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("program_file", programOnFile)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("rg_file", rgOnFile)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("grep_file", grepOnFile)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    // Each Arg() makes a separate benchmark, stored under the names ending in /1, /4 and /0; the
    // first is also the baseline for the others.
    benchmark::RegisterBenchmark("program_folder", programOnFolder)
        ->Arg(1)
        ->Arg(4)
        ->Arg(0)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("rg_folder", rgOnFolder)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    Collector collector;
    // Progress goes to standard error, so standard output carries only the Markdown tables and can
    // be redirected to a file.
    collector.SetOutputStream(&std::cerr);
    collector.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    // Must follow the last run, since the programs read their input here and write their output
    // here. The quality table below needs only the texts in memory.
    std::filesystem::remove_all(workFolder());

    // Decimal megabytes, unlike the MiB of the corpus sizes. A benchmark left out by a flag reads
    // as 0, because the lookup inserts a missing name.
    const auto mb = [&](const std::string& n) { return collector.speed[n] / 1e6; };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // A target is a floor on the speed (MB/s) and one on the ratio; 0 where there is none.
    struct Line {
        std::string what;
        std::string name, baseline;
        const char* baselineWhat;
        double minSpeed, minRatio;
    };
    // The names must match the keys Collector stores. The row for 1 job is its own baseline and so
    // shows a ratio of 1.00×.
    const std::vector<Line> lines = {
        {"engine, UTF-8, one core", "engine_utf8", "icu_spoof_per_word", "ICU spoof check per word",
         300, 10},
        {"engine, code page 1251, one core", "engine_cp1251", "icu_spoof_per_word",
         "ICU spoof check per word", 1000, 0},
        {"glimt-check on the 100 MiB file, one core", "program_file", "rg_file", "rg -j 1", 0, 1},
        {"glimt-check on the 100 MiB file, one core", "program_file", "grep_file", "grep -P", 0, 3},
        {"glimt-check -r, 1 job", "program_folder/1", "program_folder/1", "1 job", 0, 0},
        {"glimt-check -r, 4 jobs", "program_folder/4", "program_folder/1", "1 job", 0, 0},
        {"glimt-check -r, " + std::to_string(cores) + " jobs", "program_folder/0",
         "program_folder/1", "1 job", 0, 0},
        {"glimt-check -r, " + std::to_string(cores) + " jobs", "program_folder/0", "rg_folder",
         "rg, every thread", 0, 1},
    };
    std::cout << "| Operation | MB/s | Baseline | Baseline MB/s | Ratio | Target | Met |\n"
                 "|---|---|---|---|---|---|---|\n";
    for (const Line& l : lines) {
        // Speed over speed, so above 1 means faster than the baseline: 900 MB/s against 30 MB/s
        // gives 30.00×.
        const double speed = mb(l.name), ratio = speed / mb(l.baseline);
        std::string target;
        // Floors of 300 and 10 give "≥ 300 MB/s, ≥ 10×"; with only one of them set, the text has
        // no comma.
        if (l.minSpeed)
            target = "≥ " + std::to_string(int(l.minSpeed)) + " MB/s";
        if (l.minRatio)
            target += (target.empty() ? "≥ " : ", ≥ ") + std::to_string(int(l.minRatio)) + "×";
        const bool met = speed >= l.minSpeed && ratio >= l.minRatio;
        char row[400];
        // A row longer than the buffer is cut, not written past its end. Without a target the last
        // cell stays blank, whatever the comparison gave.
        std::snprintf(row, sizeof row, "| %s | %.0f | %s | %.1f | %.2f× | %s | %s |\n",
                      l.what.c_str(), speed, l.baselineWhat, mb(l.baseline), ratio, target.c_str(),
                      target.empty() ? ""
                      : met          ? "yes"
                                     : "**no**");
        std::cout << row;
    }

    // Quality on the same kind of corpus, dense and sparse: what was planted, what was found.
    std::cout << "\n| Corpus | Words | Planted letters | Of them one-letter words | Found | "
                 "Recall | Letters flagged not planted | Clean words flagged |\n"
                 "|---|---|---|---|---|---|---|---|\n";
    // Runs the checker once more, outside any timing, and compares its findings with what the
    // corpus recorded as planted. The bytes must be the text of that corpus in the encoding named.
    const auto quality = [&](const char* what, const glimt::corpus::Corpus& c,
                             const std::string& bytes, glimt::Encoding encoding) {
        const auto q =
            glimt::corpus::evaluate(c, glimt::words::checkWords(bytes, {encoding, false}));
        char row[400];
        // Recall is found over planted: 199 of 200 prints as 99.50 %. The doubled percent sign
        // prints one.
        std::snprintf(row, sizeof row, "| %s | %zu | %zu | %zu | %zu | %.2f %% | %zu | %zu |\n",
                      what, c.words, q.planted, q.oneLetterPlanted, q.found,
                      100.0 * double(q.found) / double(q.planted), q.falseLetters, q.falseWords);
        std::cout << row;
    };
    quality("10 MiB sparse, UTF-8", corpus(), corpus().utf8, glimt::Encoding::Utf8);
    quality("10 MiB sparse, code page 1251", corpus(), corpusCp1251(), glimt::Encoding::Cp1251);
    // Leaves out the density argument that the sparse corpora pass, so the function's default
    // applies.
    const auto dense = glimt::corpus::makeCorpus(CorpusBytes, 8);
    quality("10 MiB dense, UTF-8", dense, dense.utf8, glimt::Encoding::Utf8);
    return 0;
}
