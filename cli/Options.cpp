#include "Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace glimt::check {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::optional<Encoding> encodingNamed(const std::string& name) {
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

std::vector<std::string> splitList(const std::string& list) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        std::string item = lower(list.substr(at, comma - at));
        if (!item.empty() && item.front() == '.')
            item.erase(0, 1);
        if (!item.empty())
            out.push_back(item);
        at = comma + 1;
    }
    return out;
}

} // namespace

const std::vector<std::string>& defaultExtensions() {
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
    Options o;
    bool onlyFiles = false;
    bool extGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (onlyFiles || a == "-" || a.empty() || a[0] != '-') {
            o.inputs.push_back(a);
            continue;
        }
        if (a == "--") {
            onlyFiles = true;
            continue;
        }
        // "--name=value" or "--name value" for the options that take one.
        std::string name = a, value;
        bool hasValue = false;
        if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        } else if (a.rfind("-j", 0) == 0 && a.size() > 2) { // -j8
            name = "-j";
            value = a.substr(2);
            hasValue = true;
        }
        const auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= args.size()) {
                fail("option " + name + " needs a value");
                return false;
            }
            value = args[++i];
            return true;
        };
        if (name == "-h" || name == "--help") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        } else if (name == "-r" || name == "--recursive") {
            o.recursive = true;
        } else if (name == "--fix") {
            o.fix = true;
        } else if (name == "--diff") {
            o.diff = true;
        } else if (name == "--lsp") {
            o.lsp = true;
        } else if (name == "--format") {
            if (!takeValue())
                return std::nullopt;
            if (value == "text")
                o.format = Format::Text;
            else if (value == "json")
                o.format = Format::Json;
            else if (value == "sarif")
                o.format = Format::Sarif;
            else
                return fail("unknown format \"" + value + "\" (text, json or sarif)");
        } else if (name == "--mode") {
            if (!takeValue())
                return std::nullopt;
            const std::string v = lower(value);
            if (v == "eng")
                o.check = Check::Eng;
            else if (v == "rus")
                o.check = Check::Rus;
            else if (v == "words")
                o.check = Check::Words;
            else
                return fail("unknown mode \"" + value + "\" (eng, rus or words)");
        } else if (name == "--encoding") {
            if (!takeValue())
                return std::nullopt;
            if (lower(value) == "auto") {
                o.encoding.reset();
            } else if (const auto e = encodingNamed(value)) {
                o.encoding = e;
            } else {
                return fail("unknown encoding \"" + value +
                            "\" (auto, utf-8, utf-16le, utf-16be or cp1251)");
            }
        } else if (name == "--ext") {
            if (!takeValue())
                return std::nullopt;
            if (!extGiven)
                o.extensions.clear();
            extGiven = true;
            for (std::string& e : splitList(value))
                o.extensions.push_back(std::move(e));
        } else if (name == "-j" || name == "--jobs") {
            if (!takeValue())
                return std::nullopt;
            unsigned n = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc() || end != value.data() + value.size() || n == 0)
                return fail("--jobs needs a number above 0");
            o.jobs = n;
        } else {
            return fail("unknown option " + a);
        }
    }
    if (o.lsp && (!o.inputs.empty() || o.fix || o.diff || o.recursive))
        return fail("--lsp takes its documents from the client: no files, --fix, --diff or -r");
    if (o.fix && o.diff)
        return fail("--fix and --diff exclude each other");
    if ((o.fix || o.diff) && o.check != Check::Words)
        return fail("--fix and --diff work on words: not with --mode=eng or rus");
    if (!extGiven)
        o.extensions = defaultExtensions();
    if (o.inputs.empty())
        o.inputs.push_back("-");
    if (o.fix && o.inputs.size() > 1 &&
        std::find(o.inputs.begin(), o.inputs.end(), "-") != o.inputs.end())
        return fail("--fix on standard input (\"-\") takes no other input");
    return o;
}

const char* usage() {
    return R"(Usage: glimt-check [OPTIONS] [FILE|FOLDER ...]

Finds words typed in two alphabets (Latin and Cyrillic) or in the wrong one, tells which letters
do not belong, and turns them into their twins. Reads standard input when no file is named, or
for "-".

  --format=text|json|sarif   findings as compilers print them (default), one JSON object a
                             line, or a SARIF 2.1.0 log
  --encoding=auto|utf-8|utf-16le|utf-16be|cp1251
                             how the files are read (default: a byte order mark, valid UTF-8,
                             else code page 1251)
  --fix                      rewrite every word with a safe fix, in place
  --diff                     show what --fix would change; write nothing
  --mode=eng|rus             report the letters that Glimt's window colours in that mode
  --lsp                      serve editors as a language server on standard input and output
  -r, --recursive            check the text files in folders, by extension
  --ext=LIST                 the extensions -r takes, comma-separated (replaces the default list)
  -j, --jobs=N               check N files at a time (default: one per core)
  -h, --help                 show this help
  --version                  show the version

Exit status: 0 when nothing was found (with --fix: when everything found was fixed), 1 with
findings, 2 on an error (a file that cannot be read is named and the others are still checked).
)";
}

} // namespace glimt::check
