/*
 * Turns the command line into Options, and builds the text of --help and the option section of the
 * man page, all from the rows of the option table. parseOptions describes the rows to getopt_long,
 * lets each option's row apply itself as it is met, then checks the combinations and fills in the
 * defaults. The first mistake ends it with a message in error and no options. getopt_long keeps
 * its state in global variables, so two parses must not run at once.
 */
#include "Options.h"

#include "OptionTable.h"

#include <algorithm>
#include <getopt.h>

namespace glimt::check {

namespace {

// The first index of the long options' values, above every short option's letter.
constexpr int LongBase = 0x100;

// The message for an option getopt_long refused: `element` is the argument it was reading.
std::string refusal(int code, std::string_view element, int shortName) {
    // Short options can share one argument, so the name comes from the letter getopt_long
    // reported: "-rq" is refused as "-q".
    if (!element.starts_with("--")) {
        const std::string name = "-" + std::string(1, static_cast<char>(shortName));
        return code == ':' ? "option " + name + " needs a value" : "unknown option " + name;
    }
    // Without a "=" the length is npos - 2, still far more than any argument holds, so substr
    // takes the rest. "--jobs=4" gives 6 - 2 = 4 letters, "jobs".
    const std::string_view name = element.substr(2, element.find('=') - 2);
    std::vector<const OptionDef*> matches;
    // Repeats getopt_long's own matching to learn which row was meant: a full name wins over
    // longer ones, as "fix" does over "fix-words", and otherwise every name that begins this way
    // counts. "--col" matches column and color and is reported as ambiguous.
    for (const OptionDef& d : optionTable()) {
        if (name == d.name) {
            matches.assign(1, &d);
            break;
        }
        if (std::string_view(d.name).starts_with(name))
            matches.push_back(&d);
    }
    if (matches.empty())
        return "unknown option " + std::string(element.substr(0, element.find('=')));
    if (matches.size() > 1) {
        std::string names;
        for (const OptionDef* d : matches)
            names += std::string(names.empty() ? "" : ", ") + "--" + d->name;
        return "option --" + std::string(name) + " is ambiguous (" + names + ")";
    }
    const std::string full = "--" + std::string(matches[0]->name);
    return code == ':' ? "option " + full + " needs a value" : "option " + full + " takes no value";
}

// "  -j, --jobs=N" as --help shows it.
std::string usageName(const OptionDef& d) {
    // Six spaces take the place of "  -j, ", so that the long names line up.
    std::string s = d.shortName ? std::string("  -") + d.shortName + ", " : std::string(6, ' ');
    s += "--" + std::string(d.name);
    if (d.value)
        s += "=" + std::string(d.value);
    return s;
}

// Words of text wrapped to lines of at most `width` characters, each but the first indented.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width) {
    std::string out, line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        // A word too long for the width still gets a line of its own, since an empty line takes it
        // without the test.
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + std::string(word);
        at = end + 1;
    }
    return out + line;
}

// A name or value for roff: every hyphen a minus sign, as options are typed.
std::string roff(std::string_view s) {
    std::string out;
    for (const char c : s)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

} // namespace

