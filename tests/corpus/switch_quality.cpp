// The word engine on generated text of Russian sentences quoting English: planted letters found
// and false findings, and, to judge by hand, each false finding and each miss with its line.
//     glimt-switch-quality SIZE_MIB SEED [sparse] [cp1251] [--list]
// cp1251: the text is checked in code page 1251 instead of UTF-8 (the same characters).
#include "SwitchCorpus.h"

#include "core/Cp1251.h"
#include "core/TextSource.h"
#include "core/WordCheck.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace glimt;

// Generates the text, runs the checker over it and joins the two results on (line, column) pairs.
// That join carries the whole measurement: a letter counts as found only when the checker reports
// exactly the position recorded when it was planted. The exit code tells only whether the run took
// place, not how good the result was.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SIZE_MIB SEED [sparse] [cp1251] [--list]\n", argv[0]);
        return 2;
    }
    // The options may come in any order after the seed, and a word that matches none of them is
    // ignored.
    bool sparse = false, list = false, codePage = false;
    for (int i = 3; i < argc; ++i) {
        sparse = sparse || std::string_view(argv[i]) == "sparse";
        codePage = codePage || std::string_view(argv[i]) == "cp1251";
        list = list || std::string_view(argv[i]) == "--list";
    }
    // The text depends on the size, seed and density but not on the encoding, so two runs that
    // differ only in cp1251 check the same characters.
    const corpus::Corpus c = corpus::makeSwitchCorpus(
        corpus::switchPool(), std::size_t(std::atof(argv[1]) * (1 << 20)),
        std::uint32_t(std::atoi(argv[2])), sparse ? corpus::SwitchSparse : corpus::SwitchDense);
    if (c.utf8.empty()) {
        std::fprintf(stderr, "%s: no pool of sentences to build from\n", argv[0]);
        return 1;
    }
    // The checker gets this copy, while c.utf8 stays as generated, because the listing at the end
    // cuts its excerpts from it in either encoding.
    std::string bytes = c.utf8;
    if (codePage) {
        std::u16string units;
        for (const char32_t ch : corpus::fromUtf8(c.utf8))
            units += char16_t(ch); // the pool is of the code page's letters: none beyond U+FFFF
        bytes = cp1251::encode(units);
    }
    const auto findings =
        words::checkWords(bytes, {codePage ? Encoding::Cp1251 : Encoding::Utf8, false});
    // The truth counts columns in characters, not bytes, so it holds for the one-byte code page as
    // well as for UTF-8.
    const corpus::Quality q = corpus::evaluate(c, findings);
    // Indexed by the value of Plant. A new kind needs room here, a name in Names and a higher
    // bound in the loop that prints them.
    std::size_t kinds[4] = {}, found[4] = {};
    std::set<std::pair<std::uint32_t, std::uint32_t>> reported;
    for (const auto& f : findings)
        for (const auto& i : f.intruders)
            reported.insert({f.line, i.column});
    for (const auto& p : c.truth) {
        ++kinds[int(p.plant)];
        // The set holds each position once, so this adds 0 or 1 even when two findings name the
        // same letter.
        found[int(p.plant)] += reported.count({p.line, p.column});
    }
    std::printf("%zu bytes (%s), %zu words, %zu findings\n", bytes.size(),
                codePage ? "code page 1251" : "UTF-8", c.words, findings.size());
    std::printf("planted letters %zu, found %zu (%.2f %%)\n", q.planted, q.found,
                q.planted ? 100.0 * double(q.found) / double(q.planted) : 0.0);
    // In the order of the Plant enumerators, since the kind's number picks the name.
    static constexpr const char* Names[] = {"latin in russian", "cyrillic in english", "one-letter",
                                            "wrong alphabet"};
    for (int k = 0; k < 4; ++k)
        std::printf("  %-20s %zu of %zu\n", Names[k], found[k], kinds[k]);
    std::printf("false findings (words with no planted letter) %zu, false letters %zu\n",
                q.falseWords, q.falseLetters);
    if (!list)
        return 0;
    // Views into c.utf8, not copies: the corpus must stay alive and unchanged while they are used.
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < c.utf8.size();) {
        std::size_t end = c.utf8.find('\n', at);
        if (end == std::string::npos)
            end = c.utf8.size();
        std::string_view l(c.utf8.data() + at, end - at);
        // The CR of a CR LF line is dropped, so that excerpts from both kinds of line print alike.
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        lines.push_back(l);
        at = end + 1;
    }
    // The words around a column of a line, for the judge.
    const auto around = [&](std::uint32_t line, std::uint32_t column) {
        const std::u32string l = corpus::fromUtf8(lines[line - 1]);
        // Columns start at 1. Column 101 gives at = 100 and from = 30, so 140 characters are
        // shown; column 11 gives from = 0 and 80 characters. substr cuts the length at the end of
        // the line.
        const std::size_t at = column - 1, from = at > 70 ? at - 70 : 0;
        return words::toUtf8(std::u32string_view(l).substr(from, at - from + 70));
    };
    std::set<std::pair<std::uint32_t, std::uint32_t>> planted;
    for (const auto& p : c.truth)
        planted.insert({p.line, p.column});
    for (const auto& f : findings) {
        bool any = false;
        for (const auto& i : f.intruders)
            any = any || planted.count({f.line, i.column});
        // One planted letter among the intruders is enough to keep a finding off this list, even
        // if its other letters were not planted.
        if (!any)
            std::printf("FALSE\t%s\t%s\t%s\n", words::ruleId(f.rule), words::toUtf8(f.word).c_str(),
                        around(f.line, f.column).c_str());
    }
    // Misses are listed letter by letter, so a word with two missed letters appears twice.
    for (const auto& p : c.truth)
        if (!reported.count({p.line, p.column}))
            std::printf("MISS\t%s\t%s\t%s\n", Names[int(p.plant)], words::toUtf8(p.word).c_str(),
                        around(p.line, p.column).c_str());
    return 0;
}
