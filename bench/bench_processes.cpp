// What can only be seen from outside a process: how long Glimt takes to start, against a bare Qt
// main window started the same way, and how much memory it holds at its peak with a document
// loaded and highlighted, against the same program with no document.
#include "Measure.h"
#include "MixedText.h"
#include "StartupProbe.h"
#include "Suite.h"
#include "UnicodeText.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace bench {

namespace {

struct Child {
    long long started = 0; // monotonic, just before the process was spawned
    std::map<std::string, long long> values;
};

// Runs one of the suite's helper programs beside this one and reads the "name value" lines it
// prints. The environment is this process's, the offscreen platform included.
Child runChild(const char* program, const QString& document = {}) {
    const std::string path =
        QCoreApplication::applicationDirPath().toStdString() + "/" + std::string(program);
    if (document.isEmpty())
        ::unsetenv("GLIMT_BENCH_DOCUMENT");
    else
        ::setenv("GLIMT_BENCH_DOCUMENT", QFile::encodeName(document).constData(), 1);
    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    Child child;
    pid_t pid = 0;
    child.started = monotonicNs();
    const int err = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (err != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + path);
    }
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::unsetenv("GLIMT_BENCH_DOCUMENT");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(path + " failed");
    std::istringstream lines(output);
    std::string name;
    long long value = 0;
    while (lines >> name >> value)
        child.values[name] = value;
    return child;
}

double secondsSince(const Child& c, const char* mark) {
    return double(c.values.at(mark) - c.started) / 1e9;
}

// Both programs take turns, so that neither gets a warmer machine than the other.
void startup(benchmark::State& state) {
    runChild("glimt_launch");
    runChild("bare_window");
    std::vector<double> shown, idle, bareShown, bareIdle;
    for (auto _ : state) {
        const Child glimt = runChild("glimt_launch");
        const Child bare = runChild("bare_window");
        shown.push_back(secondsSince(glimt, "shown"));
        idle.push_back(secondsSince(glimt, "idle"));
        bareShown.push_back(secondsSince(bare, "shown"));
        bareIdle.push_back(secondsSince(bare, "idle"));
        state.SetIterationTime(idle.back());
    }
    state.counters["shown_s"] = median(shown);
    state.counters["idle_s"] = median(idle);
    state.counters["bare_shown_s"] = median(bareShown);
    state.counters["bare_idle_s"] = median(bareIdle);
}

void memory(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.txt"));
    {
        const std::string text = mixedText(std::size_t(state.range(0)));
        std::ofstream(QFile::encodeName(path).constData(), std::ios::binary) << text;
    }
    double peak = 0;
    double emptyPeak = 0;
    double length = 0;
    for (auto _ : state) {
        const Child loaded = runChild("glimt_launch", path);
        const Child empty = runChild("glimt_launch");
        peak = double(loaded.values.at("peak_kib")) * 1024;
        emptyPeak = double(empty.values.at("peak_kib")) * 1024;
        length = double(loaded.values.at("length"));
        state.SetIterationTime(secondsSince(loaded, "idle"));
    }
    state.counters["peak_bytes"] = peak;
    state.counters["empty_peak_bytes"] = emptyPeak;
    state.counters["characters"] = length;
}

// The same text read from UTF-8 and from code page 1251, each file opened by its own launcher.
void memoryUtf8(benchmark::State& state) {
    QTemporaryDir dir;
    const QString utf8 = dir.filePath(QStringLiteral("utf8.txt"));
    const QString cp1251 = dir.filePath(QStringLiteral("cp1251.txt"));
    {
        const SameText text = sameText(std::size_t(state.range(0)));
        std::ofstream(QFile::encodeName(utf8).constData(), std::ios::binary) << text.utf8;
        std::ofstream(QFile::encodeName(cp1251).constData(), std::ios::binary) << text.cp1251;
    }
    double peak = 0;
    double basePeak = 0;
    double length = 0;
    for (auto _ : state) {
        const Child loaded = runChild("glimt_launch", utf8);
        const Child base = runChild("glimt_launch", cp1251);
        peak = double(loaded.values.at("peak_kib")) * 1024;
        basePeak = double(base.values.at("peak_kib")) * 1024;
        length = double(loaded.values.at("length"));
        if (base.values.at("length") != loaded.values.at("length"))
            throw std::runtime_error("the two files hold different texts");
        state.SetIterationTime(secondsSince(loaded, "idle"));
    }
    state.counters["peak_bytes"] = peak;
    state.counters["base_peak_bytes"] = basePeak;
    state.counters["characters"] = length;
}

} // namespace

void registerProcessBenchmarks() {
    benchmark::RegisterBenchmark("startup", startup)
        ->Iterations(20)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    registerSizes("memory", memory, 1, 1, 1);
    registerSizes("memory.utf8", memoryUtf8, 1, 1, 1);
}

} // namespace bench