const std::vector<std::string>& defaultExtensions() {
    // In lower case and without dots, the form in which addExtensions stores its items.
    static const std::vector<std::string> list = {
        "txt",  "text", "md",   "markdown", "rst", "adoc", "org", "tex",  "csv",
        "tsv",  "srt",  "sub",  "vtt",      "po",  "html", "htm", "xml",  "xhtml",
        "json", "yml",  "yaml", "ini",      "cfg", "conf", "log", "rtf",  "c",
        "h",    "cc",   "cpp",  "hpp",      "cxx", "cs",   "go",  "java", "js",
        "ts",   "kt",   "php",  "py",       "rb",  "rs",   "sh",  "sql",  "swift"};
    return list;
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    const auto fail = [&](std::string message) -> std::optional<Options> {
        error = std::move(message);
        return std::nullopt;
    };
    const std::span<const OptionDef> table = optionTable();
    // "-": the files come back in their places among the options, whatever POSIXLY_CORRECT
    // says; ":": a missing value is told apart from an unknown option.
    std::string shortOptions = "-:";
    std::vector<option> longOptions;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const OptionDef& d = table[i];
        if (d.shortName)
            shortOptions += std::string(1, d.shortName) + (d.value ? ":" : "");
        // The long form returns the row's index above LongBase, so --column, in row 1, comes back
        // as 0x101. The short form comes back as its letter, and the two ranges cannot meet.
        longOptions.push_back({d.name, d.value ? required_argument : no_argument, nullptr,
                               LongBase + static_cast<int>(i)});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt_long starts at index 1, so index 0 needs a program name. argv points into these
    // strings, so store must not grow once the pointers are taken.
    std::vector<std::string> store(1, "glimt-check");
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : store)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(store.size());

    Options o;
    // Keeps getopt_long from printing its own messages; refusal words them instead.
    opterr = 0;
    optind = 0; // starts getopt_long afresh
    for (;;) {
        // The argument being read: getopt_long moves optind past it once it is done with it.
        const int element = std::max(optind, 1);
        const int c =
            getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (c == -1)
            break;
        // Because of the leading "-" in shortOptions, an argument that is no option comes back as
        // code 1. A lone "-" arrives this way too.
        if (c == 1) {
            o.inputs.emplace_back(optarg);
            continue;
        }
        if (c == '?' || c == ':')
            return fail(refusal(c, store[static_cast<std::size_t>(element)], optopt));
        // Gets a row in either branch, since the codes left at this point were all built from the
        // table.
        const OptionDef* d = nullptr;
        if (c >= LongBase)
            d = &table[static_cast<std::size_t>(c - LongBase)];
        else
            for (const OptionDef& row : table)
                if (row.shortName == c)
                    d = &row;
        // optarg is null for an option without a value, and a string_view must not be made from a
        // null pointer.
        if (std::string message = d->apply(o, optarg ? optarg : ""); !message.empty())
            return fail(std::move(message));
    }
    for (int i = optind; i < argc; ++i) // after "--"
        o.inputs.push_back(store[static_cast<std::size_t>(i)]);

    // Has to come before the default input is added below, or --lsp alone would seem to have been
    // given a file.
    if (o.lsp && (!o.inputs.empty() || o.fix || o.diff || o.recursive))
        return fail("--lsp takes its documents from the editor: no files, --fix, --diff or -r");
    if (o.fix && o.diff)
        return fail("--fix and --diff exclude each other");
    // Looks at the final check, so "--mode=eng --mode=words --fix" passes.
    if ((o.fix || o.diff) && o.check != Check::Words)
        return fail("--fix and --diff work on words: not with --mode=eng or rus");
    if (o.column == ColumnUnit::Byte && o.format == Format::Sarif)
        return fail("--column=byte is not for SARIF, whose columns count code points");
    if (!o.extensionsGiven)
        o.extensions = defaultExtensions();
    // From here on inputs is never empty, not even with --lsp or --help.
    if (o.inputs.empty())
        o.inputs.push_back("-");
    // "-" by itself is fine, whether typed or filled in above, but giving it twice already counts
    // as two inputs.
    if (o.fix && o.inputs.size() > 1 &&
        std::find(o.inputs.begin(), o.inputs.end(), "-") != o.inputs.end())
        return fail("--fix on standard input (\"-\") takes no other input");
    return o;
}

std::string usage() {
    constexpr std::size_t HelpColumn = 29, Width = 79;
    std::string s = R"(Usage: glimt-check [OPTIONS] [FILE|FOLDER ...]

Finds words typed in two alphabets (Latin and Cyrillic) or in the wrong one, tells which
letters do not belong, and turns them into their twins. Reads standard input when no file is
named, or for "-".

)";
    for (const OptionDef& d : optionTable()) {
        std::string name = usageName(d);
        // The name needs two spaces after it within 29 columns. "  -j, --jobs=N" has 14 characters
        // and gets 15 spaces; a name of more than 27 stands on its own line with the text below
        // it, which also keeps the subtraction from wrapping round.
        name += name.size() + 2 > HelpColumn ? "\n" + std::string(HelpColumn, ' ')
                                             : std::string(HelpColumn - name.size(), ' ');
        s += name + wrapped(d.help, HelpColumn, Width) + "\n";
    }
    return s + R"(
Exit status: 0 when nothing was found (with --fix: when everything found was fixed), 1 with
findings, 2 on an error (a file that cannot be read is named and the others are still checked;
output that cannot be written ends the run).
)";
}

std::string manOptions() {
    std::string s;
    for (const OptionDef& d : optionTable()) {
        s += ".TP\n";
        if (d.shortName)
            s += std::string("\\fB\\-") + d.shortName + "\\fR, ";
        s += "\\fB\\-\\-" + roff(d.name) + "\\fR";
        if (d.value) {
            const std::string_view v = d.value;
            s += "=";
            // A single placeholder such as "N" is set in italics as something to replace, while
            // alternatives are set in bold, being typed as they stand, with plain bars between
            // them.
            if (v.find('|') == std::string_view::npos) {
                s += "\\fI" + roff(v) + "\\fR";
            } else {
                // For "eng|rus" the bar is found at 3, the second word runs from 4 to 7, and at
                // becomes 8, past the size of 7, which ends the loop.
                for (std::size_t at = 0; at <= v.size();) {
                    const std::size_t bar = std::min(v.find('|', at), v.size());
                    s += (at ? "|" : "") + std::string("\\fB") + roff(v.substr(at, bar - at)) +
                         "\\fR";
                    at = bar + 1;
                }
            }
        }
        // The paragraph goes in without roff(), since it is roff already and carries its own
        // escapes.
        s += "\n" + std::string(d.man) + "\n";
    }
    return s;
}

} // namespace glimt::check
