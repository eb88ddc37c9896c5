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
    bool lsp = false;  // a language server on standard input and output
    unsigned jobs = 0; // 0: one per core
    std::vector<std::string> extensions;
    std::vector<std::string> inputs; // "-" is standard input
};

// The extensions -r takes when --ext names none.
const std::vector<std::string>& defaultExtensions();

// The options of a command line (without the program's name); on a mistake, the message for
// standard error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

const char* usage();

} // namespace glimt::check
