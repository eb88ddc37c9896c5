// The statistics window counts the whole document each time it is shown, so the count has to keep
// up with the plainest pass over the same bytes: one that only counts one byte value. The window
// is timed as the user meets it (the document's text fetched from the editor, then counted), and
// the count alone beside it.
#include "Measure.h"
#include "MixedText.h"
#include "Suite.h"
#include "Windows.h"
#include "core/WordCount.h"

#include <algorithm>
#include <string_view>

namespace bench {

namespace {

std::ptrdiff_t countBlanks(std::string_view text) {
    return std::count(text.begin(), text.end(), ' ');
}

double timedBlanks(std::string_view text) {
    return timed([&] {
        std::ptrdiff_t blanks = countBlanks(text);
        benchmark::DoNotOptimize(blanks);
    });
}

void statisticsWindow(benchmark::State& state) {
    Windows w;
    w.showMain();
    w.editor().setText(mixedText(std::size_t(state.range(0))));
    QCoreApplication::processEvents();
    const std::string text = w.editor().text();
    alternate(
        state, [&] { return timed([&] { w.form3.FormShow(); }); },
        [&] { return timedBlanks(text); });
}

void statisticsCount(benchmark::State& state) {
    const std::string text = mixedText(std::size_t(state.range(0)));
    alternate(
        state,
        [&] {
            return timed([&] {
                glimt::TextStatistics stats = glimt::textStatistics(text);
                benchmark::DoNotOptimize(stats);
            });
        },
        [&] { return timedBlanks(text); });
}

} // namespace

void registerStatisticsBenchmarks() {
    registerSizes("statistics", statisticsWindow, 50, 20, 10);
    registerSizes("statistics.count", statisticsCount, 200, 50, 20);
}

} // namespace bench
