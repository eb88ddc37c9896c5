/*
 * Defines the command-line options as rows of a table, together with the small functions that
 * apply them. Each function gets the options being filled and the value as typed; it either sets
 * its fields and returns an empty string, or leaves them alone and returns the message to show. A
 * function judges its own value only, because an option that conflicts with it may still follow;
 * parseOptions checks the combinations after the last argument. Options are applied in the order
 * they are typed, so a later value replaces an earlier one, except that --ext adds to its list.
 */
#include "OptionTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace glimt::check {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which the bytes of non-ASCII text have where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Knows only real encodings, in any case of letters. "auto" gives nullopt here just as an unknown
// name does, so setEncoding has to deal with it first.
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

// The value is compared as typed, so "JSON" is refused, whereas setMode and setEncoding fold the
// case first.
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

// Accepts "byte" even when SARIF was already chosen: the format may still change further along the
// command line, so parseOptions tests the pair at the end.
std::string setColumn(Options& o, std::string_view v) {
    if (v == "char")
        o.column = ColumnUnit::Char;
    else if (v == "byte")
        o.column = ColumnUnit::Byte;
    else
        return "unknown column \"" + std::string(v) + "\" (char or byte)";
    return {};
}

// Only records the choice. What "auto" comes to depends on the output and the environment, which
// are not looked at here.
std::string setColour(Options& o, std::string_view v) {
    if (v == "auto")
        o.colour = Colour::Auto;
    else if (v == "always")
        o.colour = Colour::Always;
    else if (v == "never")
        o.colour = Colour::Never;
    else
        return "unknown colour setting \"" + std::string(v) + "\" (auto, always or never)";
    return {};
}

std::string setEncoding(Options& o, std::string_view v) {
    // Emptying the field, rather than leaving it as it is, lets a later --encoding=auto undo an
    // earlier --encoding=cp1251. An empty field means that the encoding is told from the bytes.
    if (lower(v) == "auto")
        o.encoding.reset();
    else if (const auto e = encodingNamed(v))
        o.encoding = e;
    else
        return "unknown encoding \"" + std::string(v) +
               "\" (auto, utf-8, utf-16le, utf-16be or cp1251)";
    return {};
}

// "words" is accepted as well, so that it can undo an earlier eng or rus. That matters with --fix
// and --diff, which parseOptions refuses for any other check.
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
    // Set even when the list turns out to hold nothing, as with "--ext=,": parseOptions goes by
    // this flag, not by the list's size, and so does not bring the default list back.
    o.extensionsGiven = true;
    std::size_t at = 0;
    // For "md,txt" the first comma is at 2 and the next item starts at 3; no further comma is
    // found, so the item ends at the size, 6, and at becomes 7, which ends the loop. With at equal
    // to the size, after a closing comma or for an empty list, there is one more round with an
    // empty item, which is dropped.
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        std::string item = lower(list.substr(at, comma - at));
        // One leading dot is dropped, so ".TXT" and "txt" both become "txt", and a lone "."
        // becomes empty and is passed over below.
        if (!item.empty() && item.front() == '.')
            item.erase(0, 1);
        if (!item.empty())
            o.extensions.push_back(item);
        at = comma + 1;
    }
    return {};
}

std::string setLanguage(Options& o, std::string_view v) {
    const auto l = words::languageNamed(v);
    // Narrower than languageNamed: English is refused because the option names the Cyrillic
    // language of the text, and a name with an underscore is refused even when languageNamed knows
    // it.
    if (!l || *l == words::Language::English || v.find('_') != std::string_view::npos)
        return "unknown language \"" + std::string(v) + "\" (auto, ru, uk, be, bg, sr or kk)";
    o.language = *l;
    return {};
}

