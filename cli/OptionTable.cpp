#include "OptionTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace glimt::check {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<Encoding> encodingNamed(std::string_view name) {
    const std::string n = lower(name);
    if (n == "utf-8" || n == "utf8")
        return Encoding::Utf8;
    if (n == "utf-16le" || n == "utf16le")
        return Encoding::Utf16LE;
    if (n == "utf-16be" || n == "utf16be")
        return Encoding::Utf16BE;
    if (n == "cp1251" || n == "windows-1251" || n == "1251")
        return Encoding::Cp1251;
    return std::nullopt;
}

std::string setFormat(Options& o, std::string_view v) {
    if (v == "text")
        o.format = Format::Text;
    else if (v == "json")
        o.format = Format::Json;
    else if (v == "sarif")
        o.format = Format::Sarif;
    else
        return "unknown format \"" + std::string(v) + "\" (text, json or sarif)";
    return {};
}

std::string setEncoding(Options& o, std::string_view v) {
    if (lower(v) == "auto")
        o.encoding.reset();
    else if (const auto e = encodingNamed(v))
        o.encoding = e;
    else
        return "unknown encoding \"" + std::string(v) +
               "\" (auto, utf-8, utf-16le, utf-16be or cp1251)";
    return {};
}

std::string setMode(Options& o, std::string_view v) {
    const std::string m = lower(v);
    if (m == "eng")
        o.check = Check::Eng;
    else if (m == "rus")
        o.check = Check::Rus;
    else if (m == "words")
        o.check = Check::Words;
    else
        return "unknown mode \"" + std::string(v) + "\" (eng, rus or words)";
    return {};
}

// Each --ext adds to the list that the first one started in place of the default.
std::string addExtensions(Options& o, std::string_view list) {
    o.extensionsGiven = true;
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        std::string item = lower(list.substr(at, comma - at));
        if (!item.empty() && item.front() == '.')
            item.erase(0, 1);
        if (!item.empty())
            o.extensions.push_back(item);
        at = comma + 1;
    }
    return {};
}

std::string setJobs(Options& o, std::string_view v) {
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n == 0)
        return "--jobs needs a number above 0";
    o.jobs = n;
    return {};
}

// The order of the rows is the order of --help and of the man page.
constexpr OptionDef Table[] = {
    {"format", 0, "text|json|sarif",
     "findings as compilers print them (default), one JSON object a line, or a SARIF 2.1.0 log",
     "How findings are printed: as compilers print them (the default),\n"
     ".I path:line:column: message\n"
     "with the column counted in characters; one JSON object a line (JSON Lines); or one SARIF "
     "2.1.0\nlog for code-scanning tools.",
     setFormat},
    {"encoding", 0, "auto|utf-8|utf-16le|utf-16be|cp1251",
     "how the files are read (default: a byte order mark, valid UTF-8, else code page 1251)",
     "How the files are read. The default decides from the bytes: a byte order mark, valid "
     "UTF-8,\nelse code page 1251.",
     setEncoding},
    {"fix", 0, nullptr, "rewrite every word with a safe fix, in place",
     "Rewrites every word that has a safe fix, in place. Only the foreign letters change; the\n"
     "encoding, byte order mark, line breaks, mode, owner and extended attributes are kept. The "
     "new\ntext is written to a new file beside the old one and renamed over it, so that the "
     "file is\nalways whole. A file with other hard links, or one changed since it was read, is "
     "not rewritten.\nOn standard input, the fixed text goes to standard output and the findings "
     "to standard error.",
     [](Options& o, std::string_view) {
         o.fix = true;
         return std::string();
     }},
    {"diff", 0, nullptr, "show what --fix would change as a diff for git apply or patch -p1",
     "Shows what \\fB\\-\\-fix\\fR would change, and writes nothing: a unified diff that\n"
     ".B git apply\nand\n.B patch \\-p1\ntake, with \\fBa/\\fR and \\fBb/\\fR before the "
     "path, three lines of context, and the\nlines in the file's own bytes (its encoding, byte "
     "order mark and line breaks).",
     [](Options& o, std::string_view) {
         o.diff = true;
         return std::string();
     }},
    {"mode", 0, "eng|rus", "report the letters that Glimt's window colours in that mode",
     "Reports instead the letters that Glimt's window colours in that mode: the same letters, "
     "by the\nsame rule.",
     setMode},
    {"recursive", 'r', nullptr, "check the text files in folders, by extension",
     "Checks the files in the folders named, by extension, passing over hidden files and "
     "folders and\nsymbolic links. Files named on the command line are checked whatever their "
     "extension.",
     [](Options& o, std::string_view) {
         o.recursive = true;
         return std::string();
     }},
    {"ext", 0, "LIST", "the extensions -r takes, comma-separated (replaces the default list)",
     "The extensions that \\fB\\-r\\fR takes, comma-separated, in place of the default list "
     "(txt, md,\nrst, tex, csv, html, xml, json, yaml, po, srt, common source files, and more).",
     addExtensions},
    {"jobs", 'j', "N", "check N files at a time (default: one per core)",
     "Checks \\fIN\\fR files at a time (default: one per core). The output keeps the order of "
     "the\nfiles whatever the number.",
     setJobs},
    {"help", 'h', nullptr, "show this help", "Shows a summary of the options.",
     [](Options& o, std::string_view) {
         o.help = true;
         return std::string();
     }},
    {"version", 'V', nullptr, "show the version", "Shows the version.",
     [](Options& o, std::string_view) {
         o.version = true;
         return std::string();
     }},
};

} // namespace

std::span<const OptionDef> optionTable() {
    return Table;
}

} // namespace glimt::check
