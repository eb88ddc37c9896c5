#pragma once

#include "Options.h"

#include <span>
#include <string>
#include <string_view>

namespace glimt::check {

// One command-line option, defined once: the parser, --help and the man page are all made from
// its row in optionTable().
struct OptionDef {
    const char* name;  // the long name, without "--"
    char shortName;    // 0: none
    const char* value; // the value's name in the help ("N", "text|json|sarif"); nullptr: none
    const char* help;  // --help's text, one or two sentences, wrapped where it is printed
    const char* man;   // the man page's paragraph, in roff
    // Applies the option (value empty when it takes none); on a mistake, the message for
    // standard error, else an empty string.
    std::string (*apply)(Options& options, std::string_view value);
};

std::span<const OptionDef> optionTable();

} // namespace glimt::check
