#pragma once

#include "core/Language.h"
#include "core/TextEncoding.h"

#include <optional>
#include <string>
#include <vector>

namespace glimt::check {

enum class Format { Text, Json, Sarif };
// Words: the word engine's verdicts. Eng and Rus: the letters the window colours in that mode.
enum class Check { Words, Eng, Rus };
// What a column counts: characters (code points), or bytes of the line's UTF-8.
enum class ColumnUnit { Char, Byte };
// Auto: in colour when the findings go to a terminal and NO_COLOR is not set.
enum class Colour { Auto, Always, Never };

struct Options {
    Format format = Format::Text;
    Check check = Check::Words;
    ColumnUnit column = ColumnUnit::Char;
    Colour colour = Colour::Auto;
    // Unset: decided from each file's bytes.
    std::optional<Encoding> encoding;
    bool fix = false;
    bool diff = false;
    // --fix and --diff turn wrong-alphabet words too, not only the letters of mixed words.
    bool fixWords = false;
    // The Cyrillic language of the texts; Auto: told by each sentence's letters.
    words::Language language = words::Language::Auto;
    bool recursive = false;
    bool help = false;
    bool version = false;
    bool lsp = false;  // a language server on standard input and output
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
