#include "Run.h"

#include "CheckFile.h"
#include "Inputs.h"
#include "Options.h"
#include "Process.h"
#include "Report.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#ifndef GLIMT_VERSION
#define GLIMT_VERSION "0"
#endif

namespace glimt::check {

namespace {

void write(std::FILE* to, const std::string& text) {
    writeOut(to, text);
}

// Checks the inputs on workers while the calling thread writes each result as soon as it and
// all before it are done, so that the output's order is the inputs' whatever the timing.
template <class Emit>
void checkAll(const std::vector<Input>& inputs, const Options& options, unsigned jobs, Emit emit) {
    std::vector<FileResult> results(inputs.size());
    std::vector<char> done(inputs.size(), 0);
    std::mutex m;
    std::condition_variable cv;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next++) < inputs.size();) {
            FileResult r = checkFile(inputs[i], options);
            {
                std::lock_guard lock(m);
                results[i] = std::move(r);
                done[i] = 1;
            }
            cv.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned k = 0; k < jobs; ++k)
        workers.emplace_back(work);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        FileResult r;
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return done[i] != 0; });
            r = std::move(results[i]);
        }
        emit(r);
    }
    for (std::thread& t : workers)
        t.join();
}

} // namespace

int run(const std::vector<std::string>& args) {
    std::string error;
    const auto options = parseOptions(args, error);
    if (!options) {
        write(stderr, "glimt-check: " + error + "\nTry 'glimt-check --help'.\n");
        return 2;
    }
    if (options->help) {
        write(stdout, usage());
        return 0;
    }
    if (options->version) {
        write(stdout, "glimt-check " GLIMT_VERSION "\n");
        return 0;
    }
    const std::vector<Input> inputs = collectInputs(*options);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned jobs = static_cast<unsigned>(
        std::min<std::size_t>(options->jobs ? options->jobs : cores, inputs.size()));

    // --fix on standard input is a filter: the fixed text is the output, the findings go to the
    // error stream (Options makes sure standard input is then the only input).
    const bool filter = options->fix && inputs.size() == 1 && inputs[0].standardInput;
    const bool sarifLogOut = options->format == Format::Sarif && !options->diff && !filter;
    bool findings = false, unfixed = false, failed = false;
    std::string sarif;
    checkAll(inputs, *options, jobs, [&](const FileResult& r) {
        findings = findings || r.findings;
        unfixed = unfixed || r.unfixed;
        failed = failed || r.failed;
        if (sarifLogOut) {
            if (!r.out.empty())
                sarif += (sarif.empty() ? "" : ",") + r.out;
        } else {
            write(stdout, r.out);
        }
        write(stderr, r.err);
        std::fflush(stdout);
        std::fflush(stderr);
    });
    if (sarifLogOut)
        write(stdout, sarifLog(sarif));
    if (failed)
        return 2;
    if (options->fix)
        return unfixed ? 1 : 0;
    return findings ? 1 : 0;
}

} // namespace glimt::check
