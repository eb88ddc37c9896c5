#pragma once

#include "core/TextEncoding.h"

#include <optional>
#include <string>
#include <vector>

namespace glimt::check {

enum class Format { Text, Json, Sarif };
// Words: the word engine's verdicts. Eng and Rus: the letters the window colours in that mode.
enum class Check { Words, Eng, Rus };

struct Options {
    Format format = Format::Text;
    Check check = Check::Words;
    // Unset: decided from each file's bytes.
    std::optional<Encoding> encoding;
    bool fix = false;
    bool diff = false;
    bool recursive = false;
    bool help = false;
    bool version = false;
    unsigned jobs = 0; // 0: one per core
    std::vector<std::string> extensions;
    bool extensionsGiven = false;    // --ext was given: extensions replace the default list
    std::vector<std::string> inputs; // "-" is standard input
};

// The extensions -r takes when --ext names none.
const std::vector<std::string>& defaultExtensions();

// The options of a command line (without the program's name), read as getopt_long reads them
// (short options clustered, "-j4" and "-j 4", "--jobs=4" and "--jobs 4", a long name cut to any
// prefix that names one option, "--" before the files); on a mistake, the message for standard
// error. The options are the rows of optionTable() (OptionTable.h).
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

// --help's text and the man page's OPTIONS section, made from the same rows.
std::string usage();
std::string manOptions();

} // namespace glimt::check
