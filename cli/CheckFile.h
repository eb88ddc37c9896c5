#pragma once

#include "Inputs.h"
#include "Options.h"

#include <functional>
#include <string>
#include <string_view>

namespace glimt::check {

// What checking one input gives, to be written out in the inputs' order.
struct FileResult {
    std::string out; // for standard output: findings, a diff, or SARIF results
    std::string err; // for standard error
    bool findings = false;
    bool unfixed = false; // a finding with no safe fix, or one --fix could not write
    bool failed = false;  // the input could not be read (or, with --fix, written)
    std::string encoding; // the text's, as SARIF names it; empty when it was not read
};

// Takes a report's text piece by piece as it is made; false stops it (the output failed).
using ReportStream = std::function<bool(std::string_view)>;

// Reads the input, checks it as the options say, and with --fix rewrites it (standard input:
// the fixed text goes to out, the findings to err). Given a stream, the findings of a check
// (without --fix or --diff) go to it as they are rendered instead of into out, so that a file
// dense with findings never has its whole report held.
FileResult checkFile(const Input& input, const Options& options, const ReportStream& stream = {});

} // namespace glimt::check