std::string setJobs(Options& o, std::string_view v) {
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The whole value has to be a number: "4x" stops at the x, so end falls short. An empty value,
    // a sign or a leading space gives an error code, and so does a number too large for unsigned.
    // 0 parses well and is therefore tested by itself.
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
     ".I path:line:column: \\fRwarning: \\fImessage\n"
     "with the column counted in characters (see \\fB\\-\\-column\\fR); one JSON object a line "
     "(JSON Lines, see\n.BR JSON );\nor one SARIF 2.1.0 log for code-scanning tools, written "
     "as the files are checked.",
     setFormat},
    {"column", 0, "char|byte",
     "what a column counts: characters (default), or bytes of the line in UTF-8 for tools that "
     "count bytes",
     "What the columns of \\fBtext\\fR and \\fBjson\\fR output count: characters, that is "
     "code points (the\ndefault, which Vim reads with \\fB%v\\fR), or \\fBbyte\\fR: bytes of "
     "the line in UTF-8 (a UTF-8 file's own\nbytes), for tools that count bytes, such as Vim's "
     "\\fB%c\\fR. SARIF always counts code points, as its\nlog says.",
     setColumn},
    {"color", 0, "auto|always|never",
     "colour the text format, the intruding letter highlighted (default auto: on a terminal, "
     "unless NO_COLOR is set)",
     "Colours the text format's findings as compilers colour theirs, with the letter that does "
     "not\nbelong highlighted in the word, since it looks exactly like its twin. \\fBauto\\fR "
     "(the default)\ncolours when the findings go to a terminal and the environment sets no "
     "\\fBNO_COLOR\\fR (and\n\\fBTERM\\fR is not \\fBdumb\\fR); \\fBalways\\fR colours "
     "whatever the output and \\fBNO_COLOR\\fR.",
     setColour},
    {"encoding", 0, "auto|utf-8|utf-16le|utf-16be|cp1251",
     "how the files are read (default: a byte order mark, valid UTF-8, else code page 1251)",
     "How the files are read. The default decides from the bytes: a byte order mark, valid "
     "UTF-8,\nelse code page 1251.",
     setEncoding},
    {"fix", 0, nullptr, "rewrite every word with a safe fix, in place",
     "Rewrites every word that has a safe fix, in place. Only the foreign letters change; the\n"
     "encoding, byte order mark, line breaks, owner, group, mode, access list and extended\n"
     "attributes are kept. The new text is written to a new file beside the old one and renamed\n"
     "over it, so that the file is always whole; where the new file could not have the old one's\n"
     "owner or group, or would part it from its other hard links, the file is written in place\n"
     "after a copy of its old text is kept in \\fI$XDG_STATE_HOME/glimt/recovery\\fR (a folder\n"
     "that must be the user's alone). A file the user may not write, one changed since it was\n"
     "read (looked at again just before the rename), or one read as code page 1251 because its\n"
     "byte order mark did not match the rest, is not rewritten, with exit status 2.\n"
     "On standard input, the fixed text goes to standard output and the findings to standard "
     "error.",
     [](Options& o, std::string_view) {
         // Only a flag: nothing is rewritten while the options are read, so parseOptions can still
         // refuse --fix beside --diff, with another mode, or with standard input among several
         // inputs.
         o.fix = true;
         return std::string();
     }},
    {"fix-words", 0, nullptr,
     "with --fix or --diff, also turn whole words typed in the other alphabet",
     "With \\fB\\-\\-fix\\fR or \\fB\\-\\-diff\\fR, also turns the words typed wholly in "
     "the other alphabet (a Latin\n\"c\" for the preposition \"с\") into their twins. Without it "
     "only the "
     "foreign letters of words\ntyped in two alphabets change: a whole word's verdict rests on the "
     "dictionaries and its sentence.",
     [](Options& o, std::string_view) {
         // Does not turn on --fix by itself; it widens what --fix or --diff changes, and one of
         // them has to be given as well.
         o.fixWords = true;
         return std::string();
     }},
    {"lang", 0, "auto|ru|uk|be|bg|sr|kk",
     "the Cyrillic language of the text (default: told by each sentence's letters)",
     "The Cyrillic language the texts are in, whose letters and dictionary judge their words: "
     "Russian,\nUkrainian, Belarusian, Bulgarian, Serbian or Kazakh. The default tells it from "
     "each sentence's\nletters, and from a catalogue's Language header.",
     setLanguage},
    {"diff", 0, nullptr, "show what --fix would change as a diff for git apply or patch -p1",
     "Shows what \\fB\\-\\-fix\\fR would change, and writes nothing: a unified diff that\n"
     ".B git apply\nand\n.B patch \\-p1\ntake, with \\fBa/\\fR and \\fBb/\\fR before the "
     "path, three lines of context, and the\nlines in the file's own bytes (its encoding, byte "
     "order mark and line breaks).",
     [](Options& o, std::string_view) {
         // A flag separate from fix, so that parseOptions can tell when both were given and refuse
         // them, whichever came first.
         o.diff = true;
         return std::string();
     }},
    {"mode", 0, "eng|rus", "report the letters that Glimt's window colours in that mode",
     "Reports instead the letters that Glimt's window colours in that mode: the same letters, "
     "by the\nsame rule.",
     setMode},
    {"lsp", 0, nullptr, "serve editors as a language server on standard input and output",
     "Serves editors as a language server over the Language Server Protocol on standard input "
     "and\noutput, until the editor ends it: the documents open in the editor are checked as "
     "they are\ntyped, the intruders shown on their letters, and the fixes offered as quick "
     "fixes. Takes no\nfiles; see LANGUAGE SERVER.",
     [](Options& o, std::string_view) {
         // --mode and --lang may stand beside it, as they give the server its settings until the
         // client sends its own.
         o.lsp = true;
         return std::string();
     }},
    {"recursive", 'r', nullptr, "check the text files in folders, by extension",
     "Checks the files in the folders named, by extension, passing over hidden files and "
     "folders and\nsymbolic links. Files named on the command line are checked whatever their "
     "extension.",
     [](Options& o, std::string_view) {
         // Which extensions count is settled later, so -r and --ext may come in either order.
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
         // Reading goes on after this, so a mistake elsewhere on the command line is still
         // reported as an error, even when it comes after --help.
         o.help = true;
         return std::string();
     }},
    {"version", 'V', nullptr, "show the version", "Shows the version.",
     [](Options& o, std::string_view) {
         // Can be set together with help; which of the two wins is left to the caller.
         o.version = true;
         return std::string();
     }},
};

} // namespace

// The rows live as long as the program, so pointers to them and to their names may be kept. A
// row's index serves parseOptions as the code of its long option.
std::span<const OptionDef> optionTable() {
    return Table;
}

} // namespace glimt::check
