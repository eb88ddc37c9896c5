/*
 * Turns raw benchmark counters into finished table rows, then writes those rows as Markdown or
 * JSON. makeRows() looks up each known benchmark by name and size and skips what was not run, so a
 * partial run gives a shorter table. It also fixes the row order and decides whether a target is
 * met; the two writers only format what they are given. A benchmark that is present must carry the
 * counters its row reads, because at() throws on a missing one.
 */
#include "Table.h"

#include <cmath>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <thread>

namespace bench {

namespace {

constexpr long KiB = 1024;
constexpr long MiB = 1024 * KiB;
// These are lookup keys as well as labels: 1 MiB is searched for as "open/1048576". A benchmark
// run at a size not listed here gets no row.
constexpr long kSizes[] = {100 * KiB, 1 * MiB, 10 * MiB, 100 * MiB};
// A row that only informs, with no target at any size.
constexpr long kNever = 1L << 62;

// Whole mebibytes are tried first, so 10485760 gives "10 MiB" while 102400 falls through to "100
// KiB". The division drops any remainder. Zero means no document and leaves the cell blank.
std::string sizeText(long size) {
    if (size == 0)
        return "";
    if (size % MiB == 0)
        return std::to_string(size / MiB) + " MiB";
    return std::to_string(size / KiB) + " KiB";
}

std::string fixed(double v, int digits) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(digits) << v;
    return s.str();
}

// Three significant figures in the unit that suits the figure.
std::string timeText(double seconds) {
    // The unit is picked first, then the decimals: 0.0123456 s is 12.3456 ms, which is at least 10
    // and below 100, so it prints as "12.3 ms".
    const double ms = seconds * 1000;
    if (ms >= 1000)
        return fixed(seconds, seconds >= 10 ? 1 : 2) + " s";
    if (ms >= 1)
        return fixed(ms, ms >= 100 ? 0 : ms >= 10 ? 1 : 2) + " ms";
    const double us = ms * 1000;
    return fixed(us, us >= 100 ? 0 : us >= 10 ? 1 : 2) + " µs";
}

// Same steps of precision as timeText(): 1.234 gives "1.23×", 12.34 gives "12.3×" and 250.4 gives
// "250×".
std::string ratioText(double r) {
    return fixed(r, r >= 100 ? 0 : r >= 10 ? 1 : 2) + "×";
}

// Seconds scale themselves and plain bytes become MiB; another unit, such as the "B/char" baseline
// of the UTF-8 memory rows, keeps its name after one decimal.
std::string valueText(double v, const std::string& unit) {
    if (unit == "s")
        return timeText(v);
    if (unit == "B")
        return fixed(v / double(MiB), 1) + " MiB";
    return fixed(v, 1) + " " + unit;
}

// Null means the benchmark was not run at that size. Otherwise the pointer leads into the caller's
// map and holds as long as that entry does.
const Counters* find(const Results& results, const std::string& name, long size) {
    const auto it = results.find(name + "/" + std::to_string(size));
    return it == results.end() ? nullptr : &it->second;
}

// Quotes and backslashes get a backslash in front. The UTF-8 bytes of signs such as "≤" and "×"
// pass through unchanged, since none of them equals either character.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string jsonNumber(double v) {
    // JSON has no infinity or NaN, which a division by a zero baseline would produce, so null
    // stands in for them.
    if (!std::isfinite(v))
        return "null";
    std::ostringstream s;
    // Six significant digits, with an exponent where the stream chooses one: 104857600 becomes
    // 1.04858e+08, still a valid JSON number.
    s << std::setprecision(6) << v;
    return s.str();
}

} // namespace

Machine thisMachine() {
    Machine m;
    m.cores = std::thread::hardware_concurrency();
    // If the file cannot be opened, the loop body does not run and the processor name stays empty.
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            // Skips the colon and the space after it. The loop stops at the first match because
            // the entry is repeated for each logical processor.
            m.cpu = colon == std::string::npos ? line : line.substr(colon + 2);
            break;
        }
    }
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
    m.date = date;
    return m;
}

