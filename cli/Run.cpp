#include "Run.h"

#include "core/WordCheck.h"

#include "CheckFile.h"
#include "Inputs.h"
#include "LspLoop.h"
#include "Options.h"
#include "Output.h"
#include "Process.h"
#include "Report.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>

#ifndef GLIMT_VERSION
#define GLIMT_VERSION "0"
#endif

namespace glimt::check {

namespace {

// NO_COLOR set to anything but the empty string turns colour off, as the convention has it.
bool colourFor(int fd) {
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    return ::isatty(fd) && !(noColour && *noColour) && !(term && std::string_view(term) == "dumb");
}

void say(const std::string& text) {
    writeOut(stderr, text);
    std::fflush(stderr);
}

// Checks the inputs on workers while the calling thread hands each result to emit as soon as
// it and all before it are done, so that the output's order is the inputs' whatever the
// timing. The workers stay at most eight files a job (and 64 at least) ahead of the one being
// written, so that what is held waiting is bounded by the number of jobs, not by the number of
// files; a narrower window left workers idle behind one slow file (twice the time at 15 jobs). emit
// returning false stops the run: the files being checked are finished, no other is started.
template <class Emit>
void checkAll(const std::vector<Input>& inputs, const Options& options, unsigned jobs,
              const ReportStream& stream, Emit emit) {
    if (inputs.size() == 1) {
        // Nothing to keep in order: checked here, its findings written as they are made.
        emit(inputs[0], checkFile(inputs[0], options, stream));
        return;
    }
    const std::size_t ahead = std::max<std::size_t>(64, 8 * std::size_t(jobs));
    std::vector<FileResult> results(inputs.size());
    std::vector<char> done(inputs.size(), 0);
    std::mutex m;
    std::condition_variable ready, room;
    std::size_t next = 0, written = 0;
    bool stop = false;
    const auto work = [&] {
        for (;;) {
            std::size_t i;
            {
                std::unique_lock lock(m);
                room.wait(lock, [&] { return stop || next < written + ahead; });
                if (stop || next >= inputs.size())
                    return;
                i = next++;
            }
            FileResult r = checkFile(inputs[i], options);
            {
                std::lock_guard lock(m);
                results[i] = std::move(r);
                done[i] = 1;
            }
            ready.notify_all();
        }
    };
    std::vector<std::thread> workers;
    try {
        for (unsigned k = 0; k < jobs; ++k)
            workers.emplace_back(work);
    } catch (const std::system_error&) {
        // The system gives fewer threads than asked for: those started do the work.
    }
    if (workers.empty()) {
        // None at all: the calling thread checks each file and writes it out in turn.
        for (const Input& input : inputs)
            if (!emit(input, checkFile(input, options)))
                break;
        return;
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        FileResult r;
        {
            std::unique_lock lock(m);
            ready.wait(lock, [&] { return done[i] != 0; });
            r = std::move(results[i]);
        }
        const bool goOn = emit(inputs[i], r);
        {
            std::lock_guard lock(m);
            written = i + 1;
            stop = !goOn;
        }
        room.notify_all();
        if (!goOn)
            break;
    }
    for (std::thread& t : workers)
        t.join();
}

} // namespace

int run(const std::vector<std::string>& args) {
    Output out(stdout);
    const auto writeError = [&] {
        say(std::string("glimt-check: write error: ") + std::strerror(out.error()) + "\n");
        return 2;
    };
    std::string error;
    auto options = parseOptions(args, error);
    if (!options) {
        say("glimt-check: " + error + "\nTry 'glimt-check --help'.\n");
        return 2;
    }
    if (options->help || options->version) {
        out.write(options->help ? usage() : std::string("glimt-check " GLIMT_VERSION "\n"));
        return out.flush() ? 0 : writeError();
    }
    if (options->lsp)
        return lsp::serve(STDIN_FILENO, STDOUT_FILENO, {options->check, options->language});
    if (options->check == Check::Words && words::dictionariesMissing())
        say("glimt-check: no spelling dictionaries (hunspell-en-us, hunspell-ru): only words typed "
            "in two alphabets are reported\n");
    const std::vector<Input> inputs = collectInputs(*options);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // More threads than a few per core only cost memory, and past the system's limit none start.
    const unsigned jobs = static_cast<unsigned>(std::min<std::size_t>(
        {options->jobs ? options->jobs : cores, inputs.size(), std::size_t(cores) * 4}));

    // --fix on standard input is a filter: the fixed text is the output, the findings go to the
    // error stream (Options makes sure standard input is then the only input).
    const bool filter = options->fix && inputs.size() == 1 && inputs[0].standardInput;
    const bool sarifLogOut = options->format == Format::Sarif && !options->diff && !filter;
    if (options->colour == Colour::Auto)
        options->colour =
            colourFor(filter ? STDERR_FILENO : STDOUT_FILENO) ? Colour::Always : Colour::Never;
    bool findings = false, unfixed = false, failed = false, anyResult = false;
    // The files the log names, for its end: standard input first, where its results point.
    std::vector<SarifArtifact> artifacts;
    if (std::any_of(inputs.begin(), inputs.end(), [](const Input& i) { return i.standardInput; }))
        artifacts.push_back({"", true, ""});
    if (sarifLogOut)
        out.write(sarifHead());
    const ReportStream stream = [&](std::string_view piece) { return out.write(piece); };
    checkAll(inputs, *options, jobs, stream, [&](const Input& input, const FileResult& r) {
        findings = findings || r.findings;
        unfixed = unfixed || r.unfixed;
        failed = failed || r.failed;
        if (sarifLogOut && !r.out.empty()) {
            out.write(anyResult ? "," : "");
            anyResult = true;
        }
        if (sarifLogOut && !r.encoding.empty()) {
            if (input.standardInput)
                artifacts.front().encoding = r.encoding;
            else if (r.findings)
                artifacts.push_back({input.path, false, r.encoding});
        }
        out.write(r.out);
        // Flushed file by file, so that a pipe's reader sees each file's findings as they come.
        out.flush();
        say(r.err);
        return out.error() == 0;
    });
    if (sarifLogOut)
        out.write(sarifTail(artifacts));
    if (!out.flush())
        return writeError();
    if (failed)
        return 2;
    if (options->fix)
        return unfixed ? 1 : 0;
    return findings ? 1 : 0;
}

} // namespace glimt::check
