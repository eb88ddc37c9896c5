/*
 * Turns what the checks find in a UTF-8 text into one list, a finding for each intruding letter.
 * In the two look-alike modes a letter stands for its own word and has no fix; the words mode
 * flattens each word's intruders into findings that share the word's range and fix. Rules and
 * messages come from the report's items, matched to the findings by index.
 */
#include "LspFindings.h"

#include "Report.h"

#include "core/LookAlikeScan.h"
#include "core/TextSource.h"
#include "core/WordCheck.h"

namespace glimt::lsp {

std::vector<Finding> findingsIn(std::string_view utf8, check::Check check,
                                const words::CheckOptions& options) {
    const TextFormat format{Encoding::Utf8, false};
    std::vector<Finding> out;
    if (check != check::Check::Words) {
        const auto found =
            words::findLookAlikes(utf8, format, check == check::Check::Eng ? Mode::Eng : Mode::Rus);
        const std::vector<check::Item> items = check::itemsOf(found);
        out.reserve(found.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            // With offset 4 and size 2, the letter and its word both run from 4 up to 6.
            const std::size_t end = found[i].offset + found[i].size;
            out.push_back({found[i].offset,
                           end,
                           found[i].offset,
                           end,
                           {},
                           {},
                           check::ruleOf(items[i].kind),
                           check::describe(items[i])});
        }
        return out;
    }
    const auto findings = words::checkWords(utf8, format, options);
    // itemsOf gives one item an intruder, in the same order.
    const std::vector<check::Item> items = check::itemsOf(findings);
    // Runs on from word to word, so that each item stays with its intruder: after a word with two
    // intruders, the next word's first takes items[2].
    std::size_t k = 0;
    for (const words::WordFinding& f : findings) {
        const std::string fix = words::toUtf8(f.fix);
        for (const words::Intruder& i : f.intruders) {
            const check::Item& item = items[k++];
            out.push_back({i.offset, i.offset + i.size, f.offset, f.offset + f.size,
                           i.twin ? words::toUtf8(std::u32string_view(&i.twin, 1)) : std::string(),
                           fix, check::ruleOf(item.kind), check::describe(item), f.wholeWord});
        }
    }
    return out;
}

} // namespace glimt::lsp