std::vector<Row> makeRows(const Results& results) {
    std::vector<Row> rows;
    // An operation against a baseline from "op_s" and "base_s": the target is a bound on the
    // ratio, on the time, or both, and holds only at the sizes given.
    struct Timed {
        const char* name;
        const char* operation;
        const char* baseline;
        double maxRatio;   // 0: none
        double maxSeconds; // 0: none
        long fromSize;     // the target holds at this size and above
        const char* target;
    };
    // The order here is the order of the rows, each entry running through its sizes before the
    // next begins. Entries with kNever as fromSize exceed every size in kSizes, so their rows keep
    // an empty target and no verdict.
    const Timed timedOps[] = {
        {"pass.eng", "Highlighting pass, Eng", "table scan", 30, 0, 0, "aim ≤ 30×"},
        {"pass.rus", "Highlighting pass, Rus", "table scan", 30, 0, 0, "aim ≤ 30×"},
        {"pass.bare", "Highlighting pass, Eng", "walk over bare bytes", 0, 0, kNever, ""},
        {"open", "Open", "read + convert", 3, 0, 1 * MiB, "≤ 3×"},
        {"save", "Save", "convert + write", 2, 0, 1 * MiB, "≤ 2×"},
        {"save.inplace", "Save in place (a file with a second name)",
         "the same save replacing the file", 0, 0, kNever, ""},
        {"open.utf8", "Open, UTF-8", "same text in code page 1251", 1.5, 0, 10 * MiB, "≤ 1.5×"},
        {"save.utf8", "Save, UTF-8", "same text in code page 1251", 1.5, 0, 10 * MiB, "≤ 1.5×"},
        {"statistics", "Statistics window", "count one byte", 3, 0, 10 * MiB, "≤ 3×"},
        {"statistics.count", "Statistics count alone", "count one byte", 3, 0, 10 * MiB, "≤ 3×"},
        {"typing.end", "Typing a character at the end", "empty document", 0, 0.020, 10 * MiB,
         "≤ 20 ms"},
        {"typing.middle", "Typing a character in the middle", "empty document", 0, 0.020, 10 * MiB,
         "≤ 20 ms"},
        {"typing.marks", "Typing in the middle, with its line marked again",
         "the same without marks", 0, 0, kNever, ""},
    };
    for (const Timed& t : timedOps) {
        for (const long size : kSizes) {
            const Counters* c = find(results, t.name, size);
            if (!c)
                continue;
            // The values follow the order of Row's fields. The ratio is the benchmark's own
            // counter, not recomputed from the two times; the last two start as "no target" and
            // are filled in below where one applies.
            Row r{t.operation, size,           c->at("op_s"),
                  "s",         t.baseline,     c->at("base_s"),
                  "s",         c->at("ratio"), ratioText(c->at("ratio")),
                  "",          std::nullopt};
            if (size >= t.fromSize) {
                r.target = t.target;
                bool met = true;
                // A limit of 0 is skipped rather than compared, since no real measurement would
                // pass it.
                if (t.maxRatio > 0)
                    met = met && r.ratio <= t.maxRatio;
                if (t.maxSeconds > 0)
                    met = met && r.value <= t.maxSeconds;
                // The pass has hard bounds on its time besides the aim on its ratio.
                if (std::string(t.name).rfind("pass.", 0) == 0 && size >= 1 * MiB) {
                    // 1 MiB must finish in 0.15 s; 10 MiB and 100 MiB share the bound of 2 s.
                    const double bound = size == 1 * MiB ? 0.15 : 2.0;
                    r.target = (size == 1 * MiB ? "≤ 0.15 s; " : "≤ 2 s; ") + r.target;
                    met = r.value <= bound && met;
                    // Tells a missed ratio from a missed time. At 1 MiB, 0.12 s with a ratio of 35
                    // reads "≤ 0.15 s; aim ≤ 30× (time bound met)" and still counts as not met.
                    if (r.value <= bound && r.ratio > t.maxRatio)
                        r.target += " (time bound met)";
                }
                r.met = met;
            }
            rows.push_back(r);
        }
        // The toy goes beside the pass it is compared with.
        const Counters* c = find(results, "pass.naive", 100 * KiB);
        // Added once, after the sizes of "pass.bare" are done. The division is turned round here,
        // so more is better: 3 s for the naive walk over 0.01 s for the pass is 300, which meets
        // the target.
        if (std::string(t.name) == "pass.bare" && c) {
            const double speedup = c->at("base_s") / c->at("op_s");
            rows.push_back(Row{"Highlighting pass, Eng", 100 * KiB, c->at("op_s"), "s",
                               "naive cursor walk", c->at("base_s"), "s", speedup,
                               ratioText(speedup) + " faster", "≥ 200× faster", speedup >= 200});
        }
    }
    // This benchmark has no size, so its key ends at the slash; find() would append a number and
    // miss it.
    if (const auto it = results.find("startup/"); it != results.end()) {
        const Counters& c = it->second;
        const auto add = [&](const char* operation, double value, double base) {
            rows.push_back(Row{operation, 0, value, "s", "bare Qt main window", base, "s",
                               value / base, ratioText(value / base), "≤ 1.3×",
                               value / base <= 1.3});
        };
        add("Start-up to the main window shown", c.at("shown_s"), c.at("bare_shown_s"));
        add("Start-up to the event loop idle", c.at("idle_s"), c.at("bare_idle_s"));
    }
    for (const long size : kSizes) {
        const Counters* c = find(results, "memory", size);
        if (!c)
            continue;
        // The first figure spreads the whole peak over the characters, the second only what
        // exceeds the empty program. With 300 MB against 100 MB and 10 million characters they are
        // 30 and 20 B/char.
        const double perChar = c->at("peak_bytes") / c->at("characters");
        const double extra =
            (c->at("peak_bytes") - c->at("empty_peak_bytes")) / c->at("characters");
        // The ratio field holds peak over empty peak and goes to the JSON, while the Markdown
        // column shows the extra bytes per character instead.
        Row r{"Peak memory, loaded and highlighted",
              size,
              perChar,
              "B/char",
              "same program, empty document",
              c->at("empty_peak_bytes"),
              "B",
              c->at("peak_bytes") / c->at("empty_peak_bytes"),
              fixed(extra, 1) + " B/char above it",
              "",
              std::nullopt};
        if (size == 10 * MiB) {
            r.target = "≤ 24 B/char";
            // Judged on the whole peak, the program's own memory included, not on the extra above
            // the empty document.
            r.met = perChar <= 24;
        }
        rows.push_back(r);
    }
    for (const long size : kSizes) {
        const Counters* c = find(results, "memory.utf8", size);
        if (!c)
            continue;
        // Both peaks are divided by the same character count, so the ratio below equals the ratio
        // of the peaks themselves.
        const double perChar = c->at("peak_bytes") / c->at("characters");
        const double basePerChar = c->at("base_peak_bytes") / c->at("characters");
        Row r{"Peak memory, UTF-8, loaded and highlighted",
              size,
              perChar,
              "B/char",
              "same text in code page 1251",
              basePerChar,
              "B/char",
              perChar / basePerChar,
              ratioText(perChar / basePerChar),
              "",
              std::nullopt};
        if (size == 10 * MiB) {
            r.target = "≤ 24 B/char, as code page 1251";
            r.met = perChar <= 24;
        }
        rows.push_back(r);
    }
    return rows;
}

