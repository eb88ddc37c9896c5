// One character typed into a highlighted document, from the key press to the paint that shows it,
// at the end of the document and in its middle. The baseline is the same key typed into the same
// window holding an empty document.
#include "Measure.h"
#include "MixedText.h"
#include "Suite.h"
#include "Windows.h"
#include "platform/WordMarker.h"

#include <QTest>

#include <functional>

namespace bench {

namespace {

// The caret placed and scrolled into view as a click there would leave it, the window idle.
void placeCaret(platform::RichEdit& edit, int pos) {
    edit.setSelStart(pos);
    edit.setSelLength(0);
    edit.flush();
    QCoreApplication::processEvents();
}

double typeOne(platform::RichEdit& edit) {
    return timed([&] {
        QTest::keyClick(&edit, Qt::Key_X);
        QCoreApplication::processEvents();
    });
}

void typing(benchmark::State& state, bool middle) {
    Windows big;
    big.chooseMode(true);
    big.showMain();
    platform::RichEdit& edit = big.editor();
    edit.setText(mixedText(std::size_t(state.range(0))));
    QCoreApplication::processEvents();
    big.form1.Button1Click();
    edit.flush();
    QCoreApplication::processEvents();
    big.form1.activateWindow();
    edit.setFocus();

    Windows empty;
    empty.showMain();
    platform::RichEdit& blank = empty.editor();
    alternate(
        state,
        [&] {
            big.form1.activateWindow();
            edit.setFocus();
            placeCaret(edit, middle ? edit.textLength() / 2 : edit.textLength());
            return typeOne(edit);
        },
        [&] {
            empty.form1.activateWindow();
            blank.setFocus();
            placeCaret(blank, blank.textLength());
            return typeOne(blank);
        });
}

// A key in the middle of a highlighted document whose words are all checked and marked, until the
// edited line is checked again, against the same key in the same document without the marker:
// what the marks add to a key press.
void typingWithMarks(benchmark::State& state) {
    const std::string text = mixedText(std::size_t(state.range(0)));
    const auto prepare = [&](Windows& w) {
        w.chooseMode(true);
        w.showMain();
        w.editor().setText(text);
        QCoreApplication::processEvents();
        w.form1.Button1Click();
        w.editor().flush();
        QCoreApplication::processEvents();
    };
    Windows marked;
    prepare(marked);
    platform::WordMarker& marker = marked.form1.marker();
    marker.finish();
    Windows unmarked;
    prepare(unmarked);
    // The marker goes with its connections; the window asks nothing of it afterwards.
    delete &unmarked.form1.marker();
    const auto key = [](Windows& w, const std::function<bool()>& done) {
        platform::RichEdit& edit = w.editor();
        w.form1.activateWindow();
        edit.setFocus();
        placeCaret(edit, edit.textLength() / 2);
        return timed([&] {
            QTest::keyClick(&edit, Qt::Key_X);
            QCoreApplication::processEvents();
            while (!done())
                QCoreApplication::processEvents();
        });
    };
    alternate(
        state, [&] { return key(marked, [&] { return marker.idle(); }); },
        [&] { return key(unmarked, [] { return true; }); });
}

} // namespace

void registerTypingBenchmarks() {
    for (const long size : {10L << 20, 100L << 20})
        benchmark::RegisterBenchmark("typing.marks", typingWithMarks)
            ->Arg(size)
            ->Iterations(20)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    registerSizes(
        "typing.end", [](benchmark::State& s) { typing(s, false); }, 30, 30, 20);
    registerSizes(
        "typing.middle", [](benchmark::State& s) { typing(s, true); }, 30, 30, 20);
}

} // namespace bench