void printMarkdown(std::ostream& out, const Machine& machine, const std::vector<Row>& rows) {
    out << "Machine: " << machine.cores << " cores, " << machine.cpu << "; " << machine.date
        << "\n\n";
    out << "| Operation | Size | Glimt | Baseline | Baseline figure | Ratio | Target | Met |\n";
    out << "|---|---|---|---|---|---|---|---|\n";
    for (const Row& r : rows) {
        const std::string value =
            r.unit == "B/char" ? fixed(r.value, 1) + " B/char" : valueText(r.value, r.unit);
        // The last cell has three states: yes, no, and blank for a row without a target.
        out << "| " << r.operation << " | " << sizeText(r.size) << " | " << value << " | "
            << r.baseline << " | " << valueText(r.baselineValue, r.baselineUnit) << " | "
            << r.ratioText << " | " << r.target << " | "
            << (r.met ? (*r.met ? "yes" : "**no**") : "") << " |\n";
    }
}

// If the file cannot be opened, the stream stays failed, the writes do nothing and the result is
// false.
bool writeJson(const std::string& path, const Machine& machine, const std::vector<Row>& rows) {
    std::ofstream out(path);
    out << "{\n  \"machine\": {\"cores\": " << machine.cores
        << ", \"cpu\": " << jsonString(machine.cpu) << ", \"date\": " << jsonString(machine.date)
        << "},\n  \"rows\": [";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        // The comma goes before each row but the first, so no trailing comma appears and an empty
        // list still gives a valid array.
        out << (i ? ",\n" : "\n") << "    {\"operation\": " << jsonString(r.operation)
            << ", \"size\": " << r.size << ", \"value\": " << jsonNumber(r.value)
            << ", \"unit\": " << jsonString(r.unit) << ", \"baseline\": " << jsonString(r.baseline)
            << ", \"baseline_value\": " << jsonNumber(r.baselineValue)
            << ", \"baseline_unit\": " << jsonString(r.baselineUnit)
            << ", \"ratio\": " << jsonNumber(r.ratio) << ", \"target\": " << jsonString(r.target)
            << ", \"met\": " << (r.met ? (*r.met ? "true" : "false") : "null") << "}";
    }
    out << "\n  ]\n}\n";
    return bool(out);
}

} // namespace bench
